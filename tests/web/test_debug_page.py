"""Pages built Debug: the call stack of a runtime error names the program's functions, on the
page and in the console, in the desktop's line format; and the collector check is on, naming a
forgotten field within 60 updates as on the desktop."""

import os
import unittest

import harness

REPORT_LIMIT_SECONDS = 20


class DebugStackPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        page = os.path.join(harness.DEBUG_BUILD, "web_divide_by_zero.html")
        if not os.path.exists(page):
            raise AssertionError("no Debug page at %s (scripts/test-web builds it)" % page)
        cls.server = harness.WebServer(harness.DEBUG_BUILD)
        cls.browser = harness.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.stop()

    def test_the_stack_names_the_erring_function_innermost(self):
        b = self.browser
        b.driver.get(self.server.url("web_divide_by_zero.html"))
        self.assertTrue(b.wait_for("return !document.getElementById('error').hidden",
                                   REPORT_LIMIT_SECONDS), b.output())
        area = b.script("return document.getElementById('error').textContent")
        report, _, stack = area.partition("\n\n\n")
        self.assertEqual(report, "Tavrik runtime error: Integer divide by zero")
        lines = stack.splitlines()
        self.assertEqual(lines[0], "Call stack, innermost first:")
        # Demangled, numbered from 0, with the place in the .wasm file.
        self.assertRegex(lines[1], r"^  #0 \(anonymous namespace\)::DivideByZeroApp::OnUpdate\(\)"
                                   r" \(wasm-function\[\d+\]\+0x[0-9a-f]+\)$")
        self.assertTrue(any("main" in line for line in lines[2:]), lines)
        for number, line in enumerate(lines[1:]):
            self.assertTrue(line.startswith("  #%d " % number), line)
        console = "\n".join(entry["message"] for entry in b.log())
        self.assertIn("DivideByZeroApp::OnUpdate()", console)


class DebugCollectorCheckPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        page = os.path.join(harness.DEBUG_BUILD, "web_forgotten_field_idle.html")
        if not os.path.exists(page):
            raise AssertionError("no Debug page at %s (scripts/test-web builds it)" % page)
        cls.server = harness.WebServer(harness.DEBUG_BUILD)
        cls.browser = harness.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.stop()

    def test_an_idle_forgotten_field_is_named_within_60_updates(self):
        # The application ends itself with another error at update 60 if the check says nothing.
        b = self.browser
        b.driver.get(self.server.url("web_forgotten_field_idle.html"))
        self.assertTrue(b.wait_for("return !document.getElementById('error').hidden",
                                   REPORT_LIMIT_SECONDS), b.output())
        area = b.script("return document.getElementById('error').textContent")
        report = area.partition("\n\n\n")[0]
        self.assertRegex(report, r"^Tavrik runtime error: IdleForgetfulApp, at byte \d+ "
                                 r"\(field payload\), refers to an object of class "
                                 r"IdleForgottenPayload that the collector is about to free: "
                                 r"is that field a gc_ptr that mark_children shades\?$")


if __name__ == "__main__":
    unittest.main()
