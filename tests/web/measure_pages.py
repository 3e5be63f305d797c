"""Measures the web build in headless Chromium, one run each, and prints one line per figure:

  pacing: the interval between rendered frames of the game over SECONDS (10) of play, median and
          99th percentile;
  frames: the same for a page that does nothing but ask for animation frames, in the same
          browser: what the browser and the machine allow at the moment;
  start:  time from the start of the page's navigation to the game's first rendered frame;
  size:   the bytes the game's page downloads (page, style, scripts, wasm, data), as served and
          gzip-compressed;
  stress: the drawing stress program's two scenes (20,000 rectangles, 4,100 glyphs per frame),
          when STRESS_BUILD names a web build made with -DHURLBANE_WEB_STRESS=ON. Each run draws
          STRESS_F frames (300) and times them inside the page.

With NATIVE_STRESS naming the desktop's stress program (build-stress/bench/stress from
scripts/stress), the stress scenes are measured in ROUNDS rounds (3) instead, interleaved: in each
round and scene, the page of STRESS_BUILD, then that of STRESS_BUILD_BEFORE when it is set (another
web build to compare with), then the native program on a virtual display. Every run prints its
line; the end gives each one's median frames per second and its ratio to the native median. The
game's figures are left out then, so that the rounds follow one another closely.

With BATCHER naming a bare hand-written WebGL batcher page (webgl_batcher.html, which draws the
same two scenes and leaves its line in window.batcherResult), it runs in every round too, after the
pages, with BATCHER_QUERY (gl=1&batch=4096); the ratios are then to the batcher's median, and
NATIVE_STRESS may be left unset.

Not a test: nothing here passes or fails. Usage:
  HURLBANE_WEB_BUILD=build-web STRESS_BUILD=build-web-stress python3 tests/web/measure_pages.py
  STRESS_BUILD=build-web STRESS_BUILD_BEFORE=build-old NATIVE_STRESS=build-stress/bench/stress \
    ROUNDS=5 python3 tests/web/measure_pages.py
  STRESS_BUILD=build-web BATCHER=/path/to/webgl_batcher.html python3 tests/web/measure_pages.py
"""

import functools
import gzip
import os
import re
import statistics
import subprocess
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


STRESS_SCENES = ("rects", "text")
STRESS_FRAMES = os.environ.get("STRESS_F", "300")


def stress_page(server, scene):
    """One run of the stress page's scene in a new browser: the program's line."""
    browser = harness.Browser()
    try:
        browser.driver.get(server.url("stress.html?STRESS=%s&STRESS_F=%s" %
                                      (scene, STRESS_FRAMES)))
        browser.wait_for("return Module.output && Module.output.length > 0",
                         STRESS_LIMIT_SECONDS)
        return browser.output()[0]
    finally:
        browser.quit()


def stress_native(program, scene):
    """One run of the desktop's stress program on a virtual display: its line."""
    command = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "env", "ALSOFT_DRIVERS=null",
               "STRESS=" + scene, "STRESS_F=" + STRESS_FRAMES, os.path.abspath(program)]
    # The font is read from data/ under the working directory: the repository root.
    result = subprocess.run(command, cwd=harness.ROOT, capture_output=True, text=True,
                            timeout=STRESS_LIMIT_SECONDS, check=False)
    lines = [line for line in result.stdout.splitlines() if "fps=" in line]
    return lines[-1] if lines else "no result: " + result.stderr.strip()[-200:]


def stress_batcher(server, page, scene):
    """One run of the bare batcher page's scene in a new browser: its line."""
    browser = harness.Browser()
    try:
        browser.driver.get(server.url("%s?scene=%s&frames=%s&%s" % (
            page, scene, STRESS_FRAMES, os.environ.get("BATCHER_QUERY", "gl=1&batch=4096"))))
        browser.wait_for("return !!window.batcherResult", STRESS_LIMIT_SECONDS)
        return browser.script("return window.batcherResult")
    finally:
        browser.quit()


def fps_of(line):
    match = re.search(r"fps=([0-9.]+)", line)
    return float(match.group(1)) if match else None


def measure_stress(build):
    server = harness.WebServer(build)
    try:
        for scene in STRESS_SCENES:
            print("stress %s: %s" % (scene, stress_page(server, scene)))
    finally:
        server.stop()


def measure_stress_interleaved(builds, native, rounds, batcher=None):
    servers = [(name, harness.WebServer(folder)) for name, folder in builds]
    batcher_server = None
    if batcher:
        batcher_server = harness.WebServer(os.path.dirname(os.path.abspath(batcher)))
    reference = "batcher" if batcher else "native"
    results = {}
    try:
        for number in range(1, rounds + 1):
            for scene in STRESS_SCENES:
                runs = [(name, functools.partial(stress_page, server, scene))
                        for name, server in servers]
                if batcher:
                    runs.append(("batcher", functools.partial(
                        stress_batcher, batcher_server, os.path.basename(batcher), scene)))
                if native:
                    runs.append(("native", functools.partial(stress_native, native, scene)))
                for name, run in runs:
                    line = run()
                    print("round %d, stress %s, %s: %s" % (number, scene, name, line), flush=True)
                    fps = fps_of(line)
                    if fps is not None:
                        results.setdefault((scene, name), []).append(fps)
    finally:
        for _, server in servers:
            server.stop()
        if batcher_server:
            batcher_server.stop()
    for scene in STRESS_SCENES:
        reference_fps = results.get((scene, reference))
        for name in [name for name, _ in builds] + ["batcher", "native"]:
            values = results.get((scene, name))
            if not values:
                continue
            line = "stress %s, %s: median %.1f fps over %d runs (%.1f .. %.1f)" % (
                scene, name, statistics.median(values), len(values), min(values), max(values))
            if reference_fps and name != reference:
                line += ", %.3f of %s" % (statistics.median(values) /
                                          statistics.median(reference_fps), reference)
            print(line)


def main():
    native = os.environ.get("NATIVE_STRESS")
    batcher = os.environ.get("BATCHER")
    if (native or batcher) and os.environ.get("STRESS_BUILD"):
        builds = [("web", os.environ["STRESS_BUILD"])]
        if os.environ.get("STRESS_BUILD_BEFORE"):
            builds.append(("web before", os.environ["STRESS_BUILD_BEFORE"]))
        measure_stress_interleaved(builds, native, int(os.environ.get("ROUNDS", "3")), batcher)
        return 0
    measure_size()
    measure_game()
    if os.environ.get("STRESS_BUILD"):
        measure_stress(os.environ["STRESS_BUILD"])
    return 0


if __name__ == "__main__":
    sys.exit(main())
