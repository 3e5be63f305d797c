"""The breakout example's page: an application made with hurlbane_add_app gets its web page from the
same call, with its own title, canvas size and data folder (its wall is drawn, its text is in the
default font packed beside its sounds)."""

import unittest

import harness

WIDTH, HEIGHT = 480, 600
SCREEN_LIMIT_SECONDS = 30
# Six rows of eight coloured bricks, each far larger than a glyph: thousands of coloured pixels.
WALL_PIXELS_AT_LEAST = 6 * 8 * 200
# The score line and "SPACE TO SERVE" in white glyphs; the ball alone is far fewer pixels.
TEXT_PIXELS_AT_LEAST = 200


class BreakoutPage(harness.PageTestCase):
    def setUp(self):
        self.browser.open(self.server.url("examples/breakout/breakout.html"))

    def test_page_has_the_applications_title_and_canvas_size(self):
        b = self.browser
        self.assertEqual(b.script("return document.title"), "BREAKOUT")
        self.assertEqual(b.script("var c = document.getElementById('canvas');"
                                  "return [c.width, c.height]"), [WIDTH, HEIGHT])

    def test_wall_and_text_are_drawn(self):
        p = self.browser.wait_for_picture(
            lambda q: q["otherCount"] >= WALL_PIXELS_AT_LEAST and q["whiteCount"] >= TEXT_PIXELS_AT_LEAST,
            SCREEN_LIMIT_SECONDS)
        self.assertEqual((p["width"], p["height"]), (WIDTH, HEIGHT))
        self.assertGreaterEqual(p["otherCount"], WALL_PIXELS_AT_LEAST, "no wall of bricks: %s" % p)
        self.assertGreaterEqual(p["whiteCount"], TEXT_PIXELS_AT_LEAST, "no text: the default font was not packed")
        self.assertEqual(self.browser.output(), [], "nothing reported on standard output")


if __name__ == "__main__":
    unittest.main()
