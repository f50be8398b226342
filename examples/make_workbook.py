#!/usr/bin/python3
"""Writes Quorvel-sample.xlsx, the sample workbook of the release archive.

    make_workbook.py --tool QUORVEL --points points.csv --output Quorvel-sample.xlsx [--xll]

With --xll the workbook holds the same formulas as a workbook file holds the
calls of an XLL's functions, with the prefix _xll. before the function's name
(=_xll.Quorvel(A2:B301)): Excel binds such a call to the function an open XLL
registered under that name. Everything else, the cached values included, is
the same, but for the read-me sheet's steps, which install the XLL.

Sheet "Sample" holds the points of points.csv in A2:B301 with a selection
flag in column C, and four array formulas of the add-in over them (the hull,
the outline smoothed with order 2, the one scaled by 1.1, and the hull of
the selected rows), each entered over a block of exactly its result's size,
so that they work in every Excel, with or without dynamic arrays. An XY chart
draws the points and the four outlines. Sheet "Read me" says how to install
the add-in, enter the formulas and read the errors.

Every cell of each formula block carries the value the add-in gives as its
cached value, computed by the quorvel tool (which gives the DLL's bits) and
written as the tool prints it: the shortest text that reads back to the same
double. The workbook does not ask for a full calculation on load, so Excel
shows the outlines on opening, before the add-in is installed, and
recalculates them through the add-in once it is.

XlsxWriter writes the structure. Two things it does its own way are set right
in the written package afterwards: it writes numbers with 16 significant
digits, which is not always enough to give back the same double, and it asks
for a full calculation on load.
"""
import argparse
import csv
import math
import os
import re
import subprocess
import tempfile
import zipfile

import xlsxwriter
from xlsxwriter.utility import xl_range, xl_rowcol_to_cell

SHEET = 'Sample'
FIRST_ROW = 1          # row 2 in Excel's counting: below the headings
SELECTED_ROWS = 236    # the main cloud of points.csv (see make_points.py); then a cluster and stragglers
# The calculation engine of current Excel (365, 2019 and later). Excel
# recalculates every formula of a workbook last calculated by an older
# engine when it opens it, which would replace the cached outlines with
# #NAME? where the add-in is not installed yet.
CALC_ID = 191029
XLL_PREFIX = '_xll.'


class Block:
    """One array formula and the rows of its result."""

    def __init__(self, title, formula, tool_arguments, column, colour, dash=None):
        # formula: as typed, the way the read-me and the label below it show it
        self.title, self.formula, self.tool_arguments = title, formula, tool_arguments
        self.column, self.colour, self.dash = column, colour, dash
        self.rows = []

    def cell_range(self, column_offset=None):
        last = FIRST_ROW + len(self.rows) - 1
        if column_offset is None:
            return xl_range(FIRST_ROW, self.column, last, self.column + 1)
        column = self.column + column_offset
        return xl_range(FIRST_ROW, column, last, column)


def blocks(count):
    points = 'A2:B%d' % (count + 1)
    flags = 'C2:C%d' % (count + 1)
    return [
        Block('Hull', '=Quorvel(%s)' % points, [], 4, '#c00000'),
        Block('Smoothed (order 2)', '=Quorvel(%s,,2)' % points, ['--order', '2'], 7, '#ed7d31'),
        Block('Scaled (ratio 1.1)', '=Quorvel(%s,,,1.1)' % points, ['--ratio', '1.1'], 10, '#2e8b3e', 'dash'),
        Block('Hull of the selected rows', '=Quorvel(%s,%s)' % (points, flags), ['--select'], 13, '#7030a0',
              'round_dot'),
    ]


def read_points(path):
    with open(path, newline='') as f:
        rows = [row for row in csv.reader(f) if row]
    return [(x.strip(), y.strip()) for x, y, *_ in rows[1:]]


def tool_rows(tool, arguments, input_path):
    out = subprocess.run([tool, 'hull', *arguments, input_path], check=True, stdout=subprocess.PIPE,
                         text=True).stdout
    rows = [line.split(',') for line in out.splitlines() if line]
    for row in rows:
        if len(row) != 2 or not all(row):
            raise SystemExit('unexpected row from the tool: %r' % row)
    return rows


def compute(tool, points, flags, work):
    """Each block's rows as the tool prints them."""
    selection_csv = os.path.join(work, 'selection.csv')
    with open(selection_csv, 'w', newline='') as f:
        f.write('x,y,selected\n')
        for (x, y), flag in zip(points, flags):
            f.write('%s,%s,%s\n' % (x, y, 'TRUE' if flag else 'FALSE'))
    plain_csv = os.path.join(work, 'points.csv')
    with open(plain_csv, 'w', newline='') as f:
        f.write('x,y\n')
        f.writelines('%s,%s\n' % point for point in points)
    result = blocks(len(points))
    for block in result:
        block.rows = tool_rows(tool, block.tool_arguments,
                               selection_csv if '--select' in block.tool_arguments else plain_csv)
    return result


