#!/usr/bin/env bash
# The bundled sample through the add-in itself: Quorvel.dll registered in a
# private Wine prefix and called by an automation client (quorvel_client.exe:
# CreateObject by ProgID, names looked up through IDispatch, a 2-D array in),
# next to the command-line tool on the same file. Prints both outputs for
#   Quorvel(points)   Quorvel(points, order:=2)   Quorvel(points, ratio:=1.1)
# and whether they are identical, number for number, to the last bit.
#
#   scripts/demo-dll.sh [i686|x86_64]   (default i686: the DLL 32-bit Excel loads)
#
# Builds what is missing (build/native for the tool, build/<arch> for the DLL
# and the client). Exits 1 when any output differs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"  # where CMakePresets.json is
arch=${1:-i686}
case $arch in
  i686) wine_arch=win32 ;;
  x86_64) wine_arch=win64 ;;
  *) echo "usage: $0 [i686|x86_64]" >&2; exit 2 ;;
esac
native_dir=$root/build/native
windows_dir=$root/build/$arch
prefix=$windows_dir/demo-prefix
sample=$root/examples/points.csv
tool=$native_dir/cli/quorvel
dll=$windows_dir/addin/Quorvel.dll
client=$windows_dir/addin/quorvel_client.exe

quietly() {
  local log=$1; shift
  "$@" >"$log" 2>&1 || { tail -40 "$log" >&2; echo "failed: $*; log: $log" >&2; return 1; }
}

build() {
  "$root/scripts/install-deps.sh" windows
  mkdir -p "$native_dir" "$windows_dir"
  echo "Building the quorvel tool in ${native_dir#"$root"/}"
  quietly "$native_dir/demo-configure.log" cmake --preset native
  quietly "$native_dir/demo-build.log" cmake --build --preset native --target quorvel -j "$(nproc)"
  echo "Building Quorvel.dll and its automation client in ${windows_dir#"$root"/}"
  quietly "$windows_dir/demo-configure.log" cmake --preset "$arch"
  quietly "$windows_dir/demo-build.log" cmake --build --preset "$arch" --target Quorvel quorvel_client -j "$(nproc)"
}

# Wine, headless, in the demo's own prefix; the loader of the DLL's bitness.
setup_wine() {
  echo "Preparing the Wine prefix ${prefix#"$root"/} (the first time takes a few seconds)"
  "$root/cmake/wine-prefix.sh" "$wine_arch" "$prefix"
  export QUORVEL_WINE_ARCH=$wine_arch WINEPREFIX=$prefix
  # shellcheck source=../cmake/wine-env.sh
  . "$root/cmake/wine-env.sh"
  wine_loader=$(wine_for "$([ "$arch" = x86_64 ] && echo 64 || echo 32)")
  wineserver -p10 </dev/null >/dev/null 2>&1 || true
}

# Runs a Windows program; its output goes through a file, as Wine may leave a
# process holding a pipe open.
wine_run() {
  local out status=0
  out=$(mktemp)
  "$wine_loader" "$@" </dev/null >"$out" 2>&1 || status=$?
  tr -d '\r' <"$out"
  rm -f "$out"
  return "$status"
}

# Machine-wide: Wine's COM finds classes only there, not under the user's
# own Software\Classes where the release installs them on Windows.
register() {
  windows_dll=$(winepath -w "$dll" 2>/dev/null)
  if ! wine_run regsvr32 /s "$windows_dll" >/dev/null; then
    echo "regsvr32 could not register $windows_dll" >&2
    exit 1
  fi
  trap 'wine_run regsvr32 /s /u "$windows_dll" >/dev/null || true' EXIT
}

# Compares two outputs number for number: both print every double as the
# shortest text that reads back to it, so equal numbers are equal bits.
same_numbers() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
def rows(text):
    return [[struct.pack('<d', float(x)) if x else None for x in line.split(',')]
            for line in text.strip().splitlines()]
sys.exit(0 if rows(sys.argv[1]) == rows(sys.argv[2]) else 1)
PY
}

differences=0
compare() {
  local title=$1; shift
  local from_dll from_tool
  from_dll=$(wine_run "$client" "$windows_sample" "$@") || { echo "$from_dll"; exit 1; }
  from_tool=$("$tool" hull "$@" "$sample")
  echo
  echo "== $title"
  echo "-- Quorvel.dll ($arch) through IDispatch: $(wc -l <<<"$from_dll") rows"
  echo "x,y"
  echo "$from_dll"
  echo "-- quorvel hull${*:+ $*}: $(wc -l <<<"$from_tool") rows"
  echo "x,y"
  echo "$from_tool"
  if [ -n "$from_dll" ] && same_numbers "$from_dll" "$from_tool"; then
    echo "-> identical"
  else
    echo "-> DIFFERENT"
    differences=$((differences + 1))
  fi
}

main() {
  build
  setup_wine
  register
  windows_sample=$(winepath -w "$sample" 2>/dev/null)
  echo
  echo "Sample: ${sample#"$root"/} ($(($(grep -c . "$sample") - 1)) points)"
  compare "=Quorvel(points)"
  compare "=Quorvel(points, , 2): smoothed, two points inserted into each edge" --order 2
  compare "=Quorvel(points, , , 1.1): scaled by 1.1 about the mean of the vertices" --ratio 1.1
  echo
  if [ "$differences" -eq 0 ]; then
    echo "Verdict: identical. The DLL under Wine and the tool give the same polygons, bit for bit."
  else
    echo "Verdict: DIFFERENT in $differences of 3 calls."
    exit 1
  fi
}

main "$@"
