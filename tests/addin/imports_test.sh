#!/usr/bin/env bash
# The DLL's import table, as objdump reads it: system DLLs only, and no
# thread-local storage index taken without the call that gives it back (the
# posix-thread-model runtime imported TlsAlloc and never TlsFree, and each
# load and unload lost an index for good).
#   imports_test.sh OBJDUMP DLL
set -euo pipefail
objdump=$1 dll=$2
table=$("$objdump" -p "$dll")
dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$table" | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
expected="advapi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll "
if [ "$dlls" != "$expected" ]; then
  echo "imported DLLs differ: expected $expected, got $dlls"
  exit 1
fi
if grep -qw TlsAlloc <<<"$table" && ! grep -qw TlsFree <<<"$table"; then
  echo "TlsAlloc is imported without TlsFree"
  exit 1
fi
echo "imports: $dlls"
