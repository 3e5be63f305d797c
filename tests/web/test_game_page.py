"""The game's page in a real browser: what its canvas shows and how the keys steer it."""

import time
import unittest

from selenium.webdriver.common.keys import Keys

import harness

# The game's screen, as its desktop window shows it.
WIDTH, HEIGHT = 640, 480
PLAYER_BOX = (316, 236, 323, 243)  # left, top, right, bottom of the 8 x 8 square at the centre
SCREEN_LIMIT_SECONDS = 30
RUN_END_LIMIT_SECONDS = 180
# A row of blocks enters once a second; the first must be on the screen well within two.
FIRST_BLOCKS_LIMIT_SECONDS = 2.0


def player_at_centre(p):
    return p["magentaCount"] == 64 and (p["magentaLeft"], p["magentaTop"], p["magentaRight"],
                                        p["magentaBottom"]) == PLAYER_BOX


def player_x(p):
    return (p["magentaLeft"] + p["magentaRight"] + 1) / 2


def end_screen(p):
    return (p["magentaCount"] == 0 and p["whiteOutsideBands"] == 0 and
            all(band >= 20 for band in p["bandWhite"]))


class GamePage(harness.PageTestCase):
    def setUp(self):
        self.browser.open(self.server.url("hurlbane.html"))

    def test_page_shows_the_game_title_and_a_640_by_480_canvas_with_the_keys(self):
        b = self.browser
        self.assertEqual(b.script("return document.title"), "HURLBANE")
        self.assertEqual(b.script("return document.getElementById('title').textContent"),
                         "HURLBANE")
        self.assertEqual(b.script("var c = document.getElementById('canvas');"
                                  "return [c.width, c.height, c.clientWidth, c.clientHeight]"),
                         [WIDTH, HEIGHT, WIDTH, HEIGHT])
        self.assertEqual(b.script("return document.activeElement.id"), "canvas",
                         "the canvas has the keyboard focus from the start")
        self.assertIn("R", b.script("return document.getElementById('keys').textContent"))

    def test_first_frame_is_black_with_the_square_at_the_centre(self):
        p = self.browser.wait_for_picture(player_at_centre, SCREEN_LIMIT_SECONDS)
        self.assertTrue(player_at_centre(p), p)
        self.assertEqual((p["width"], p["height"]), (WIDTH, HEIGHT))
        self.assertEqual(p["otherCount"], 0, "only black, white and magenta are drawn")
        self.assertGreater(WIDTH * HEIGHT - p["magentaCount"] - p["whiteCount"],
                           WIDTH * HEIGHT // 2, "the background is black")

    def test_a_row_of_white_blocks_arrives_within_about_a_second(self):
        # Counted from the run's first frame: how long the page takes to load is not the game's.
        first = self.browser.wait_for_picture(player_at_centre, SCREEN_LIMIT_SECONDS)
        self.assertTrue(player_at_centre(first), first)
        start = time.monotonic()
        p = self.browser.wait_for_picture(lambda q: q["fullWhiteSquare"],
                                          FIRST_BLOCKS_LIMIT_SECONDS)
        self.assertTrue(p["fullWhiteSquare"],
                        "no whole block within %.1f s" % (time.monotonic() - start))
        self.assertEqual(p["otherCount"], 0)

    def test_left_moves_the_square_a_collision_ends_the_run_and_r_starts_a_new_one(self):
        b = self.browser
        moved = False
        p = b.picture()
        for _ in range(3):
            if not player_at_centre(p):
                b.hold_key("r", 0.3)
                p = b.wait_for_picture(player_at_centre, SCREEN_LIMIT_SECONDS)
            b.hold_key(Keys.LEFT, 0.5)
            p = b.picture()
            moved = p["magentaCount"] == 64 and player_x(p) < 300
            if moved:
                break
        self.assertTrue(moved, "the square did not move left while Left was held: %s" % p)
        self.assertEqual(p["magentaTop"], PLAYER_BOX[1], "it moves along its row only")

        p = b.wait_for_picture(end_screen, RUN_END_LIMIT_SECONDS)
        self.assertTrue(end_screen(p), "no end screen: %s" % p)
        # "DEATH" is 5 glyphs of 8 centred on 320; "PRESS R TO RETRY" 16.
        self.assertGreaterEqual(p["bandLeft"][0], 300)
        self.assertLess(p["bandRight"][0], 340)
        self.assertGreaterEqual(p["bandLeft"][3], 256)
        self.assertLess(p["bandRight"][3], 384)
        self.assertLess(p["bandLeft"][3], p["bandLeft"][1], "the longest line is the widest")
        self.assertLess(p["bandLeft"][1], p["bandLeft"][0])

        time.sleep(0.5)
        self.assertTrue(end_screen(b.picture()), "the end screen stays until R")
        b.hold_key("r", 0.3)
        p = b.wait_for_picture(player_at_centre, SCREEN_LIMIT_SECONDS)
        self.assertTrue(player_at_centre(p), "no new run after R: %s" % p)

    def test_every_request_stays_on_the_page_origin(self):
        names = self.browser.script(
            "return performance.getEntriesByType('resource').map(e => e.name)"
            ".concat([location.href])")
        self.assertTrue(any(name.endswith("hurlbane.wasm") for name in names), names)
        self.assertTrue(any(name.endswith("hurlbane.data") for name in names), names)
        for name in names:
            self.assertTrue(name.startswith(self.server.origin + "/"), name)


if __name__ == "__main__":
    unittest.main()
