"""Pages of small test applications: a runtime error's report on the page and in the console, as
the desktop writes it; the keys reaching a program with the desktop's host key numbers and never
acting on the page."""

import time
import unittest

from selenium.webdriver.common.keys import Keys

import harness

REPORT_LIMIT_SECONDS = 10
ECHO_LIMIT_SECONDS = 5


class RuntimeErrorPages(harness.PageTestCase):
    # Standard output of each program, line by line, exactly as on the desktop.
    CASES = [
        # The division traps in WebAssembly; the page's script turns the trap into the fault.
        ("web_divide_by_zero.html",
         ["Integer divide by zero", "Tavrik runtime error: Integer divide by zero", "", ""]),
        ("web_raise_in_create.html",
         ["Tavrik runtime error: Raised in OnCreate", "", ""]),
        # A store through a null pointer does not trap in WebAssembly; the null guard finds it.
        ("web_null_write.html",
         ["Memory access violation", "Tavrik runtime error: Memory access violation", "", ""]),
    ]

    def test_report_is_written_to_the_console_and_shown_under_the_canvas(self):
        b = self.browser
        for page, lines in self.CASES:
            with self.subTest(page=page):
                b.driver.get(self.server.url(page))
                self.assertTrue(b.wait_for("return Module.output.length >= %d" % len(lines),
                                           REPORT_LIMIT_SECONDS), b.output())
                time.sleep(0.3)  # nothing more may follow
                self.assertEqual(b.output(), lines)
                area = b.script("var e = document.getElementById('error');"
                                "return [e.hidden, e.textContent]")
                self.assertFalse(area[0])
                # The report as standard output has it, then the call stack.
                report = "\n".join(lines[-3:]) + "\n"
                self.assertTrue(area[1].startswith(report), area[1])
                stack = area[1][len(report):]
                self.assertTrue(stack.startswith("Call stack, innermost first:\n  #0 "), stack)
                self.assertEqual(b.script("return document.getElementById('status').textContent"),
                                 "The program has ended.")
                console = [entry["message"] for entry in b.log()]
                self.assertTrue(any(lines[-3] in message for message in console), console)
                self.assertTrue(any("Call stack, innermost first:" in message
                                    for message in console), console)
                # The program has stopped and the page still answers.
                swaps = b.script("return hurlbaneProbe.swaps.length")
                time.sleep(0.3)
                self.assertEqual(b.script("return hurlbaneProbe.swaps.length"), swaps)
                self.assertEqual(b.script("return 6 * 7"), 42)

    # A Release page's .wasm carries no function names: the page fetches the symbol map beside it
    # only to show a report, and names the frames from it. (They read "??" before.)
    def test_a_release_page_names_the_frames_of_its_report_from_its_symbol_map(self):
        b = self.browser
        b.driver.get(self.server.url("web_divide_by_zero.html"))
        self.assertTrue(b.wait_for("return typeof Module.namedStack === 'string'",
                                   REPORT_LIMIT_SECONDS), b.output())
        named = b.script("return Module.namedStack")
        frames = named.split("\n")
        self.assertEqual(frames[0], "Call stack, innermost first:", named)
        self.assertTrue(frames[1].startswith("  #0 "), named)
        self.assertIn("DivideByZeroApp::OnUpdate()", named)
        self.assertNotIn("  #0 ??", named)
        area = b.script("return document.getElementById('error').textContent")
        self.assertTrue(area.endswith(named), area)

    def test_a_printed_report_line_opens_no_error_area(self):
        b = self.browser
        b.open(self.server.url("web_fake_report.html"))
        self.assertEqual(b.output(), ["Tavrik runtime error: only printed"])
        swaps = b.script("return hurlbaneProbe.swaps.length")
        time.sleep(0.3)
        self.assertGreater(b.script("return hurlbaneProbe.swaps.length"), swaps, "still running")
        self.assertTrue(b.script("return document.getElementById('error').hidden"))
        self.assertEqual(b.script("return document.getElementById('status').textContent"), "")

    def test_game_page_shows_no_error_area(self):
        b = self.browser
        b.open(self.server.url("hurlbane.html"))
        self.assertTrue(b.script("return document.getElementById('error').hidden"))
        self.assertEqual(b.output(), [])


