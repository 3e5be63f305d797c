"""Runs every test of tests/web against the pages in HURLBANE_WEB_BUILD (default build-web) and
ends with one line "N passed, N failed"; the exit code is 1 when any test failed."""

import os
import sys
import unittest


class _Counting(unittest.TextTestResult):
    """Counts whole tests: one whose sub-tests fail counts once, as failed."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.passed = 0
        self.failed_ids = set()

    def addSuccess(self, test):
        super().addSuccess(test)
        self.passed += 1

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self.failed_ids.add(test.id())

    def addError(self, test, err):
        super().addError(test, err)
        self.failed_ids.add(test.id())

    def addSubTest(self, test, subtest, outcome):
        super().addSubTest(test, subtest, outcome)
        if outcome is not None:
            self.failed_ids.add(test.id())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    suite = unittest.defaultTestLoader.discover(here, pattern="test_*.py")
    result = unittest.TextTestRunner(resultclass=_Counting, verbosity=2).run(suite)
    print("%d passed, %d failed" % (result.passed, len(result.failed_ids)))
    return 1 if result.failed_ids or not result.wasSuccessful() else 0


if __name__ == "__main__":
    sys.exit(main())
