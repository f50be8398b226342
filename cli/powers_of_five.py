#!/usr/bin/env python3
"""Writes powers_of_five.inc, the 128-bit powers of five the decimal reader
(decimal.cpp) multiplies by, and checks it.

    powers_of_five.py OUT.inc           writes the table
    powers_of_five.py --check IN.inc    exits 1 unless IN.inc is that table

Entry q, for MIN_POWER <= q <= MAX_POWER, is 5^q scaled by a power of two
into [2^127, 2^128) and truncated:

    floor(5^q * 2^(127 - floor(log2 5^q)))

as {high 64 bits, low 64 bits}. Up to 5^55 (< 2^128) the entry is 5^q itself,
shifted: exact. Beyond, it lies less than 1 below the true scaled power.
The range covers every value a mantissa below 10^19 can make a finite,
non-zero double: 10^19 * 10^-343 rounds to zero, 10^309 overflows.
The reader computes floor(log2 5^q) as (q * 152170) >> 16; this checks that
too, over the whole range.
"""
import sys

MIN_POWER = -342
MAX_POWER = 308
EXACT_UP_TO = 55


def floor_log2_pow5(q):
    """floor(log2 5^q), exactly."""
    if q >= 0:
        return (5**q).bit_length() - 1
    # 5^-q is never a power of two: log2 5^q lies strictly between integers.
    return -(5**-q).bit_length()


def entry(q):
    shift = 127 - floor_log2_pow5(q)
    if q >= 0:
        scaled = 5**q << shift if shift >= 0 else 5**q >> -shift
    else:
        scaled = (1 << shift) // 5**-q
    # The truncation, checked by multiplying back rather than dividing.
    if q >= 0:
        low, high = scaled << max(-shift, 0), (scaled + 1) << max(-shift, 0)
        target = 5**q << max(shift, 0)
    else:
        low, high = scaled * 5**-q, (scaled + 1) * 5**-q
        target = 1 << shift
    assert low <= target < high, q
    assert 1 << 127 <= scaled < 1 << 128, q
    assert (q * 152170) >> 16 == floor_log2_pow5(q), q
    assert (low == target) == (0 <= q <= EXACT_UP_TO), q
    return scaled


def table():
    lines = ["// Written by powers_of_five.py, which says what the entries are: do not edit.",
             f"// floor(5^q * 2^(127 - floor(log2 5^q))) as {{high, low}}, q = {MIN_POWER} to {MAX_POWER}."]
    for q in range(MIN_POWER, MAX_POWER + 1):
        value = entry(q)
        lines.append(f"{{0x{value >> 64:016x}, 0x{value & (2**64 - 1):016x}}},  // 5^{q}")
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2]) as f:
            if f.read() != table():
                sys.exit(f"{sys.argv[2]} is not the table powers_of_five.py writes")
        return
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "w") as f:
        f.write(table())


if __name__ == "__main__":
    main()
