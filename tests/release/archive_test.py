#!/usr/bin/env python3
"""Unpacks the release archive as a user would and checks what is in it.

    archive_test.py --archive ZIP --unpack DIR --source-dir DIR --x86 DLL --x64 DLL

The archive holds one folder, named as the archive, with exactly the files
below: the two builds of the DLL (each the build's own file, of its machine
type), the scripts with the CR LF line ends Windows' cmd needs, the sample
workbook and the sample points. DIR is replaced by the unpacked folder, which
the other release tests use.
"""
import argparse
import os
import shutil
import struct
import sys
import zipfile

from verdict import Failures

FILES = ['x86/Quorvel.dll', 'x64/Quorvel.dll', 'x86/Quorvel.xll', 'x64/Quorvel.xll', 'install.cmd', 'uninstall.cmd', 'README.txt',
         'Quorvel-sample.xlsx', 'points.csv']
MACHINES = {'x86': 0x14c, 'x64': 0x8664}


def pe_machine(data):
    header = struct.unpack_from('<I', data, 60)[0]
    if data[header:header + 4] != b'PE\0\0':
        return None
    return struct.unpack_from('<H', data, header + 4)[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--archive', required=True)
    parser.add_argument('--unpack', required=True)
    parser.add_argument('--source-dir', required=True)
    parser.add_argument('--x86', required=True)
    parser.add_argument('--x64', required=True)
    args = parser.parse_args()
    failures = Failures()

    top = os.path.basename(args.archive)[:-len('.zip')]
    with zipfile.ZipFile(args.archive) as archive:
        names = sorted(name for name in archive.namelist() if not name.endswith('/'))
        expected = sorted(top + '/' + name for name in FILES)
        if names != expected:
            failures.add('the archive holds %s\n  expected %s' % (names, expected))
        if os.path.exists(args.unpack):
            shutil.rmtree(args.unpack)
        archive.extractall(args.unpack)
    folder = os.path.join(args.unpack, top)

    def read(name):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            return None
        with open(path, 'rb') as f:
            return f.read()

    for arch, built in (('x86', args.x86), ('x64', args.x64)):
        dll = read(arch + '/Quorvel.dll')
        with open(built, 'rb') as f:
            if dll != f.read():
                failures.add('%s/Quorvel.dll is not the file %s' % (arch, built))
        if dll is not None and pe_machine(dll) != MACHINES[arch]:
            failures.add('%s/Quorvel.dll is not a DLL for %s' % (arch, arch))
    for name in ('install.cmd', 'uninstall.cmd', 'README.txt'):
        text = read(name) or b''
        if not text or text.count(b'\n') != text.count(b'\r\n'):
            failures.add('%s does not have CR LF line ends throughout' % name)
    with open(os.path.join(args.source_dir, 'examples', 'points.csv'), 'rb') as f:
        if read('points.csv') != f.read():
            failures.add('points.csv is not examples/points.csv')
    if not (read('Quorvel-sample.xlsx') or b'').startswith(b'PK'):
        failures.add('Quorvel-sample.xlsx is not a zip package')

    return failures.verdict(os.path.basename(args.archive))


if __name__ == '__main__':
    sys.exit(main())
