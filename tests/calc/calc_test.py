#!/usr/bin/python3
"""The Calc extension in Calc itself: installed into a fresh private profile
of a headless soffice, its functions computed by Calc's own recalculation
and compared bit for bit with the native build's answers.

    calc_test.py --oxt OXT --native NATIVE_OUTCOMES --fixtures DIR --work DIR

One soffice process makes every check:
  - the extension installs through the ExtensionManager (as a user does
    through Tools > Extension Manager);
  - a sheet of every shared fixture, and a sheet of the cell-kind table
    (cells of each kind Calc passes, each case beside the plain call the
    native build answers for it), entered as array formulas and
    recalculated: the same bits, empty elements blank, failures #VALUE!;
  - the Function Wizard's entries (FunctionDescriptions): names, the
    descriptions of each function and of every argument, as the XLL
    registers them;
  - a whole-column reference;
  - the document saved as .ods and reopened (formulas and bits kept), and
    as .xlsx (formulas kept).
Needs Debian's /usr/bin/python3 with python3-uno.
"""
import argparse
import glob
import math
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))

import uno  # noqa: E402

import soffice  # noqa: E402
from verdict import Failures  # noqa: E402
from cell_kinds import CASES, Equivalent  # noqa: E402

VALUE_ERROR = 519   # #VALUE!
NOT_AVAILABLE = 32767  # #N/A: a cell of the block beyond the answer
SERVICE = 'ORG.QUORVEL.CALC.QUORVELFUNCTIONS.'
ADD_IN_CATEGORY = 11  # the Function Wizard's Add-in


def bits(value):
    return struct.pack('<d', value).hex()


def hex_of(value):
    """An element as native_outcomes prints it: the double's bits, or '-';
    an error (#N/A beyond the answer) as None."""
    if value == '':
        return '-'
    if not isinstance(value, float):
        return None
    return '%016x' % struct.unpack('<Q', struct.pack('<d', value))[0]


# --- the native build's answers ------------------------------------------

def native_outcomes(program, paths):
    """{case name: ('rows', [(x, y), ...]) | ('empty',) | ('error', n)},
    elements as hex bits or '-'."""
    out = subprocess.run([program] + paths, check=True, capture_output=True, text=True).stdout
    outcomes, name, lines = {}, None, out.splitlines()
    i = 0
    while i < len(lines):
        word, _, rest = lines[i].partition(' ')
        if word == 'case':
            name = rest
        elif word == 'empty':
            outcomes[name] = ('empty',)
        elif word == 'error':
            outcomes[name] = ('error', int(rest))
        elif word == 'rows':
            n = int(rest)
            outcomes[name] = ('rows', [tuple(lines[i + 1 + k].split()) for k in range(n)])
            i += n
        i += 1
    return outcomes


def read_fixtures(folder):
    """The shared fixtures as {name: {function, order, ratio, points}}, in
    file and case order (only what a call needs)."""
    cases = []
    for path in sorted(glob.glob(os.path.join(folder, '*.txt'))):
        current, rows = None, None
        with open(path) as f:
            for raw in f:
                text = raw.split('#', 1)[0].strip()
                if not text:
                    continue
                word, _, rest = text.partition(' ')
                if word == 'case':
                    current = {'name': rest, 'function': 'quorvel', 'order': None, 'ratio': None, 'points': []}
                    rows = None
                elif word == 'end':
                    cases.append(current)
                    current = None
                elif word == 'function':
                    current['function'] = rest
                elif word == 'order':
                    current['order'] = int(float(rest))
                elif word == 'ratio':
                    current['ratio'] = float(rest)
                elif word == 'points':
                    rows = current['points']
                elif word in ('expect', 'expect-empty', 'expect-error'):
                    rows = None
                elif rows is not None:
                    x, y = text.split()
                    rows.append((float(x), float(y)))
    return cases


# --- the office ------------------------------------------------------------

