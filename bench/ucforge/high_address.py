#!/usr/bin/env python3
"""Peak memory of ucforge with one instruction at a high address.

high_address.py UCFORGE WORK_DIR [RUNS]

The same one-command program twice, its instruction at address 0 and at
0x10000: the second writes 0x10000 filler records in front of its word, a
ucode file of 2,228,258 bytes. The ucode file goes through a fixed buffer,
so the peak resident set should barely grow. Peak memory is the largest
resident set of RUNS runs (3), from wait4 (bench/romsmith's peak_rss wrapper).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from timing import build_peak_rss, command_line, peak_kib  # noqa: E402

FORMAT = "format ! 0x07 op\n% v\n[8] opcode\n[24] v\nend\n"


def main():
    ucforge, work, runs = command_line(__doc__, default_runs=3)
    peak_rss = build_peak_rss(work)
    print("ucforge, one instruction")
    print("%-9s %10s %12s" % ("address", "peak", "ucode file"))
    peaks = []
    for address in ("0x0000", "0x10000"):
        folder = os.path.join(work, address)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "isa.meta"), "w") as out:
            out.write(FORMAT)
        with open(os.path.join(folder, "prog.meta"), "w") as out:
            out.write('include "isa"\norg %s\n    op 5\nend\n' % address)
        peak = peak_kib(peak_rss, [ucforge, "prog"], folder, runs)
        peaks.append(peak)
        size = os.path.getsize(os.path.join(folder, "prog.rom"))
        print("%-9s %6d KiB %12d" % (address, peak, size))
    print("grown by %d KiB" % (peaks[1] - peaks[0]))


if __name__ == "__main__":
    main()
