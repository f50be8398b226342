#!/usr/bin/env bash
# Builds everything and runs every test through ctest:
#   native   the geometry, the command-line tool, its tests; the benchmarks are built, not run
#   fuzz     the libFuzzer targets (clang), each run briefly
#   i686     the 32-bit DLL and its suites under Wine, in a private 32-bit prefix
#   x86_64   the 64-bit DLL and its suites under Wine, in a private 64-bit prefix
# Usage: scripts/test.sh [native|fuzz|i686|x86_64 ...]   (default: all four)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
builds=("$@")
[ ${#builds[@]} -eq 0 ] && builds=(native fuzz i686 x86_64)

needs_windows=native
for b in "${builds[@]}"; do [[ $b == i686 || $b == x86_64 ]] && needs_windows=all; done
scripts/install-deps.sh "$needs_windows" || exit 1

configure() {
  local name=$1; shift
  cmake -S "$root" -B "build/$name" -DCMAKE_BUILD_TYPE=Release "$@" >"build/$name.configure.log" 2>&1 ||
    { cat "build/$name.configure.log"; return 1; }
}

passed=0 failed=0 broken=()
run_build() {
  local name=$1
  echo "=== $name: build"
  case $name in
    native) configure native ;;
    fuzz) configure fuzz -DQUORVEL_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ ;;
    i686) configure i686 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" ;;
    x86_64) configure x86_64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" ;;
    *) echo "unknown build $name"; return 1 ;;
  esac || return 1
  cmake --build "build/$name" -j "$jobs" >"build/$name.build.log" 2>&1 ||
    { tail -60 "build/$name.build.log"; return 1; }
  echo "=== $name: test"
  (cd "build/$name" && ctest -j "$jobs" --output-on-failure) | tee "build/$name.test.log"
  local status=${PIPESTATUS[0]}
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
if [ ${#broken[@]} -gt 0 ]; then echo "Failing builds: ${broken[*]}"; fi
echo "total: $passed passed, $failed failed"
[ ${#broken[@]} -eq 0 ]