def axis_bounds(values, step=10.0):
    low, high = min(values), max(values)
    pad = (high - low) * 0.03
    return math.floor((low - pad) / step) * step, math.ceil((high + pad) / step) * step


def stored_formula(formula, xll):
    """The formula as the workbook file holds it."""
    return '=' + XLL_PREFIX + formula[1:] if xll else formula


def write_sample_sheet(workbook, points, flags, result, xll):
    sheet = workbook.add_worksheet(SHEET)
    bold = workbook.add_format({'bold': True})
    sheet.write_row(0, 0, ['x', 'y', 'selected'], bold)
    for r, ((x, y), flag) in enumerate(zip(points, flags), start=FIRST_ROW):
        sheet.write_number(r, 0, float(x))
        sheet.write_number(r, 1, float(y))
        sheet.write_boolean(r, 2, flag)
    for block in result:
        sheet.write_row(0, block.column, [block.title + ': x', 'y'], bold)
        first_x = block.rows[0][0]
        sheet.write_array_formula(block.cell_range(), stored_formula(block.formula, xll), None, first_x)
        # The other cells of the block hold only values; their exact text is
        # set in the package afterwards (fix_cached_values).
        for r, row in enumerate(block.rows, start=FIRST_ROW):
            for c, text in enumerate(row):
                if (r, c) != (FIRST_ROW, 0):
                    sheet.write_number(r, block.column + c, float(text))
        sheet.set_column(block.column, block.column + 1, 11)
        sheet.write_string(FIRST_ROW + len(block.rows) + 1, block.column, block.formula)
    sheet.freeze_panes(1, 0)
    sheet.activate()
    return sheet


def add_chart(workbook, sheet, points, result):
    chart = workbook.add_chart({'type': 'scatter', 'subtype': 'straight'})
    last = FIRST_ROW + len(points) - 1
    chart.add_series({
        'name': 'Points',
        'categories': [SHEET, FIRST_ROW, 0, last, 0],
        'values': [SHEET, FIRST_ROW, 1, last, 1],
        'line': {'none': True},
        'marker': {'type': 'circle', 'size': 3, 'fill': {'color': '#4472c4'}, 'border': {'none': True}},
    })
    for block in result:
        end = FIRST_ROW + len(block.rows) - 1
        line = {'color': block.colour, 'width': 1.5}
        if block.dash:
            line['dash_type'] = block.dash
        chart.add_series({
            'name': block.title,
            'categories': [SHEET, FIRST_ROW, block.column, end, block.column],
            'values': [SHEET, FIRST_ROW, block.column + 1, end, block.column + 1],
            'line': line,
            'marker': {'type': 'none'},
        })
    xs = [float(x) for x, _ in points] + [float(x) for b in result for x, _ in b.rows]
    ys = [float(y) for _, y in points] + [float(y) for b in result for _, y in b.rows]
    x_low, x_high = axis_bounds(xs)
    y_low, y_high = axis_bounds(ys)
    # The same scale on both axes: the inner plot area has the data's shape.
    width, height = 900, 560
    plot_width = 0.66
    plot_height = plot_width * width * (y_high - y_low) / (x_high - x_low) / height
    chart.set_size({'width': width, 'height': height})
    chart.set_plotarea({'layout': {'x': 0.08, 'y': 0.1, 'width': plot_width, 'height': plot_height}})
    chart.set_title({'name': 'Outlines of the sample points'})
    chart.set_x_axis({'name': 'x', 'min': x_low, 'max': x_high, 'major_unit': 10,
                      'major_gridlines': {'visible': True, 'line': {'color': '#e4e4e4'}}})
    chart.set_y_axis({'name': 'y', 'min': y_low, 'max': y_high, 'major_unit': 10,
                      'major_gridlines': {'visible': True, 'line': {'color': '#e4e4e4'}}})
    chart.set_legend({'position': 'right'})
    sheet.insert_chart(FIRST_ROW + 33, 4, chart)


