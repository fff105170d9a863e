"""Ending the programs a check started."""

import subprocess


def stop(process, grace=10):
    """Asks a process to end, and kills it if it has not within GRACE seconds."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
