"""web/serve.py as a process answering real requests: it publishes the pages' own files of its
folder and nothing else there, lists no folder, follows no link out of the folder, and answers a
path that cannot name a file with 400 and goes on serving."""

import http.client
import os
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVE = os.path.join(ROOT, "web", "serve.py")
START_LIMIT_SECONDS = 10


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class ServedFolder(unittest.TestCase):
    """A folder laid out as a build folder, with links out of it and within it, served by
    serve.py in a process of its own."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="hurlbane-serve-")
        cls.folder = os.path.join(cls.work, "site")
        outside = os.path.join(cls.work, "outside")
        os.makedirs(os.path.join(cls.folder, "examples", "breakout"))
        os.makedirs(os.path.join(cls.folder, "CMakeFiles"))
        os.makedirs(outside)
        files = {
            "game.html": "page", "game.js": "script", "game.wasm": "code", "game.data": "data",
            "page.js": "shared script", "page.css": "style",
            "examples/breakout/breakout.html": "example", "examples/breakout/breakout.js": "x",
            "CMakeCache.txt": "cache", "Makefile": "make", "orphan.js": "no page",
            "CMakeFiles/rules.js": "no page", ".hidden.html": "hidden", "notes.txt": "text",
        }
        for name, text in files.items():
            with open(os.path.join(cls.folder, name), "w") as out:
                out.write(text)
        with open(os.path.join(outside, "secret.html"), "w") as out:
            out.write("secret")
        with open(os.path.join(outside, "secret.js"), "w") as out:
            out.write("secret")
        links = {
            "link.html": os.path.join(outside, "secret.html"),   # a file out of the folder
            "etclink": outside,                                  # a folder out of it
            "alias.html": os.path.join(cls.folder, "game.html"), # a file within it
        }
        for name, target in links.items():
            os.symlink(target, os.path.join(cls.folder, name))
        cls.port = free_port()
        cls.errors = open(os.path.join(cls.work, "stderr"), "w+")
        cls.server = subprocess.Popen(["/usr/bin/python3", SERVE, cls.folder, str(cls.port)],
                                      stdout=subprocess.DEVNULL, stderr=cls.errors)
        deadline = time.monotonic() + START_LIMIT_SECONDS
        while True:
            try:
                socket.create_connection(("127.0.0.1", cls.port), 1).close()
                break
            except OSError:
                if cls.server.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("serve.py did not start")
                time.sleep(0.05)

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait()
        cls.errors.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def request(self, path, method="GET"):
        """The status, headers and body of the answer to one request for path, sent as is."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        try:
            connection.putrequest(method, path, skip_accept_encoding=True)
            connection.endheaders()
            answer = connection.getresponse()
            return answer.status, answer.headers, answer.read()
        finally:
            connection.close()

    # (path, status, body when 200)
    CASES = [
        # A page and the files it loads, in the folder and in one below it.
        ("/game.html", 200, b"page"),
        ("/game.js", 200, b"script"),
        ("/game.wasm", 200, b"code"),
        ("/game.data", 200, b"data"),
        ("/page.js", 200, b"shared script"),
        ("/page.css", 200, b"style"),
        ("/examples/breakout/breakout.html", 200, b"example"),
        ("/examples/breakout/breakout.js", 200, b"x"),
        ("/game.html?GAME_FRAMES=1", 200, b"page"),
        ("/gam%65.html", 200, b"page"),
        # A link that stays in the folder is followed.
        ("/alias.html", 200, b"page"),
        # The rest of a build folder is not published.
        ("/CMakeCache.txt", 404, None),
        ("/Makefile", 404, None),
        ("/notes.txt", 404, None),
        ("/orphan.js", 404, None),
        ("/CMakeFiles/rules.js", 404, None),
        ("/.hidden.html", 404, None),
        ("/missing.html", 404, None),
        # No folder is listed.
        ("/", 404, None),
        ("/examples/", 404, None),
        ("/examples", 404, None),
        ("/CMakeFiles", 404, None),
        # No link leads out of the folder.
        ("/link.html", 404, None),
        ("/etclink/secret.html", 404, None),
        ("/etclink/secret.js", 404, None),
        # Paths that cannot name a file.
        ("/%00", 400, None),
        ("/game.html%00.txt", 400, None),
        ("/%ff.html", 400, None),
        ("/%0a.html", 400, None),
        ("/..%2fsecret.html", 400, None),
        ("/../outside/secret.html", 400, None),
        ("/examples/../game.html", 400, None),
        ("/./game.html", 400, None),
        ("/examples%5cbreakout%5cbreakout.html", 400, None),
        ("game.html", 400, None),
        ("http://127.0.0.1/game.html", 400, None),
    ]

    def test_only_the_pages_own_files_are_served(self):
        for path, status, body in self.CASES:
            with self.subTest(path=path):
                got, headers, text = self.request(path)
                self.assertEqual(got, status, text[:200])
                if body is not None:
                    self.assertEqual(text, body)
                # Errors too carry the headers that forbid framing.
                self.assertEqual(headers["X-Frame-Options"], "DENY")
                self.assertEqual(headers["Content-Security-Policy"], "frame-ancestors 'none'")
        # Nothing the server met was a fault of its own: it still serves and wrote no traceback.
        self.assertEqual(self.request("/game.html")[0], 200)
        self.assertIsNone(self.server.poll())
        self.errors.seek(0)
        self.assertEqual(self.errors.read(), "")

    def test_a_head_request_has_the_length_and_type_and_no_body(self):
        status, headers, body = self.request("/game.wasm", "HEAD")
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Length"], "4")
        self.assertEqual(headers["Content-Type"], "application/wasm")
        self.assertEqual(body, b"")

    def test_a_malformed_path_gets_an_answer_not_a_dropped_connection(self):
        for path in ("/%00", "/a%00b.html", "/%c0%af.html"):
            with self.subTest(path=path):
                status, headers, _ = self.request(path)
                self.assertEqual(status, 400)
                self.assertEqual(headers["Cache-Control"], "no-store")
        self.assertIsNone(self.server.poll(), "the server still runs")


if __name__ == "__main__":
    unittest.main()
