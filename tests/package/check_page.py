"""Loads one page of a web build made outside the engine's tree in headless Chromium and checks
what the consumer application shows: the page's title, the canvas's size, the program's report
(font and asset loaded from its packed data/) and white text drawn on the canvas.

    check_page.py BUILD_FOLDER PAGE TITLE WIDTH HEIGHT

Exits 0 when every check holds; otherwise prints what was seen and exits 1.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "web"))
import harness  # noqa: E402  (found through the path above)

# How long the page may take to draw its text.
DRAW_LIMIT_SECONDS = 30
# "CONSUMER" in the default font lights far more pixels than this; a blank canvas lights none.
TEXT_PIXELS_AT_LEAST = 40


def main():
    build, page, title, width, height = sys.argv[1:6]
    server = harness.WebServer(build)
    browser = harness.Browser()
    failures = []
    try:
        browser.open(server.url(page))
        seen_title = browser.script("return document.title")
        if seen_title != title:
            failures.append("title %r, not %r" % (seen_title, title))
        size = browser.script("var c = document.getElementById('canvas');"
                              "return [c.width, c.height]")
        if size != [int(width), int(height)]:
            failures.append("canvas %s, not %s x %s" % (size, width, height))
        picture = browser.wait_for_picture(lambda p: p["whiteCount"] >= TEXT_PIXELS_AT_LEAST,
                                           DRAW_LIMIT_SECONDS)
        if picture["whiteCount"] < TEXT_PIXELS_AT_LEAST:
            failures.append("no text drawn: %s" % picture)
        output = browser.output()
        for line in ("title: " + title, "font: loaded", "asset: loaded",
                     "size: %s x %s" % (width, height)):
            if line not in output:
                failures.append("no line %r in the output %r" % (line, output))
    finally:
        browser.quit()
        server.stop()
    for failure in failures:
        print("check_page: %s: %s" % (page, failure))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
