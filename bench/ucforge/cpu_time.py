#!/usr/bin/env python3
"""Processor time of ucforge against GNU as on the input of gen_input.py.

cpu_time.py UCFORGE WORK_DIR [RUNS]

Writes the realistic input (32,767 instructions) into WORK_DIR, then runs
`ucforge prog` and `as -o as.o as.s` one after the other RUNS times
(alternating, so both see the same machine state) and prints the totals
of user and system time of each over all runs, and their ratio.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from timing import command_line, processor_time  # noqa: E402


def main():
    ucforge, work, runs = command_line(__doc__, default_runs=21)
    os.makedirs(work, exist_ok=True)
    subprocess.check_call([sys.executable, os.path.join(HERE, "gen_input.py"), work],
                          stdout=subprocess.DEVNULL)
    totals = {"ucforge": [0.0, 0.0], "as": [0.0, 0.0]}
    for _ in range(runs):
        for name, argv in (("ucforge", [ucforge, "prog"]), ("as", ["as", "-o", "as.o", "as.s"])):
            user, system = processor_time(argv, work)
            totals[name][0] += user
            totals[name][1] += system
    print("%d alternating runs, totals in seconds" % runs)
    print("%-8s %8s %8s %8s" % ("program", "user", "system", "both"))
    for name, (user, system) in totals.items():
        print("%-8s %8.3f %8.3f %8.3f" % (name, user, system, user + system))
    ucforge_both = sum(totals["ucforge"])
    as_both = sum(totals["as"])
    print("ucforge / as: %.2f" % (ucforge_both / as_both))


if __name__ == "__main__":
    main()
