"""Timing helper shared by the benchmark scripts."""
import subprocess
import sys
import time


def run(argv, cwd):
    """Wall time of one process, in seconds."""
    start = time.perf_counter()
    code = subprocess.call(argv, cwd=cwd, stdout=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if code != 0:
        sys.exit("%s ended with %d in %s" % (" ".join(argv), code, cwd))
    return elapsed
