// The calls the web tests make, as JSON (outcome.js's stand-ins for error
// and data type values): the table of cell kinds and argument forms, the
// shared fixtures, and seeded random calls. Each case: { name, id (the
// function's id), args, expect? }, where expect is what the web rules give:
//   { rows: N }          a table of N rows
//   'empty'              the empty result
//   { error: 'words' }   #VALUE! whose message holds the words
//   { same: 'name' }     exactly what case `name` gives
//   { bits: [...] }      these rows, bit for bit (the fixtures)
'use strict';
const fs = require('fs');
const path = require('path');

const square = [[0, 0], [2, 0], [2, 2], [0, 2], [1, 1]];
const polygon = [[0, 0], [1, 0], [1, 1], [0, 1], [0, 0]];
const na = { $error: '#N/A' };
const div0 = { $error: '#DIV/0!' };
const data = { $data: 'Seattle' };

function withCell(table, row, column, value) {
  const copy = table.map((r) => r.slice());
  copy[row][column] = value;
  return copy;
}

function quorvel(name, xy, flags, order, ratio, expect) {
  return { name, id: 'QUORVEL', args: [xy, flags, order, ratio], expect };
}

// Points on a circle and inside it, from a seeded generator: a table large
// enough for the path that leaves the inner points out as it reads them.
function cloud(rows, seed) {
  const random = generator(seed);
  const points = [];
  for (let i = 0; i < rows; ++i) {
    const angle = random() * 2 * Math.PI;
    const radius = Math.sqrt(random()) * 100;
    points.push([radius * Math.cos(angle), radius * Math.sin(angle)]);
  }
  return points;
}

