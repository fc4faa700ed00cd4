#!/usr/bin/env python3
"""Times ucforge on the large inputs of gen_input.py.

bench.py UCFORGE WORK_DIR [RUNS]

Inputs: the realistic source of 32,767 instructions over 100 commands, the
same with twice the instructions, and the same with its labels defined in
sorted order. For each, ucforge and a cp of the files it wrote run one
after the other RUNS times (alternating, so both see the same machine
state) and the medians are compared; GNU as assembles a source of the same
line count, alternating with ucforge in the same way. Peak memory is the
largest resident set of a few ucforge runs, from wait4 (bench/romsmith's
peak_rss wrapper).
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from timing import alternate, build_peak_rss, command_line, peak_kib, run  # noqa: E402
OUTPUTS = ["prog.list", "prog.icode", "prog.rom", "program.lis", "romcode.rom", "ramcode.rom"]


def main():
    ucforge, work, runs = command_line(__doc__)
    peak_rss = build_peak_rss(work)
    inputs = [("realistic", "32767", []), ("double", "65534", []),
              ("sorted", "32767", ["--sorted-labels"])]
    for name, count, flags in inputs:
        subprocess.run([sys.executable, os.path.join(HERE, "gen_input.py"),
                        os.path.join(work, name), count] + flags, check=True)
    has_as = shutil.which("as") is not None

    print("ucforge, median of %d alternating runs" % runs)
    print("%-10s %6s %10s %10s %7s %10s %7s %10s %10s" % (
        "input", "lines", "ucforge", "cp", "ratio", "as", "ratio", "peak", "written"))
    times = {}
    for name, _, _ in inputs:
        folder = os.path.join(work, name)
        command = ([ucforge, "prog"], folder)
        run(*command)  # warm-up; writes the files that cp copies
        written = sum(os.path.getsize(os.path.join(folder, f)) for f in OUTPUTS)
        copy_dir = os.path.join(work, "copy")
        os.makedirs(copy_dir, exist_ok=True)
        own, copy = alternate(command, (["cp"] + OUTPUTS + [copy_dir], folder), runs)
        if has_as:
            own_again, gnu = alternate(command, (["as", "-o", "as.o", "as.s"], folder), runs)
        peak = peak_kib(peak_rss, [ucforge, "prog"], folder, 3)
        with open(os.path.join(folder, "prog.meta")) as source:
            lines = sum(1 for _ in source)
        times[name] = own
        print("%-10s %6d %8.1fms %8.1fms %6.2fx %10s %7s %6d KiB %10d" % (
            name, lines, own * 1e3, copy * 1e3, own / copy,
            "%.1fms" % (gnu * 1e3) if has_as else "-",
            "%.2fx" % (own_again / gnu) if has_as else "-", peak, written))
    print("double / realistic time: %.2f" % (times["double"] / times["realistic"]))
    print("sorted labels / realistic time: %.2f" % (times["sorted"] / times["realistic"]))


if __name__ == "__main__":
    main()
