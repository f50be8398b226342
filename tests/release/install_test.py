#!/usr/bin/env python3
"""install.cmd and uninstall.cmd, run under Wine's cmd in a 64-bit prefix
from a copy of the unpacked archive in a folder whose name holds a space, an
ampersand and parentheses (as "Program Files (x86)" or a user's name may),
each registry read back with reg query.

    install_test.py --source-dir DIR --prefix PREFIX --release UNPACKED_FOLDER --work DIR

Each bitness case sets up what an Office installation leaves behind (its
Bitness value, or where EXCEL.EXE is), runs install.cmd (or install.cmd xll)
and checks which build it chose and said it chose, that build's registration
for the current user in its registry view (none for the XLL), and Excel's
start entry; then uninstall.cmd, with no argument, must leave nothing of ours.

The start-entry scenario then runs the scripts one after the other among
other add-ins' entries (with a gap in their numbers) under Excel 16.0 and
15.0, and checks after each step the whole of both Options keys: the next
free OPEN<n> taken, an equal entry kept (in either spelling) and never
doubled, the COM add-in and the XLL never both installed, the other build's
or another folder's Quorvel.xll replaced, and in the end only the other
add-ins' entries left, under their own numbers.
"""
import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'addin'))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from verdict import Failures  # noqa: E402
from wine_com import ADDINS, CLSID, IID, LIBID, PROGID, Wine, addin_tree, class_tree  # noqa: E402

OUTLOOK = 'HKLM\\SOFTWARE\\Microsoft\\Office\\16.0\\Outlook'
APP_PATH = 'HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\excel.exe'
OFFICE16 = 'Microsoft Office\\root\\Office16\\EXCEL.EXE'
# name, the Office traces (key, value name or None for the default, data,
# registry view), the arguments of install.cmd, the build it must choose
# (None: it cannot tell and must fail without installing anything).
CASES = [
    ('64-bit Office (Bitness)', [(OUTLOOK, 'Bitness', 'x64', 64)], [], 'x64'),
    ('32-bit Office (Bitness in the 32-bit view)', [(OUTLOOK, 'Bitness', 'x86', 32)], [], 'x86'),
    ('EXCEL.EXE under Program Files (x86)', [(APP_PATH, None, 'C:\\Program Files (x86)\\' + OFFICE16, 32)], [],
     'x86'),
    ('nothing tells', [], [], None),
    ('the XLL, 64-bit Office (Bitness)', [(OUTLOOK, 'Bitness', 'x64', 64)], ['xll'], 'x64'),
    ('the XLL, nothing tells', [], ['xll'], None),
]
CLASSES = 'HKEY_CURRENT_USER\\Software\\Classes'
OFFICE = 'HKEY_CURRENT_USER\\Software\\Microsoft\\Office'
COM_ENTRY = '/A "%s"' % PROGID
# The view does not matter under HKCU\Software: one key for both.
VIEW = 64


def options(version):
    return '%s\\%s\\Excel\\Options' % (OFFICE, version)


def add_in_manager(version):
    return '%s\\%s\\Excel\\Add-in Manager' % (OFFICE, version)


