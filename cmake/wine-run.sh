#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's private prefix.
#   wine-run.sh win32|win64 PREFIX PROGRAM [ARGS...]
# Wine may leave a desktop process holding the caller's output open, so the
# program writes to files that are printed once it has exited.
set -u
export QUORVEL_WINE_ARCH=$1 WINEPREFIX=$2
shift 2
. "$(dirname "$0")/wine-env.sh"
# The machine field of the PE header tells a 64-bit program (0x8664).
pe_bits() {
  local header machine
  header=$(od -An -t u4 -j 60 -N 4 "$1" 2>/dev/null | tr -d ' ')
  machine=$(od -An -t x2 -j $((header + 4)) -N 2 "$1" 2>/dev/null | tr -d ' ')
  [ "$machine" = 8664 ] && echo 64 || echo 32
}
bits=32
[ -f "$1" ] && bits=$(pe_bits "$1")
out=$(mktemp) err=$(mktemp)
# A short-lived persistent server saves Wine's start-up on every test.
wineserver -p5 </dev/null >/dev/null 2>&1 || true
# Now and then the Wine loader itself dies of a Linux signal while starting
# or ending a program (a segmentation fault with many programs starting at
# once), or, on a loaded machine, fails to start it at all: a failure within
# a fraction of a second, before the program has written a byte. That is
# Wine's failure, not the program's: run it again, and say so. A Windows
# program's own crash ends with an exit code, not a signal.
for attempt in 1 2 3; do
  "$(wine_for $bits)" "$@" </dev/null >"$out" 2>"$err"
  status=$?
  if [ $status -ge 128 ]; then
    echo "wine-run: the Wine loader died with signal $((status - 128)) (attempt $attempt); running again" >&2
  elif [ $status -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
    echo "wine-run: exit status $status before any output (attempt $attempt); running again" >&2
  else
    break
  fi
done
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit $status
