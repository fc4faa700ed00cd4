#!/usr/bin/env python3
"""Times romsmith on the large inputs of gen_inputs.py.

bench.py ROMSMITH WORK_DIR [RUNS]

For each command line and input size, romsmith and a cp of the files it
wrote run one after the other RUNS times (alternating, so both see the same
machine state); the medians are compared. Peak memory is the largest
resident set of the romsmith runs, from wait4, as getrusage reports it.
"""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from timing import alternate, build_peak_rss, command_line, peak_kib, run  # noqa: E402
OUTPUTS = ["otp.dat", "eeprom.dat", "flash.dat", "zcode.rom"]
# The encrypted run takes its key and initial value from files, as every
# build accepts them (a build without a built-in key refuses -s).
COMMANDS = [("plain", ["-z1", "-r", "4"]),
            ("encrypted", ["-k", "pw.txt", "-i", "iv.txt", "-z1", "-r", "4"])]


def outputs_of(directory, since):
    return [name for name in OUTPUTS
            if os.path.exists(os.path.join(directory, name))
            and os.path.getmtime(os.path.join(directory, name)) >= since]


def measure(romsmith, peak_rss, args, inputs, copy_dir, runs):
    since = time.time() - 1
    run([romsmith] + args, inputs)  # warm-up; also tells which files it writes
    written = outputs_of(inputs, since)
    size = sum(os.path.getsize(os.path.join(inputs, name)) for name in written)

    def empty_copy_dir():
        shutil.rmtree(copy_dir, ignore_errors=True)
        os.makedirs(copy_dir)

    own, copy = alternate(([romsmith] + args, inputs), (["cp"] + written + [copy_dir], inputs),
                          runs, empty_copy_dir)
    peak = peak_kib(peak_rss, [romsmith] + args, inputs, 3)
    return own, copy, peak, size, written


def main():
    romsmith, work, runs = command_line(__doc__)
    peak_rss = build_peak_rss(work)
    for name, scale in (("full", "1"), ("half", "0.5")):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_inputs.py"),
                        os.path.join(work, name), scale], check=True)

    print("romsmith, median of %d alternating runs" % runs)
    print("%-10s %-5s %10s %10s %7s %10s %10s  %s" % (
        "command", "input", "romsmith", "cp", "ratio", "peak", "written", "files"))
    times = {}
    for label, args in COMMANDS:
        for size in ("full", "half"):
            own, copy, peak, written, files = measure(
                romsmith, peak_rss, args, os.path.join(work, size), os.path.join(work, "copy"), runs)
            times[label, size] = own
            print("%-10s %-5s %8.1fms %8.1fms %6.2fx %7d KiB %10d  %s" % (
                label, size, own * 1e3, copy * 1e3, own / copy, peak, written,
                " ".join(files)))
    for label, _ in COMMANDS:
        print("%s: full input / half input time: %.2f" % (
            label, times[label, "full"] / times[label, "half"]))

    empty = os.path.join(work, "empty")
    os.makedirs(empty)
    print("default run without inputs: peak %d KiB (largest of %d runs)" % (
        peak_kib(peak_rss, [romsmith], empty, runs), runs))


if __name__ == "__main__":
    main()