class KeyEchoPage(harness.PageTestCase):
    # (what WebDriver types, the host key number the program sees, the character it types or 0)
    CASES = [
        # Arrows and the navigation keys queue their code + 65536 as the desktop does.
        (Keys.LEFT, 37, 37 + 65536),
        (Keys.UP, 38, 38 + 65536),
        (Keys.RIGHT, 39, 39 + 65536),
        (Keys.DOWN, 40, 40 + 65536),
        (Keys.PAGE_DOWN, 34, 34 + 65536),
        (Keys.HOME, 36, 36 + 65536),
        # Letters and digits are their upper-case ASCII codes; they type their character.
        ("r", 82, ord("r")),
        ("7", 55, ord("7")),
        (" ", 32, 32),
        # Punctuation follows the Windows numbering.
        (";", 186, ord(";")),
        ("/", 191, ord("/")),
        ("[", 219, ord("[")),
        # Editing keys type their control codes; delete types 127.
        (Keys.RETURN, 13, 13),
        (Keys.TAB, 9, 9),
        (Keys.BACKSPACE, 8, 8),
        (Keys.ESCAPE, 27, 27),
        (Keys.DELETE, 46, 127),
        (Keys.F5, 116, 0),
        # Either shift key is also key 16.
        (Keys.SHIFT, 160, 0),
    ]

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser.open(cls.server.url("web_key_echo.html"))
        # A page taller than the window, so that a key acting on the page would scroll it.
        cls.browser.script("document.body.style.height = '5000px'")

    def test_keys_reach_the_program_with_the_desktop_host_numbers(self):
        b = self.browser
        for key, host, character in self.CASES:
            with self.subTest(host=host):
                before = len(b.output())
                b.hold_key(key, 0.15)
                expected = ["down %d" % host]
                if host == 160:
                    expected = ["down 16", "down 160"]
                if character:
                    expected.append("char %d" % character)
                expected += ["up %d" % number for number in
                             ([16, 160] if host == 160 else [host])]
                self.assertTrue(b.wait_for("return Module.output.length >= %d"
                                           % (before + len(expected)), ECHO_LIMIT_SECONDS))
                self.assertEqual(b.output()[before:], expected)
                self.assertEqual(b.script("return [window.scrollX, window.scrollY]"), [0, 0],
                                 "the key did not act on the page")
                self.assertEqual(b.script("return document.activeElement.id"), "canvas")

    # Keys the desktop ignores too: the keypad (WebDriver's ENTER is the keypad's) and Alt.
    IGNORED = [Keys.ENTER, Keys.NUMPAD5, Keys.ALT]

    def test_keys_the_desktop_ignores_reach_nothing(self):
        b = self.browser
        for key in self.IGNORED:
            with self.subTest(key=repr(key)):
                before = len(b.output())
                b.hold_key(key, 0.15)
                time.sleep(0.3)
                self.assertEqual(b.output()[before:], [])


# Dispatches, in one task of the page, so that the program polls none of them in between: the
# key events of arguments[0], each [type, code, key], then the focus events of arguments[1].
DISPATCH_EVENTS = """
for (const [type, code, key] of arguments[0]) {
  window.dispatchEvent(new KeyboardEvent(type, {code: code, key: key, bubbles: true}));
}
for (const type of arguments[1]) window.dispatchEvent(new FocusEvent(type));
"""
# Taps of X after Left went down: more than the page's queue between two polls holds (256), with
# a typed character for each press.
TAPS = 300
LEFT_DOWN = ["keydown", "ArrowLeft", "ArrowLeft"]
LEFT_UP = ["keyup", "ArrowLeft", "ArrowLeft"]
X_TAPS = [["keydown", "KeyX", "x"], ["keyup", "KeyX", "x"]] * TAPS


