"""Serves the pages of a folder on the loopback with the headers a published page needs:
   python3 web/serve.py FOLDER PORT
Only the pages' own files are published: every NAME.html, the NAME.js, NAME.wasm, NAME.data and
NAME.js.symbols (a Release page's symbol map) beside a NAME.html, and the shared page.js and
page.css. Anything else in the folder (a build
folder's CMakeCache.txt, its object files, hidden files) is not found, a folder is never listed,
and a link that leads out of the folder is not followed. A path that cannot name a file (a NUL or
another control character, a backslash, bytes that are not UTF-8, "." or "..", or an empty
name between slashes) is answered 400.

Every answer forbids framing by any page (the pages never frame themselves or each other), so no
other site can lay the game under its own content and steer the player's clicks and keys:
Content-Security-Policy "frame-ancestors 'none'" for current browsers and X-Frame-Options "DENY"
for older ones. The content types are not to be guessed, and nothing is kept in caches, so a
rebuilt page is always the one served. scripts/web runs it; tests/web serves its pages with it."""

import functools
import http.server
import os
import sys
import urllib.parse

# The headers every answer carries, in order; publishers send the same (see the README).
HEADERS = [
    ("Content-Security-Policy", "frame-ancestors 'none'"),
    ("X-Frame-Options", "DENY"),
    ("X-Content-Type-Options", "nosniff"),
    ("Cache-Control", "no-store"),
]

# The files every page of a folder shares, and the kinds of file a NAME.html loads as NAME.*.
SHARED_PAGE_FILES = ("page.js", "page.css")
# A Release page's symbol map, NAME.js.symbols, is fetched only to name a report's call stack.
SYMBOL_MAP_SUFFIX = ".js.symbols"
PAGE_FILE_SUFFIXES = (".js", ".wasm", ".data", SYMBOL_MAP_SUFFIX)


class MalformedPath(ValueError):
    """A request path that cannot name a file: answered 400."""


def path_names(request_path):
    """The names between the slashes of a request's path (its query and fragment left off),
    decoded; raises MalformedPath for a path that cannot name a file."""
    path = request_path.split("?", 1)[0].split("#", 1)[0]
    if not path.startswith("/"):
        raise MalformedPath("not a path")
    try:
        decoded = urllib.parse.unquote(path[1:], errors="strict")
    except UnicodeDecodeError as error:
        raise MalformedPath("not UTF-8") from error
    if any(ord(c) < 32 or ord(c) == 127 or c == "\\" for c in decoded):
        raise MalformedPath("a control character or a backslash")
    names = decoded.split("/")
    # A folder's own path ends in a slash: its last name is empty and names no file.
    if any(name in ("", ".", "..") for name in names[:-1]) or names[-1] in (".", ".."):
        raise MalformedPath("an empty, '.' or '..' name")
    return names


def published_file(root, names):
    """The real path of the page file that names (from path_names) lead to in the folder root,
    or None when they name nothing published there."""
    if not names[-1] or any(name.startswith(".") for name in names):
        return None
    name = names[-1]
    stem, suffix = os.path.splitext(name)
    if name.endswith(SYMBOL_MAP_SUFFIX):
        stem, suffix = name[:-len(SYMBOL_MAP_SUFFIX)], SYMBOL_MAP_SUFFIX
    real_root = os.path.realpath(root)
    path = os.path.realpath(os.path.join(real_root, *names))
    if os.path.commonpath([real_root, path]) != real_root or not os.path.isfile(path):
        return None
    if suffix == ".html" or name in SHARED_PAGE_FILES:
        return path
    if suffix in PAGE_FILE_SUFFIXES and stem:
        page = published_file(root, names[:-1] + [stem + ".html"])
        return path if page is not None else None
    return None


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """Answers GET and HEAD with the published files of its folder, every answer with HEADERS,
    errors included."""

    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".data": "application/octet-stream", ".symbols": "text/plain"})

    def send_head(self):
        """Sends the status and headers of the answer; returns the open file to send, or None."""
        try:
            names = path_names(self.path)
        except MalformedPath:
            self.send_error(400, "Malformed path")
            return None
        path = published_file(self.directory, names)
        if path is None:
            self.send_error(404, "File not found")
            return None
        try:
            # The file was found a moment ago; one taken away since is not found either.
            file = open(path, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        try:
            size = os.fstat(file.fileno()).st_size
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Length", str(size))
            self.end_headers()
            return file
        except Exception:
            file.close()
            raise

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
