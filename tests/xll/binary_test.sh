#!/usr/bin/env bash
# The XLL's export and import tables, as objdump reads them: exactly the
# entry points Excel looks up and the functions' procedures, by their plain
# names (a stdcall decoration such as @4 would hide them from Excel), and
# system DLLs only (no runtime DLL a user's machine may lack).
#   binary_test.sh OBJDUMP XLL
set -euo pipefail
objdump=$1 xll=$2
table=$("$objdump" -p "$xll")
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)
expected=$(printf '%s\n' xlAddInManagerInfo12 xlAutoClose xlAutoFree12 xlAutoOpen xll_blended xll_distance xll_quorvel)
if [ "$exports" != "$expected" ]; then
  echo "exports differ"; echo "expected:"; echo "$expected"; echo "actual:"; echo "$exports"
  exit 1
fi
dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$table" | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
for dll in $dlls; do
  case $dll in
    kernel32.dll | msvcrt.dll | oleaut32.dll | ole32.dll | user32.dll | advapi32.dll) ;;
    *) echo "imports a DLL that is not the system's: $dll"; exit 1 ;;
  esac
done
if grep -qw TlsAlloc <<<"$table" && ! grep -qw TlsFree <<<"$table"; then
  echo "TlsAlloc is imported without TlsFree"
  exit 1
fi
echo "exports: $(echo $exports); imports: $dlls"
