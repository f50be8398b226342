#!/usr/bin/env bash
# The DLL's export table, as objdump reads it: exactly the server entry points,
# by their plain names (a stdcall decoration such as @4 would hide them from
# regsvr32 and COM).
#   exports_test.sh OBJDUMP DLL
set -euo pipefail
objdump=$1 dll=$2
actual=$("$objdump" -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
         sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)
expected=$(printf '%s\n' DllCanUnloadNow DllGetClassObject DllInstall DllRegisterServer DllUnregisterServer)
if [ "$actual" != "$expected" ]; then
  echo "exports differ"
  echo "expected:"; echo "$expected"
  echo "actual:"; echo "$actual"
  exit 1
fi
echo "exports: $(echo $actual)"
