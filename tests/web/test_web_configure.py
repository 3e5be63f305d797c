"""A web configure of the engine's own tree: the desktop-only options that are ON (given so on
the command line, or ON by default) are turned off in the cache, and the configure says so in a
line of its own instead of overriding them in silence."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# As scripts/test-web runs Emscripten: Debian's python3 and node, with acorn among node's modules.
ENVIRONMENT = dict(os.environ, PATH="/usr/bin:" + os.environ.get("PATH", ""),
                   EM_PYTHON="/usr/bin/python3", NODE_PATH="/usr/share/nodejs")
CONFIGURE_LIMIT_SECONDS = 300
DESKTOP_ONLY = ["HURLBANE_TESTS", "HURLBANE_BENCH", "HURLBANE_INSTALL"]


class WebConfigure(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.build = tempfile.mkdtemp(prefix="hurlbane-web-configure-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.build, ignore_errors=True)

    def configure(self, *options):
        """The configure's standard output; fails the test when the configure fails."""
        result = subprocess.run(["emcmake", "cmake", "-S", ROOT, "-B", self.build,
                                 "-DCMAKE_BUILD_TYPE=Release", *options],
                                env=ENVIRONMENT, capture_output=True, text=True,
                                timeout=CONFIGURE_LIMIT_SECONDS)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        return result.stdout

    def cached(self, name):
        with open(os.path.join(self.build, "CMakeCache.txt")) as cache:
            match = re.search(r"^%s:BOOL=(\w+)$" % name, cache.read(), re.MULTILINE)
        return match.group(1) if match else None

    @staticmethod
    def said_off(output):
        """The options the configure's line names as set OFF, or None when it has no such line."""
        match = re.search(r"^-- Web build: (.*) set OFF: they apply to desktop builds only",
                          output, re.MULTILINE)
        return match.group(1).split(", ") if match else None

    def test_desktop_only_options_given_on_are_named_and_set_off(self):
        # (options given, the options the configure names as set OFF, None: no line)
        steps = [
            (["-DHURLBANE_TESTS=ON", "-DHURLBANE_BENCH=ON", "-DHURLBANE_INSTALL=ON"],
             DESKTOP_ONLY),
            # Once off, a configure that asks nothing says nothing.
            ([], None),
            (["-DHURLBANE_TESTS=ON"], ["HURLBANE_TESTS"]),
            (["-DHURLBANE_TESTS=OFF"], None),
        ]
        for options, named in steps:
            with self.subTest(options=options):
                output = self.configure(*options)
                self.assertEqual(self.said_off(output), named, output[-3000:])
                for name in DESKTOP_ONLY:
                    self.assertEqual(self.cached(name), "OFF", name)


if __name__ == "__main__":
    unittest.main()
