#!/usr/bin/python3
"""The bundled sample computed by Calc through the extension, beside the
command-line tool: a headless soffice with a fresh profile of its own, the
.oxt added to it, the points of the CSV file in A:B of a new sheet, and
array formulas
    =QUORVEL(A2:B301)   =QUORVEL(A2:B301;;2)   =QUORVEL(A2:B301;;;1.1)
recalculated by Calc. Prints each of Calc's answers and the tool's and
whether they are identical, number for number, to the last bit.

    demo_calc.py OXT TOOL POINTS_CSV WORK_DIR

Exits 1 when any answer differs. Needs Debian's python3-uno.
"""
import csv
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'common'))

import uno  # noqa: E402
import soffice  # noqa: E402

# Each call: its title, the formula's arguments after the points (order in
# D2, ratio in E2), the tool's options for the same call.
CALLS = [
    ('=Quorvel(points)', '', []),
    ('=Quorvel(points; ; 2): smoothed, two points inserted into each edge', ';;D2', ['--order', '2']),
    ('=Quorvel(points; ; ; 1.1): scaled by 1.1 about the mean of the vertices', ';;;E2', ['--ratio', '1.1']),
]


def prop(name, value):
    p = uno.createUnoStruct('com.sun.star.beans.PropertyValue')
    p.Name, p.Value = name, value
    return p


def bits(text_rows):
    return [[struct.pack('<d', float(x)) for x in row] for row in text_rows]


def main():
    oxt, tool, sample, work = sys.argv[1:5]
    work = soffice.fresh_folder(work)
    with open(sample, newline='') as f:
        points = [(float(r[0]), float(r[1])) for r in list(csv.reader(f))[1:] if r]
    last = len(points) + 1
    differences = 0
    with soffice.Office(os.path.join(work, 'profile'), os.path.join(work, 'soffice.log')) as office:
        print('Adding %s to a fresh profile of a headless soffice' % os.path.basename(oxt))
        if not office.add_extension(oxt):
            print('the Extension Manager did not add it')
            return 1
        document = office.desktop.loadComponentFromURL('private:factory/scalc', '_blank', 0, (prop('Hidden', True),))
        sheet = document.getSheets().getByIndex(0)
        sheet.getCellRangeByName('A2:B%d' % last).setDataArray(points)
        sheet.getCellRangeByName('D2').setValue(2)
        sheet.getCellRangeByName('E2').setValue(1.1)
        for i, (_, extra, _) in enumerate(CALLS):
            # Each block taller than its answer: the rows beyond show #N/A.
            column = 'GJM'[i]
            block = sheet.getCellRangeByName('%s2:%s%d' % (column, chr(ord(column) + 1), last))
            block.setArrayFormula('=QUORVEL(A2:B%d%s)' % (last, extra))
        document.calculateAll()
        for i, (title, _, options) in enumerate(CALLS):
            column = 'GJM'[i]
            block = sheet.getCellRangeByName('%s2:%s%d' % (column, chr(ord(column) + 1), last))
            shown = [row for row in block.getDataArray() if all(isinstance(v, float) for v in row)]
            from_calc = [[repr(v) for v in row] for row in shown]
            from_tool = [line.split(',') for line in
                         subprocess.run([tool, 'hull'] + options + [sample], check=True, capture_output=True,
                                        text=True).stdout.split()]
            print()
            print('== ' + title)
            print('-- Calc, %s: %d rows' % (sheet.getCellRangeByName('%s2' % column).getFormula(), len(from_calc)))
            print('x,y')
            print('\n'.join(','.join(row) for row in from_calc))
            print('-- quorvel hull%s: %d rows' % (''.join(' ' + o for o in options), len(from_tool)))
            print('x,y')
            print('\n'.join(','.join(row) for row in from_tool))
            if from_calc and bits(from_calc) == bits(from_tool):
                print('-> identical')
            else:
                print('-> DIFFERENT')
                differences += 1
        document.close(True)
    print()
    if differences:
        print('Verdict: DIFFERENT in %d of %d calls.' % (differences, len(CALLS)))
        return 1
    print('Verdict: identical. Calc through the extension and the tool give the same polygons, bit for bit.')
    return 0


if __name__ == '__main__':
    sys.exit(main())
