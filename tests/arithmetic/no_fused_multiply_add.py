#!/usr/bin/env python3
"""Fails when a fused multiply-add is in a binary.

    no_fused_multiply_add.py [--allow PREFIX]... OBJDUMP BINARY...

A fused multiply-add rounds a*b+c once where the source rounds twice, so a
build that has them gives other bits than one that has none: saved projects
reopen with other values and renders differ between processors. The build
turns contraction off everywhere; this disassembles each binary (with the
objdump of its architecture) and names every function that still holds one.

One kind is let through: GCC's own expansion of a vector conversion of
unsigned 32-bit integers to float on x86-64, which converts the high and the
low 16 bits apart and joins them as hi * 65536 + lo in one fused instruction.
The product is exact there, so fused or not the result is the same; the
instructions just before it show the idiom (a shift right by 16, then
conversions of signed integers). And the caller may let through the
functions whose names start with a prefix (--allow), for code of another
project linked in, with its reason.
"""

import re
import subprocess
import sys

# x86-64 (FMA3 and FMA4) and 64-bit ARM (scalar and vector, with the
# half-precision widening forms).
FUSED = re.compile(r"^(vfn?m(add|sub)\w*|fn?m(add|sub)|fml[as]l?2?)$")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")
# How far back the unsigned conversion's shift and conversions lie.
IDIOM_WINDOW = 6


def is_unsigned_conversion(previous):
    """The x86-64 idiom of an unsigned integer vector converted to float."""
    recent = previous[-IDIOM_WINDOW:]
    shifted = any(m == "vpsrld" and operands.startswith("$0x10,") for m, operands in recent)
    converted = sum(1 for m, _ in recent if m == "vcvtdq2ps") >= 2
    return shifted and converted


def fused_instructions(objdump, binary, allowed):
    """(function, address, instruction) of every fused multiply-add outside
    the functions whose names start with one of the allowed prefixes."""
    disassembly = subprocess.run(
        [objdump, "-d", "-C", "--no-show-raw-insn", binary],
        check=True, capture_output=True, text=True).stdout
    function, previous, found = "?", [], []
    for line in disassembly.splitlines():
        header = FUNCTION.match(line)
        if header:
            function, previous = header.group(1), []
            continue
        # address:<tab>mnemonic operands (x86-64: spaces; ARM: a tab between)
        address, _, instruction = line.partition("\t")
        words = instruction.split(None, 1)
        if not words:
            continue
        mnemonic, operands = words[0], (words[1].strip() if len(words) > 1 else "")
        if (FUSED.match(mnemonic) and not is_unsigned_conversion(previous)
                and not function.startswith(allowed)):
            found.append((function, address.strip().rstrip(":"), f"{mnemonic} {operands}"))
        previous.append((mnemonic, operands))
    return found


def main(arguments):
    allowed = []
    while len(arguments) >= 2 and arguments[0] == "--allow":
        allowed.append(arguments[1])
        arguments = arguments[2:]
    if len(arguments) < 2 or arguments[0].startswith("--"):
        print("usage: " + __doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    objdump, binaries = arguments[0], arguments[1:]
    failed = False
    for binary in binaries:
        found = fused_instructions(objdump, binary, tuple(allowed))
        if not found:
            print(f"PASS  no fused multiply-add in {binary}")
            continue
        failed = True
        functions = sorted({function for function, _, _ in found})
        print(f"FAIL  {len(found)} fused multiply-adds in {binary}, in {len(functions)} functions:")
        for function, address, instruction in found[:20]:
            print(f"        {address}  {instruction}    in {function}")
        if len(found) > 20:
            print(f"        ... and {len(found) - 20} more")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
