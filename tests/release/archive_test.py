#!/usr/bin/env python3
"""Unpacks the release archive as a user would and checks what is in it.

    archive_test.py --archive ZIP --unpack DIR --source-dir DIR --x86 DLL --x64 DLL --x86-xll XLL --x64-xll XLL

The archive holds one folder, named as the archive, with exactly the files
below: the two builds of the COM add-in's DLL and of the XLL (each the
build's own file, of its machine type), the scripts with the CR LF line ends
Windows' cmd needs, the sample workbooks (one with the formulas as the COM
add-in's, one as the XLL's) and the sample points. DIR is replaced by the
unpacked folder, which the other release tests use.
"""
import argparse
import os
import shutil
import struct
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))

from verdict import Failures  # noqa: E402

FILES = ['x86/Quorvel.dll', 'x64/Quorvel.dll', 'x86/Quorvel.xll', 'x64/Quorvel.xll', 'install.cmd', 'uninstall.cmd',
         'README.txt', 'Quorvel-sample.xlsx', 'Quorvel-sample-xll.xlsx', 'points.csv']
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
    parser.add_argument('--x86-xll', required=True)
    parser.add_argument('--x64-xll', required=True)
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

    builds = [('x86/Quorvel.dll', args.x86), ('x64/Quorvel.dll', args.x64),
              ('x86/Quorvel.xll', args.x86_xll), ('x64/Quorvel.xll', args.x64_xll)]
    for name, built in builds:
        shipped = read(name)
        with open(built, 'rb') as f:
            if shipped != f.read():
                failures.add('%s is not the file %s' % (name, built))
        arch = name.split('/')[0]
        if shipped is not None and pe_machine(shipped) != MACHINES[arch]:
            failures.add('%s is not a DLL for %s' % (name, arch))
    for name in ('install.cmd', 'uninstall.cmd', 'README.txt'):
        text = read(name) or b''
        if not text or text.count(b'\n') != text.count(b'\r\n'):
            failures.add('%s does not have CR LF line ends throughout' % name)
    with open(os.path.join(args.source_dir, 'examples', 'points.csv'), 'rb') as f:
        if read('points.csv') != f.read():
            failures.add('points.csv is not examples/points.csv')
    for name in ('Quorvel-sample.xlsx', 'Quorvel-sample-xll.xlsx'):
        if not (read(name) or b'').startswith(b'PK'):
            failures.add('%s is not a zip package' % name)

    return failures.verdict(os.path.basename(args.archive))


if __name__ == '__main__':
    sys.exit(main())
