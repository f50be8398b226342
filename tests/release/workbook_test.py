#!/usr/bin/python3
"""Reads the sample workbook back as a spreadsheet program would.

    workbook_test.py --workbook XLSX --tool QUORVEL --points CSV [--xll --same-values-as XLSX]

With openpyxl: the points and flags of sheet "Sample" are those of the CSV;
each formula is an array formula over a block of exactly its result's size,
and every cell of the block carries as its cached value the bits the quorvel
tool gives for the points and flags read back from the sheet; the chart is an
XY scatter whose series are the points and the formula blocks. From the
package itself: every part is well-formed XML, and the workbook does not ask
for a full calculation on load.

With --xll the workbook is the one for the XLL: its formulas carry the prefix
_xll. before the function's name, as Excel saves an XLL function's call; its
read-me sheet installs the XLL; and every cell of sheet "Sample" holds the
same value (numbers to the bit) as in the workbook --same-values-as names.
"""
import argparse
import csv
import os
import struct
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ElementTree

import openpyxl
from openpyxl.utils.cell import range_boundaries

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))

from verdict import Failures  # noqa: E402

SHEET = 'Sample'
# The formulas, where their blocks start, and the tool's options for them.
FORMULAS = [
    ('E2', '=Quorvel(A2:B301)', []),
    ('H2', '=Quorvel(A2:B301,,2)', ['--order', '2']),
    ('K2', '=Quorvel(A2:B301,,,1.1)', ['--ratio', '1.1']),
    ('N2', '=Quorvel(A2:B301,C2:C301)', ['--select']),
]
MAIN = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
XLL_PREFIX = '_xll.'


def stored(formula, xll):
    """FORMULA as typed, the way the workbook file holds it."""
    return '=' + XLL_PREFIX + formula[1:] if xll else formula


def bits(value):
    return struct.pack('<d', value).hex()


def tool_rows(tool, arguments, points, flags, work):
    path = os.path.join(work, 'input.csv')
    with open(path, 'w') as f:
        for (x, y), flag in zip(points, flags):
            f.write('%r,%r,%s\n' % (x, y, 'TRUE' if flag else 'FALSE'))
    out = subprocess.run([tool, 'hull', *arguments, path], check=True, stdout=subprocess.PIPE, text=True).stdout
    return [[float(v) for v in line.split(',')] for line in out.splitlines()]


def block_cells(ref):
    min_col, min_row, max_col, max_row = range_boundaries(ref)
    return [[(row, col) for col in range(min_col, max_col + 1)] for row in range(min_row, max_row + 1)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--workbook', required=True)
    parser.add_argument('--tool', required=True)
    parser.add_argument('--points', required=True)
    parser.add_argument('--xll', action='store_true')
    parser.add_argument('--same-values-as')
    args = parser.parse_args()
    failures = Failures()
    check = failures.check

    with zipfile.ZipFile(args.workbook) as package:
        for name in package.namelist():
            if name.endswith(('.xml', '.rels')):
                try:
                    ElementTree.fromstring(package.read(name))
                except ElementTree.ParseError as error:
                    check(False, '%s is not well-formed XML: %s' % (name, error))
        calc = ElementTree.fromstring(package.read('xl/workbook.xml')).find(MAIN + 'calcPr')
    attributes = calc.attrib if calc is not None else {}
    check(attributes.get('fullCalcOnLoad', '0') in ('0', 'false'),
          'the workbook asks for a full calculation on load: %s' % attributes)

    if failures.messages:
        return failures.verdict(os.path.basename(args.workbook))

    formulas = openpyxl.load_workbook(args.workbook)[SHEET]
    values = openpyxl.load_workbook(args.workbook, data_only=True)[SHEET]

    with open(args.points, newline='') as f:
        expected_points = [(float(row[0]), float(row[1])) for row in list(csv.reader(f))[1:] if row]
    count = len(expected_points)
    points = [(values.cell(r, 1).value, values.cell(r, 2).value) for r in range(2, count + 2)]
    flags = [values.cell(r, 3).value for r in range(2, count + 2)]
    check([tuple(map(bits, p)) for p in points] == [tuple(map(bits, p)) for p in expected_points],
          'the points in A2:B%d are not those of %s' % (count + 1, args.points))
    check(all(isinstance(flag, bool) for flag in flags) and any(flags) and not all(flags),
          'column C holds TRUE for some rows and FALSE for the others')

    blocks = []
    with tempfile.TemporaryDirectory() as work:
        for corner, typed, arguments in FORMULAS:
            expected = tool_rows(args.tool, arguments, points, flags, work)
            formula = stored(typed, args.xll)
            check(formulas[corner].value == formula, '%s holds %r, not %r' % (corner, formulas[corner].value, formula))
            attributes = formulas.formula_attributes.get(corner, {})
            ref = attributes.get('ref', corner)
            check(attributes.get('t') == 'array', '%s is not an array formula' % formula)
            cells = block_cells(ref)
            check(cells[0][0] == block_cells(corner)[0][0] and len(cells[0]) == 2 and len(cells) == len(expected),
                  '%s is entered over %s: %d rows, its result has %d' % (formula, ref, len(cells), len(expected)))
            blocks.append(ref)
            cached = [[values.cell(*cell).value for cell in row] for row in cells]
            same = all(isinstance(v, (int, float)) for row in cached for v in row) and \
                [[bits(float(v)) for v in row] for row in cached] == [[bits(v) for v in row] for row in expected]
            check(same, 'the cached values of %s (%s) are not the bits the tool gives' % (formula, ref))
            inner = [cell for row in cells for cell in row][1:]
            check(all(formulas.cell(*cell).data_type != 'f' for cell in inner),
                  'a cell inside %s holds a formula of its own' % ref)

    charts = formulas._charts
    if check(len(charts) == 1 and type(charts[0]).__name__ == 'ScatterChart', 'one XY scatter chart'):
        series = [(s.xVal.numRef.f, s.yVal.numRef.f) for s in charts[0].series]
        wanted = [("%s!$A$2:$A$%d" % (SHEET, count + 1), "%s!$B$2:$B$%d" % (SHEET, count + 1))]
        for ref in blocks:
            min_col, min_row, _, max_row = range_boundaries(ref)
            x, y = (openpyxl.utils.get_column_letter(c) for c in (min_col, min_col + 1))
            wanted.append(('%s!$%s$%d:$%s$%d' % (SHEET, x, min_row, x, max_row),
                           '%s!$%s$%d:$%s$%d' % (SHEET, y, min_row, y, max_row)))
        check(series == wanted, 'the chart series are %s\n  expected %s' % (series, wanted))

    install = 'install.cmd xll' if args.xll else 'install.cmd x86'
    read_me = '\n'.join(str(row[0].value) for row in formulas.parent['Read me'].iter_rows() if row[0].value)
    check(install in read_me, 'the read-me sheet does not say to run %s' % install)
    if args.same_values_as:
        other = openpyxl.load_workbook(args.same_values_as, data_only=True)[SHEET]
        check(sheet_values(values) == sheet_values(other),
              'the values of sheet %s are not those of %s' % (SHEET, args.same_values_as))

    return failures.verdict(os.path.basename(args.workbook))


def sheet_values(sheet):
    """Every cell's value, numbers by their bits."""
    return [[bits(v) if isinstance(v, float) else v for v in row] for row in sheet.iter_rows(values_only=True)]


if __name__ == '__main__':
    sys.exit(main())
