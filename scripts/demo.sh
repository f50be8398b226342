#!/usr/bin/env bash
# The main job: runs the bundled sample through the quorvel command-line tool.
#
# Installs what the build needs (scripts/install-deps.sh native), builds the
# tool in build/native when it is missing or out of date, prints the hull
# polygon of examples/points.csv, its smoothed outline (order 2) and its
# scaled outline (ratio 1.1), and writes an SVG chart of the three outlines
# over the points to build/demo/outline.svg, whose path it prints. Then runs
# the same sample through Quorvel.dll itself, registered in a private Wine
# prefix and called by an automation client (scripts/demo-dll.sh), and shows
# that it gives the same polygons as the tool, to the last bit. Then has
# LibreOffice Calc compute the sample through the Calc extension, added to a
# fresh profile of a headless soffice (scripts/demo_calc.py), and shows the
# same of its polygons.
#
#   scripts/demo.sh             the tool, the DLL under Wine, the extension in Calc
#   scripts/demo.sh --no-dll    without the DLL: no Wine, no cross compilers
#   scripts/demo.sh --no-calc   without Calc: no LibreOffice, no SDK
# (both options together: the tool only)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"  # where CMakePresets.json is
with_dll=yes
with_calc=yes
for option in "$@"; do
  case $option in
    --no-dll) with_dll= ;;
    --no-calc) with_calc= ;;
    *) echo "usage: $0 [--no-dll] [--no-calc]" >&2; exit 2 ;;
  esac
done
build_dir=$root/build/native
quorvel=$build_dir/cli/quorvel
sample=$root/examples/points.csv
chart=$root/build/demo/outline.svg
order=2
ratio=1.1

install_dependencies() {
  if [ -x "$root/scripts/install-deps.sh" ]; then
    "$root/scripts/install-deps.sh" native ${with_calc:+calc}
  fi
}

# Runs a build step quietly; on failure shows the end of its log.
quietly() {
  local log=$1; shift
  "$@" >"$log" 2>&1 || { tail -40 "$log" >&2; echo "failed: $*; log: $log" >&2; return 1; }
}

build_tool() {
  mkdir -p "$build_dir"
  # Configuring again is quick with a cache, and picks up folders that
  # joined the project since the tree was made.
  echo "Building quorvel in ${build_dir#"$root"/}"
  quietly "$build_dir/demo-configure.log" cmake --preset native
  quietly "$build_dir/demo-build.log" cmake --build --preset native --target quorvel -j "$(nproc)"
}

# Prints one outline of the sample: a heading, then the tool's x,y rows.
show_outline() {
  local heading=$1; shift
  local rows
  rows=$("$quorvel" hull "$@" "$sample")
  echo
  echo "$heading, quorvel hull${*:+ $*}: $(wc -l <<<"$rows") rows, the last repeating the first"
  echo "x,y"
  echo "$rows"
}

show_outlines() {
  local points
  points=$(($(grep -c . "$sample") - 1))  # less the header line
  echo
  echo "Sample: ${sample#"$root"/} ($points points)"
  show_outline "Hull polygon"
  show_outline "Smoothed outline" --order "$order"
  show_outline "Scaled outline" --ratio "$ratio"
}

draw_chart() {
  mkdir -p "$(dirname "$chart")"
  "$quorvel" chart --order "$order" --ratio "$ratio" --svg "$chart" "$sample"
  echo
  echo "Chart of the points with the three outlines (SVG):"
  echo "$chart"
}

through_the_dll() {
  echo
  echo "The same sample through Quorvel.dll under Wine:"
  "$root/scripts/demo-dll.sh" i686
}

through_calc() {
  echo
  echo "The same sample computed by LibreOffice Calc through the extension:"
  echo "Building the Calc extension in ${build_dir#"$root"/}"
  quietly "$build_dir/demo-calc-build.log" cmake --build --preset native --target quorvel_oxt -j "$(nproc)"
  /usr/bin/python3 "$root/scripts/demo_calc.py" "$build_dir/calc/Quorvel-$(project_version)-linux-x86_64.oxt" \
    "$quorvel" "$sample" "$root/build/demo/calc"
}

# The project's version, as CMakeLists.txt gives it (the package's name).
project_version() {
  sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt"
}

main() {
  install_dependencies
  build_tool
  show_outlines
  draw_chart
  if [ -n "$with_dll" ]; then
    through_the_dll
  fi
  if [ -n "$with_calc" ]; then
    through_calc
  fi
}

main "$@"
