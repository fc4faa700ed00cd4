#!/usr/bin/env python3
"""Writes a large, realistic input of ucforge into a folder.

gen_input.py DIR [INSTRUCTIONS] [--sorted-labels] [--constants N [--sorted-constants]]
             [--wide N]

DIR/isa.meta: a format file of 100 commands (opcode, up to three
parameters, their defaults and fields filling the 32-bit word) over 48
constants. DIR/prog.meta: INSTRUCTIONS instructions (default 32,767, which
fill the ROM from address 0 to 0x7FFE) in one section, with a label in front
of about every eighth, operands that are registers, numbers, labels and
expressions of labels and constants joined by '+' and '|', comments and
blank lines. Label names are words and numbers in no particular order; with
--sorted-labels the same names are defined in sorted order. --constants N
adds N constants to the format file, in no particular order or, with
--sorted-constants, in sorted order, and about every fourth immediate
operand names one of them. --wide N adds a command of N parameters and N
fields (each parameter with a default), which about every 32nd instruction
uses with three operands. DIR/as.s: a source for GNU as of the same line
count with as many labels and instructions.
"""
import os
import random
import sys

STEMS = ["ld", "st", "add", "sub", "and", "or", "xor", "shl", "shr", "jmp",
         "call", "ret", "nop", "cmp", "tst", "in", "out", "push", "pop", "mul"]
SUFFIXES = ["", "i", "w", "b", "x"]
PARAMETERS = ["dst", "src", "imm", "cond", "port", "addr"]
WIDTHS = {"dst": 4, "src": 4, "imm": 12, "cond": 3, "port": 5, "addr": 16}
VERBS = ["check", "wait", "load", "store", "send", "read", "poll", "reset",
         "scan", "copy", "fill", "drain", "mask", "shift", "count", "sync"]
NOUNS = ["fifo", "uart", "timer", "buffer", "table", "flag", "port", "frame",
         "crc", "dma", "irq", "ring", "bank", "word", "page", "queue"]


def commands(rng):
    """100 commands: name, opcode, parameters."""
    result = []
    for opcode, (stem, suffix) in enumerate((s, x) for x in SUFFIXES for s in STEMS):
        params = []
        for p in rng.sample(PARAMETERS, rng.randrange(4)):
            if sum(WIDTHS[q] for q in params) + WIDTHS[p] <= 24:  # 8 bits are the opcode's
                params.append(p)
        result.append((stem + suffix, opcode, params))
    return result


def extra_constants(count, sorted_order):
    """count constant names, shuffled by a generator of their own (so the
    program is the same in either order) or sorted."""
    names = ["k%s_%06d" % (NOUNS[i % len(NOUNS)], i) for i in range(count)]
    defined = sorted(names) if sorted_order else random.Random(34).sample(names, len(names))
    return names, ["%s %d" % (name, i % 4096) for i, name in enumerate(defined)]


def wide_format(count):
    """One command of count parameters, each a field of width 0 beside the
    opcode, and a default constant for every parameter."""
    lines = ["default w%d = %d" % (i, i % 7) for i in range(count)]
    lines.append("format ! 0xfe wide")
    lines += ["%% w%d" % i for i in range(count)]
    lines.append("[8] opcode")
    lines += ["[0] w%d" % i for i in range(count)]
    lines += ["[24] mode", "end", ""]
    return lines


def format_file(cmds, constants=(), wide=()):
    lines = ["// isa: 100 commands of a generated instruction set", ""]
    lines += ["%d r%d" % (n, n) for n in range(16)]
    lines += ["c%d %d" % (n, n) for n in range(8)]
    lines += ["p%d %d" % (n, n) for n in range(16)]
    lines += ["base 0x100", "limit 0x0FF0", "flag 0x800", "bank 0xA",
              "mode 3", "page 0x40", "step 1", "zero 0"]
    lines += list(constants)
    lines += ["", "default dst = r0", "default src = r1", "default imm = 0",
              "default cond = c0", "default port = p3", "default addr = base", ""]
    lines += list(wide)
    for name, opcode, params in cmds:
        lines.append("format ! 0x%02x %s" % (opcode, name))
        lines += ["% " + p for p in params]
        lines.append("[8] opcode")
        used = 8
        for p in params:
            lines.append("[%d] %s" % (WIDTHS[p], p))
            used += WIDTHS[p]
        if used < 32:
            lines.append("[%d] %s" % (32 - used, "mode" if 32 - used >= 2 else "zero"))
        lines += ["end", ""]
    return "\n".join(lines) + "\n"


