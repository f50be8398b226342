#!/usr/bin/env python3
"""The VBScript client end to end under Wine's cscript.

    script_test.py --source-dir DIR --arch win32|win64 --prefix PREFIX
                   --dll PATH --bits 32|64 --script end_to_end.vbs

Registers the DLL machine-wide, runs the script with the cscript of the
DLL's bitness, and unregisters. (Machine-wide because Wine's COM looks up
classes in HKEY_LOCAL_MACHINE\Software\Classes only: a class registered for
the current user, as the release installs it, is not found by CreateObject
under Wine, though it is on Windows.) The script passes only when cscript exits
with 0 and its last line is the sentinel: Wine's cscript exits 0 on a runtime
error, a syntax error or a failed CreateObject.
"""
import argparse
import os
import sys

from wine_com import Wine

SENTINEL = 'END-TO-END OK'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--source-dir', required=True)
    parser.add_argument('--arch', choices=['win32', 'win64'], required=True)
    parser.add_argument('--prefix', required=True)
    parser.add_argument('--dll', required=True)
    parser.add_argument('--bits', type=int, choices=[32, 64], required=True)
    parser.add_argument('--script', required=True)
    args = parser.parse_args()

    wine = Wine(args.source_dir, args.arch, args.prefix)
    dll = wine.windows_path(args.dll)
    status, out = wine.run('regsvr32', '/s', dll, bits=args.bits)
    if status != 0:
        print('registration failed with %d: %s' % (status, out))
        return 1
    try:
        # cscript takes the script by a relative name.
        folder, name = os.path.split(os.path.abspath(args.script))
        status, out = wine.run('cscript', '//nologo', name, bits=args.bits, cwd=folder)
    finally:
        wine.run('regsvr32', '/s', '/u', dll, bits=args.bits)
    print(out.rstrip())
    lines = [line.strip() for line in out.splitlines() if line.strip()]
    if status != 0 or not lines or lines[-1] != SENTINEL:
        print('cscript exited with %d; the script did not finish with "%s"' % (status, SENTINEL))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
