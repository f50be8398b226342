#!/usr/bin/env python3
"""Several registrations of the class in one 64-bit prefix, registered and
unregistered in every order, read back with reg query after each step.

    registry_orders_test.py --source-dir DIR --prefix PREFIX --dll64 PATH
                            [--dll32 PATH] --work-dir DIR

The registrations: the 64-bit DLL and the 32-bit one (machine-wide, each in
its registry view), the 64-bit DLL machine-wide and per user, two copies of
the 64-bit DLL at different paths. Unregistering one must leave every key
that another still uses: its class keys, the ProgID while a registration of
the class remains in the scope, the Office entry while any remains. Once the
last is unregistered nothing of the class is left. Without the 32-bit DLL
(another build's) the pairs of bitnesses are left out.
"""
import argparse
import os
import shutil
import sys

from wine_com import ADDINS, CLSID, IID, LIBID, PROGID, Wine

MACHINE = 'HKEY_LOCAL_MACHINE\\Software\\Classes'
USER = 'HKEY_CURRENT_USER\\Software\\Classes'


class State:
    """The registry as the registrations left it."""

    def __init__(self, wine):
        self.wine = wine

    def value(self, key, bits):
        tree = self.wine.query(key, bits)
        if tree is None:
            return None
        return tree.get(key.lower(), {}).get('(Default)', ('', None))[1]

    def server(self, classes, bits):
        return self.value(classes + '\\CLSID\\' + CLSID + '\\InprocServer32', bits)

    def prog_id(self, classes, bits):
        return self.value(classes + '\\' + PROGID + '\\CLSID', bits)

    def office(self):
        return self.wine.query(ADDINS + '\\' + PROGID, 64) is not None

    def library(self, platform):
        return self.value('HKEY_CLASSES_ROOT\\TypeLib\\' + LIBID + '\\1.0\\0\\' + platform, 64)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--source-dir', required=True)
    parser.add_argument('--prefix', required=True)
    parser.add_argument('--dll64', required=True)
    parser.add_argument('--dll32')
    parser.add_argument('--work-dir', required=True)
    args = parser.parse_args()

    wine = Wine(args.source_dir, 'win64', args.prefix)
    state = State(wine)
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)
            print('FAILED: ' + message)

    copy_dir = os.path.join(args.work_dir, 'second-copy')
    os.makedirs(copy_dir, exist_ok=True)
    copy64 = os.path.join(copy_dir, 'Quorvel.dll')
    shutil.copyfile(args.dll64, copy64)

    # A registration: (name, DLL, bits, scope).
    first64 = ('64-bit machine', args.dll64, 64, 'machine')
    user64 = ('64-bit user', args.dll64, 64, 'user')
    second64 = ('second copy', copy64, 64, 'machine')
    registrations = {first64, user64, second64}
    pairs = [(first64, user64), (first64, second64)]
    if args.dll32 and os.path.exists(args.dll32):
        first32 = ('32-bit machine', args.dll32, 32, 'machine')
        registrations.add(first32)
        pairs.insert(0, (first64, first32))
    else:
        print('no 32-bit DLL at %s: the pairs of bitnesses are left out' % args.dll32)

    def run(registration, undo):
        _, dll, bits, scope = registration
        options = ['/s'] + (['/u'] if undo else []) + (['/n', '/i:user'] if scope == 'user' else [])
        status, out = wine.run('regsvr32', *options, wine.windows_path(dll), bits=bits)
        check(status == 0, '%s %s: regsvr32 exit code %d (%s)' %
              ('unregistering' if undo else 'registering', registration[0], status, out.strip()))

    def check_served(registration, when):
        name, dll, bits, scope = registration
        classes = MACHINE if scope == 'machine' else USER
        path = wine.windows_path(dll)
        check(state.server(classes, bits) == path, '%s: the class of %s is gone or taken (%r)' %
              (when, name, state.server(classes, bits)))
        check(state.prog_id(classes, bits) == CLSID, '%s: the ProgID of %s is gone' % (when, name))
        check(state.office(), '%s: the Office entry is gone' % when)
        platform = 'win64' if bits == 64 else 'win32'
        check(state.library(platform) is not None, '%s: the %s type library is gone' % (when, platform))
        check(wine.query('HKEY_CLASSES_ROOT\\Interface\\' + IID, bits) is not None,
              '%s: the interface registration of %s is gone' % (when, name))

    def check_nothing_left(when):
        for classes in (MACHINE, USER):
            for bits in (32, 64):
                check(state.server(classes, bits) is None, '%s: a class is left in %s (%d-bit view)' %
                      (when, classes, bits))
                check(state.prog_id(classes, bits) is None, '%s: a ProgID is left in %s' % (when, classes))
        check(not state.office(), '%s: the Office entry is left' % when)
        for bits in (32, 64):
            for key in ('HKEY_CLASSES_ROOT\\TypeLib\\' + LIBID, 'HKEY_CLASSES_ROOT\\Interface\\' + IID):
                check(wine.query(key, bits) is None, '%s: %s is left (%d-bit view)' % (when, key, bits))

    # A run cut short may have left registrations behind.
    for registration in registrations:
        run(registration, undo=True)
    failures.clear()
    check_nothing_left('before the first registration')

    for first, second in pairs:
        for gone, kept in ((first, second), (second, first)):
            when = '%s and %s registered, %s unregistered' % (first[0], second[0], gone[0])
            run(first, undo=False)
            run(second, undo=False)
            run(gone, undo=True)
            # Two copies share one class key: the copy registered last took
            # it over, and unregistering that one leaves no class to serve.
            if not (second is second64 and gone is second):
                check_served(kept, when)
            run(kept, undo=True)
            check_nothing_left(when + ', then ' + kept[0])

    print('registration orders: %s' % ('passed' if not failures else '%d failures' % len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