def label_names(rng, count):
    names = set()
    while len(names) < count:
        names.add("%s_%s_%d" % (rng.choice(VERBS), rng.choice(NOUNS), rng.randrange(1000)))
    names = sorted(names)  # a set's order changes from run to run
    rng.shuffle(names)
    return names


def operand(rng, param, labels, constants):
    if param in ("dst", "src"):
        return "r%d" % rng.randrange(16)
    if param == "cond":
        return "c%d" % rng.randrange(8)
    if param == "port":
        return rng.choice(["p%d" % rng.randrange(16), str(rng.randrange(32))])
    if param == "addr":
        target = rng.choice(labels)
        return rng.choice([target, target + " + %d" % rng.randrange(1, 8), "base + 0x%x" % rng.randrange(256)])
    if constants and rng.randrange(4) == 0:
        return rng.choice(constants)
    return rng.choice(["0x%03x" % rng.randrange(4096), str(rng.randrange(4096)),
                       "flag | %d" % rng.randrange(16), "limit + step", "page | mode"])


def option(args, name, default=None):
    """The value behind --name in args (removed from them with it); a
    missing or non-numeric value ends the script with the usage text."""
    if name not in args:
        return default
    at = args.index(name)
    if at + 1 == len(args) or not args[at + 1].isdigit():
        sys.exit(__doc__)
    value = int(args[at + 1])
    del args[at:at + 2]
    return value


def main():
    args = sys.argv[1:]
    flags = {a for a in args if a in ("--sorted-labels", "--sorted-constants")}
    args = [a for a in args if a not in flags]
    if "--sorted-constants" in flags and "--constants" not in args:
        sys.exit(__doc__)
    constant_count = option(args, "--constants", 0)
    wide = option(args, "--wide", 0)
    if len(args) not in (1, 2) or (len(args) == 2 and not args[1].isdigit()):
        sys.exit(__doc__)
    folder = args[0]
    instructions = int(args[1]) if len(args) == 2 else 32767
    rng = random.Random(12)
    cmds = commands(rng)
    labels = label_names(rng, instructions // 8)
    defined = sorted(labels) if "--sorted-labels" in flags else labels
    constants, constant_lines = extra_constants(constant_count, "--sorted-constants" in flags)

    source = ["// prog: %d instructions over the generated instruction set" % instructions,
              'include "isa"', "", "org 0"]
    assembly = ["# as: a source of the same line count", "\t.text", "", "\t.org 0"]
    next_label = 0
    for n in range(instructions):
        if n % 8 == 0 and next_label < len(defined):
            source.append(defined[next_label] + ":")
            assembly.append(defined[next_label] + ":")
            next_label += 1
        name, _, params = cmds[rng.randrange(len(cmds))]
        line = "    " + name
        if params:
            given = params[:rng.randrange(len(params)) + 1]  # the rest take their defaults
            line += " " + ", ".join(operand(rng, p, labels, constants) for p in given)
        if wide and n % 32 == 7:
            line = "    wide %d, %d, %d" % (n % 8, n % 5, n % 3)
        if n % 16 == 5:
            line += "  // step %d" % n
        source.append(line)
        target = labels[rng.randrange(len(labels))]
        assembly.append(rng.choice(["\taddl $%d, %%eax" % rng.randrange(4096),
                                    "\tmovl %ebx, %ecx", "\tjmp " + target,
                                    "\torl $0x800, %edx", "\tleal 4(%esi), %edi"]))
        if n % 64 == 63:
            source.append("")
            assembly.append("")
    source.append("end")
    assembly.append("\t.end")
    assert len(source) == len(assembly)

    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "isa.meta"), "w") as out:
        out.write(format_file(cmds, constant_lines, wide_format(wide) if wide else ()))
    with open(os.path.join(folder, "prog.meta"), "w") as out:
        out.write("\n".join(source) + "\n")
    with open(os.path.join(folder, "as.s"), "w") as out:
        out.write("\n".join(assembly) + "\n")


if __name__ == "__main__":
    main()