def prop(name, value):
    p = uno.createUnoStruct('com.sun.star.beans.PropertyValue')
    p.Name, p.Value = name, value
    return p


def new_document(office):
    return office.desktop.loadComponentFromURL('private:factory/scalc', '_blank', 0, (prop('Hidden', True),))


def load(office, path):
    return office.desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), '_blank', 0, (prop('Hidden', True),))


def save(document, path, filter_name):
    document.storeToURL(uno.systemPathToFileUrl(path), (prop('FilterName', filter_name),))


# --- a sheet of cases ------------------------------------------------------

def column_name(index):
    return chr(ord('A') + index)


def put(cell, value):
    """A cell of a case: a float as its value, '=...' as a formula, ('text',
    s) as text, None left empty."""
    if value is None:
        return
    if isinstance(value, tuple):
        cell.setString(value[1])
    elif isinstance(value, str):
        cell.setFormula(value)
    else:
        cell.setValue(value)


class Block:
    """One case on the sheet: its cells from row `top` (1-based) in columns
    A..E (points, flags, order, ratio), its formula over G:H."""

    def __init__(self, name, formula, outcome, top, height, inputs=()):
        self.name, self.formula, self.outcome, self.top, self.height = name, formula, outcome, top, height
        self.inputs = list(inputs)  # the numbers of its cells

    def keeps_its_inputs_in_15_digits(self):
        return all(float('%.15g' % v) == v for v in self.inputs)


def block_height(outcome):
    # The answer's rows and one more, which must show #N/A (or repeat a
    # one-row answer).
    return (len(outcome[1]) if outcome[0] == 'rows' else 1) + 1


def lay_out(sheet, cases, outcomes):
    """Writes every case; returns the Blocks. A case is a dict: points
    (rows of cells), flags, order, ratio (cells, or absent), function, and
    arguments: the formula's arguments with {points} {flags} {order} {ratio}
    {row} to fill in."""
    blocks, top = [], 1
    numbers = []  # (row, [x, y]) of plain numbers, written in one call
    for case in cases:
        outcome = outcomes[case['name']]
        points = case.get('points', [])
        for i, row in enumerate(points):
            for j, value in enumerate(row):
                put(sheet.getCellByPosition(j, top - 1 + i), value)
        for key, column in (('flags', 2), ('order', 3), ('ratio', 4)):
            values = case.get(key)
            if values is None:
                continue
            for i, value in enumerate(values if isinstance(values, list) else [values]):
                put(sheet.getCellByPosition(column, top - 1 + i), value)
        rows = max(len(points), 1)
        names = {
            'points': 'A%d:B%d' % (top, top + rows - 1),
            'flags': 'C%d:C%d' % (top, top + len(case.get('flags') or [0]) - 1),
            'order': 'D%d' % top,
            'ratio': 'E%d' % top,
            'row': str(top),
            'last': str(top + rows - 1),
            'next': str(top + 1),
        }
        arguments = case.get('arguments') or default_arguments(case)
        formula = '=%s(%s)' % (case.get('function', 'quorvel').upper(),
                               ';'.join(a.format(**names) for a in arguments))
        height = block_height(outcome)
        block = sheet.getCellRangeByName('G%d:H%d' % (top, top + height - 1))
        block.setArrayFormula(formula)
        inputs = [v for row in points for v in row if isinstance(v, float)]
        inputs += [v for key in ('order', 'ratio') for v in as_list(case.get(key)) if isinstance(v, float)]
        blocks.append(Block(case['name'], formula, outcome, top, height, inputs))
        top += max(rows, height, len(case.get('flags') or []), 1) + 1
    return blocks


def as_list(values):
    return values if isinstance(values, list) else [values]


