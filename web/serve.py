"""Serves a folder of pages on the loopback with the headers a published page needs:
   python3 web/serve.py FOLDER PORT
Every answer forbids framing by any page (the pages never frame themselves or each other), so no
other site can lay the game under its own content and steer the player's clicks and keys:
Content-Security-Policy "frame-ancestors 'none'" for current browsers and X-Frame-Options "DENY"
for older ones. The content types are not to be guessed, and nothing is kept in caches, so a
rebuilt page is always the one served. scripts/web runs it; tests/web serves its pages with it."""

import functools
import http.server
import sys

# The headers every answer carries, in order; publishers send the same (see the README).
HEADERS = [
    ("Content-Security-Policy", "frame-ancestors 'none'"),
    ("X-Frame-Options", "DENY"),
    ("X-Content-Type-Options", "nosniff"),
    ("Cache-Control", "no-store"),
]


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """A static file handler that adds HEADERS to every answer, errors included."""

    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".data": "application/octet-stream"})

    def end_headers(self):
        for name, value in HEADERS:
            self.send_header(name, value)
        super().end_headers()

    def log_message(self, *args):
        pass


def make_server(folder, port, host="127.0.0.1"):
    """A threading server for folder on host:port (0: any free port); not yet serving."""
    handler = functools.partial(PageHandler, directory=folder)
    return http.server.ThreadingHTTPServer((host, port), handler)


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: serve.py FOLDER PORT\n")
        return 2
    server = make_server(sys.argv[1], int(sys.argv[2]))
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
