#!/usr/bin/env bash
# Builds everything and runs every test through ctest, one build tree per
# preset of CMakePresets.json (build/<name>):
#   native   the geometry, the command-line tool, its tests, the Calc extension and its
#            tests in a headless Calc; then the bench tree's benchmarks are built, not run
#            (bench/run.sh runs them)
#   web      the web add-in with Emscripten: the module, the site, its archive; its
#            npm tools installed (npm ci); its tests in node and in headless Chromium,
#            compared with the native tree's build of the same entry (built first when
#            this run has not built it)
#   fuzz     the libFuzzer targets (clang), each run briefly
#   i686     the 32-bit DLL and its suites under Wine, in a private 32-bit prefix
#   x86_64   the 64-bit DLL and its suites under Wine, in a private 64-bit prefix
#   release  the release archive made from the native, i686 and x86_64 trees (built
#            first when this run has not built them), unpacked and checked: its
#            files, the sample workbook, install.cmd and uninstall.cmd under Wine
# Usage: scripts/test.sh [native|web|fuzz|i686|x86_64|release ...]   (default: all six)
# Prints how long each build and its tests took.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
builds=("$@")
[ ${#builds[@]} -eq 0 ] && builds=(native web fuzz i686 x86_64 release)

scopes=(native)
for b in "${builds[@]}"; do
  case $b in
    native) scopes+=(calc) ;;
    fuzz) ;;
    web) scopes+=(web) ;;
    i686 | x86_64) scopes+=(windows) ;;
    release) scopes+=(all) ;;
    *) echo "unknown build $b (known: native web fuzz i686 x86_64 release)"; exit 2 ;;
  esac
done
scripts/install-deps.sh "${scopes[@]}" || exit 1

now() { echo "$EPOCHREALTIME"; }
since() { awk -v start="$1" -v end="$(now)" 'BEGIN { printf "%.1f s", end - start }'; }

# Configures and builds one tree quietly; on failure shows the end of its log.
build_tree() {
  local name=$1
  cmake --preset "$name" >"build/$name.configure.log" 2>&1 || { cat "build/$name.configure.log"; return 1; }
  cmake --build --preset "$name" -j "$jobs" >"build/$name.build.log" 2>&1 ||
    { tail -60 "build/$name.build.log"; return 1; }
}

passed=0 failed=0 broken=() built=() timings=()
run_build() {
  local name=$1 start
  start=$(now)
  echo "=== $name: build"
  local first=()
  # The release archive is made from these trees' install rules and the
  # tool's output; the web tree compares its module with the native build.
  case $name in
    release) first=(native i686 x86_64) ;;
    web) first=(native) ;;
  esac
  if [ ${#first[@]} -gt 0 ]; then
    for tree in "${first[@]}"; do
      [[ " ${built[*]} " == *" $tree "* ]] && continue
      echo "=== $name: build $tree first"
      build_tree "$tree" || return 1
      built+=("$tree")
    done
  fi
  build_tree "$name" || return 1
  built+=("$name")
  local build_time
  build_time=$(since "$start")
  echo "=== $name: built in $build_time; test"
  start=$(now)
  # A tree without tests (GoogleTest missing) fails rather than passing empty.
  ctest --preset "$name" -j "$jobs" --no-tests=error | tee "build/$name.test.log"
  local status=${PIPESTATUS[0]}
  if [ "$name" = native ]; then
    echo "=== $name: build the benchmarks"
    build_tree bench || status=1
  fi
  local test_time
  test_time=$(since "$start")
  echo "=== $name: tested in $test_time"
  timings+=("$(printf '%-8s built in %9s, tested in %9s' "$name" "$build_time" "$test_time")")
  local summary
  summary=$(grep -E 'tests passed, [0-9]+ tests failed out of' "build/$name.test.log" | tail -1)
  if [[ $summary =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  fi
  return "$status"
}

mkdir -p build
for b in "${builds[@]}"; do
  run_build "$b" || broken+=("$b")
done

echo
printf '%s\n' "${timings[@]}"
if [ ${#broken[@]} -gt 0 ]; then echo "Failing builds: ${broken[*]}"; fi
echo "total: $passed passed, $failed failed"
[ ${#broken[@]} -eq 0 ]
