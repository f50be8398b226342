#!/usr/bin/env python3
"""install.cmd and uninstall.cmd, run from the unpacked archive under Wine's
cmd in a 64-bit prefix, each registry read back with reg query.

    install_test.py --source-dir DIR --prefix PREFIX --release UNPACKED_FOLDER

Each case sets up what an Office installation leaves behind (its Bitness
value, or where EXCEL.EXE is), runs install.cmd and checks which build it
chose and said it chose, and that build's registration for the current user
in its registry view; then uninstall.cmd, with no argument, must leave
nothing of ours in either view.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'addin'))
from verdict import Failures  # noqa: E402
from wine_com import ADDINS, CLSID, IID, LIBID, PROGID, Wine, addin_tree, class_tree  # noqa: E402

OUTLOOK = 'HKLM\\SOFTWARE\\Microsoft\\Office\\16.0\\Outlook'
APP_PATH = 'HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\excel.exe'
OFFICE16 = 'Microsoft Office\\root\\Office16\\EXCEL.EXE'
# name, the Office traces (key, value name or None for the default, data,
# registry view), the arguments of install.cmd, the build it must choose
# (None: it cannot tell and must fail without registering anything).
CASES = [
    ('64-bit Office (Bitness)', [(OUTLOOK, 'Bitness', 'x64', 64)], [], 'x64'),
    ('32-bit Office (Bitness in the 32-bit view)', [(OUTLOOK, 'Bitness', 'x86', 32)], [], 'x86'),
    ('EXCEL.EXE under Program Files (x86)', [(APP_PATH, None, 'C:\\Program Files (x86)\\' + OFFICE16, 32)], [],
     'x86'),
    ('nothing tells', [], [], None),
]
CLASSES = 'HKEY_CURRENT_USER\\Software\\Classes'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--source-dir', required=True)
    parser.add_argument('--prefix', required=True)
    parser.add_argument('--release', required=True)
    args = parser.parse_args()
    wine = Wine(args.source_dir, 'win64', args.prefix)
    failures = Failures()
    check = failures.check

    def left_over(bits):
        """Our keys still there: the classes in both views, the rest in the
        view of the build that was installed."""
        platform = 'win64' if bits == 64 else 'win32'
        keys = [(CLASSES + '\\CLSID\\' + CLSID, 32), (CLASSES + '\\CLSID\\' + CLSID, 64),
                (CLASSES + '\\' + PROGID, bits), (ADDINS + '\\' + PROGID, bits),
                ('HKEY_CLASSES_ROOT\\TypeLib\\' + LIBID + '\\1.0\\0\\' + platform, bits),
                ('HKEY_CLASSES_ROOT\\Interface\\' + IID, bits)]
        return ['%s (%d-bit view)' % key for key in keys if wine.query(*key) is not None]

    def script(name, *arguments):
        return wine.run('cmd', '/c', name, *arguments, cwd=args.release)

    # A run that was cut short may have left a registration behind.
    script('uninstall.cmd')
    for name, traces, arguments, expected in CASES:
        for key, value, data, bits in traces:
            wine.add(key, value, data, bits)
        status, out = script('install.cmd', *arguments)
        for key, _, _, bits in traces:
            wine.run('reg', 'delete', key, '/f', *wine.view(bits))
        if expected is None:
            check(status == 2 and 'Could not tell' in out,
                  '%s: install.cmd does not ask (exit code %d):\n%s' % (name, status, out))
            check(not left_over(64), '%s: install.cmd registered %s' % (name, left_over(64)))
            continue
        if not check(status == 0, '%s: install.cmd failed (exit code %d):\n%s' % (name, status, out)):
            continue
        if not arguments:
            check('installing %s\\Quorvel.dll' % expected in out,
                  '%s: install.cmd does not say it chose %s:\n%s' % (name, expected, out))
        bits = 64 if expected == 'x64' else 32
        dll = wine.windows_path(os.path.join(args.release, expected, 'Quorvel.dll'))
        class_keys, prog_id_keys = class_tree(CLASSES.lower(), dll)
        check(wine.query(CLASSES + '\\CLSID\\' + CLSID, bits) == class_keys,
              '%s: the class keys in the %d-bit view are not those of %s' % (name, bits, dll))
        check(wine.query(CLASSES + '\\' + PROGID, bits) == prog_id_keys, '%s: the ProgID keys' % name)
        check(wine.query(ADDINS + '\\' + PROGID, bits) == addin_tree(), '%s: the Office add-in entry' % name)
        status, out = script('uninstall.cmd')
        check(status == 0, '%s: uninstall.cmd failed (exit code %d):\n%s' % (name, status, out))
        check(not left_over(bits), '%s: left behind after uninstall.cmd: %s' % (name, left_over(bits)))

    return failures.verdict('install.cmd and uninstall.cmd from the archive, %d cases' % len(CASES))


if __name__ == '__main__':
    sys.exit(main())