class Release:
    """The unpacked archive in a prefix: its scripts, and what they leave in
    the registry."""

    def __init__(self, wine, folder):
        self.wine, self.folder = wine, folder
        self.windows_paths = {}

    def script(self, name, *arguments):
        return self.wine.run('cmd', '/c', name, *arguments, cwd=self.folder)

    def windows_path(self, arch, file):
        path = os.path.join(self.folder, arch, file)
        if path not in self.windows_paths:
            self.windows_paths[path] = self.wine.windows_path(path)
        return self.windows_paths[path]

    def xll(self, arch):
        return self.windows_path(arch, 'Quorvel.xll')

    def left_over(self, bits=64):
        """Our COM keys still there: the classes in both views, the rest in
        the view of the build that was installed."""
        platform = 'win64' if bits == 64 else 'win32'
        keys = [(CLASSES + '\\CLSID\\' + CLSID, 32), (CLASSES + '\\CLSID\\' + CLSID, 64),
                (CLASSES + '\\' + PROGID, bits), (ADDINS + '\\' + PROGID, bits),
                ('HKEY_CLASSES_ROOT\\TypeLib\\' + LIBID + '\\1.0\\0\\' + platform, bits),
                ('HKEY_CLASSES_ROOT\\Interface\\' + IID, bits)]
        return ['%s (%d-bit view)' % key for key in keys if self.wine.query(*key) is not None]

    def com_installed(self, arch):
        """Whether the COM add-in's build ARCH is registered as it should be."""
        bits = 64 if arch == 'x64' else 32
        class_keys, prog_id_keys = class_tree(CLASSES.lower(), self.windows_path(arch, 'Quorvel.dll'))
        return (self.wine.query(CLASSES + '\\CLSID\\' + CLSID, bits) == class_keys and
                self.wine.query(CLASSES + '\\' + PROGID, bits) == prog_id_keys and
                self.wine.query(ADDINS + '\\' + PROGID, bits) == addin_tree())

    def values(self, key):
        """The values of KEY itself, {name: data}; None when there is no KEY."""
        tree = self.wine.query(key, VIEW)
        if tree is None:
            return None
        return {name: data for name, (_, data) in tree[key.lower()].items()}

    def add(self, key, name, data, kind='REG_SZ'):
        self.wine.add(key, name, data, VIEW, kind=kind)

    def clear_excel_keys(self):
        for version in ('16.0', '15.0', '14.0'):
            self.wine.run('reg', 'delete', '%s\\%s\\Excel' % (OFFICE, version), '/f')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--source-dir', required=True)
    parser.add_argument('--prefix', required=True)
    parser.add_argument('--release', required=True)
    parser.add_argument('--work', required=True)
    args = parser.parse_args()
    wine = Wine(args.source_dir, 'win64', args.prefix)
    failures = Failures()

    shutil.rmtree(args.work, ignore_errors=True)
    folder = os.path.join(args.work, 'Quorvel & co (1)')
    shutil.copytree(args.release, folder)
    release = Release(wine, folder)

    # A run that was cut short may have left an installation behind.
    release.script('uninstall.cmd')
    release.clear_excel_keys()
    bitness_cases(wine, release, failures.check)
    start_entry_scenario(release, failures.check)
    release.clear_excel_keys()
    return failures.verdict('install.cmd and uninstall.cmd from the archive, %d cases and the start entries'
                            % len(CASES))


def bitness_cases(wine, release, check):
    for name, traces, arguments, expected in CASES:
        for key, value, data, bits in traces:
            wine.add(key, value, data, bits)
        status, out = release.script('install.cmd', *arguments)
        for key, _, _, bits in traces:
            wine.run('reg', 'delete', key, '/f', *wine.view(bits))
        kind = 'xll' if 'xll' in arguments else 'dll'
        entries = release.values(options('16.0'))
        if expected is None:
            check(status == 2 and 'Could not tell' in out,
                  '%s: install.cmd does not ask (exit code %d):\n%s' % (name, status, out))
            check(not release.left_over(), '%s: install.cmd registered %s' % (name, release.left_over()))
            check(not entries, '%s: install.cmd wrote a start entry: %s' % (name, entries))
            continue
        if not check(status == 0, '%s: install.cmd failed (exit code %d):\n%s' % (name, status, out)):
            continue
        check('installing %s\\Quorvel.%s' % (expected, kind) in out,
              '%s: install.cmd does not say it chose %s:\n%s' % (name, expected, out))
        if kind == 'dll':
            check(release.com_installed(expected),
                  '%s: the registration of %s is not as it should be' % (name, expected))
            entry = COM_ENTRY
        else:
            check(not release.left_over(), '%s: the XLL came with a COM registration: %s' %
                  (name, release.left_over()))
            entry = '/R "%s"' % release.xll(expected)
        check(entries == {'OPEN': entry}, '%s: the start entries are %s, not OPEN = %s' % (name, entries, entry))
        status, out = release.script('uninstall.cmd')
        check(status == 0, '%s: uninstall.cmd failed (exit code %d):\n%s' % (name, status, out))
        check(not release.left_over(), '%s: left behind after uninstall.cmd: %s' % (name, release.left_over()))
        entries = release.values(options('16.0'))
        check(entries == {}, '%s: start entries left behind: %s' % (name, entries))


