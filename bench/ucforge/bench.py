#!/usr/bin/env python3
"""Times ucforge on the large inputs of gen_input.py.

bench.py UCFORGE WORK_DIR [RUNS]

Inputs: the realistic source of 32,767 instructions over 100 commands, the
same with twice the instructions, the same with its labels defined in
sorted order, with 20,000 further constants in no order, in sorted order
and 40,000 in sorted order, and with a command of 2,000 and one of 4,000
parameters and fields. For each, ucforge and a cp of the files it wrote run
one after the other RUNS times (alternating, so both see the same machine
state) and the medians are compared; GNU as assembles a source of the same
line count, alternating with ucforge in the same way. Instructions are
counted by valgrind's callgrind (when valgrind is installed), peak memory
is the largest resident set of a few ucforge runs, from wait4 (bench/
romsmith's peak_rss wrapper). The ratios at the end show how the cost grows
with each kind of input.
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from timing import alternate, build_peak_rss, command_line, peak_kib, run  # noqa: E402
OUTPUTS = ["prog.list", "prog.icode", "prog.rom", "program.lis", "romcode.rom", "ramcode.rom"]
INPUTS = [
    ("realistic", "32767", []),
    ("double", "65534", []),
    ("labels-sorted", "32767", ["--sorted-labels"]),
    ("constants", "32767", ["--constants", "20000"]),
    ("const-sorted", "32767", ["--constants", "20000", "--sorted-constants"]),
    ("const-sorted2", "32767", ["--constants", "40000", "--sorted-constants"]),
    ("wide", "32767", ["--wide", "2000"]),
    ("wide2", "32767", ["--wide", "4000"]),
]
# (what grows, larger input, smaller input)
GROWTHS = [
    ("lines and labels doubled", "double", "realistic"),
    ("labels sorted / shuffled", "labels-sorted", "realistic"),
    ("constants sorted / shuffled", "const-sorted", "constants"),
    ("sorted constants doubled", "const-sorted2", "const-sorted"),
    ("parameters and fields doubled", "wide2", "wide"),
]


def instructions(argv, cwd):
    """Instructions of one run, by callgrind; None without valgrind."""
    if shutil.which("valgrind") is None:
        return None
    out = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv,
                         cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
    found = re.search(r"Collected : (\d+)", out)
    return int(found.group(1)) if found else None


def main():
    ucforge, work, runs = command_line(__doc__)
    peak_rss = build_peak_rss(work)
    for name, count, flags in INPUTS:
        subprocess.run([sys.executable, os.path.join(HERE, "gen_input.py"),
                        os.path.join(work, name), count] + flags, check=True)
    has_as = shutil.which("as") is not None

    print("ucforge, median of %d alternating runs; instructions in millions" % runs)
    print("%-14s %6s %9s %9s %6s %9s %6s %9s %9s %10s %10s" % (
        "input", "lines", "ucforge", "cp", "ratio", "as", "ratio", "Minstr", "as Minstr",
        "peak", "written"))
    times, counts = {}, {}
    for name, _, _ in INPUTS:
        folder = os.path.join(work, name)
        command = ([ucforge, "prog"], folder)
        run(*command)  # warm-up; writes the files that cp copies
        written = sum(os.path.getsize(os.path.join(folder, f)) for f in OUTPUTS)
        copy_dir = os.path.join(work, "copy")
        os.makedirs(copy_dir, exist_ok=True)
        own, copy = alternate(command, (["cp"] + OUTPUTS + [copy_dir], folder), runs)
        gnu = own_again = None
        if has_as:
            own_again, gnu = alternate(command, (["as", "-o", "as.o", "as.s"], folder), runs)
        peak = peak_kib(peak_rss, [ucforge, "prog"], folder, 3)
        with open(os.path.join(folder, "prog.meta")) as source:
            lines = sum(1 for _ in source)
        own_count = instructions([ucforge, "prog"], folder)
        as_count = instructions(["as", "-o", "as.o", "as.s"], folder) if has_as else None
        times[name], counts[name] = own, own_count
        print("%-14s %6d %7.1fms %7.1fms %5.2fx %9s %6s %9s %9s %6d KiB %10d" % (
            name, lines, own * 1e3, copy * 1e3, own / copy,
            "%.1fms" % (gnu * 1e3) if gnu else "-",
            "%.2fx" % (own_again / gnu) if gnu else "-",
            "%.1f" % (own_count / 1e6) if own_count else "-",
            "%.1f" % (as_count / 1e6) if as_count else "-", peak, written))
    for what, larger, smaller in GROWTHS:
        line = "%-30s time %.2f" % (what, times[larger] / times[smaller])
        if counts[larger] and counts[smaller]:
            line += ", instructions %.2f" % (counts[larger] / counts[smaller])
        print(line)


if __name__ == "__main__":
    main()