function kindTable() {
  const error = (words) => ({ error: words });
  return [
    // The points: each kind of cell.
    quorvel('numbers', square, null, null, null, { rows: 5 }),
    quorvel('zero_for_x', withCell(square, 1, 0, 0), null, null, null, { rows: 4 }),
    quorvel('boolean_is_minus_1_or_0', [[true, false], [2, 0], [2, 2], [0, 2]], null, null, null, { rows: 5 }),
    quorvel('whole_number_text', withCell(square, 1, 0, ' 2 '), null, null, null, { same: 'numbers' }),
    quorvel('signed_text', [['-1', '+0'], [2, 0], [2, 2]], null, null, null, { rows: 4 }),
    quorvel('decimal_text_fails', withCell(square, 1, 0, '2.0'), null, null, null, error('row 2, column 1 holds text that is not a whole number')),
    quorvel('comma_text_fails', withCell(square, 1, 1, '0,5'), null, null, null, error('not a whole number')),
    quorvel('word_text_fails', withCell(square, 2, 1, 'two'), null, null, null, error('row 3, column 2 holds text')),
    quorvel('empty_text_fails', withCell(square, 2, 1, ''), null, null, null, error('not a whole number')),
    quorvel('error_value_fails', withCell(square, 3, 0, na), null, null, null, error('row 4, column 1 holds an error value (Type mismatch, error 13)')),
    quorvel('data_value_fails', withCell(square, 3, 1, data), null, null, null, error("holds a data type's value")),
    quorvel('null_in_a_matrix_is_empty', withCell(square, 1, 0, null), null, null, null, { same: 'zero_for_x' }),
    // The points: forms of the argument.
    quorvel('third_column_never_read', square.map((r) => r.concat([na])), null, null, null, { same: 'numbers' }),
    quorvel('one_column_fails', square.map((r) => [r[0]]), null, null, null, error('xyRangeArray has one column')),
    quorvel('single_value_fails', 5, null, null, null, error('xyRangeArray has one column')),
    quorvel('single_point', [[3, 4]], null, null, null, { rows: 2 }),
    quorvel('omitted_points_fail', null, null, null, null, error('xyRangeArray is missing')),
    quorvel('ragged_rows_fail', [[0, 0], [1]], null, null, null, error('differ in length')),
    quorvel('minus_zero_kept', [[-0, -0], [1, -0], [0, 1]], null, null, null, { rows: 4 }),
    quorvel('large_table', cloud(5000, 7), null, null, null, undefined),
    quorvel('large_table_with_text', withCell(cloud(5000, 8), 4321, 1, '17'), null, null, null, undefined),
    quorvel('large_table_with_error', withCell(cloud(5000, 9), 4999, 0, div0), null, null, null, error('row 5000, column 1 holds an error value')),
    quorvel('large_table_shared_reading', cloud(70000, 10), null, null, null, undefined),
    // The selection flags.
    quorvel('flags_select', square, [[true], [1], [false], [0], [0]], null, null, { rows: 3 }),
    quorvel('flags_as_text', square, [['TRUE'], [' 1 '], ['false'], ['0'], ['FALSE']], null, null, { same: 'flags_select' }),
    quorvel('flags_numbers', square, [[-3], [0.5], [0], [0], [0]], null, null, { same: 'flags_select' }),
    quorvel('flag_word_fails', square, [[true], ['yes'], [false], [0], [0]], null, null, error('neither TRUE, FALSE nor a whole number')),
    quorvel('flag_error_fails', square, [[true], [na], [false], [0], [0]], null, null, error('condRangeVector row 2, column 1 holds an error value')),
    quorvel('no_row_selected', square, [[false], [0], [false], [0], [0]], null, null, error('no row is selected')),
    quorvel('short_flags_fail', square, [[true], [true]], null, null, error('condRangeVector has fewer rows than xyRangeArray')),
    quorvel('longer_flags', square, [[true], [1], [false], [0], [0], [true], [na]], null, null, { same: 'flags_select' }),
    quorvel('second_flag_column_never_read', square, [[true, na], [1, na], [false, na], [0, na], [0, na]], null, null, { same: 'flags_select' }),
    quorvel('flag_single_value_one_row', [[3, 4]], true, null, null, { rows: 2 }),
    // order.
    quorvel('order_1', square, null, [[1]], null, { rows: 9 }),
    quorvel('order_0', square, null, [[0]], null, { same: 'numbers' }),
    quorvel('order_2_5_is_2', square, null, [[2.5]], null, { same: 'order_2' }),
    quorvel('order_2', square, null, [[2]], null, { rows: 13 }),
    quorvel('order_3_5_is_4', square, null, [[3.5]], null, { same: 'order_4' }),
    quorvel('order_4', square, null, [[4]], null, { rows: 21 }),
    quorvel('order_minus_0_5_is_0', square, null, [[-0.5]], null, { same: 'numbers' }),
    quorvel('order_minus_0_6_empties', square, null, [[-0.6]], null, 'empty'),
    quorvel('order_true_empties', square, null, [[true]], null, 'empty'),
    quorvel('order_text_2', square, null, [['2']], null, { same: 'order_2' }),
    quorvel('order_word_no_smoothing', square, null, [['two']], null, { same: 'numbers' }),
    quorvel('order_empty_text_no_smoothing', square, null, [['']], null, { same: 'numbers' }),
    quorvel('order_decimal_text_fails', square, null, [['2.0']], null, error('order holds text whose number depends on the locale')),
    quorvel('order_hex_text_fails', square, null, [['&H2']], null, error('order holds text whose number depends on the locale')),
    quorvel('points_fail_before_the_order', withCell(square, 0, 0, na), null, [['2.0']], null, error('holds an error value')),
    quorvel('order_error_no_smoothing', square, null, [[na]], null, { same: 'numbers' }),
    quorvel('order_several_cells_no_smoothing', square, null, [[1], [2]], null, { same: 'numbers' }),
    quorvel('order_overflow_no_smoothing', square, null, [[1e10]], null, { same: 'numbers' }),
    quorvel('order_data_value_no_smoothing', square, null, [[data]], null, { same: 'numbers' }),
    quorvel('order_as_plain_value', square, null, 1, null, { same: 'order_1' }),
    // ratio.
    quorvel('ratio_half', square, null, null, [[0.5]], { rows: 5 }),
    quorvel('ratio_1_keeps', square, null, null, [[1]], { same: 'numbers' }),
    quorvel('ratio_text_fails_to_0', square, null, null, [['x']], { same: 'ratio_0' }),
    quorvel('ratio_0', square, null, null, [[0]], { rows: 5 }),
    quorvel('ratio_comma_text_fails', square, null, null, [['1,1']], error('ratio holds text whose number depends on the locale')),
    quorvel('ratio_error_is_0', square, null, null, [[na]], { same: 'ratio_0' }),
    quorvel('ratio_several_cells_is_0', square, null, null, [[1, 2]], { same: 'ratio_0' }),
    quorvel('ratio_true_is_minus_1', square, null, null, [[true]], { same: 'ratio_minus_1' }),
    quorvel('ratio_minus_1', square, null, null, [[-1]], { rows: 5 }),
    quorvel('order_and_ratio', square, null, [[2]], [[1.1]], { rows: 13 }),
    quorvel('order_minus_1_and_ratio_empties', square, null, [[-1]], [[2]], 'empty'),
    // Blended and distance.
    { name: 'blended_1', id: 'BLENDED', args: [polygon, [[1]]], expect: { rows: 9 } },
    { name: 'blended_text_order', id: 'BLENDED', args: [polygon, [['1']]], expect: { same: 'blended_1' } },
    { name: 'blended_order_missing', id: 'BLENDED', args: [polygon, null], expect: { error: 'order is missing (Type mismatch, error 13)' } },
    { name: 'blended_order_word', id: 'BLENDED', args: [polygon, [['one']]], expect: { error: 'order row 1, column 1 holds text' } },
    { name: 'blended_order_error', id: 'BLENDED', args: [polygon, [[na]]], expect: { error: 'order row 1, column 1 holds an error value' } },
    { name: 'blended_order_cells', id: 'BLENDED', args: [polygon, [[1, 1]]], expect: { error: 'order is more than one cell' } },
    { name: 'blended_order_below_0', id: 'BLENDED', args: [polygon, [[-1]]], expect: { error: 'an order of -1 or less cannot be smoothed (Subscript out of range, error 9)' } },
    { name: 'blended_order_overflow', id: 'BLENDED', args: [polygon, [[3e9]]], expect: { error: '(Overflow, error 6)' } },
    { name: 'blended_vertex_text', id: 'BLENDED', args: [withCell(polygon, 1, 1, 'a'), [[1]]], expect: { error: 'PolyxyRangeArray row 2, column 2 holds text' } },
    { name: 'blended_vertex_empty', id: 'BLENDED', args: [withCell(polygon, 1, 1, 0), [[1]]], expect: { rows: 9 } },
    { name: 'blended_one_column', id: 'BLENDED', args: [polygon.map((r) => [r[0]]), [[1]]], expect: { error: 'PolyxyRangeArray has one column' } },
    { name: 'distance_2', id: 'DISTANCE', args: [polygon, [[2]]], expect: { rows: 5 } },
    { name: 'distance_text_ratio', id: 'DISTANCE', args: [polygon, [['2']]], expect: { same: 'distance_2' } },
    { name: 'distance_decimal_text_ratio', id: 'DISTANCE', args: [polygon, [['2.0']]], expect: { error: 'ratio row 1, column 1 holds text that is not a whole number' } },
    { name: 'distance_ratio_missing', id: 'DISTANCE', args: [polygon, null], expect: { error: 'ratio is missing' } },
    { name: 'distance_single_row', id: 'DISTANCE', args: [[[1, 2]], [[2]]], expect: { error: 'a polygon of a single row has no vertex to scale about (Division by zero, error 11)' } },
    { name: 'distance_boolean_vertex', id: 'DISTANCE', args: [withCell(polygon, 2, 0, true), [[1]]], expect: { rows: 5 } },
  ];
}

