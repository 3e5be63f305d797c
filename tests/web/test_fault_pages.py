"""Pages that run out of what the browser gives them (the stack, 2 GiB of memory, the Asyncify
save area), a state database that another page of the origin upgrades, and the headers that keep
other sites from framing the pages."""

import time
import urllib.error
import urllib.request

import harness

LIMIT_SECONDS = 60

# A page of the same origin that opens the state database at a newer version than it has, adding
# a store of its own, and keeps its connection open; answers the version it reached.
UPGRADE_DATABASE = """
const done = arguments[arguments.length - 1];
const probe = indexedDB.open('hurlbane');
probe.onsuccess = () => {
  const version = probe.result.version + 1;
  probe.result.close();
  const request = indexedDB.open('hurlbane', version);
  request.onupgradeneeded = () => request.result.createObjectStore('other' + version);
  request.onsuccess = () => { window.kept = request.result; done(version); };
  request.onerror = () => done(-1);
  request.onblocked = () => {};
};
probe.onerror = () => done(-2);
"""


class ExhaustionPages(harness.PageTestCase):
    # (page, the last lines of standard output, the first line shown under the canvas)
    CASES = [
        # Frames of WebAssembly exhaust the browser's stack: the desktop's stack overflow report.
        ("web_runaway_recursion.html",
         ["Memory access violation", "Tavrik runtime error: Memory access violation", "", ""],
         "Tavrik runtime error: Memory access violation"),
        # Large frames exhaust the stack in memory first: its checked end, the same report.
        ("web_deep_frames.html",
         ["Memory access violation", "Tavrik runtime error: Memory access violation", "", ""],
         "Tavrik runtime error: Memory access violation"),
        # About 2 GiB: the runtime's own message, and the page says the program stopped on it.
        ("web_memory_exhaustion.html", ["Out of memory"], "Out of memory"),
    ]

    def test_running_out_ends_the_program_with_the_report_on_the_page(self):
        b = self.browser
        for page, lines, shown in self.CASES:
            with self.subTest(page=page):
                b.driver.get(self.server.url(page))
                self.assertTrue(b.wait_for(
                    "return document.getElementById('status').textContent"
                    " === 'The program has ended.'", LIMIT_SECONDS), b.output())
                time.sleep(0.3)
                self.assertEqual(b.output()[-len(lines):], lines)
                area = b.script("var e = document.getElementById('error');"
                                "return [e.hidden, e.textContent]")
                self.assertFalse(area[0])
                self.assertEqual(area[1].split("\n")[0], shown)
                swaps = b.script("return hurlbaneProbe.swaps.length")
                time.sleep(0.3)
                self.assertEqual(b.script("return hurlbaneProbe.swaps.length"), swaps)
                self.assertEqual(b.script("return 6 * 7"), 42, "the page still answers")


class DeepSavePage(harness.PageTestCase):
    def test_a_save_5000_calls_deep_is_stored(self):
        b = self.browser
        b.driver.get(self.server.url("web_deep_save.html"))
        self.assertTrue(b.wait_for("return Module.output.length >= 2", LIMIT_SECONDS),
                        b.output())
        self.assertEqual(b.output()[:2], ["saved 0", "loaded deep save"])
        self.assertTrue(b.script("return document.getElementById('error').hidden"))


class StateVersionChange(harness.PageTestCase):
    def test_saves_go_on_after_another_page_upgrades_the_database(self):
        b = self.browser
        # The program has saved once at its start, so its page holds the database open; a second
        # tab upgrades it and keeps it open, which it can only once the first page lets its
        # connection go (before, the upgrade waited for ever and every later save failed).
        b.open(self.server.url("web_save_on_key.html"))
        self.assertTrue(b.wait_for("return Module.output.length >= 1", LIMIT_SECONDS))
        self.assertEqual(b.output(), ["saved 0 save 1"])
        first = b.driver.current_window_handle
        for round in (1, 2):
            with self.subTest(round=round):
                b.driver.switch_to.new_window("tab")
                b.driver.get(self.server.url("page.css"))
                self.assertGreater(b.driver.execute_async_script(UPGRADE_DATABASE), round)
                b.driver.close()
                b.driver.switch_to.window(first)
                b.hold_key(" ", 0.15)
                self.assertTrue(b.wait_for("return Module.output.length >= %d" % (round + 1),
                                           LIMIT_SECONDS), b.output())
                self.assertEqual(b.output()[round], "saved 0 save %d" % (round + 1))


class FramingHeaders(harness.PageTestCase):
    # Every kind of file the pages are made of, and a missing one.
    PATHS = ["hurlbane.html", "hurlbane.js", "hurlbane.wasm", "hurlbane.data", "page.js",
             "page.css", "missing.html"]

    def test_every_answer_forbids_framing_by_other_sites(self):
        for path in self.PATHS:
            with self.subTest(path=path):
                try:
                    answer = urllib.request.urlopen(self.server.url(path))
                except urllib.error.HTTPError as error:
                    answer = error
                self.assertEqual(answer.headers["Content-Security-Policy"],
                                 "frame-ancestors 'none'")
                self.assertEqual(answer.headers["X-Frame-Options"], "DENY")
                self.assertEqual(answer.headers["X-Content-Type-Options"], "nosniff")

    def test_a_page_of_another_origin_cannot_frame_the_game(self):
        b = self.browser
        # localhost is another origin than the server's 127.0.0.1.
        other = harness.WebServer(host="localhost")
        try:
            b.driver.get(other.url("page.css"))
            b.script("const frame = document.createElement('iframe');"
                     "frame.src = arguments[0];"
                     "document.documentElement.appendChild(frame);", self.server.url("hurlbane.html"))
            # The browser refuses the frame and says why in the console.
            deadline = time.monotonic() + 5
            log = ""
            while "frame-ancestors" not in log and time.monotonic() < deadline:
                time.sleep(0.2)
                log += " ".join(entry["message"] for entry in b.log())
            self.assertIn("frame-ancestors 'none'", log)
        finally:
            other.stop()
