"""Drives the web build's pages in headless Chromium: a web server on the loopback for the build
folder, a browser through WebDriver, and the canvas read back as pixels from a screenshot of it.

The build folder is HURLBANE_WEB_BUILD (build-web under the repository root when unset); it must
hold the pages that cmake/HurlbaneWeb.cmake makes.
"""

import os
import shutil
import struct
import sys
import tempfile
import threading
import time
import unittest
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("HURLBANE_WEB_BUILD", os.path.join(ROOT, "build-web"))
# A Debug build of the pages whose call stacks are checked for function names (scripts/test-web
# builds it).
DEBUG_BUILD = os.environ.get("HURLBANE_WEB_DEBUG_BUILD", os.path.join(ROOT, "build-web-debug"))

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# A window a little larger than the page, so the whole canvas is on the screen.
WINDOW_SIZE = "900,800"
# How long a page may take to show its next frame before a read of it fails.
FRAME_LIMIT_SECONDS = 10

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "canvas_probe.js")) as _probe:
    CANVAS_PROBE = _probe.read()


sys.path.insert(0, os.path.join(ROOT, "web"))
import serve  # noqa: E402  (the pages' own server: web/serve.py)


# The modifier keys held during press(), as the browser's input takes them.
MODIFIER = {"Alt": 1, "Control": 2, "Meta": 4, "Shift": 8}


class WebServer:
    """Serves the build folder on 127.0.0.1 at a free port until stop(), as scripts/web serves
    it (web/serve.py)."""

    def __init__(self, folder=BUILD, host="127.0.0.1"):
        self.server = serve.make_server(folder, 0, host)
        self.origin = "http://%s:%d" % (host, self.server.server_address[1])
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, page):
        return "%s/%s" % (self.origin, page)

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """Headless Chromium with WebGL on the CPU, and tests/web/canvas_probe.js in every page. The
    profile folder is the caller's to keep (to reopen the same storage) or made and removed
    here."""

    def __init__(self, profile=None, extra_arguments=(), before_load=CANVAS_PROBE):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="hurlbane-web-")
        options = Options()
        options.binary_location = CHROMIUM
        for argument in ("--headless=new", "--no-sandbox", "--use-angle=swiftshader",
                         "--enable-unsafe-swiftshader", "--disable-background-networking",
                         "--disable-component-update", "--disable-sync", "--no-first-run",
                         "--window-size=" + WINDOW_SIZE, "--user-data-dir=" + self.profile,
                         *extra_arguments):
            options.add_argument(argument)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_script_timeout(FRAME_LIMIT_SECONDS)
        if before_load:
            # Runs in every page before the page's own scripts.
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                        {"source": before_load})

    def open(self, url, timeout=30):
        """Loads the page and waits until its program has opened its window."""
        self.driver.get(url)
        self.wait_for("return document.getElementById('status').textContent === ''", timeout)

    def script(self, source, *arguments):
        return self.driver.execute_script(source, *arguments)

    def wait_for(self, condition, timeout):
        """Polls a script until it answers true; answers whether it did within timeout."""
        deadline = time.monotonic() + timeout
        while True:
            if self.script(condition):
                return True
            if time.monotonic() > deadline:
                return False
            time.sleep(0.05)

    def output(self):
        """Every line the program wrote to standard output so far."""
        return self.script("return Module.output")

    def picture(self):
        """What the next rendered frame shows, summed up by canvas_probe.js: counts and bounds of
        magenta and white pixels, whether a whole 32 x 32 block is white, the four text bands."""
        return self.driver.execute_async_script(
            "window.hurlbaneProbe.wanted = arguments[arguments.length - 1];")

    def wait_for_picture(self, condition, timeout):
        """Reads frames until condition(picture) holds or timeout passes; answers the last one."""
        deadline = time.monotonic() + timeout
        while True:
            picture = self.picture()
            if condition(picture) or time.monotonic() > deadline:
                return picture

    def lit_mask(self, left, top, width, height):
        """Which pixels of a rectangle of the frame last read by picture() are lit."""
        return self.script("return hurlbaneLitMask(%d, %d, %d, %d)" % (left, top, width, height))

    def hold_key(self, key, seconds):
        """Holds a key (a selenium Keys value or a character) down for a while."""
        actions = ActionChains(self.driver)
        actions.key_down(key).perform()
        time.sleep(seconds)
        ActionChains(self.driver).key_up(key).perform()

    def press(self, code, key, modifiers=0, seconds=0.15, key_code=0):
        """Presses one physical key and lets it go after a while, through the browser's own input
        (as WebDriver's keys come), with a code and key of any layout: code names the physical
        key (KeyboardEvent.code), key what it types or does (KeyboardEvent.key; a single
        character is typed), modifiers the modifier keys held (a sum of the MODIFIER values)."""
        event = {"code": code, "key": key, "modifiers": modifiers,
                 "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code}
        if len(key) == 1:
            down = dict(event, type="keyDown", text=key, unmodifiedText=key)
        else:
            down = dict(event, type="rawKeyDown")
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", down)
        time.sleep(seconds)
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(event, type="keyUp"))

    def canvas(self):
        """The canvas as the page shows it, decoded."""
        element = self.driver.find_element("id", "canvas")
        return decode_png(element.screenshot_as_png)

    def log(self):
        return self.driver.get_log("browser")

    def quit(self):
        self.driver.quit()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


class PageTestCase(unittest.TestCase):
    """Tests that share one server and one browser across a class."""

    @classmethod
    def setUpClass(cls):
        cls.server = WebServer()
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.stop()


class Image:
    """Pixels as rows of (r, g, b) tuples."""

    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows

    def at(self, x, y):
        return self.rows[y][x]


def decode_png(data):
    """Decodes an 8-bit RGB or RGBA PNG without interlacing, as Chromium's screenshots are."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    position = 8
    idat = b""
    width = height = colour_type = None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour_type not in (2, 6) or interlace != 0:
                raise ValueError("unsupported PNG layout")
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    channels = 4 if colour_type == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    rows = []
    offset = 0
    for _ in range(height):
        kind = raw[offset]
        line = bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                estimate = left + up - corner
                distances = (abs(estimate - left), abs(estimate - up), abs(estimate - corner))
                predictor = (left, up, corner)[distances.index(min(distances))]
                line[i] = (line[i] + predictor) & 255
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return Image(width, height, rows)
