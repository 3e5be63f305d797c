"""The shards example's page: drawn with shapes and a TrueType font staged from a system package,
both packed into its page. The rocks' outlines and the score are near-white; the ship is cyan."""

import unittest

import harness

WIDTH, HEIGHT = 640, 480
SCREEN_LIMIT_SECONDS = 30
# Four large rocks' outlines, each some 250 pixels around, and the score.
WHITE_PIXELS_AT_LEAST = 600
# The ship's outline (it blinks while new: the wait takes a frame that shows it).
SHIP_PIXELS_AT_LEAST = 30


class ShardsPage(harness.PageTestCase):
    def setUp(self):
        self.browser.open(self.server.url("examples/shards/shards.html"))

    def test_page_has_the_applications_title_and_canvas_size(self):
        b = self.browser
        self.assertEqual(b.script("return document.title"), "SHARDS")
        self.assertEqual(b.script("var c = document.getElementById('canvas');"
                                  "return [c.width, c.height]"), [WIDTH, HEIGHT])

    def test_rocks_ship_and_score_are_drawn_and_the_font_loads(self):
        p = self.browser.wait_for_picture(
            lambda q: q["whiteCount"] >= WHITE_PIXELS_AT_LEAST and q["otherCount"] >= SHIP_PIXELS_AT_LEAST,
            SCREEN_LIMIT_SECONDS)
        self.assertEqual((p["width"], p["height"]), (WIDTH, HEIGHT))
        self.assertGreaterEqual(p["whiteCount"], WHITE_PIXELS_AT_LEAST, "no rocks: %s" % p)
        self.assertGreaterEqual(p["otherCount"], SHIP_PIXELS_AT_LEAST, "no ship: %s" % p)
        # A font that failed to load says so; nothing else is printed.
        self.assertEqual(self.browser.output(), [], "nothing reported on standard output")


if __name__ == "__main__":
    unittest.main()