# The read-me sheet: the same for both workbooks but for how to install the
# add-in and what #NAME? means.
READ_ME_INTRO = [
    ('Quorvel Functions: the sample workbook', 'title'),
    ('', None),
    ('The sheet "Sample" holds 300 points (x in column A, y in column B) and four outlines around them,', None),
    ('each an array formula of the add-in. The values you see were computed by the add-in and saved with', None),
    ('the workbook, so they show before the add-in is installed; once it is, Excel recalculates them.', None),
]
INSTALL_COM = [
    ('This workbook is for the COM add-in, Quorvel.dll; Quorvel-sample-xll.xlsx is the one for the XLL.', None),
    ('', None),
    ('Installing the add-in', 'heading'),
    ('1. Close Excel. In the folder this workbook came in, run install.cmd. It picks the build that matches', None),
    ('   your Excel (x86 for 32-bit Excel, x64 for 64-bit Excel) and says which; "install.cmd x86" or', None),
    ('   "install.cmd x64" chooses yourself. Keep the folder where it is: Excel loads the DLL from there.', None),
    ('2. Start Excel: it opens the add-in at every start. Should the formulas show #NAME? after step 3:', None),
    ('   File > Options > Add-ins, Manage: Excel Add-ins, Go..., Automation..., Quorvel.QuorvelFunctions, OK.', None),
    ('3. Press Ctrl+Alt+F9 to recalculate the outlines through the add-in.', None),
    ('To remove it: close Excel and run uninstall.cmd.', None),
]
INSTALL_XLL = [
    ('This workbook is for the XLL, Quorvel.xll; Quorvel-sample.xlsx is the one for the COM add-in.', None),
    ('', None),
    ('Installing the XLL', 'heading'),
    ('1. If you downloaded the archive, first unblock it: right-click it, Properties, tick Unblock, OK.', None),
    ('   Excel does not open an XLL that came from the internet.', None),
    ('2. Close Excel. In the folder this workbook came in, run "install.cmd xll". It picks the build that', None),
    ('   matches your Excel (x86 for 32-bit Excel, x64 for 64-bit Excel) and says which; "install.cmd xll', None),
    ('   x86" or "install.cmd xll x64" chooses yourself. Keep the folder where it is: Excel opens the XLL', None),
    ('   from there. It replaces the COM add-in if that was installed: both have the same functions.', None),
    ('3. Start Excel: it opens the XLL at every start. Press Ctrl+Alt+F9 to recalculate the outlines.', None),
    ('To remove it: close Excel and run uninstall.cmd.', None),
]
READ_ME_FORMULAS = [
    ('', None),
    ('Entering the formulas', 'heading'),
    ('Each function returns a block two columns wide (x, y); its last row repeats the first.', None),
    ('In Excel 365 type the formula in one cell and the result spills. In older Excel select a block two', None),
    ('columns wide and tall enough, type the formula and press Ctrl+Shift+Enter; spare rows show #N/A,', None),
    ('which charts ignore. The hull alone has at most 129 rows; with an order n, vertices x (n + 1) + 1.', None),
    ('', None),
    ('=Quorvel(A2:B301)            the convex hull, clockwise from the leftmost point', None),
    ('=Quorvel(A2:B301,,2)         the hull smoothed, 2 points inserted into each edge', None),
    ('=Quorvel(A2:B301,,,1.1)      the hull enlarged by 1.1 about the mean of its vertices', None),
    ('=Quorvel(A2:B301,C2:C301)    the hull of the rows whose flag in column C is TRUE or a non-zero number', None),
    ('=Blended(E2:F12, 2)          a smooth closed curve through any closed polygon', None),
    ('=Distance(E2:F12, 0.9)       any closed polygon scaled about the mean of its vertices', None),
    ('Empty cells count as 0, so select exactly the data rows. Change a flag in column C to see the last', None),
    ('outline follow.', None),
    ('', None),
    ('What the errors mean', 'heading'),
]
NAME_ERROR_COM = [
    ('#NAME?   the add-in is not enabled (step 2 above), or the installed build does not match Excel.', None),
]
NAME_ERROR_XLL = [
    ('#NAME?   Excel did not open the XLL: it is blocked (step 1 above), not installed, or the installed', None),
    ('         build does not match Excel.', None),
]
READ_ME_ERRORS = [
    ('#VALUE!  from Quorvel: a selected point holds text that is not a number, or an error value; no row', None),
    ('         is selected; or the hull has more than 128 vertices (many points on a circle, for example).', None),
    ('         From Blended: a vertex holds text that is not a number, or an error value; an order below 0,', None),
    ('         or one so large that the row count overflows. From Distance: a vertex holds text that is not', None),
    ('         a number, or an error value; the polygon has a single row.', None),
    ('0        in a Quorvel block: its smoothing or scaling failed (an order of -1, for example), so the', None),
    ('         result is empty.', None),
]


