"""Pages of small test applications: a runtime error's report on the page and in the console, as
the desktop writes it; the keys reaching a program with the desktop's host key numbers, typing
their characters whatever the layout, and acting on the page only as the browser's shortcuts; the
first gamepad as the joystick."""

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
        # The keypad follows the Windows numbering and types its characters; its Enter (WebDriver's
        # ENTER) is the Enter key.
        (Keys.NUMPAD5, 101, ord("5")),
        (Keys.NUMPAD0, 96, ord("0")),
        (Keys.MULTIPLY, 106, ord("*")),
        (Keys.ADD, 107, ord("+")),
        (Keys.SUBTRACT, 109, ord("-")),
        (Keys.DECIMAL, 110, ord(".")),
        (Keys.DIVIDE, 111, ord("/")),
        (Keys.ENTER, 13, 13),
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

    # Keys the desktop ignores too: Alt.
    IGNORED = [Keys.ALT]

    def test_keys_the_desktop_ignores_reach_nothing(self):
        b = self.browser
        for key in self.IGNORED:
            with self.subTest(key=repr(key)):
                before = len(b.output())
                b.hold_key(key, 0.15)
                time.sleep(0.3)
                self.assertEqual(b.output()[before:], [])


CONTROL_ALT = harness.MODIFIER["Control"] + harness.MODIFIER["Alt"]


class TypedCharacterPage(harness.PageTestCase):
    # (name, KeyboardEvent.code, KeyboardEvent.key, modifiers held, the host key number the
    # program sees or 0, the character it types or 0)
    CASES = [
        # A key with no row of its own in the key table still types its character.
        ("layout key", "IntlBackslash", "<", 0, 0, ord("<")),
        ("layout key, shifted", "IntlBackslash", ">", harness.MODIFIER["Shift"], 0, ord(">")),
        ("keypad digit", "Numpad7", "7", 0, 103, ord("7")),
        ("a key of no code", "", "\u00e9", 0, 0, 0xE9),
        # AltGr, which some browsers report as Control and Alt held together.
        ("AltGr Q on a German layout", "KeyQ", "@", CONTROL_ALT, 81, ord("@")),
        ("AltGr 7 on a German layout", "Digit7", "{", CONTROL_ALT, 55, ord("{")),
        ("AltGr E on a German layout", "KeyE", "\u20ac", CONTROL_ALT, 69, 0x20AC),
        # Shortcuts with Control or Meta type nothing, as on the desktop.
        ("Control C", "KeyC", "c", harness.MODIFIER["Control"], 67, 0),
        ("Meta V", "KeyV", "v", harness.MODIFIER["Meta"], 86, 0),
        ("Meta Alt V", "KeyV", "v", harness.MODIFIER["Meta"] + harness.MODIFIER["Alt"], 86, 0),
    ]

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser.open(cls.server.url("web_key_echo.html"))

    def test_characters_are_typed_whatever_the_key_table_holds(self):
        b = self.browser
        for name, code, key, modifiers, host, character in self.CASES:
            with self.subTest(name):
                before = len(b.output())
                b.press(code, key, modifiers)
                expected = (["down %d" % host] if host else []) + \
                           (["char %d" % character] if character else []) + \
                           (["up %d" % host] if host else [])
                if expected:
                    self.assertTrue(b.wait_for("return Module.output.length >= %d"
                                               % (before + len(expected)), ECHO_LIMIT_SECONDS),
                                    b.output()[before:])
                time.sleep(0.2)  # nothing more may follow
                self.assertEqual(b.output()[before:], expected)


# Records, after the page's own handlers, whether each key press had the browser's action
# prevented: window.hurlbaneKeyActions gets [code, key, prevented] per keydown.
RECORD_KEY_ACTIONS = """
window.hurlbaneKeyActions = [];
window.addEventListener('keydown', function(event) {
  window.hurlbaneKeyActions.push([event.code, event.key, event.defaultPrevented]);
});
"""


