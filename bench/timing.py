"""Timing helpers shared by the benchmark scripts."""
import statistics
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


def alternate(first, second, runs, before_second=None):
    """Medians of RUNS alternating runs of two commands, each (argv, cwd), so
    that both see the same machine state. before_second, when given, runs
    untimed in front of each run of the second command."""
    a, b = [], []
    for _ in range(runs):
        a.append(run(*first))
        if before_second is not None:
            before_second()
        b.append(run(*second))
    return statistics.median(a), statistics.median(b)