def default_arguments(case):
    function = case.get('function', 'quorvel')
    if function == 'quorvel':
        arguments = ['{points}', '{flags}' if case.get('flags') is not None else '',
                     '{order}' if 'order' in case else '', '{ratio}' if 'ratio' in case else '']
        while arguments and arguments[-1] == '':
            arguments.pop()
        return arguments
    option = '{order}' if function == 'blended' else '{ratio}'
    return ['{points}', option] if ('order' in case or 'ratio' in case) else ['{points}']


def fixture_case(fixture):
    case = {'name': fixture['name'], 'function': fixture['function'], 'points': [list(p) for p in fixture['points']]}
    if fixture['order'] is not None:
        case['order'] = float(fixture['order'])
    if fixture['ratio'] is not None:
        case['ratio'] = fixture['ratio']
    if fixture['function'] == 'blended':
        case['order'] = float(fixture['order'] or 0)
    if fixture['function'] == 'distance':
        case['ratio'] = fixture['ratio'] or 0.0
    return case


def read_block(sheet, block):
    """What Calc shows in the block: ('error', code) when its top-left cell
    is an error, else the rows of elements as hex bits or '-', and the
    errors of the extra row."""
    cells = sheet.getCellRangeByName('G%d:H%d' % (block.top, block.top + block.height - 1))
    first = cells.getCellByPosition(0, 0)
    if first.getError():
        return ('error', first.getError())
    values = cells.getDataArray()
    # A void element is a blank cell, which reads as 0 but shows nothing.
    rows = [tuple('-' if v == 0 and cells.getCellByPosition(j, i).getString() == '' else hex_of(v)
                  for j, v in enumerate(row)) for i, row in enumerate(values)]
    last = cells.getCellByPosition(0, block.height - 1).getError()
    return ('rows', rows, last)


def value_of(element):
    return struct.unpack('>d', bytes.fromhex(element))[0]


def near(shown, expected):
    """Agree as Calc 7.4 keeps numbers in .ods: about 15 significant
    digits, written without an exponent, so that a number below 1 keeps no
    more than 20 decimal places (1.2246467991473532e-14 is written
    0.00000000000001224647); read back a few units in the last bit off."""
    if shown is None or '-' in (shown, expected):
        return shown == expected
    a, b = value_of(shown), value_of(expected)
    return a == b or abs(a - b) <= max(1e-14 * max(abs(a), abs(b)), 1e-20)


def check_block(sheet, block, failures, what, stored=False):
    """Compares the block with the native answer; STORED: with the native
    answer as a file of 15 significant digits keeps it."""
    shown = read_block(sheet, block)
    kind = block.outcome[0]
    if kind == 'error':
        if shown != ('error', VALUE_ERROR):
            failures.add('%s %s: %s shows %s, not #VALUE! (native: error %d)'
                         % (what, block.name, block.formula, shown, block.outcome[1]))
        return
    if kind == 'calc_error':
        if shown != ('error', block.outcome[1]):
            failures.add('%s %s: %s shows %s, not error %d' % (what, block.name, block.formula, shown,
                                                              block.outcome[1]))
        return
    if shown[0] != 'rows':
        failures.add('%s %s: %s shows error %d' % (what, block.name, block.formula, shown[1]))
        return
    rows, last_error = shown[1], shown[2]
    expected = block.outcome[1] if kind == 'rows' else [('-', '-')]
    same = (lambda a, b: all(near(x, y) for x, y in zip(a, b))) if stored else (lambda a, b: tuple(a) == tuple(b))
    if len(rows) < len(expected) or not all(same(a, b) for a, b in zip(rows, expected)):
        for i, (a, b) in enumerate(zip(rows, expected)):
            if not same(a, b):
                failures.add('%s %s: %s row %d is %s, the native build gives %s'
                             % (what, block.name, block.formula, i + 1, a, b))
                return
        failures.add('%s %s: %s shows fewer rows than the native build' % (what, block.name, block.formula))
        return
    # One row is repeated over the block; beyond a longer answer #N/A.
    if len(expected) == 1:
        if not same(rows[-1], expected[0]):
            failures.add('%s %s: a one-row answer is not repeated: %s' % (what, block.name, rows[-1]))
    elif last_error != NOT_AVAILABLE:
        failures.add('%s %s: %s has more rows than the native build (%d)' % (what, block.name, block.formula,
                                                                             len(expected)))


