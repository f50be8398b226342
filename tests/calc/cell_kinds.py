"""The cell-kind table: each case is what a user may hand the extension in
Calc (cells of every kind Calc passes, arguments in every form), and what
the answer must be: the native build's answer to the plain call that
carries the same information (Equivalent), #VALUE! (('error', 0)), or the
error Calc shows without calling the extension (('calc_error', code)).

Cells: a float is a number, '=...' a formula, ('text', s) text, None an
empty cell. A case's points are in columns A:B, its flags in C, order in D
and ratio in E from its first row; 'arguments' overrides the formula's
arguments ({points}, {flags}, {order}, {ratio}, {row}: the first row, {last}: the points' last, {next}: the row below the
first filled in)."""
import math

VALUE = ('error', 0)


class Equivalent:
    """A plain call in the shared fixtures' format."""

    def __init__(self, points, function='quorvel', order=None, ratio=None):
        self.points, self.function, self.order, self.ratio = points, function, order, ratio

    def fixture_text(self, name):
        lines = ['case ' + name, 'function ' + self.function]
        if self.order is not None:
            lines.append('order %d' % self.order)
        if self.ratio is not None:
            lines.append('ratio %r' % self.ratio)
        lines.append('points')
        lines += ['%r %r' % (float(x), float(y)) for x, y in self.points]
        lines += ['expect-empty', 'end', '']
        return '\n'.join(lines)


# Five points, the last inside the hull of the others.
P = [(0.0, 0.0), (4.0, 0.5), (3.5, 3.0), (1.0, 2.5), (2.0, 1.0)]
SQUARE = [(0.0, 0.0), (0.0, 2.0), (2.0, 2.0), (2.0, 0.0), (0.0, 0.0)]  # a closed polygon
SIX = P + [(1.5, -1.0)]


def rows(points):
    return [list(p) for p in points]


def with_cell(points, row, column, value):
    cells = rows(points)
    cells[row][column] = value
    return cells


def regular(n):
    return [(math.cos(2 * math.pi * k / n) * 100, math.sin(2 * math.pi * k / n) * 100) for k in range(n)]


