#!/usr/bin/python3
"""Calc's recalculation of a 10^5-row =QUORVEL against =SUMPRODUCT over the
same two columns, in the same soffice, interleaved.

    calc_bench.py OXT [--rows N ...] [--rounds R] [--work DIR] [--markdown FILE]

Two documents hold the same N random points (uniform in a square, seeded) in
A1:B<N>: one an array formula =QUORVEL(A1:B<N>) over a block of the hull's
rows, the other =SUMPRODUCT(A1:A<N>;B1:B<N>). Each round recalculates each
document once (calculateAll(), timed in this process, so one UNO call's
round trip is in both), in alternating order; the medians and their ratio
are printed (and, with --markdown, written as a table: one row per N). The
first round of each is left out (the library's loading).
Needs Debian's python3-uno.
"""
import argparse
import os
import random
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'common'))

import uno  # noqa: E402
import soffice  # noqa: E402


def prop(name, value):
    p = uno.createUnoStruct('com.sun.star.beans.PropertyValue')
    p.Name, p.Value = name, value
    return p


def document_with(office, points):
    document = office.desktop.loadComponentFromURL('private:factory/scalc', '_blank', 0, (prop('Hidden', True),))
    sheet = document.getSheets().getByIndex(0)
    sheet.getCellRangeByName('A1:B%d' % len(points)).setDataArray(points)
    return document, sheet


def timed(document):
    start = time.perf_counter()
    document.calculateAll()
    return time.perf_counter() - start


def measure(office, n, rounds, rng):
    """The medians of =QUORVEL's and =SUMPRODUCT's recalculations over n rows, and the hull's rows."""
    points = tuple((rng.uniform(-1000, 1000), rng.uniform(-1000, 1000)) for _ in range(n))
    hull, hull_sheet = document_with(office, points)
    block = hull_sheet.getCellRangeByName('D1:E200')
    block.setArrayFormula('=QUORVEL(A1:B%d)' % n)
    hull.calculateAll()
    rows = sum(1 for row in block.getDataArray() if all(isinstance(v, float) for v in row))
    hull_sheet.getCellRangeByName('D1:E200').setArrayFormula('')
    hull_sheet.getCellRangeByName('D1:E%d' % rows).setArrayFormula('=QUORVEL(A1:B%d)' % n)
    total, total_sheet = document_with(office, points)
    total_sheet.getCellRangeByName('D1').setFormula('=SUMPRODUCT(A1:A%d;B1:B%d)' % (n, n))
    quorvel_times, sumproduct_times = [], []
    for round_ in range(rounds + 1):
        pair = [(hull, quorvel_times), (total, sumproduct_times)]
        for document, times in (pair if round_ % 2 == 0 else pair[::-1]):
            elapsed = timed(document)
            if round_ > 0:
                times.append(elapsed)
    hull.close(True)
    total.close(True)
    q, s = statistics.median(quorvel_times), statistics.median(sumproduct_times)
    print('rows: %d (hull of %d rows), rounds: %d' % (n, rows, rounds))
    print('=QUORVEL(A1:B%d)             median %8.2f ms  (min %.2f, max %.2f)'
          % (n, q * 1e3, min(quorvel_times) * 1e3, max(quorvel_times) * 1e3))
    print('=SUMPRODUCT(A1:A%d;B1:B%d)  median %8.2f ms  (min %.2f, max %.2f)'
          % (n, n, s * 1e3, min(sumproduct_times) * 1e3, max(sumproduct_times) * 1e3))
    print('ratio QUORVEL / SUMPRODUCT: %.2f' % (q / s))
    return q, s


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('oxt')
    parser.add_argument('--rows', type=int, action='append')
    parser.add_argument('--rounds', type=int, default=21)
    parser.add_argument('--work')
    parser.add_argument('--markdown')
    args = parser.parse_args()
    sizes = args.rows or [10000, 100000]
    work = soffice.fresh_folder(args.work or tempfile.mkdtemp(prefix='quorvel-calc-bench-'))
    rng = random.Random(20270103)
    lines = ['Medians of %d rounds, milliseconds.' % args.rounds, '',
             '| rows | `=QUORVEL` | `=SUMPRODUCT` | ratio |', '|---:|---:|---:|---:|']
    with soffice.Office(os.path.join(work, 'profile'), os.path.join(work, 'soffice.log')) as office:
        if not office.add_extension(args.oxt):
            raise SystemExit('the Extension Manager did not add ' + args.oxt)
        for n in sizes:
            q, s = measure(office, n, args.rounds, rng)
            lines.append('| %s | %.2f | %.2f | %.1f |' % (format(n, ','), q * 1e3, s * 1e3, q / s))
    if args.markdown:
        with open(args.markdown, 'w') as f:
            f.write('\n'.join(lines) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