def held_keys(lines):
    """The host keys the echo program last reported down."""
    held = set()
    for line in lines:
        word, _, number = line.partition(" ")
        if word == "down":
            held.add(int(number))
        elif word == "up":
            held.discard(int(number))
    return held


class KeyQueueOverflowPage(harness.PageTestCase):
    # (name, key events after the taps in the same task, focus events after those)
    CASES = [
        # The release comes once the queue is full: it must still reach the program.
        ("Left released", [LEFT_UP], []),
        # The page loses the focus with Left held and the queue full: every key is let go.
        ("focus lost", [], ["blur", "focus"]),
    ]

    def test_no_release_is_lost_when_the_queue_overflows(self):
        b = self.browser
        for name, after, focus in self.CASES:
            with self.subTest(name):
                b.open(self.server.url("web_key_echo.html"))
                self.assertTrue(b.wait_for("return hurlbaneProbe.swaps.length > 0", 10))
                b.script(DISPATCH_EVENTS, [LEFT_DOWN], [])
                self.assertTrue(b.wait_for("return Module.output.includes('down 37')",
                                           ECHO_LIMIT_SECONDS), b.output())
                b.script(DISPATCH_EVENTS, X_TAPS + after, focus)
                self.assertTrue(b.wait_for("return Module.output.includes('up 37')",
                                           ECHO_LIMIT_SECONDS), b.output()[-10:])
                time.sleep(0.3)
                self.assertEqual(held_keys(b.output()), set(), "no key stays down")


class ActivationEchoPage(harness.PageTestCase):
    def test_losing_focus_suspends_and_regaining_it_resumes_without_a_burst(self):
        b = self.browser
        b.open(self.server.url("web_activation_echo.html"))
        time.sleep(0.5)
        # A page in the background runs slowly; only the updates after the return count.
        before = len(b.output())
        b.script("window.dispatchEvent(new FocusEvent('blur'))")
        self.assertTrue(b.wait_for("return Module.output.includes('suspend')", 5))
        swaps = b.script("return hurlbaneProbe.swaps.length")
        time.sleep(1.0)
        self.assertEqual(b.script("return hurlbaneProbe.swaps.length"), swaps,
                         "nothing is drawn while suspended")
        b.script("window.dispatchEvent(new FocusEvent('focus'))")
        self.assertTrue(b.wait_for("return Module.output.includes('resume')", 5))
        time.sleep(0.5)
        lines = b.output()[before:]
        events = [line for line in lines if not line.startswith("updates")]
        self.assertEqual(events, ["suspend", "resume"])
        suspended = lines[lines.index("suspend") + 1:lines.index("resume")]
        self.assertTrue(all(line == "updates 0" for line in suspended), suspended)
        # A second away would be worth 60 updates; the clock restarts instead, so the first frame
        # after the return does not come after the most a frame may catch up (7).
        after = [int(line.split()[1]) for line in lines[lines.index("resume") + 1:]]
        self.assertGreater(len(after), 5, "frames are drawn again")
        self.assertLess(after[0], 7, after)
        self.assertGreater(b.script("return hurlbaneProbe.swaps.length"), swaps + 5)

class EventDrivenPage(harness.PageTestCase):
    def test_with_no_update_rate_the_program_renders_only_after_page_events(self):
        b = self.browser
        b.open(self.server.url("web_event_driven.html"))
        time.sleep(0.5)
        idle = len(b.output())
        time.sleep(0.5)
        self.assertEqual(len(b.output()), idle, "no event, no render: %s" % b.output())
        b.hold_key("a", 0.1)
        self.assertTrue(b.wait_for("return Module.output.length > %d" % idle, 5),
                        "a key wakes the loop, which renders")
        after_key = len(b.output())
        time.sleep(0.5)
        self.assertEqual(len(b.output()), after_key)


if __name__ == "__main__":
    unittest.main()
