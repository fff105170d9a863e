"""The PASS, FAIL and KNOWN lines of a real-host check, counted for its
summary. KNOWN is for a check that a fault of the host itself keeps from
finishing, and only where that fault has been shown to be what happened."""

import sys


class Results:
    def __init__(self):
        self.passed = self.failed = self.known = 0

    def ok(self, text):
        self._line("PASS ", text)
        self.passed += 1

    def fail(self, text):
        self._line("FAIL ", text)
        self.failed += 1

    def known_fault(self, text):
        self._line("KNOWN", text)
        self.known += 1

    def check(self, label, passed, found):
        """PASS "label (found)" or FAIL "label: found"."""
        if passed:
            self.ok(f"{label} ({found})")
        else:
            self.fail(f"{label}: {found}")
        return passed

    def summary(self, known_means="not run to the end because of the host's own known faults"):
        """Prints the counts; the exit status of the run: 1 if anything failed
        or nothing was checked."""
        line = f"{self.passed} passed, {self.failed} failed"
        if self.known:
            line += f", {self.known} {known_means}"
        print(line, flush=True)
        return 0 if self.failed == 0 and self.passed > 0 else 1

    @staticmethod
    def _line(word, text):
        print(f"{word} {text}", flush=True)


def note(text):
    """A line of progress, to the error stream, apart from the results."""
    print(text, file=sys.stderr, flush=True)
