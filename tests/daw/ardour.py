"""Ardour 7 run headless for the checks: the steps of session.lua and
presets.lua, each in an Ardour process of its own, and exports made and
checked by one retry policy."""

import os
import shutil
import subprocess

from results import note

HERE = os.path.dirname(os.path.abspath(__file__))
SESSION_LUA = os.path.join(HERE, "session.lua")
PRESETS_LUA = os.path.join(HERE, "presets.lua")
SESSION_NAME = "grux"


class StepFailed(Exception):
    pass


def fresh_copy(session, target):
    """A copy of a session folder in place of whatever TARGET held."""
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(session, target, symlinks=True)
    return target


def tail(path, lines):
    try:
        with open(path, errors="replace") as text:
            return "".join(text.readlines()[-lines:])
    except OSError:
        return ""


class Ardour:
    def __init__(self, work, env):
        self.work, self.env = work, env
        self.logs = os.path.join(work, "logs")
        os.makedirs(self.logs, exist_ok=True)

    def log_path(self, step, session):
        return os.path.join(self.logs, f"lua-{step}-{os.path.basename(session)}.log")

    def step(self, step, session, *args, script=SESSION_LUA, timeout=300):
        """Runs one step of a Lua script on a session; a step has finished when
        it printed "ok" last. Returns the lines it printed."""
        log = self.log_path(step, session)
        command = ["ardour7-lua", script, step, session, SESSION_NAME, *map(str, args)]
        try:
            with open(log, "w") as out:
                status = subprocess.run(command, stdout=out, stderr=subprocess.STDOUT, env=self.env,
                                        timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            status = "timed out"
        lines = open(log, errors="replace").read().splitlines()
        if status != 0 or lines[-1:] != ["ok"]:
            raise StepFailed(f"Ardour step '{step}' on {session} failed ({status}); its output ends:\n"
                             + tail(log, 20))
        return lines

    def start_step(self, step, session, *args, script=SESSION_LUA):
        """Starts a step without waiting for it; returns the process and its log."""
        log = self.log_path(step, session)
        out = open(log, "w")
        process = subprocess.Popen(["ardour7-lua", script, step, session, SESSION_NAME, *map(str, args)],
                                   stdout=out, stderr=subprocess.STDOUT, env=self.env)
        out.close()
        return process, log

    def export(self, session, output, attempts=5):
        """Exports a session to a 32-bit float WAV file from a fresh copy of it.
        An export that crashes or hangs (Ardour's headless export does now and
        then, with no plug-in in the session too) is made again, up to five
        times; it is stopped after two minutes (one takes some 15 seconds).
        Returns the failed attempts, as text; raises StepFailed after the last."""
        copy, log = os.path.join(self.work, "export-copy"), os.path.join(self.logs, "export.log")
        failed = []
        for attempt in range(1, attempts + 1):
            if os.path.exists(output):
                os.remove(output)
            fresh_copy(session, copy)
            try:
                with open(log, "w") as out:
                    status = subprocess.run(["ardour7-export", "-b", "float", "-o", output, copy, SESSION_NAME],
                                            stdout=out, stderr=subprocess.STDOUT, env=self.env,
                                            timeout=120).returncode
            except subprocess.TimeoutExpired:
                status = "hung"
            if status == 0 and os.path.isfile(output) and os.path.getsize(output) > 0:
                shutil.rmtree(copy, ignore_errors=True)
                return failed
            last = (tail(log, 1).strip() or "no output")
            failed.append(f"attempt {attempt}: {status}, {last}")
            note(f"  export of {os.path.basename(session)} failed ({failed[-1]}), retrying on a fresh copy")
        shutil.rmtree(copy, ignore_errors=True)
        raise StepFailed(f"no export of {session} finished in {attempts} attempts: " + "; ".join(failed))

    def exported_check(self, results, label, session, output, compare):
        """Exports a session and checks the export with compare(path), which
        returns (same, what it found).

        The retry policy, the same for every export: an export that crashed or
        hung is made again and counts for nothing (see export). An export that
        finished cleanly counts, and if it does not match, the check fails. It
        is then exported once more, only to say in the FAIL line whether the
        difference comes back or not: Ardour's clean exports have been seen to
        come out wrong once (a whole export 16 samples early, a few samples of
        garbage) and right the next time, but a fault of ours that comes and
        goes looks the same, and a run that shows one is no pass."""
        try:
            crashes = self.export(session, output)
        except StepFailed as failure:
            results.fail(f"{label}: {failure}")
            return False
        same, found = compare(output)
        retried = f"; {len(crashes)} crashed or hung export{'s' * (len(crashes) > 1)} made again" if crashes else ""
        if same:
            results.ok(f"{label} ({found}{retried})")
            return True
        note(f"  {os.path.basename(output)}, exported cleanly, does not match ({found}); exporting again")
        again = os.path.splitext(output)[0] + "-again.wav"
        try:
            self.export(session, again)
            same_again, found_again = compare(again)
        except StepFailed as failure:
            same_again, found_again = False, str(failure)
        if same_again:
            results.fail(f"{label}: a clean export does not match ({found}), a second one does ({found_again}):"
                         " the export is flaky")
        else:
            results.fail(f"{label}: {found}; a second export: {found_again}")
        return False