def start_entry_scenario(release, check):
    # Others' entries under 16.0, in both of Excel's spellings of a path,
    # with OPEN2 free; under 15.0 a value that is no entry; no 14.0 at all.
    others = {
        'OPEN': '"C:\\Tools\\Other.xll"',
        'OPEN1': '/R "C:\\Tools\\Report.xlam"',
        'OPEN3': '/A "Other.Functions"',
    }
    for name, data in others.items():
        release.add(options('16.0'), name, data)
    release.add(options('15.0'), 'Maximized', '0', kind='REG_DWORD')
    older = {'Maximized': '0x0'}
    old_folder = 'C:\\Quorvel-0.9\\x64\\Quorvel.xll'
    unticked = {release.xll('x64'): '', 'C:\\Tools\\Unticked.xll': ''}

    def entries(entry_16, entry_15):
        return {'16.0': dict(others, **entry_16), '15.0': dict(older, **entry_15), '14.0': None}

    com = {'OPEN2': COM_ENTRY}
    xll64 = {'OPEN2': '/R "%s"' % release.xll('x64')}
    xll86 = {'OPEN2': '/R "%s"' % release.xll('x86')}
    # What to add before the step (key, value name, data), the arguments,
    # the COM build then installed (None: none), the start entries then
    # (beside the others' under 16.0, beside Maximized under 15.0).
    steps = [
        ([], ['install.cmd', 'x64'], 'x64', entries(com, {'OPEN': COM_ENTRY})),
        ([], ['install.cmd', 'x64'], 'x64', entries(com, {'OPEN': COM_ENTRY})),
        ([(options('16.0'), 'OPEN5', '/R "%s"' % old_folder)], ['install.cmd', 'xll', 'x64'], None,
         entries(xll64, {'OPEN': xll64['OPEN2']})),
        ([], ['install.cmd', 'xll', 'x64'], None, entries(xll64, {'OPEN': xll64['OPEN2']})),
        ([], ['install.cmd', 'xll', 'x86'], None, entries(xll86, {'OPEN': xll86['OPEN2']})),
        # The quoted path alone is the same entry; a second one goes.
        ([(options('16.0'), 'OPEN2', '"%s"' % release.xll('x86')), (options('16.0'), 'OPEN6', xll86['OPEN2'])],
         ['install.cmd', 'xll', 'x86'], None,
         entries({'OPEN2': '"%s"' % release.xll('x86')}, {'OPEN': xll86['OPEN2']})),
        ([], ['install.cmd', 'x86'], 'x86', entries(com, {'OPEN': COM_ENTRY})),
        ([], ['install.cmd', 'xll', 'x64'], None, entries(xll64, {'OPEN': xll64['OPEN2']})),
        ([(add_in_manager('16.0'), name, data) for name, data in unticked.items()], ['uninstall.cmd'], None,
         entries({}, {})),
    ]
    for number, (before, arguments, com_build, expected) in enumerate(steps, start=1):
        for key, name, data in before:
            release.add(key, name, data)
        what = 'step %d, %s' % (number, ' '.join(arguments))
        status, out = release.script(*arguments)
        if not check(status == 0, '%s failed (exit code %d):\n%s' % (what, status, out)):
            continue
        if com_build:
            check(release.com_installed(com_build),
                  '%s: the COM add-in %s is not registered as it should be' % (what, com_build))
        else:
            check(not release.left_over(), '%s: left of the COM add-in: %s' % (what, release.left_over()))
        for version, wanted in expected.items():
            actual = release.values(options(version))
            check(actual == wanted, "%s: the values of Excel %s's Options are\n  %s\n  expected %s\n%s" %
                  (what, version, actual, wanted, out))
    left = release.values(add_in_manager('16.0'))
    check(left == {'C:\\Tools\\Unticked.xll': ''}, 'uninstall.cmd left in Add-in Manager: %s' % left)


if __name__ == '__main__':
    sys.exit(main())
