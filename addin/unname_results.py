#!/usr/bin/env python3
"""Removes the names widl gives unnamed [out, retval] parameters.

    unname_results.py IN.tlb OUT.tlb

widl writes a generated name ("a") for a parameter the IDL leaves unnamed;
the methods' result parameters are to stay unnamed, as clients such as
Excel's function dialog expect: only the named parameters are arguments.
In the type library's MSFT format each parameter record holds the offset of
its name, and -1 stands for no name; this sets it for every parameter
flagged retval. Nothing else changes.
"""
import struct
import sys

PARAMFLAG_FRETVAL = 0x8
HEADER = struct.Struct('<4s20i')     # magic, ..., varflags at [5], typeinfo count at [8]
SEGMENT = struct.Struct('<4i')       # offset, length, two reserved
TYPEINFO = struct.Struct('<19i2h6i')  # typekind at [0], memoffset at [1], cElement at [6]
HELP_DLL_FLAG = 0x100
TKIND_INTERFACE, TKIND_DISPATCH = 3, 4


def unname_results(data):
    header = HEADER.unpack_from(data, 0)
    if header[0] != b'MSFT':
        raise ValueError('not an MSFT type library')
    varflags, typeinfo_count = header[5], header[8]
    at = HEADER.size
    typeinfo_offsets = struct.unpack_from('<%di' % typeinfo_count, data, at)
    at += 4 * typeinfo_count
    if varflags & HELP_DLL_FLAG:
        at += 4
    typeinfo_segment = SEGMENT.unpack_from(data, at)[0]
    changed = 0
    for offset in typeinfo_offsets:
        info = TYPEINFO.unpack_from(data, typeinfo_segment + offset)
        kind, records, functions = info[0] & 0xF, info[1], info[6] & 0xFFFF
        if kind not in (TKIND_INTERFACE, TKIND_DISPATCH) or records < 0:
            continue
        record = records + 4  # after the block's total size
        for _ in range(functions):
            size = struct.unpack_from('<i', data, record)[0] & 0xFFFF
            arguments = struct.unpack_from('<H', data, record + 20)[0]
            for index in range(arguments):
                parameter = record + size - 12 * (arguments - index)
                _, name, flags = struct.unpack_from('<3i', data, parameter)
                if flags & PARAMFLAG_FRETVAL and name != -1:
                    struct.pack_into('<i', data, parameter + 4, -1)
                    changed += 1
            record += size
    return changed


def main():
    source, target = sys.argv[1], sys.argv[2]
    data = bytearray(open(source, 'rb').read())
    if unname_results(data) == 0:
        sys.exit('%s: no named result parameter found; has the format changed?' % source)
    open(target, 'wb').write(data)


if __name__ == '__main__':
    main()
