#!/usr/bin/python3
"""The real-host checks' export retry policy, with a stand-in for Ardour's
headless export that crashes, or exports right or wrong audio, in the order
a case gives: a crashed export is made again and counts for nothing; a clean
export that does not match fails the check, even when the next one matches
(a fault that comes and goes is no pass)."""

import contextlib
import io
import os
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from ardour import Ardour  # noqa: E402
from audio import compare  # noqa: E402
from results import Results  # noqa: E402
from wavfiles import write_stereo_wav  # noqa: E402

# Takes the next outcome from the plan file: "crash", or the file to export.
FAKE_EXPORT = """#!/bin/sh
outcome="$(head -n 1 "$PLAN")"
sed -i 1d "$PLAN"
[ "$outcome" = crash ] && { echo "double free or corruption"; exit 134; }
cp "$outcome" "$4"  # ardour7-export -b float -o OUTPUT SESSION-DIR NAME
"""


def write(path, text):
    with open(path, "w") as out:
        out.write(text)


class ExportRetryPolicy(unittest.TestCase):
    def test_each_outcome_counts_as_the_policy_says(self):
        cases = [
            (["right"], True, "bit for bit, 4 frames)"),
            (["crash", "right"], True, "1 crashed or hung export made again"),
            (["wrong", "right"], False, "the export is flaky"),
            (["wrong", "wrong"], False, "largest difference 1; a second export: largest difference 1"),
            (["crash"] * 5, False, "no export of"),
        ]
        for plan, passes, said in cases:
            with self.subTest(plan=plan), tempfile.TemporaryDirectory() as work:
                right, wrong = os.path.join(work, "right.wav"), os.path.join(work, "wrong.wav")
                write_stereo_wav(right, [0.0, 0.5, -0.5, 0.25], [0.0] * 4, 48000)
                write_stereo_wav(wrong, [0.0, 0.5, 0.5, 0.25], [0.0] * 4, 48000)
                fake = os.path.join(work, "bin", "ardour7-export")
                os.makedirs(os.path.dirname(fake))
                write(fake, FAKE_EXPORT)
                os.chmod(fake, stat.S_IRWXU)
                plan_file = os.path.join(work, "plan")
                write(plan_file, "".join({"right": right, "wrong": wrong}.get(o, o) + "\n" for o in plan))
                session = os.path.join(work, "session")
                os.makedirs(session)

                env = dict(os.environ, PATH=os.path.dirname(fake) + os.pathsep + os.environ["PATH"], PLAN=plan_file)
                results, printed = Results(), io.StringIO()
                with contextlib.redirect_stdout(printed), contextlib.redirect_stderr(io.StringIO()):
                    passed = Ardour(work, env).exported_check(results, "export", session,
                                                             os.path.join(work, "out.wav"),
                                                             lambda path: compare(path, right))
                self.assertEqual(passed, passes, printed.getvalue())
                self.assertEqual((results.passed, results.failed), (1, 0) if passes else (0, 1))
                self.assertIn(said, printed.getvalue())


if __name__ == "__main__":
    unittest.main()
