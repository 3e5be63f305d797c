"""The showcase example's page: its run counter, kept with SaveState in the browser's storage,
counts up across reloads and across a restart of the browser; the mouse position it shows is in
canvas pixels; its sound waits for the first key instead of failing."""

import os
import shutil
import tempfile
import unittest

from selenium.webdriver.common.action_chains import ActionChains

import harness

# Where the showcase writes "MOUSE x, y" and "RUNS n": its text starts 16 pixels from the left,
# the second line 20 pixels below the first, which is 16 pixels from the top.
TEXT_LEFT = 16
RUNS_TOP = 16 + 20
# Each character is an 8 x 16 glyph, cut from a 10-pixel cell of the font with a blank column
# either side.
CELL_WIDTH, CELL_HEIGHT = 8, 16
FONT_CELL_WIDTH = 10
FONT_FIRST_CODE = 32
SCREEN_LIMIT_SECONDS = 30
# The showcase's line in DejaVu Sans, staged into the page's data from the system's
# fonts-dejavu-core: 26 pixels high, centred on x = 320, its top at y = 440; about 380 pixels wide
# and lighting some 1,450 pixels on the desktop.
TRUETYPE_BAND = (80, 432, 480, 48)


def font_masks():
    """The lit pixels of the default font's digit cells, as canvas_probe.js writes them."""
    font = harness.decode_png(open(os.path.join(harness.ROOT, "data", "vexo_font.png"),
                                   "rb").read())
    masks = {}
    for digit in "0123456789":
        left = (ord(digit) - FONT_FIRST_CODE) * FONT_CELL_WIDTH + 1
        rows = []
        for y in range(CELL_HEIGHT):
            rows.append("".join("1" if sum(font.at(left + x, y)) > 384 else "0"
                                for x in range(CELL_WIDTH)))
        masks[digit] = "/".join(rows)
    return masks


