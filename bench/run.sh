#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them and prints the results table.
#
#   bench/run.sh [--readme] [extra Google Benchmark flags...]
#
# Each tree is a preset of CMakePresets.json: the hull and blended-curve
# programs and the tool run natively (bench, in build/bench); the call
# benchmark is cross-built for i686 and x86_64 (bench-i686, bench-x86_64) and
# runs under Wine, each build in its own prefix.
# --readme also writes the table into bench/README.md. The JSON goes to
# build/bench/results/. Set QUORVEL_BENCH_REPETITIONS to change the five
# repetitions of each benchmark; they run interleaved in random order, and
# the table takes the fastest.
# With the Calc extension built (scripts/install-deps.sh calc), bench/calc_bench.py
# times Calc recalculating =QUORVEL against =SUMPRODUCT, printed last.
# The whole suite takes several minutes: the 10^7-point sets dominate. The
# tool benchmark needs qconvex (Debian: qhull-bin); it writes its inputs,
# about 1.6 GB at first, into the build tree once.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"  # where CMakePresets.json is
build=$root/build/bench
results=$build/results
repetitions=${QUORVEL_BENCH_REPETITIONS:-5}

update_readme=()
if [[ ${1:-} == --readme ]]; then
  update_readme=(--readme "$root/bench/README.md")
  shift
fi

# Configures and builds one preset's tree quietly.
build_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$(nproc)" >/dev/null
}

build_preset bench
mkdir -p "$results"

# Google Benchmark's own context has the date and the CPU count but not the
# CPU's name; commas would split the context list.
cpu_model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1 | tr ',' ';')
# The revision measured: the checkout's, marked -dirty with uncommitted
# changes; QUORVEL_BENCH_REVISION names it for a tree without git.
revision=${QUORVEL_BENCH_REVISION:-$(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown)}
context="cpu_model=$cpu_model,nproc=$(nproc),repetitions=$repetitions,revision=$revision"

run() {
  local program=$1 json=$2
  shift 2
  "$build/bench/$program" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_display_aggregates_only=true \
    --benchmark_out="$json" --benchmark_out_format=json --benchmark_context="$context" "$@"
}

run quorvel_bench_hull "$results/hull.json" "$@"
run quorvel_bench_blended "$results/blended.json" "$@"
# The tool against qconvex, whole processes; its inputs stay in the build tree.
QUORVEL_BENCH_REPETITIONS=$repetitions python3 "$root/bench/tool_bench.py" "$build/cli/quorvel" \
  "$build/bench/tool-inputs" "$results/tool.json"

# The whole call through IDispatch::Invoke, for both DLLs.
call_results=() xll_results=()
for arch in i686 x86_64; do
  cross=$root/build/bench-$arch
  wine_arch=win32
  [ $arch = x86_64 ] && wine_arch=win64
  build_preset "bench-$arch"
  json=$results/call-$arch.json
  "$root/cmake/wine-run.sh" $wine_arch "$cross/wine-prefix" "$cross/bench/quorvel_bench_call.exe" \
    "Z:$cross/addin/Quorvel.dll" "Z:$json" "$repetitions"
  call_results+=(--call "$arch=$json")
  # Quorvel through Quorvel.xll in the tests' host, beside the plain read and the COM call.
  "$root/cmake/wine-run.sh" $wine_arch "$cross/wine-prefix" "$cross/bench/quorvel_bench_xll.exe" \
    "Z:$cross/xll/Quorvel.xll" "Z:$cross/addin/Quorvel.dll" "Z:$results/xll-$arch.json" "$repetitions"
  xll_results+=(--xll "$arch=$results/xll-$arch.json")
done

# The web add-in's whole function in node and in Chromium against the native
# core (the bench tree's peer), from the site of the bench-web tree (the
# web tree without its tests, which need the native tree).
build_preset bench-web
QUORVEL_SITE=$root/build/bench-web/site QUORVEL_WEB_BENCH_ROUNDS=$repetitions \
  node "$root/bench/web_bench.js" >"$results/web.md"

# Calc's recalculation of =QUORVEL against =SUMPRODUCT over the same columns,
# through the extension the bench tree built.
sections=(--section "The web add-in=$results/web.md")
oxt=$(ls "$build"/calc/Quorvel-*-linux-x86_64.oxt 2>/dev/null | head -n 1)
if [ -n "$oxt" ] && /usr/bin/python3 -c 'import uno' 2>/dev/null; then
  /usr/bin/python3 "$root/bench/calc_bench.py" "$oxt" --work "$build/calc-bench" --markdown "$results/calc.md"
  sections+=(--section "Calc: recalculating =QUORVEL against =SUMPRODUCT=$results/calc.md")
fi

python3 "$root/bench/make_table.py" "$results/hull.json" "$results/blended.json" "$results/tool.json" \
  "${call_results[@]}" "${xll_results[@]}" "${sections[@]}" \
  "${update_readme[@]}" | tee "$results/table.md"