CASES = [
    # Cells of the points
    dict(name='empty_cell_is_0', points=with_cell(P, 1, 1, None),
         expect=Equivalent([P[0], (4.0, 0.0)] + P[2:])),
    dict(name='formula_empty_text_is_empty', points=with_cell(P, 2, 0, '=""'),
         expect=Equivalent([P[0], P[1], (0.0, 3.0)] + P[3:])),
    dict(name='numeric_text_converts', points=with_cell(with_cell(P, 1, 0, ('text', '4')), 2, 1, ('text', ' +3E0 ')),
         expect=Equivalent(P)),
    dict(name='signed_decimal_text_converts', points=with_cell(P, 3, 0, ('text', ' -2.5e1 ')),
         expect=Equivalent(P[:3] + [(-25.0, 2.5)] + P[4:])),
    dict(name='other_text_fails', points=with_cell(P, 1, 0, ('text', 'four')), expect=VALUE),
    dict(name='true_is_1', points=with_cell(P, 3, 0, '=TRUE()'), expect=Equivalent(P)),
    dict(name='error_cell_not_passed', points=with_cell(P, 2, 0, '=1/0'), expect=('calc_error', 504)),
    dict(name='negative_zero_and_subnormal_kept', points=rows([(-0.0, 5e-324), (4.0, -0.0), (2.0, 3.0)]),
         expect=Equivalent([(-0.0, 5e-324), (4.0, -0.0), (2.0, 3.0)])),
    dict(name='one_column_fails', points=rows(P), arguments=['A{row}:A{last}'], expect=VALUE),
    dict(name='one_cell_fails', points=rows(P), arguments=['A{row}'], expect=VALUE),
    dict(name='inline_array', arguments=['{{0;0|4;0.5|3.5;3|1;2.5|2;1}}'], expect=Equivalent(P)),
    dict(name='extra_column_ignored', points=[list(p) + [99.0] for p in P], arguments=['A{row}:C{last}'],
         expect=Equivalent(P)),
    dict(name='vertices_128', points=rows(regular(128)), expect=Equivalent(regular(128))),
    dict(name='vertices_129_fail', points=rows(regular(129)), expect=VALUE),
    # The selection
    dict(name='flags_of_every_kind', points=rows(SIX),
         flags=['=TRUE()', 0.0, 2.0, ('text', 'false'), ('text', ' True '), None],
         expect=Equivalent([SIX[0], SIX[2], SIX[4]])),
    dict(name='flags_numeric_text', points=rows(SIX), flags=[('text', '1'), 1.0, 1.0, ('text', '0'), 1.0, 1.0],
         expect=Equivalent([SIX[0], SIX[1], SIX[2], SIX[4], SIX[5]])),
    dict(name='flags_inline_array', points=rows(SIX), arguments=['{points}', '{{1|0|1|1|1|0}}'],
         expect=Equivalent([SIX[0], SIX[2], SIX[3], SIX[4]])),
    dict(name='flags_fewer_than_points_fail', points=rows(SIX), flags=[1.0, 1.0, 1.0], expect=VALUE),
    dict(name='flags_more_than_points', points=rows(P), flags=[1.0, 1.0, 1.0, 1.0, 1.0, 0.0, ('text', 'x')],
         expect=Equivalent(P)),
    dict(name='no_flag_true_fails', points=rows(P), flags=[0.0] * 5, expect=VALUE),
    dict(name='flag_text_fails', points=rows(P), flags=[1.0, ('text', 'yes'), 1.0, 1.0, 1.0], expect=VALUE),
    # order and ratio of Quorvel
    dict(name='order_half_to_even_down', points=rows(P), order=2.5, expect=Equivalent(P, order=2)),
    dict(name='order_half_to_even_up', points=rows(P), order=3.5, expect=Equivalent(P, order=4)),
    dict(name='order_negative_half_is_0', points=rows(P), order=-0.5, expect=Equivalent(P)),
    dict(name='order_numeric_text', points=rows(P), order=('text', '2'), expect=Equivalent(P, order=2)),
    dict(name='order_empty_cell_is_0', points=rows(P), order=None, arguments=['{points}', '', '{order}'],
         expect=Equivalent(P, order=0)),
    dict(name='order_other_text_is_0', points=rows(P), order=('text', 'two'), expect=Equivalent(P, order=0)),
    dict(name='order_true_is_1', points=rows(P), order='=TRUE()', expect=Equivalent(P, order=1)),
    dict(name='order_of_two_cells_is_0', points=rows(P), order=[2.0, 3.0],
         arguments=['{points}', '', 'D{row}:D{next}'], expect=Equivalent(P, order=0)),
    dict(name='order_range_of_one_cell', points=rows(P), order=2.0, arguments=['{points}', '', '{order}:{order}'],
         expect=Equivalent(P, order=2)),
    dict(name='order_inline_one_element', points=rows(P), arguments=['{points}', '', '{{3}}'],
         expect=Equivalent(P, order=3)),
    dict(name='order_error_cell_shows_its_error', points=rows(P), order='=1/0', expect=('calc_error', 532)),
    dict(name='order_below_0_gives_empty_answer', points=rows(P), order=-1.0, expect=Equivalent(P, order=-1)),
    dict(name='ratio_and_order', points=rows(P), order=2.0, ratio=1.1, expect=Equivalent(P, order=2, ratio=1.1)),
    dict(name='ratio_numeric_text', points=rows(P), ratio=('text', '0.5'), arguments=['{points}', '', '', '{ratio}'],
         expect=Equivalent(P, ratio=0.5)),
    dict(name='ratio_empty_cell_is_0', points=rows(P), ratio=None, arguments=['{points}', '', '', '{ratio}'],
         expect=Equivalent(P, ratio=0.0)),
    dict(name='ratio_other_text_is_0', points=rows(P), ratio=('text', 'half'),
         arguments=['{points}', '', '', '{ratio}'], expect=Equivalent(P, ratio=0.0)),
    dict(name='omitted_arguments', points=rows(P), arguments=['{points}', '', '', ''], expect=Equivalent(P)),
    # Blended and distance
    dict(name='blended_order_half_to_even', function='blended', points=rows(SQUARE), order=1.5,
         expect=Equivalent(SQUARE, function='blended', order=2)),
    dict(name='blended_order_text', function='blended', points=rows(SQUARE), order=('text', '1'),
         expect=Equivalent(SQUARE, function='blended', order=1)),
    dict(name='blended_order_omitted_fails', function='blended', points=rows(SQUARE), arguments=['{points}'],
         expect=VALUE),
    dict(name='blended_order_other_text_fails', function='blended', points=rows(SQUARE), order=('text', 'one'),
         expect=VALUE),
    dict(name='blended_single_row', function='blended', points=rows([(1.0, 2.0)]), order=1.0,
         expect=Equivalent([(1.0, 2.0)], function='blended', order=1)),
    dict(name='blended_of_one_value', function='blended', points=[[1.0]], arguments=['A{row}', '0'],
         expect=Equivalent([(1.0, 0.0)], function='blended', order=0)),
    dict(name='distance_ratio_text', function='distance', points=rows(SQUARE), ratio=('text', '0.25'),
         expect=Equivalent(SQUARE, function='distance', ratio=0.25)),
    dict(name='distance_ratio_omitted_fails', function='distance', points=rows(SQUARE), arguments=['{points}'],
         expect=VALUE),
    dict(name='distance_empty_ratio_is_0', function='distance', points=rows(SQUARE), ratio=None,
         arguments=['{points}', '{ratio}'], expect=Equivalent(SQUARE, function='distance', ratio=0.0)),
    dict(name='distance_of_one_value_fails', function='distance', points=[[1.0]], arguments=['A{row}', '1'],
         expect=VALUE),
]