def read_me(xll):
    return (READ_ME_INTRO + (INSTALL_XLL if xll else INSTALL_COM) + READ_ME_FORMULAS +
            (NAME_ERROR_XLL if xll else NAME_ERROR_COM) + READ_ME_ERRORS)


def write_read_me(workbook, xll):
    sheet = workbook.add_worksheet('Read me')
    styles = {'title': workbook.add_format({'bold': True, 'font_size': 14}),
              'heading': workbook.add_format({'bold': True})}
    sheet.set_column(0, 0, 110)
    for r, (text, style) in enumerate(read_me(xll)):
        if text:
            sheet.write_string(r, 0, text, styles.get(style))


def cell_refs(result):
    """Each formula cell's reference and the tool's text for it."""
    refs = {}
    for block in result:
        for r, row in enumerate(block.rows, start=FIRST_ROW):
            for c, text in enumerate(row):
                refs[xl_rowcol_to_cell(r, block.column + c)] = text
    return refs


def fix_cached_values(sheet_xml, refs):
    found = set()

    def exact(match):
        ref = match.group(2)
        if ref not in refs:
            return match.group(0)
        found.add(ref)
        return match.group(1) + refs[ref] + match.group(4)

    # XlsxWriter writes each cell as <c r="REF" ...>[<f ...>...</f>]<v>...</v></c>.
    fixed = re.sub(r'(<c r="([A-Z]+[0-9]+)"[^>]*>(?:<f[^>]*>[^<]*</f>)?<v>)([^<]*)(</v>)', exact, sheet_xml)
    missing = set(refs) - found
    if missing:
        raise SystemExit('formula cells not found in the sheet: %s' % ', '.join(sorted(missing)))
    return fixed


def fix_chart_caches(chart_xml, values):
    """The chart's copies of the cell values, with the same exact texts."""
    def series_values(match):
        ref = match.group(2).split('!')[1].replace('$', '')
        first, last = ref.split(':')
        column = re.match('[A-Z]+', first).group(0)
        rows = range(int(first[len(column):]), int(last[len(column):]) + 1)
        texts = [values[column + str(row)] for row in rows]
        cache = match.group(3)
        for i, text in enumerate(texts):
            cache, count = re.subn(r'(<c:pt idx="%d"><c:v>)[^<]*(</c:v>)' % i, r'\g<1>%s\g<2>' % text, cache)
            if count != 1:
                raise SystemExit('chart cache of %s has no point %d' % (ref, i))
        return match.group(1) + cache + match.group(4)

    return re.sub(r'(<c:numRef><c:f>([^<]*)</c:f>)(<c:numCache>.*?</c:numCache>)(</c:numRef>)', series_values,
                  chart_xml, flags=re.S)


def rewrite_package(path, refs, point_texts):
    with zipfile.ZipFile(path) as package:
        members = [(info, package.read(info)) for info in package.infolist()]
    values = dict(refs, **point_texts)
    fixed = []
    for info, data in members:
        if info.filename == 'xl/worksheets/sheet1.xml':
            data = fix_cached_values(data.decode(), refs).encode()
        elif info.filename == 'xl/workbook.xml':
            data = data.decode().replace(' fullCalcOnLoad="1"', '').encode()
        elif info.filename.startswith('xl/charts/chart'):
            data = fix_chart_caches(data.decode(), values).encode()
        fixed.append((info, data))
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as package:
        for info, data in fixed:
            package.writestr(info, data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--tool', required=True, help='the quorvel command-line tool')
    parser.add_argument('--points', required=True, help='the sample points (CSV, x,y with a header)')
    parser.add_argument('--output', required=True)
    parser.add_argument('--xll', action='store_true', help="the formulas as a file holds the XLL's")
    args = parser.parse_args()

    points = read_points(args.points)
    flags = [row < SELECTED_ROWS for row in range(len(points))]
    with tempfile.TemporaryDirectory() as work:
        result = compute(args.tool, points, flags, work)

    temporary = args.output + '.part'
    workbook = xlsxwriter.Workbook(temporary)
    workbook.set_calc_mode('auto', CALC_ID)
    workbook.set_properties({'title': 'Quorvel Functions: sample workbook'})
    sheet = write_sample_sheet(workbook, points, flags, result, args.xll)
    add_chart(workbook, sheet, points, result)
    write_read_me(workbook, args.xll)
    workbook.close()

    point_texts = {}
    for r, (x, y) in enumerate(points, start=FIRST_ROW):
        point_texts[xl_rowcol_to_cell(r, 0)] = repr(float(x))
        point_texts[xl_rowcol_to_cell(r, 1)] = repr(float(y))
    rewrite_package(temporary, cell_refs(result), point_texts)
    os.replace(temporary, args.output)


if __name__ == '__main__':
    main()