class BrowserActionPage(harness.PageTestCase):
    # (name, KeyboardEvent.code, KeyboardEvent.key, modifiers held, the browser's action prevented)
    CASES = [
        # The browser's own shortcuts keep their actions.
        ("F5 reloads", "F5", "F5", 0, False),
        ("Control R reloads", "KeyR", "r", harness.MODIFIER["Control"], False),
        ("Control F finds", "KeyF", "f", harness.MODIFIER["Control"], False),
        ("Meta L goes to the address", "KeyL", "l", harness.MODIFIER["Meta"], False),
        ("Alt Left goes back", "ArrowLeft", "ArrowLeft", harness.MODIFIER["Alt"], False),
        ("Control Space", "Space", " ", harness.MODIFIER["Control"], False),
        ("F1", "F1", "F1", 0, False),
        ("F12", "F12", "F12", 0, False),
        ("Escape", "Escape", "Escape", 0, False),
        # Keys that act on nothing in the page keep their (empty) action.
        ("a letter", "KeyA", "a", 0, False),
        ("Enter", "Enter", "Enter", 0, False),
        ("keypad digit", "Numpad5", "5", 0, False),
        # Keys the game reads that would act on the page.
        ("Left scrolls", "ArrowLeft", "ArrowLeft", 0, True),
        ("Down scrolls", "ArrowDown", "ArrowDown", 0, True),
        ("Space scrolls", "Space", " ", 0, True),
        ("Shift Space scrolls back", "Space", " ", harness.MODIFIER["Shift"], True),
        ("Page Down scrolls", "PageDown", "PageDown", 0, True),
        ("Home scrolls", "Home", "Home", 0, True),
        ("Tab moves the focus", "Tab", "Tab", 0, True),
        ("Shift Tab moves it back", "Tab", "Tab", harness.MODIFIER["Shift"], True),
        ("Backspace", "Backspace", "Backspace", 0, True),
        ("slash starts a quick find", "Slash", "/", 0, True),
        ("quote starts a quick find", "Quote", "'", 0, True),
        ("keypad 8 without Num Lock is an arrow", "Numpad8", "ArrowUp", 0, True),
    ]

    def test_only_keys_that_would_act_on_the_page_have_their_action_prevented(self):
        b = self.browser
        b.open(self.server.url("web_key_echo.html"))
        b.script(RECORD_KEY_ACTIONS)
        for name, code, key, modifiers, prevented in self.CASES:
            with self.subTest(name):
                before = b.script("return window.hurlbaneKeyActions.length")
                b.press(code, key, modifiers, seconds=0.05)
                self.assertEqual(b.script("return window.hurlbaneKeyActions.slice(%d)" % before),
                                 [[code, key, prevented]])


# Makes navigator.getGamepads answer the pads of window.hurlbanePads, each {axes, buttons,
# connected} with its buttons as booleans, in the browser's shape (buttons {pressed, value}).
FAKE_GAMEPADS = """
Object.defineProperty(navigator, 'getGamepads', {configurable: true, value: function() {
  return window.hurlbanePads.map(function(pad, index) {
    if (!pad) return null;
    return {id: 'synthetic pad', index: index, connected: pad.connected, mapping: '',
            timestamp: performance.now(), axes: pad.axes.slice(),
            buttons: pad.buttons.map(function(pressed) {
              return {pressed: pressed, touched: pressed, value: pressed ? 1 : 0};
            })};
  });
}});
window.hurlbanePads = [];
"""


def pad(axes, pressed=(), buttons=17, connected=True):
    return {"axes": axes, "buttons": [i in pressed for i in range(buttons)],
            "connected": connected}


class GamepadPage(harness.PageTestCase):
    # (name, the pads the browser lists, the lines the program writes next). The sticks line is
    # stick 0's x, y, z then stick 1's as JoystickX, JoystickY and JoystickZ answer them: stick
    # 1's y is the fifth axis negated.
    STEPS = [
        # Six axes as they come; a pad that is no longer connected, or a gap, is passed over.
        ("six axes", [pad([0.9, 0.9], (1,), connected=False), None,
                      pad([0.5, -0.25, 0.75, -0.5, 1.0, -0.75], (0, 16))],
         ["down 256", "down 272", "sticks 0.50 -0.25 0.75 -0.50 -1.00 -0.75"]),
        # Four axes, as the browser's standard pad has: the third is stick 1's y.
        ("four axes", [pad([0.5, -0.25, 0.75, -0.5])],
         ["up 256", "up 272", "sticks 0.50 -0.25 0.00 -0.50 -0.75 0.00"]),
        # Five axes: the last two change places. Buttons past the 32nd are not read.
        ("five axes", [pad([0.1, 0.2, 0.3, 0.4, 0.6], (31, 32), buttons=40)],
         ["down 287", "sticks 0.10 0.20 0.30 0.60 -0.40 0.00"]),
        ("button let go", [pad([0.1, 0.2, 0.3, 0.4, 0.6], (32,), buttons=40)], ["up 287"]),
        # The pad taken away: its sticks read 0 (and its buttons, with none to read, stay as they
        # were, as the desktop's do).
        ("no pad", [], ["sticks 0.00 0.00 0.00 0.00 0.00 0.00"]),
    ]

    def test_the_first_gamepad_is_the_joystick_with_the_desktops_fix_ups(self):
        b = self.browser
        b.open(self.server.url("web_key_echo.html"))
        b.script(FAKE_GAMEPADS)
        time.sleep(0.2)
        self.assertEqual(b.output(), [], "no pad, nothing read")
        for name, pads, lines in self.STEPS:
            with self.subTest(name):
                before = len(b.output())
                b.script("window.hurlbanePads = arguments[0]", pads)
                self.assertTrue(b.wait_for("return Module.output.length >= %d"
                                           % (before + len(lines)), ECHO_LIMIT_SECONDS),
                                b.output()[before:])
                time.sleep(0.2)  # nothing more may follow
                self.assertEqual(b.output()[before:], lines)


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