class ShowcasePage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = harness.WebServer()
        cls.digits = font_masks()

    def setUp(self):
        self.profile = tempfile.mkdtemp(prefix="hurlbane-web-profile-")

    def tearDown(self):
        shutil.rmtree(self.profile, ignore_errors=True)

    def shown_runs(self, browser):
        """The one-digit run count the canvas shows after "RUNS ", or None when no digit is."""
        browser.wait_for_picture(lambda p: p["whiteCount"] > 0, SCREEN_LIMIT_SECONDS)
        left = TEXT_LEFT + len("RUNS ") * CELL_WIDTH
        mask = browser.lit_mask(left, RUNS_TOP, CELL_WIDTH, CELL_HEIGHT)
        for digit, digit_mask in self.digits.items():
            if mask == digit_mask:
                return int(digit)
        return None

    def test_run_counter_counts_up_across_reloads_and_browser_restarts(self):
        browser = harness.Browser(profile=self.profile)
        try:
            browser.open(self.server.url("showcase.html"))
            self.assertEqual(self.shown_runs(browser), 1)
            browser.open(self.server.url("showcase.html"))
            self.assertEqual(self.shown_runs(browser), 2, "the saved count survives a reload")
        finally:
            browser.quit()
        browser = harness.Browser(profile=self.profile)
        try:
            browser.open(self.server.url("showcase.html"))
            self.assertEqual(self.shown_runs(browser), 3,
                             "and a restart of the browser with the same profile")
        finally:
            browser.quit()

    def test_each_page_keeps_its_own_state(self):
        browser = harness.Browser(profile=self.profile)
        try:
            browser.open(self.server.url("showcase.html"))
            self.assertEqual(self.shown_runs(browser), 1)
            # The same program under another name is another application with a state of its own.
            shutil.copy(os.path.join(harness.BUILD, "showcase.html"),
                        os.path.join(harness.BUILD, "showcase_copy.html"))
            try:
                browser.open(self.server.url("showcase_copy.html"))
                self.assertEqual(self.shown_runs(browser), 1)
            finally:
                os.remove(os.path.join(harness.BUILD, "showcase_copy.html"))
        finally:
            browser.quit()

    def shown_mouse(self, browser):
        """The "x, y" after "MOUSE " on the canvas, when both are three digits."""
        browser.wait_for_picture(lambda p: True, SCREEN_LIMIT_SECONDS)
        browser.wait_for_picture(lambda p: True, SCREEN_LIMIT_SECONDS)
        shown = ""
        left = TEXT_LEFT + len("MOUSE ") * CELL_WIDTH
        for i in range(len("420, 290")):
            mask = browser.lit_mask(left + i * CELL_WIDTH, TEXT_LEFT, CELL_WIDTH, CELL_HEIGHT)
            shown += next((d for d, m in self.digits.items() if m == mask), "?")
        if not (shown[:3] + shown[5:]).isdigit():
            return None
        return int(shown[:3]), int(shown[5:])

    def test_mouse_position_is_in_canvas_pixels(self):
        # Pointer offsets from the canvas's centre, in page pixels, at two sizes of the canvas on
        # the page; the program sees canvas pixels either way. WebDriver rounds the element's
        # place on the page to whole pixels, hence one pixel of slack.
        cases = [
            ("drawn at its own size", 640, (100, 50), (420, 290)),
            ("drawn at half size", 320, (50, 25), (420, 290)),
        ]
        browser = harness.Browser(profile=self.profile)
        try:
            browser.open(self.server.url("showcase.html"))
            canvas = browser.driver.find_element("id", "canvas")
            for name, css_width, offset, expected in cases:
                browser.script("var c = document.getElementById('canvas');"
                               "c.style.width = arguments[0] + 'px';"
                               "c.style.height = arguments[0] * 3 / 4 + 'px';", css_width)
                ActionChains(browser.driver).move_to_element_with_offset(canvas, *offset).perform()
                shown = self.shown_mouse(browser)
                self.assertIsNotNone(shown, name)
                self.assertLessEqual(abs(shown[0] - expected[0]), 2, (name, shown))
                self.assertLessEqual(abs(shown[1] - expected[1]), 2, (name, shown))
        finally:
            browser.quit()

    def test_a_sound_played_while_the_audio_is_held_back_fails_nothing(self):
        # Browsers hold a page's audio back until the player's first key or click. Headless
        # Chromium lets it start at once, so the test holds it back itself after the first key,
        # which the page answers by resuming it; the click after that resumes it again.
        browser = harness.Browser(profile=self.profile)
        try:
            browser.open(self.server.url("showcase.html"))
            browser.hold_key("x", 0.1)
            browser.driver.execute_async_script(
                "AL.currentCtx.audioCtx.suspend().then(arguments[arguments.length - 1])")
            self.assertEqual(browser.script("return AL.currentCtx.audioCtx.state"), "suspended")
            browser.hold_key(" ", 0.2)  # plays the blip on channel 0
            browser.hold_key("m", 0.2)  # and the music
            browser.wait_for_picture(lambda p: True, SCREEN_LIMIT_SECONDS)
            browser.driver.find_element("id", "canvas").click()
            self.assertTrue(browser.wait_for(
                "return AL.currentCtx.audioCtx.state == 'running'", 5),
                "a click on the canvas resumes the audio")
            self.assertTrue(browser.wait_for(
                "return Object.values(AL.currentCtx.sources).some(s => s.state == 0x1012)", 5),
                "the music plays once the audio runs")
            errors = [entry for entry in browser.log() if entry["level"] == "SEVERE"]
            self.assertEqual(errors, [])
        finally:
            browser.quit()
    def test_the_truetype_line_is_drawn_from_the_staged_font(self):
        browser = harness.Browser(profile=self.profile)
        try:
            browser.open(self.server.url("showcase.html"))
            browser.wait_for_picture(lambda p: p["whiteCount"] > 0, SCREEN_LIMIT_SECONDS)
            rows = browser.lit_mask(*TRUETYPE_BAND).split("/")
            lit = sum(row.count("1") for row in rows)
            columns = [x for x in range(TRUETYPE_BAND[2]) if any(row[x] == "1" for row in rows)]
            self.assertGreater(lit, 1000, "the line's glyphs light their pixels")
            self.assertGreater(columns[-1] - columns[0], 340, "from its first glyph to its last")
            errors = [entry for entry in browser.log() if "Cannot load" in entry["message"]]
            self.assertEqual(errors, [])
        finally:
            browser.quit()


if __name__ == "__main__":
    unittest.main()
