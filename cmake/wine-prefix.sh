#!/usr/bin/env bash
# Creates a Wine prefix once, completely, before any test uses it.
#   wine-prefix.sh win32|win64 PREFIX
set -euo pipefail
export QUORVEL_WINE_ARCH=$1 WINEPREFIX=$2
. "$(dirname "$0")/wine-env.sh"
[ -f "$WINEPREFIX/.quorvel-ready" ] && exit 0
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
log=$(mktemp)
# Wine's helper processes keep the caller's descriptors open: give them files.
if ! wineboot -i </dev/null >"$log" 2>&1; then cat "$log"; rm -f "$log"; exit 1; fi
wineserver -w
rm -f "$log"
touch "$WINEPREFIX/.quorvel-ready"