# --- the checks ------------------------------------------------------------

def native_for_cell_kinds(program, work):
    """The native answers of the cell-kind table: each case's plain
    equivalent, written as a fixture file."""
    path = os.path.join(work, 'cell_kinds.txt')
    with open(path, 'w') as f:
        for case in CASES:
            if isinstance(case['expect'], Equivalent):
                f.write(case['expect'].fixture_text(case['name']))
    outcomes = native_outcomes(program, [path])
    for case in CASES:
        if not isinstance(case['expect'], Equivalent):
            outcomes[case['name']] = case['expect']
    return outcomes


def check_function_wizard(office, program, failures):
    """Every function in the list of functions with its description and
    each argument's name and description: the texts the core holds for
    every host (native_outcomes --help prints them)."""
    expected = {}
    out = subprocess.run([program, '--help-texts'], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        kind, name, *rest = line.split('\t')
        if kind == 'function':
            expected[name.upper()] = {'description': rest[0], 'arguments': []}
            current = expected[name.upper()]
        else:
            current['arguments'].append((name, rest[0]))
    descriptions = office.service('com.sun.star.sheet.FunctionDescriptions')
    found = {}
    for i in range(descriptions.getCount()):
        entry = {p.Name: p.Value for p in descriptions.getByIndex(i)}
        if entry['Name'] in expected:
            found[entry['Name']] = entry
    for name, want in expected.items():
        entry = found.get(name)
        if not entry:
            failures.add('the Function Wizard does not list %s' % name)
            continue
        # Calc knows only its own categories: add-in functions go under Add-in.
        if entry['Category'] != ADD_IN_CATEGORY:
            failures.add('%s is listed in category %d' % (name, entry['Category']))
        if entry['Description'] != want['description']:
            failures.add('%s is described as %r' % (name, entry['Description']))
        arguments = [(a.Name, a.Description) for a in entry['Arguments']]
        if arguments != want['arguments']:
            failures.add('%s has the arguments %r, not %r' % (name, arguments, want['arguments']))
    return len(found)


def check_whole_column(document, program, work, failures):
    """=QUORVEL(A:B) over a sheet of twelve points: all 1,048,576 rows,
    the empty ones as the point (0, 0)."""
    sheets = document.getSheets()
    sheets.insertNewByName('Column', sheets.getCount())
    sheet = sheets.getByName('Column')
    points = [(math.cos(k * 0.5) * 10 + 3, math.sin(k * 0.5) * 7 + 2) for k in range(12)]
    sheet.getCellRangeByName('A1:B12').setDataArray(points)
    sheet.getCellRangeByName('D1').setValue(2)
    path = os.path.join(work, 'column.txt')
    with open(path, 'w') as f:
        f.write(Equivalent(points + [(0.0, 0.0)], order=2).fixture_text('whole_column'))
    outcome = native_outcomes(program, [path])['whole_column']
    block = Block('whole_column', '=QUORVEL(A:B;;D1)', outcome, 1, block_height(outcome), [v for p in points for v in p])
    sheet.getCellRangeByName('G1:H%d' % block.height).setArrayFormula(block.formula)
    return sheet, block


def all_blocks_checked(document, sheets_blocks, failures, what, stored=False, only=lambda block: True):
    """Checks every block that `only` accepts; returns how many."""
    checked = 0
    for sheet_name, blocks in sheets_blocks:
        sheet = document.getSheets().getByName(sheet_name)
        for block in blocks:
            if only(block):
                check_block(sheet, block, failures, what, stored)
                checked += 1
    return checked


def stored_formulas(document, sheets_blocks):
    formulas = []
    for sheet_name, blocks in sheets_blocks:
        sheet = document.getSheets().getByName(sheet_name)
        for block in blocks:
            formulas.append(sheet.getCellRangeByName('G%d' % block.top).getFormula())
    return formulas


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--oxt', required=True)
    parser.add_argument('--native', required=True)
    parser.add_argument('--fixtures', required=True)
    parser.add_argument('--work', required=True)
    args = parser.parse_args()
    work = soffice.fresh_folder(args.work)
    failures = Failures()

    fixtures = read_fixtures(args.fixtures)
    fixture_outcomes = native_outcomes(args.native, sorted(glob.glob(os.path.join(args.fixtures, '*.txt'))))
    kind_outcomes = native_for_cell_kinds(args.native, work)

    with soffice.Office(os.path.join(work, 'profile'), os.path.join(work, 'soffice.log')) as office:
        if not office.add_extension(args.oxt):
            failures.add('the ExtensionManager did not add %s' % args.oxt)
            return failures.verdict('the Calc extension')
        listed = check_function_wizard(office, args.native, failures)

        document = new_document(office)
        sheets = document.getSheets()
        sheets.getByIndex(0).setName('Fixtures')
        sheets.insertNewByName('Kinds', 1)
        # A call with no point rows cannot be written in Calc: a range has
        # at least one row.
        fixture_blocks = lay_out(sheets.getByName('Fixtures'), [fixture_case(f) for f in fixtures if f['points']],
                                 fixture_outcomes)
        kind_blocks = lay_out(sheets.getByName('Kinds'), CASES, kind_outcomes)
        column_sheet, column_block = check_whole_column(document, args.native, work, failures)
        document.calculateAll()
        sheets_blocks = [('Fixtures', fixture_blocks), ('Kinds', kind_blocks), ('Column', [column_block])]
        all_blocks_checked(document, sheets_blocks, failures, 'calculated:')
        formulas = stored_formulas(document, sheets_blocks)
        if not formulas[0].startswith('{=' + SERVICE):
            failures.add('Calc stores %r, not the service name' % formulas[0])

        ods = os.path.join(work, 'cases.ods')
        save(document, ods, 'calc8')
        document.close(True)

        # Calc 7.4 writes numbers into .ods with 15 significant digits, the
        # cells' and the stored answers alike. Reopened, the file shows its
        # answers so; recalculated, it gives the native bits again wherever
        # the inputs have 15 digits or fewer.
        reopened = load(office, ods)
        if stored_formulas(reopened, sheets_blocks) != formulas:
            failures.add('the .ods does not keep the formulas')
        all_blocks_checked(reopened, sheets_blocks, failures, '.ods as stored:', stored=True)
        reopened.calculateAll()
        kept = all_blocks_checked(reopened, sheets_blocks, failures, '.ods recalculated:',
                                  only=Block.keeps_its_inputs_in_15_digits)
        xlsx = os.path.join(work, 'cases.xlsx')
        save(reopened, xlsx, 'Calc MS Excel 2007 XML')
        reopened.close(True)

        # The .xlsx keeps the formulas (under the programmatic name); its
        # numbers have 15 significant digits, so only the formulas are
        # compared.
        reopened = load(office, xlsx)
        if stored_formulas(reopened, sheets_blocks) != formulas:
            failures.add('the .xlsx does not keep the formulas: %r'
                         % [(a, b) for a, b in zip(stored_formulas(reopened, sheets_blocks), formulas) if a != b][:3])
        reopened.close(True)

    return failures.verdict('the Calc extension: %d fixtures, %d cell-kind cases, a whole column, %d functions '
                            'listed, .ods (%d cases recalculated from 15 digits) and .xlsx'
                            % (len(fixture_blocks), len(kind_blocks), listed, kept))


if __name__ == '__main__':
    sys.exit(main())
