#!/usr/bin/env python3
"""Large, realistic inputs of romsmith in one working directory.

gen_inputs.py DIR [SCALE]

SCALE 1 (the default) gives the largest inputs the image builder takes:
- ramcode.rom and fwram.rom: code blocks of 65518 data bytes, the most that
  still fit the 16-bit block length when the block is encrypted (padded to
  65520);
- out.rom: 15416 words, whose record CRCs of -r 4 fill a block to 65520;
- memmap.format: 10,000 memory variables, mem_xip_flash_offset, mem_uuid_list
  and mem_reload_ptr among them (the table holds no more);
- sched.rom: a data block under every variable, with hexadecimal bytes,
  variable references, strings, comments and the uuid list and reload ptr;
- program.lis: a ROM section below the banks and a full set of zcode banks
  of -z1 (156 banks, words 1 to 63 of each), with labels between them;
- pw.txt and iv.txt: the 16-byte key of -k and initial value of -i, as four
  lines of eight hexadecimal digits each.
SCALE 0.5 gives half of every count, to check that the time grows linearly.
Lines end in CR LF, as ucforge writes them. The content is fixed by a seed.
"""
import os
import random
import sys

MAX_VARIABLES = 10000
BANKS = 156
BANK_WORDS = 64


def write(path, lines):
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("ascii"))


def word_lines(rng, count):
    return ["%08x" % rng.getrandbits(32) for _ in range(count)]


def memory_variables(count):
    """Names and 16-bit addresses; each block gets room for its bytes and a gap."""
    special = ["mem_xip_flash_offset", "mem_uuid_list", "mem_reload_ptr"]
    groups = ["cfg", "trim", "cal", "key", "tbl", "sched", "irq", "dma"]
    names = special + ["mem_%s_%05d" % (groups[i % len(groups)], i)
                       for i in range(count - len(special))]
    # 6 bytes apart would touch; the addresses wrap at 64K like a real map.
    return [(name, (0x0100 + 7 * i) & 0xFFFF) for i, name in enumerate(names)]


def sched_lines(rng, variables):
    names = [n for n, _ in variables]
    lines = ["# data blocks of the device, one per memory variable"]
    for i, name in enumerate(names):
        if name == "mem_xip_flash_offset":
            continue
        lines.append(name + ":")
        kind = i % 8
        if name == "mem_reload_ptr":
            lines.append("  00 00 %02x %02x" % (rng.getrandbits(8), rng.getrandbits(8)))
        elif kind == 0:
            lines.append("'SN%06d" % i)
        elif kind == 1:
            lines.append("  " + names[rng.randrange(len(names))])
            lines.append("  %s+%d" % (names[rng.randrange(len(names))], rng.randrange(64)))
        elif kind == 2:
            lines.append("/* measured per lot;")
            lines.append("   the value below is a default */")
            lines.append("  %02x %02x" % (rng.getrandbits(8), rng.getrandbits(8)))
        else:
            count = 4 + rng.randrange(12)
            lines.append("  " + " ".join("%02x" % rng.getrandbits(8) for _ in range(count))
                         + "   # bytes")
    return lines


def listing_lines(rng, banks):
    lines = ["org 0x0100"]
    for address in range(0x0100, 0x0100 + 2000):
        if address % 50 == 0:
            lines += ["", "rom_%04x:" % address]
        lines.append("%04x %08x   mov r%d, r%d" % (address, rng.getrandbits(32),
                                                   address % 8, (address + 3) % 8))
    for bank in range(banks):
        base = (bank + 1) << 16
        lines.append("org 0x%x" % (base + 1))
        lines += ["", "bank_%d:" % bank]
        for k in range(1, BANK_WORDS):
            lines.append("%x %08x   alu r%d, r%d, 0x%x" % (base + k, rng.getrandbits(32),
                                                          k % 8, (k + 1) % 8, k))
    return lines


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    out = sys.argv[1]
    scale = float(sys.argv[2]) if len(sys.argv) == 3 else 1.0
    rng = random.Random(12)
    os.makedirs(out, exist_ok=True)
    code_words = int(16379 * scale)
    write(os.path.join(out, "ramcode.rom"), word_lines(rng, code_words) + ["5a", "a5"])
    write(os.path.join(out, "fwram.rom"), word_lines(rng, code_words) + ["c3", "3c"])
    write(os.path.join(out, "out.rom"), word_lines(rng, int(15416 * scale)))
    variables = memory_variables(int(MAX_VARIABLES * scale))
    write(os.path.join(out, "memmap.format"), ["0x%04x %s" % (a, n) for n, a in variables])
    write(os.path.join(out, "sched.rom"), sched_lines(rng, variables))
    write(os.path.join(out, "program.lis"), listing_lines(rng, int(BANKS * scale)))
    write(os.path.join(out, "pw.txt"), word_lines(rng, 4))
    write(os.path.join(out, "iv.txt"), word_lines(rng, 4))


if __name__ == "__main__":
    main()
