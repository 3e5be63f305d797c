"""Measures the web build in headless Chromium, one run each, and prints one line per figure:

  pacing: the interval between rendered frames of the game over SECONDS (10) of play, median and
          99th percentile;
  frames: the same for a page that does nothing but ask for animation frames, in the same
          browser: what the browser and the machine allow at the moment;
  start:  time from the start of the page's navigation to the game's first rendered frame;
  size:   the bytes the game's page downloads (page, style, scripts, wasm, data), as served and
          gzip-compressed;
  stress: the drawing stress program's two scenes (20,000 rectangles, 4,100 glyphs per frame),
          when STRESS_BUILD names a web build made with -DHURLBANE_WEB_STRESS=ON.

Not a test: nothing here passes or fails. Usage:
  HURLBANE_WEB_BUILD=build-web STRESS_BUILD=build-web-stress python3 tests/web/measure_pages.py
"""

import gzip
import os
import statistics
import sys
import time

import harness

SECONDS = float(os.environ.get("SECONDS_OF_PLAY", "10"))
GAME_FILES = ["hurlbane.html", "page.css", "page.js", "hurlbane.js", "hurlbane.wasm",
              "hurlbane.data"]
STRESS_LIMIT_SECONDS = 300


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def measure_game():
    server = harness.WebServer()
    browser = harness.Browser()
    try:
        browser.open(server.url("hurlbane.html"))
        first = browser.script("return hurlbaneProbe.swaps[0]")
        start = browser.script("return hurlbaneProbe.swaps.length")
        time.sleep(SECONDS)
        swaps = browser.script("return hurlbaneProbe.swaps")[start:]
        browser.driver.set_script_timeout(SECONDS + 10)
        browser.driver.get("about:blank")
        frames = browser.driver.execute_async_script(
            "var done = arguments[arguments.length - 1], times = [];"
            "function frame(t) { times.push(t);"
            "  if (t - times[0] < %d) requestAnimationFrame(frame); else done(times); }"
            "requestAnimationFrame(frame);" % int(SECONDS * 1000))
    finally:
        browser.quit()
        server.stop()
    blank = [b - a for a, b in zip(frames, frames[1:])]
    print("frames: an empty page's animation frames, interval median %.2f ms, p99 %.2f ms" %
          (statistics.median(blank), percentile(blank, 0.99)))
    intervals = [b - a for a, b in zip(swaps, swaps[1:])]
    print("pacing: %d frames in %.1f s, interval median %.2f ms, p99 %.2f ms, max %.2f ms" %
          (len(swaps), SECONDS, statistics.median(intervals), percentile(intervals, 0.99),
           max(intervals)))
    print("start: first frame %.0f ms after the navigation started" % first)


def measure_size():
    raw = packed = 0
    for name in GAME_FILES:
        data = open(os.path.join(harness.BUILD, name), "rb").read()
        raw += len(data)
        packed += len(gzip.compress(data, 9))
    print("size: %d bytes as served, %d gzip-compressed (%s)" % (raw, packed, " ".join(GAME_FILES)))


def measure_stress(build):
    server = harness.WebServer(build)
    try:
        for scene in ("rects", "text"):
            browser = harness.Browser()
            try:
                browser.driver.get(server.url("stress.html?STRESS=" + scene))
                browser.wait_for("return Module.output && Module.output.length > 0",
                                 STRESS_LIMIT_SECONDS)
                print("stress %s: %s" % (scene, browser.output()[0]))
            finally:
                browser.quit()
    finally:
        server.stop()


def main():
    measure_size()
    measure_game()
    if os.environ.get("STRESS_BUILD"):
        measure_stress(os.environ["STRESS_BUILD"])
    return 0


if __name__ == "__main__":
    sys.exit(main())
