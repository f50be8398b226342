#!/usr/bin/env bash
# Redraws docs/sample-chart.png, the README's picture: the quorvel tool's
# chart of the bundled sample (hull, order 2, ratio 1.1), the same outlines
# as the sample workbook's first three formulas. Needs the native build
# (scripts/demo.sh --no-dll makes it) and rsvg-convert (Debian's librsvg2-bin).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
svg=$(mktemp --suffix=.svg)
trap 'rm -f "$svg"' EXIT
"$root/build/native/cli/quorvel" chart --order 2 --ratio 1.1 --svg "$svg" "$root/examples/points.csv"
rsvg-convert "$svg" -o "$root/docs/sample-chart.png"
echo "$root/docs/sample-chart.png"
