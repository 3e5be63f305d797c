"""What a page takes and keeps: its environment from its address only when its own build says so
(measurement and test pages), none of the lines its program printed, and no stored record that
its load refused."""

import time
import unittest

import harness

LIMIT_SECONDS = 10
# One byte over the largest state text a load reads (host/regular_file.cpp).
OVERSIZED_STATE_BYTES = 16 * 1024 * 1024 + 1

# Stores a record of arguments[1] bytes under the path arguments[0] in the pages' state database
# of this origin, making the database when there is none; answers true once it is stored.
STORE_RECORD = """
const [path, size, done] = arguments;
const request = indexedDB.open('hurlbane');
request.onupgradeneeded = () => request.result.createObjectStore('state');
request.onsuccess = () => {
  const db = request.result;
  const transaction = db.transaction('state', 'readwrite');
  transaction.objectStore('state').put(new Uint8Array(size).fill(49), path);
  transaction.oncomplete = () => { db.close(); done(true); };
  transaction.onerror = () => done(false);
};
request.onerror = () => done(false);
"""


class AddressEnvironment(harness.PageTestCase):
    # (address, the line the program writes): a test page built to take its environment from
    # its address takes the upper-case parameters only.
    CASES = [
        ("web_environment_echo.html?HURLBANE_ECHO=hello", "HURLBANE_ECHO=hello"),
        ("web_environment_echo.html?hurlbane_echo=hello", "HURLBANE_ECHO unset"),
        ("web_environment_echo.html", "HURLBANE_ECHO unset"),
    ]

    def test_a_test_page_built_to_take_it_takes_its_environment_from_the_address(self):
        b = self.browser
        for address, line in self.CASES:
            with self.subTest(address=address):
                b.open(self.server.url(address))
                self.assertTrue(b.wait_for("return Module.output.length > 0", LIMIT_SECONDS))
                self.assertEqual(b.output(), [line])

    def test_a_published_page_does_not(self):
        # With its environment taken from the address, the showcase would close after one frame.
        b = self.browser
        b.open(self.server.url("showcase.html?SHOWCASE_FRAMES=1"))
        self.assertTrue(b.wait_for("return hurlbaneProbe.swaps.length > 20", LIMIT_SECONDS),
                        "the showcase goes on drawing")
        self.assertEqual(b.script("return document.getElementById('status').textContent"), "")
        self.assertEqual(b.script("return typeof ENV == 'object' && ENV.SHOWCASE_FRAMES"), None)


class WhatThePageKeeps(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = harness.WebServer()

    def test_printed_lines_go_to_the_console_and_are_not_kept(self):
        # No probe in the page: it runs as published.
        browser = harness.Browser(before_load=None)
        try:
            browser.open(self.server.url("web_key_echo.html"))
            console = []
            # Each press types one x, whether or not an update fell between two presses.
            for _ in range(3):
                browser.hold_key("x", 0.1)
            deadline = time.monotonic() + LIMIT_SECONDS
            while console.count("char 120") < 3 and time.monotonic() < deadline:
                time.sleep(0.1)
                console += [entry["message"].split('"')[-2] for entry in browser.log()
                            if entry["message"].endswith('"')]
            self.assertEqual(console.count("char 120"), 3, console)
            self.assertIn("up 88", console)
            # Nothing the page or its program's script made holds the lines.
            holders = browser.script("""
                return Object.keys(Module).filter(function(name) {
                  var value = Module[name];
                  return Array.isArray(value) && value.indexOf('char 120') >= 0;
                });""")
            self.assertEqual(holders, [])
            self.assertNotIn("output", browser.script("return Object.keys(Module)"))
        finally:
            browser.quit()

    def test_a_stored_record_over_the_size_limit_is_let_go(self):
        page = "examples/breakout/breakout.html"
        browser = harness.Browser()
        try:
            browser.driver.get(self.server.url("page.css"))
            self.assertTrue(browser.driver.execute_async_script(
                STORE_RECORD, "/" + page, OVERSIZED_STATE_BYTES))
            # Breakout loads its state once, when it starts, and finds none it can read.
            browser.open(self.server.url(page))
            self.assertTrue(browser.wait_for("return hurlbaneProbe.swaps.length > 5",
                                             LIMIT_SECONDS))
            self.assertIsNone(browser.script(
                "var kept = Module.hurlbaneLoaded; return kept == null ? null : kept.length"))
        finally:
            browser.quit()


if __name__ == "__main__":
    unittest.main()
