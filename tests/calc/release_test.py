#!/usr/bin/python3
"""The Linux release archive as a user meets it: unpacked, its files
checked, its extension added to a fresh profile of a headless soffice and
its sample document opened there.

    release_test.py --archive ZIP --oxt OXT --tool QUORVEL --work DIR

The archive holds the extension (the same bytes as the build's), the sample
document, the sample points and the read-me. In Calc the sample's four
formula blocks are the extension's calls, their stored values those of the
tool as a file of 15 significant digits keeps them, recalculated the tool's
bits; its chart draws the points and the four blocks.
"""
import argparse
import csv
import filecmp
import os
import struct
import subprocess
import sys
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', 'common'))

import uno  # noqa: E402
import soffice  # noqa: E402
from verdict import Failures  # noqa: E402

SERVICE = 'ORG.QUORVEL.CALC.QUORVELFUNCTIONS.QUORVEL('
# Each block's first column and the tool's options for its call.
BLOCKS = [('E', []), ('H', ['--order', '2']), ('K', ['--ratio', '1.1']), ('N', ['--select'])]


def prop(name, value):
    p = uno.createUnoStruct('com.sun.star.beans.PropertyValue')
    p.Name, p.Value = name, value
    return p


def bits(value):
    return struct.pack('<d', value)


def tool_rows(tool, options, path):
    out = subprocess.run([tool, 'hull'] + options + [path], check=True, capture_output=True, text=True).stdout
    return [tuple(float(v) for v in line.split(',')) for line in out.split()]


def check_sample(office, sample, tool, work, failures):
    document = office.desktop.loadComponentFromURL(uno.systemPathToFileUrl(sample), '_blank', 0,
                                                   (prop('Hidden', True),))
    sheet = document.getSheets().getByName('Sample')
    rows = sheet.getCellRangeByName('A2:C301').getDataArray()
    selection = os.path.join(work, 'selection.csv')
    with open(selection, 'w') as f:
        f.write('x,y,selected\n')
        f.writelines('%r,%r,%s\n' % (x, y, 'TRUE' if flag else 'FALSE') for x, y, flag in rows)
    blocks = []
    for column, options in BLOCKS:
        expected = tool_rows(tool, options, selection)
        y_column = chr(ord(column) + 1)
        block = sheet.getCellRangeByName('%s2:%s%d' % (column, y_column, len(expected) + 1))
        formula = sheet.getCellRangeByName('%s2' % column).getFormula()
        if not formula.startswith('{=' + SERVICE):
            failures.add('%s2 holds %r' % (column, formula))
        stored = block.getDataArray()
        near = all(abs(a - b) <= 1e-14 * max(abs(a), abs(b)) for row, want in zip(stored, expected)
                   for a, b in zip(row, want))
        failures.check(len(stored) == len(expected) and near,
                       'the values stored in %s are not the tool\'s answer to %s' % (column, options))
        blocks.append((column, y_column, block, expected))
    document.calculateAll()
    for column, _, block, expected in blocks:
        shown = [tuple(bits(v) for v in row) for row in block.getDataArray()]
        failures.check(shown == [tuple(bits(v) for v in row) for row in expected],
                       'recalculated, %s is not the tool\'s answer bit for bit' % column)
    charts = sheet.getCharts()
    if failures.check(charts.getCount() == 1, 'the sample has %d charts' % charts.getCount()):
        chart = charts.getByIndex(0).getEmbeddedObject()
        chart_type = chart.getFirstDiagram().getCoordinateSystems()[0].getChartTypes()[0]
        ranges = [tuple(d.getValues().getSourceRangeRepresentation() for d in s.getDataSequences())
                  for s in chart_type.getDataSeries()]
        wanted = [('$Sample.$A$2:$A$301', '$Sample.$B$2:$B$301')] + [
            ('$Sample.$%s$2:$%s$%d' % (c, c, len(e) + 1), '$Sample.$%s$2:$%s$%d' % (y, y, len(e) + 1))
            for c, y, _, e in blocks]
        failures.check(chart_type.getChartType() == 'com.sun.star.chart2.ScatterChartType' and ranges == wanted,
                       'the chart draws %s' % ranges)
    document.close(True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--archive', required=True)
    parser.add_argument('--oxt', required=True)
    parser.add_argument('--tool', required=True)
    parser.add_argument('--work', required=True)
    args = parser.parse_args()
    work = soffice.fresh_folder(args.work)
    failures = Failures()

    folder = os.path.splitext(os.path.basename(args.archive))[0]
    oxt_name = os.path.basename(args.oxt)
    with zipfile.ZipFile(args.archive) as archive:
        names = sorted(n for n in archive.namelist() if not n.endswith('/'))
        archive.extractall(work)
    wanted = sorted('%s/%s' % (folder, n) for n in (oxt_name, 'Quorvel-sample.ods', 'points.csv', 'README.txt'))
    failures.check(names == wanted, 'the archive holds %s, not %s' % (names, wanted))
    unpacked = os.path.join(work, folder)
    oxt = os.path.join(unpacked, oxt_name)
    if not failures.check(os.path.isfile(oxt) and filecmp.cmp(oxt, args.oxt, shallow=False),
                          'the archive\'s extension is not the build\'s'):
        return failures.verdict('the Linux release archive')
    with open(os.path.join(unpacked, 'README.txt')) as f:
        failures.check(oxt_name in f.read(), 'the read-me does not name %s' % oxt_name)
    with open(os.path.join(unpacked, 'points.csv'), newline='') as f:
        failures.check(len([r for r in csv.reader(f) if r]) == 301, 'points.csv is not the 300 sample points')

    with soffice.Office(os.path.join(work, 'profile'), os.path.join(work, 'soffice.log')) as office:
        if failures.check(office.add_extension(oxt), 'the Extension Manager did not add the archive\'s .oxt'):
            check_sample(office, os.path.join(unpacked, 'Quorvel-sample.ods'), args.tool, work, failures)
    return failures.verdict('the Linux release archive (%s)' % os.path.basename(args.archive))


if __name__ == '__main__':
    sys.exit(main())
