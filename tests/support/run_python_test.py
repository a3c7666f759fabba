"""Runs one test of a unittest module in the working folder for CTest, as "python -m unittest -v" does, and ends
with 0 when it passed, 1 when it failed, and SKIPPED when it was skipped as a whole: CTest shows that as skipped
(SKIP_RETURN_CODE), where unittest's own exit code 0 would show it as passed."""

import sys
import unittest

SKIPPED = 77


def main(name):
    sys.path.insert(0, "")  # the test modules of the working folder, as "python -m unittest" finds them
    result = unittest.TextTestRunner(verbosity=2).run(unittest.defaultTestLoader.loadTestsFromName(name))
    if not result.wasSuccessful():
        return 1
    if any(test.id() == name for test, _ in result.skipped):
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
