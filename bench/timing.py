"""Command line, peak memory wrapper and timing shared by the benchmark scripts."""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def command_line(usage, default_runs=11):
    """PROGRAM WORK_DIR [RUNS]: the program and the work folder as absolute
    paths (the folder is created) and the number of runs (default_runs)."""
    if len(sys.argv) not in (3, 4):
        sys.exit(usage)
    program = os.path.abspath(sys.argv[1])
    work = os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) == 4 else default_runs
    os.makedirs(work, exist_ok=True)
    return program, work, runs


def build_peak_rss(work):
    """Compiles the peak memory wrapper into the work folder; returns its path."""
    peak_rss = os.path.join(work, "peak_rss")
    subprocess.run(["cc", "-O2", "-o", peak_rss, os.path.join(HERE, "romsmith", "peak_rss.c")],
                   check=True)
    return peak_rss


def peak_kib(peak_rss, argv, cwd, runs):
    """Largest resident set of the program in KiB over a few runs."""
    return max(int(subprocess.check_output([peak_rss] + argv, cwd=cwd)) for _ in range(runs))


def run(argv, cwd):
    """Wall time of one process, in seconds."""
    start = time.perf_counter()
    code = subprocess.call(argv, cwd=cwd, stdout=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if code != 0:
        sys.exit("%s ended with %d in %s" % (" ".join(argv), code, cwd))
    return elapsed


def processor_time(argv, cwd):
    """User and system time of one process, in seconds."""
    with open(os.devnull, "wb") as null:
        child = subprocess.Popen(argv, cwd=cwd, stdout=null)
        _, status, usage = os.wait4(child.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s ended with %d in %s" % (" ".join(argv), os.waitstatus_to_exitcode(status), cwd))
    return usage.ru_utime, usage.ru_stime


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
