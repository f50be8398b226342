#!/usr/bin/env python3
"""A registration round trip under Wine, read back with reg query.

    registry_test.py --source-dir DIR --arch win32|win64 --prefix PREFIX
                     --dll PATH --bits 32|64 --scope machine|user
                     [--release DIST_DIR --release-arch x86|x64]

Registers the DLL (with regsvr32, or with the release's install.cmd), reads
back every key and value registration writes, checks that keys of others
(Office's connection interface, another add-in) are untouched, unregisters
(regsvr32 /u, or uninstall.cmd) and checks that everything written is gone.
Return codes are not trusted alone: the registry is read back each time.
"""
import argparse
import sys

from wine_com import (ADDINS, AUTOMATION_MARSHALLER, CLSID, IID, LIBID, OFFICE_IID, OFFICE_LIBID, PROGID, Wine,
                      addin_tree, class_tree)


class Check:
    def __init__(self):
        self.failures = 0

    def __call__(self, condition, message):
        if not condition:
            self.failures += 1
            print('FAILED: ' + message)
        return condition

    def equal(self, actual, expected, what):
        if actual == expected:
            return True
        self.failures += 1
        print('FAILED: %s\n  expected: %r\n  actual:   %r' % (what, expected, actual))
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--source-dir', required=True)
    parser.add_argument('--arch', choices=['win32', 'win64'], required=True)
    parser.add_argument('--prefix', required=True)
    parser.add_argument('--dll', required=True)
    parser.add_argument('--bits', type=int, choices=[32, 64], required=True)
    parser.add_argument('--scope', choices=['machine', 'user'], required=True)
    parser.add_argument('--release')
    parser.add_argument('--release-arch', choices=['x86', 'x64'])
    args = parser.parse_args()

    wine = Wine(args.source_dir, args.arch, args.prefix)
    check = Check()
    bits = args.bits
    dll = wine.windows_path(args.dll)
    classes = ('HKEY_LOCAL_MACHINE' if args.scope == 'machine' else 'HKEY_CURRENT_USER') + '\\Software\\Classes'
    platform = 'win64' if bits == 64 else 'win32'
    views = [32, 64] if args.arch == 'win64' else [32]

    def register(undo):
        if args.release:
            script = 'uninstall.cmd' if undo else 'install.cmd'
            return wine.run('cmd', '/c', script, args.release_arch, cwd=args.release)
        options = ['/s'] + (['/u'] if undo else []) + (['/n', '/i:user'] if args.scope == 'user' else [])
        return wine.run('regsvr32', *options, dll, bits=bits)

    ours = [classes + '\\CLSID\\' + CLSID, classes + '\\' + PROGID, ADDINS + '\\' + PROGID,
            'HKEY_CLASSES_ROOT\\TypeLib\\' + LIBID + '\\1.0\\0\\' + platform,
            'HKEY_CLASSES_ROOT\\Interface\\' + IID]

    def check_nothing_of_ours(when):
        for key in ours:
            check(wine.query(key, bits) is None, '%s: %s exists' % (when, key))

    # Keys of others, as Office and another add-in leave them.
    office_interface = 'HKEY_LOCAL_MACHINE\\Software\\Classes\\Interface\\' + OFFICE_IID
    for view in views:
        wine.add(office_interface, None, '_IDTExtensibility2', view)
        wine.add(office_interface + '\\ProxyStubClsid32', None, AUTOMATION_MARSHALLER, view)
        wine.add(office_interface + '\\TypeLib', None, OFFICE_LIBID, view)
        wine.add(office_interface + '\\TypeLib', 'Version', '1.0', view)
    wine.add(ADDINS + '\\Other.Connect', 'LoadBehavior', '3', bits, kind='REG_DWORD')
    wine.add(ADDINS + '\\Other.Connect', 'FriendlyName', 'Another add-in', bits)

    def neighbours():
        addins = wine.query(ADDINS, bits) or {}
        return ({key: values for key, values in addins.items() if PROGID.lower() not in key},
                [wine.query(office_interface, view) for view in views])

    # A run that was cut short may have left a registration behind.
    register(undo=True)
    check_nothing_of_ours('before registering')
    before = neighbours()

    status, out = register(undo=False)
    check.equal(status, 0, 'registration exit code (output: %s)' % out.strip())

    class_keys, prog_id_keys = class_tree(classes.lower(), dll)
    check.equal(wine.query(classes + '\\CLSID\\' + CLSID, bits), class_keys, 'the class keys')
    check.equal(wine.query(classes + '\\' + PROGID, bits), prog_id_keys, 'the ProgID keys')
    check.equal(wine.query(ADDINS + '\\' + PROGID, bits), addin_tree(), 'the Office add-in entry')

    library = wine.query('HKEY_CLASSES_ROOT\\TypeLib\\' + LIBID, bits) or {}
    version_key = ('HKEY_CLASSES_ROOT\\TypeLib\\' + LIBID + '\\1.0').lower()
    check.equal(library.get(version_key, {}).get('(Default)'), ('REG_SZ', 'Quorvel'), 'the type library name')
    check.equal(library.get(version_key + '\\0\\' + platform, {}).get('(Default)'), ('REG_SZ', dll),
                'the type library file for ' + platform)
    interface = wine.query('HKEY_CLASSES_ROOT\\Interface\\' + IID, bits) or {}
    interface_key = ('HKEY_CLASSES_ROOT\\Interface\\' + IID).lower()
    check.equal(interface.get(interface_key, {}).get('(Default)'), ('REG_SZ', '_QuorvelFunctions'),
                'the interface name')
    check.equal(interface.get(interface_key + '\\proxystubclsid32', {}).get('(Default)'),
                ('REG_SZ', AUTOMATION_MARSHALLER), 'the interface marshalled by the automation marshaller')
    check.equal(interface.get(interface_key + '\\typelib', {}),
                {'(Default)': ('REG_SZ', LIBID), 'Version': ('REG_SZ', '1.0')}, "the interface's type library")

    # A 32-bit DLL on 64-bit Windows registers machine-wide classes in the
    # 32-bit view (under Wow6432Node), where 32-bit Excel looks; a 64-bit one
    # in the 64-bit view only.
    if args.arch == 'win64' and args.scope == 'machine':
        native = 'HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID\\' + CLSID
        redirected = 'HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Classes\\CLSID\\' + CLSID
        if bits == 32:
            check(wine.query(native, 64) is None, 'the 32-bit class appears in the 64-bit view')
            check(wine.query(redirected, 64) is not None, 'the 32-bit class is not under Wow6432Node')
        else:
            check(wine.query(redirected, 64) is None, 'the 64-bit class appears under Wow6432Node')

    check.equal(neighbours(), before, "others' keys after registering")

    status, out = register(undo=True)
    check.equal(status, 0, 'unregistration exit code (output: %s)' % out.strip())
    check_nothing_of_ours('after unregistering')
    check.equal(neighbours(), before, "others' keys after unregistering")

    print('%s registration of the %d-bit DLL in a %s prefix%s: %s' %
          (args.scope, bits, args.arch, ' through the release scripts' if args.release else '',
           'passed' if check.failures == 0 else '%d failures' % check.failures))
    return 1 if check.failures else 0


if __name__ == '__main__':
    sys.exit(main())
