#!/usr/bin/python3
"""Writes Quorvel-sample.ods, the sample document of the Linux release: the
points of points.csv with the formulas of the Calc extension over them,
computed by Calc itself, and a chart.

    make_calc_sample.py --oxt OXT --tool QUORVEL --points points.csv --output Quorvel-sample.ods --work DIR

A headless soffice with a profile of its own in DIR adds the extension, and
fills sheet "Sample" as the Excel sample is filled: the points in A2:B301, a
selection flag in column C (TRUE for the main cloud), and four array
formulas, each over a block of exactly its answer's size (the tool says how
many rows): the hull, the outline smoothed with order 2, the one scaled by
1.1, and the hull of the selected rows. An XY chart draws the points and
the four outlines. Calc recalculates the document, so the file holds its
answers, and saves it. Needs Debian's python3-uno.
"""
import argparse
import csv
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'common'))

import uno  # noqa: E402
import soffice  # noqa: E402

SELECTED_ROWS = 236    # the main cloud of points.csv (see make_points.py); then a cluster and stragglers

# title, the formula's arguments after the points, the tool's options, the block's first column
BLOCKS = [
    ('Hull', '', [], 'E'),
    ('Smoothed (order 2)', ';;2', ['--order', '2'], 'H'),
    ('Scaled (ratio 1.1)', ';;;1.1', ['--ratio', '1.1'], 'K'),
    ('Hull of the selected rows', ';{flags}', ['--select'], 'N'),
]


# The outlines' colours, as in the Excel sample.
COLOURS = [0xc00000, 0xed7d31, 0x2e8b3e, 0x7030a0]


def prop(name, value):
    p = uno.createUnoStruct('com.sun.star.beans.PropertyValue')
    p.Name, p.Value = name, value
    return p


def next_column(column):
    return chr(ord(column) + 1)


def answer_rows(tool, options, points, flags, work):
    """How many rows the tool's answer has: the block's height."""
    path = os.path.join(work, 'selection.csv')
    with open(path, 'w') as f:
        f.write('x,y,selected\n')
        for (x, y), flag in zip(points, flags):
            f.write('%r,%r,%s\n' % (x, y, 'TRUE' if flag else 'FALSE'))
    out = subprocess.run([tool, 'hull'] + options + [path], check=True, capture_output=True, text=True).stdout
    return len(out.split())


def add_chart(office, sheet, blocks, last):
    """An XY chart: the points as markers, each outline as a line."""
    rectangle = uno.createUnoStruct('com.sun.star.awt.Rectangle')
    rectangle.X, rectangle.Y, rectangle.Width, rectangle.Height = 17000, 1000, 18000, 13000
    address = sheet.getCellRangeByName('A2:B%d' % last).getRangeAddress()
    charts = sheet.getCharts()
    charts.addNewByName('Outlines', rectangle, (address,), False, False)
    chart = charts.getByName('Outlines').getEmbeddedObject()
    chart.setDiagram(chart.createInstance('com.sun.star.chart.XYDiagram'))
    chart.getDiagram().setPropertyValue('Lines', True)
    chart_type = chart.getFirstDiagram().getCoordinateSystems()[0].getChartTypes()[0]
    provider = chart.getDataProvider()
    name = sheet.getName()

    def sequence(cells, role):
        values = provider.createDataSequenceByRangeRepresentation('$%s.%s' % (name, cells))
        values.setPropertyValue('Role', role)
        labelled = office.service('com.sun.star.chart2.data.LabeledDataSequence')
        labelled.setValues(values)
        return labelled

    def series(x_cells, y_cells, title_cell, lines, colour):
        data = office.service('com.sun.star.chart2.DataSeries')
        x, y = sequence(x_cells, 'values-x'), sequence(y_cells, 'values-y')
        y.setLabel(provider.createDataSequenceByRangeRepresentation('$%s.%s' % (name, title_cell)))
        data.setData((x, y))
        data.setPropertyValue('Color', colour)
        symbol = uno.createUnoStruct('com.sun.star.chart2.Symbol')
        if lines:
            data.setPropertyValue('LineStyle', uno.Enum('com.sun.star.drawing.LineStyle', 'SOLID'))
            data.setPropertyValue('LineWidth', 50)
            symbol.Style = uno.Enum('com.sun.star.chart2.SymbolStyle', 'NONE')
        else:
            data.setPropertyValue('LineStyle', uno.Enum('com.sun.star.drawing.LineStyle', 'NONE'))
            symbol.Style = uno.Enum('com.sun.star.chart2.SymbolStyle', 'STANDARD')
            symbol.StandardSymbol = 0  # a square
            size = uno.createUnoStruct('com.sun.star.awt.Size')
            size.Width = size.Height = 150
            symbol.Size = size
            symbol.FillColor = colour
        data.setPropertyValue('Symbol', symbol)
        return data

    all_series = [series('$A$2:$A$%d' % last, '$B$2:$B$%d' % last, '$A$1', False, 0x4472c4)]
    for (column, rows), colour in zip(blocks, COLOURS):
        y_column = next_column(column)
        all_series.append(series('$%s$2:$%s$%d' % (column, column, rows + 1),
                                 '$%s$2:$%s$%d' % (y_column, y_column, rows + 1), '$%s$1' % column, True, colour))
    chart_type.setDataSeries(tuple(all_series))
    chart.setPropertyValue('HasMainTitle', True)
    chart.getTitle().setPropertyValue('String', 'The sample points and their outlines')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--oxt', required=True)
    parser.add_argument('--tool', required=True)
    parser.add_argument('--points', required=True)
    parser.add_argument('--output', required=True)
    parser.add_argument('--work', required=True)
    args = parser.parse_args()
    work = soffice.fresh_folder(args.work)
    with open(args.points, newline='') as f:
        points = [(float(r[0]), float(r[1])) for r in list(csv.reader(f))[1:] if r]
    flags = [row < SELECTED_ROWS for row in range(len(points))]
    last = len(points) + 1

    with soffice.Office(os.path.join(work, 'profile'), os.path.join(work, 'soffice.log')) as office:
        if not office.add_extension(args.oxt):
            raise SystemExit('the Extension Manager did not add ' + args.oxt)
        document = office.desktop.loadComponentFromURL('private:factory/scalc', '_blank', 0,
                                                       (prop('Hidden', True),))
        sheet = document.getSheets().getByIndex(0)
        sheet.setName('Sample')
        sheet.getCellRangeByName('A1:C1').setDataArray((('x', 'y', 'selected'),))
        sheet.getCellRangeByName('A2:B%d' % last).setDataArray(points)
        for row, flag in enumerate(flags, start=2):
            sheet.getCellRangeByName('C%d' % row).setFormula('=TRUE()' if flag else '=FALSE()')
        placed = []
        for title, arguments, options, column in BLOCKS:
            rows = answer_rows(args.tool, options, points, flags, work)
            sheet.getCellRangeByName('%s1' % column).setString(title)
            block = sheet.getCellRangeByName('%s2:%s%d' % (column, next_column(column), rows + 1))
            block.setArrayFormula('=QUORVEL(A2:B%d%s)' % (last, arguments.format(flags='C2:C%d' % last)))
            placed.append((column, rows))
        document.calculateAll()
        add_chart(office, sheet, placed, last)
        temporary = args.output + '.part'
        document.storeToURL(uno.systemPathToFileUrl(os.path.abspath(temporary)), (prop('FilterName', 'calc8'),))
        document.close(True)
    os.replace(temporary, args.output)
    return 0


if __name__ == '__main__':
    sys.exit(main())
