#!/usr/bin/env python3
"""Writes tests/fixtures/sample.txt: the bundled sample through `quorvel hull`.

Usage: tests/cli/make_sample_fixtures.py QUORVEL_EXECUTABLE

Four cases over examples/points.csv: the hull polygon, smoothed with order 2,
scaled by 1.1, and both. The expected rows are the tool's output, which is
the native build's; every other build (the DLL under Wine, both widths)
runs the same file and must give the same bits. Numbers are the shortest
decimals that read back to the same doubles: the tool prints them so, and
Python's repr of a float is the same shortest form for the points.
"""
import pathlib
import subprocess
import sys

root = pathlib.Path(__file__).resolve().parents[2]
sample = root / "examples" / "points.csv"
target = root / "tests" / "fixtures" / "sample.txt"

cases = [
    ("sample_hull", []),
    ("sample_smoothed_order_2", ["--order", "2"]),
    ("sample_scaled_ratio_1_1", ["--ratio", "1.1"]),
    ("sample_smoothed_and_scaled", ["--order", "2", "--ratio", "1.1"]),
]


def sample_points():
    lines = sample.read_text().splitlines()[1:]  # less the header
    return [tuple(repr(float(v)) for v in line.split(",")) for line in lines if line]


def tool_rows(quorvel, options):
    out = subprocess.run([quorvel, "hull", *options, str(sample)], check=True,
                         capture_output=True, text=True).stdout
    return [tuple(line.split(",")) for line in out.splitlines()]


def option_lines(options):
    pairs = zip(options[::2], options[1::2])
    return [f"{name[2:]} {value}" for name, value in pairs]


def main():
    quorvel = sys.argv[1]
    points = sample_points()
    text = [
        "# The bundled sample (examples/points.csv, 300 points) through the main",
        "# worksheet function: the hull polygon, smoothed with order 2, scaled by 1.1,",
        "# and both. Written by tests/cli/make_sample_fixtures.py from the",
        "# command-line tool's output.",
    ]
    for name, options in cases:
        text += ["", f"case {name}", "function quorvel", *option_lines(options), "points"]
        text += [f"{x} {y}" for x, y in points]
        text += ["expect"] + [f"{x} {y}" for x, y in tool_rows(quorvel, options)] + ["end"]
    target.write_text("\n".join(text) + "\n")


if __name__ == "__main__":
    main()