// The shared fixtures (tests/fixtures), in the forms a worksheet passes them.
function fixtureCases(folder) {
  const cases = [];
  for (const file of fs.readdirSync(folder).filter((f) => f.endsWith('.txt')).sort()) {
    let current = null;
    let rows = null;
    for (const raw of fs.readFileSync(path.join(folder, file), 'utf8').split('\n')) {
      const line = raw.replace(/#.*/, '').trim();
      if (!line) continue;
      const [word, value] = line.split(/\s+/, 2);
      if (word === 'case') {
        current = { name: value, fn: 'quorvel', points: [], expected: [], empty: false, error: null };
      } else if (word === 'function') current.fn = value;
      else if (word === 'order') current.order = Number(value);
      else if (word === 'ratio') current.ratio = Number(value);
      else if (word === 'points') rows = current.points;
      else if (word === 'expect') rows = current.expected;
      else if (word === 'expect-empty') current.empty = true;
      else if (word === 'expect-error') current.error = Number(value);
      else if (word === 'end') {
        cases.push(fixtureCase(current));
        current = null;
      } else rows.push(line.split(/\s+/).map(Number));
    }
  }
  return cases;
}

function fixtureCase(c) {
  const option = (value) => (value === undefined ? null : [[value]]);
  const points = c.points;  // no points: an empty matrix, which Excel never passes but a caller may
  let id;
  let args;
  if (c.fn === 'blended') [id, args] = ['BLENDED', [points, [[c.order ?? 0]]]];
  else if (c.fn === 'distance') [id, args] = ['DISTANCE', [points, [[c.ratio ?? 0]]]];
  else [id, args] = ['QUORVEL', [points, null, option(c.order), option(c.ratio)]];
  let expect;
  if (c.error !== null) expect = { error: `error ${c.error})` };
  else if (c.empty) expect = 'empty';
  else expect = { bits: c.expected };
  return { name: 'fixture_' + c.name, id, args, expect, fixture: true };
}

function generator(seed) {
  let state = seed >>> 0;
  return function next() {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Seeded random calls: tables of random kinds, sizes and forms.
function randomCases(seed, count) {
  const random = generator(seed);
  const pick = (items) => items[Math.floor(random() * items.length)];
  const specials = [0, -0, 1, -1, 0.1, 1e300, -1e300, 5e-324, 2 ** 53, 1 / 3];
  const number = () => {
    const r = random();
    if (r < 0.1) return pick(specials);
    if (r < 0.4) return Math.floor(random() * 11) - 5;
    return (random() - 0.5) * 200;
  };
  const oddCell = () => pick([true, false, '7', ' -2 ', '1.5', 'x', '', na, div0, data, null, 0]);
  const cell = (odd) => (random() < odd ? oddCell() : number());
  const table = (rows, columns, odd) => {
    const t = [];
    for (let r = 0; r < rows; ++r) {
      const row = [];
      for (let c = 0; c < columns; ++c) row.push(cell(odd));
      t.push(row);
    }
    return t;
  };
  const rowsOf = () => {
    const r = random();
    if (r < 0.01) return 4096 + Math.floor(random() * 2000);
    if (r < 0.1) return 20 + Math.floor(random() * 300);
    return Math.floor(random() * 12) + 1;
  };
  const option = () => {
    const r = random();
    if (r < 0.4) return null;
    if (r < 0.8) return [[pick([0, 1, 2, 3, 2.5, -0.5, -0.6, -1, 0.5, 1.1, -2, 1e10])]];
    if (r < 0.95) return [[oddCell()]];
    return table(2, 1, 0.2);
  };
  const flagCell = () => pick([true, false, 1, 0, -2, 0.5, 'TRUE', 'false', '1', 'yes', na, null, true, true]);
  const cases = [];
  for (let i = 0; i < count; ++i) {
    const r = random();
    const rows = rowsOf();
    const odd = random() < 0.5 ? 0 : random() * 0.05;
    const columns = random() < 0.9 ? 2 : pick([1, 3]);
    const name = `random_${seed}_${i}`;
    if (r < 0.7) {
      let flags = null;
      if (random() < 0.4) {
        const flagRows = random() < 0.9 ? rows : Math.max(1, rows + Math.floor(random() * 5) - 2);
        flags = [];
        for (let f = 0; f < flagRows; ++f) flags.push([random() < 0.9 ? pick([true, false, 1, 0, true]) : flagCell()]);
      }
      cases.push(quorvel(name, table(rows, columns, odd), flags, option(), option(), undefined));
    } else {
      const closed = table(rows, columns, odd);
      if (random() < 0.8 && closed.length > 0) closed.push(closed[0].slice());
      cases.push({ name, id: random() < 0.5 ? 'BLENDED' : 'DISTANCE', args: [closed, option()] });
    }
  }
  return cases;
}

// Every case of a run: the kinds table, the fixtures, `count` random calls.
function allCases(fixtures, seed, count) {
  return kindTable().concat(fixtureCases(fixtures), randomCases(seed, count));
}

module.exports = { kindTable, fixtureCases, randomCases, allCases };
