#!/usr/bin/env bash
# Installs the Debian packages a build needs, when they are missing.
#   scripts/install-deps.sh native   the native build: tool, tests, benchmarks, fuzzers
#   scripts/install-deps.sh calc     also the LibreOffice SDK, Calc and Python UNO: the Calc
#                                    extension, built in the native tree, and its tests in Calc
#   scripts/install-deps.sh windows  also the mingw-w64 cross compilers, Wine and Wine's IDL files
#   scripts/install-deps.sh web      also Emscripten and Chromium for the web add-in (and node's npm
#                                    where no node with npm is installed)
#   scripts/install-deps.sh all      all of these, and what the release archive's tests use: the
#                                    workbook libraries and LibreOffice
# Several scopes may be named at once (calc windows web). Runs apt-get as root, or through sudo.
set -euo pipefail

native=(cmake make g++ clang libclang-rt-dev googletest libbenchmark-dev libxml2-utils
        libqhull-dev qhull-bin time libcgal-dev libboost-dev libgmp-dev libmpfr-dev libfast-float-dev
        python3)
# posix thread model for the test programs, win32 for the DLL (cmake/mingw-*.cmake)
windows=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32
         mingw-w64-tools wine wine64 wine32:i386 libwine-dev)
calc=(libreoffice-dev libreoffice-calc-nogui python3-uno zip)
release=(python3-xlsxwriter python3-openpyxl libreoffice-calc-nogui)
# Emscripten's tools run on node; a node installed from elsewhere (NodeSource's
# package, which holds npm and conflicts with Debian's npm) is kept.
web=(emscripten chromium)
command -v npm >/dev/null 2>&1 || web+=(nodejs npm)

wanted=("${native[@]}")
[ $# -eq 0 ] && set -- all
for scope in "$@"; do
  case $scope in
    native) ;;
    calc) wanted+=("${calc[@]}") ;;
    windows) wanted+=("${windows[@]}") ;;
    web) wanted+=("${web[@]}") ;;
    all) wanted+=("${calc[@]}" "${windows[@]}" "${release[@]}" "${web[@]}") ;;
    *) echo "usage: $0 [native|calc|windows|web|all ...]" >&2; exit 2 ;;
  esac
done

missing=()
for package in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
