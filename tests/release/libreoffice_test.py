#!/usr/bin/env python3
"""Opens the sample workbook with LibreOffice, headless, as a check that a
spreadsheet program other than Excel reads the package as it stands.

    libreoffice_test.py --workbook XLSX --points CSV --work DIR [--xll]

Prints the workbook to PDF (every sheet and the chart), then saves its first
sheet as CSV and compares that with the sample points: the points and flags
as they were written, and the formula blocks present. LibreOffice does not
know the add-in's functions and shows #NAME? in their cells: expected. Saved
once more as CSV with the formulas instead of the values, the first cell of
each block holds the array formula as written, with the prefix _xll. of an
XLL function's call in the workbook for the XLL (--xll); LibreOffice writes
the function names it does not know in lower case.
"""
import argparse
import csv
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))

import soffice  # noqa: E402
from verdict import Failures
from workbook_test import FORMULAS, stored

# LibreOffice's CSV export: comma, double quotes, UTF-8, from the first
# line, standard cell format, language, quoted as text, detected numbers,
# contents not as shown, and the tenth option: formulas instead of values.
FORMULA_CSV = 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,true'


def convert(workbook, target, work, folder=None):
    """Runs LibreOffice with a profile of its own in WORK, so that no other
    instance (or a user's settings) interferes, started as tests/common/
    soffice.py starts it; returns the output file, in FOLDER of WORK if
    given."""
    log = os.path.join(work, 'log')
    outdir = os.path.join(work, folder) if folder else work
    extension = target.split(':')[0]
    result = os.path.join(outdir, os.path.splitext(os.path.basename(workbook))[0] + '.' + extension)

    def produced():
        return os.path.isfile(result) and os.path.getsize(result) > 0

    if not soffice.run(os.path.join(work, 'profile'), ['--convert-to', target, '--outdir', outdir, workbook],
                       produced, log):
        with open(log) as f:
            print(f.read())
        return None
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--workbook', required=True)
    parser.add_argument('--points', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('--xll', action='store_true')
    args = parser.parse_args()
    work = soffice.fresh_folder(args.work)
    failures = Failures()

    pdf = convert(args.workbook, 'pdf', work)
    pages = 0
    if pdf:
        with open(pdf, 'rb') as f:
            data = f.read()
        pages = len(re.findall(rb'/Type\s*/Page[^s]', data))
        if not data.startswith(b'%PDF-') or pages < 2:
            failures.add('the PDF is not a document of the sample and its read-me sheet (%d pages)' % pages)
    else:
        failures.add('LibreOffice did not print the workbook to PDF')

    table = convert(args.workbook, 'csv', work)
    if table:
        with open(table, newline='') as f:
            rows = list(csv.reader(f))
        with open(args.points, newline='') as f:
            points = [row for row in list(csv.reader(f))[1:] if row]
        if rows[0][:3] != ['x', 'y', 'selected']:
            failures.add('the first sheet starts with %s' % rows[0][:3])
        read = [(float(r[0]), float(r[1])) for r in rows[1:len(points) + 1]]
        if read != [(float(x), float(y)) for x, y in points]:
            failures.add('LibreOffice reads other points than %s' % args.points)
        if not all(r[2] in ('TRUE', 'FALSE') for r in rows[1:len(points) + 1]):
            failures.add('LibreOffice does not read the flags as TRUE and FALSE')
        if not rows[1][4]:
            failures.add('LibreOffice shows nothing in the first formula block')
    else:
        failures.add('LibreOffice did not save the first sheet as CSV')

    table = convert(args.workbook, FORMULA_CSV, work, 'formulas')
    if table:
        with open(table, newline='') as f:
            rows = list(csv.reader(f))
        for corner, typed, _ in FORMULAS:
            column, row = ord(corner[0]) - ord('A'), int(corner[1:]) - 1
            read = rows[row][column] if row < len(rows) and column < len(rows[row]) else None
            written = '{%s}' % stored(typed, args.xll)
            if read is None or read.lower() != written.lower():
                failures.add('LibreOffice reads %r in %s, not %r' % (read, corner, written))
    else:
        failures.add('LibreOffice did not save the formulas of the first sheet as CSV')

    return failures.verdict('%s through LibreOffice (%d pages of PDF)' % (os.path.basename(args.workbook), pages))


if __name__ == '__main__':
    sys.exit(main())
