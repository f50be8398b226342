// Quorvel's worksheet functions as Excel custom functions: Excel's
// JavaScript values are handed to the WebAssembly module (the worksheet
// core, compiled from the same C++ as the desktop add-ins) as cells, and its
// result table is returned as a two-dimensional array, which Excel spills.
//
// The site's functions.js is the module's loader (with the module in it)
// followed by this file; custom-functions-metadata reads the JSDoc below for
// functions.json. Names and ids are those the XLL registers, so that a
// workbook calls the same functions on Windows (the XLL, named in the
// manifest as the equivalent add-in) and here.
//
// What arrives, every parameter being any[][] (a matrix of values): a range
// as its values row by row, a single value as a 1 x 1 matrix, an empty cell
// as 0, TRUE/FALSE as booleans, text as strings, an error value as an error
// object (functions.json allows them), a data type's value as an object; an
// omitted argument as null. Only the cells the functions can read are
// copied: two columns of points, one of flags, one cell of an option.

/* global CustomFunctions, QuorvelModule */

var QuorvelWeb = (function () {
  'use strict';

  const FUNCTION = { Quorvel: 0, Blended: 1, distance: 2 };
  const CELL = { number: 0, text: 1, boolean: 2, empty: 3, error: 4, dataValue: 5 };
  const OUTCOME = { table: 0, empty: 1, failed: 2 };
  const ELEMENT = { empty: 0, number: 1, null: 2 };
  // Excel's numbers for its error values, as an XLL receives them.
  const ERROR_NUMBERS = { '#NULL!': 0, '#DIV/0!': 7, '#VALUE!': 15, '#REF!': 23, '#NAME?': 29, '#NUM!': 36, '#N/A': 42 };
  const HEADER_INTS = 2;
  const ARGUMENT_INTS = 6;
  const TEXT_INTS = 3;
  // Held here: a lookup of a global per cell costs more than the cell
  // where the global object is an embedder's (node's vm contexts).
  const isArray = Array.isArray;

  let module = null;
  const ready = (typeof QuorvelModule === 'function' ? QuorvelModule(moduleOptions()) : Promise.reject(
    new Error('the WebAssembly module is not loaded'))).then((loaded) => { module = loaded; return loaded; });

  // Options of the module's loader: a host may give the module's bytes
  // itself (node has no fetch of file: URLs).
  function moduleOptions() {
    const given = typeof globalThis !== 'undefined' && globalThis.quorvelModuleOptions;
    return given ? Object.assign({}, given) : {};
  }

  // The error Excel shows as #VALUE! with the message in the cell's error
  // menu; outside Excel (the site's page) an Error with the same fields.
  function valueError(message) {
    if (typeof CustomFunctions !== 'undefined' && CustomFunctions.Error) {
      return new CustomFunctions.Error(CustomFunctions.ErrorCode.invalidValue, message);
    }
    const error = new Error(message);
    error.code = '#VALUE!';
    return error;
  }

  function isErrorValue(value) {
    if (typeof CustomFunctions !== 'undefined' && CustomFunctions.Error && value instanceof CustomFunctions.Error) {
      return true;
    }
    return typeof value.code === 'string' && value.code.charAt(0) === '#';
  }

  // The scratch block in the module's memory, kept between calls.
  let block = 0;
  let capacity = 0;

  function ensureCapacity(bytes, keep) {
    if (bytes <= capacity) return;
    const size = Math.max(bytes, capacity * 2, 4096);
    const grown = module._qv_alloc(size);
    if (!grown) throw valueError('not enough memory for the cells');
    if (block) {
      module.HEAPU8.copyWithin(grown, block, block + keep);
      module._qv_free(block);
    }
    block = grown;
    capacity = size;
  }

  function align(offset, to) {
    return Math.ceil(offset / to) * to;
  }

  // A matrix as Excel passes it; a plain value (a caller outside Excel) as a
  // 1 x 1 matrix.
  function matrixOf(value) {
    if (value === null || value === undefined) return null;
    if (!isArray(value)) return [[value]];
    return value;
  }

  function rowOf(matrix, r) {
    const row = matrix[r];
    return isArray(row) ? row : [row];
  }

  // Writes cell i of a block: a number inline, any other value here.
  function writeOther(value, i, kinds, values, texts) {
    if (typeof value === 'boolean') {
      kinds[i] = CELL.boolean;
      values[i] = value ? 1 : 0;
    } else if (typeof value === 'string') {
      kinds[i] = CELL.text;
      values[i] = texts.length;
      texts.push(value);
    } else if (value === null || value === undefined) {
      kinds[i] = CELL.empty;
      values[i] = 0;
    } else if (isErrorValue(value)) {
      kinds[i] = CELL.error;
      values[i] = value.code in ERROR_NUMBERS ? ERROR_NUMBERS[value.code] : ERROR_NUMBERS['#VALUE!'];
    } else {
      kinds[i] = CELL.dataValue;
      values[i] = 0;
    }
  }

  // Writes the copied cells of one argument of `columns` columns, row by
  // row; every row must have that many values.
  function writeCells(matrix, columns, copiedRows, copiedColumns, kindsAt, valuesAt, texts) {
    const kinds = new Uint8Array(module.HEAPU8.buffer, block + kindsAt, copiedRows * copiedColumns);
    const values = new Float64Array(module.HEAPU8.buffer, block + valuesAt, copiedRows * copiedColumns);
    let i = 0;
    for (let r = 0; r < copiedRows; ++r) {
      const row = rowOf(matrix, r);
      if (row.length !== columns) throw valueError('the rows of an argument differ in length');
      for (let c = 0; c < copiedColumns; ++c, ++i) {
        const value = row[c];
        if (typeof value === 'number') {
          kinds[i] = CELL.number;
          values[i] = value;
        } else {
          writeOther(value, i, kinds, values, texts);
        }
      }
    }
  }

  // The rows below the copied ones must have the length of the others too.
  function checkRowsBelow(matrix, from, columns) {
    for (let r = from; r < matrix.length; ++r) {
      if (rowOf(matrix, r).length !== columns) throw valueError('the rows of an argument differ in length');
    }
  }

  // The call block (web/call_block.h) of a function on its arguments; each
  // argument's copied block is at most reach[k] = [rows, columns] cells.
  function writeCall(fn, args, reach) {
    const matrices = args.map(matrixOf);
    const count = matrices.length;
    const shapes = matrices.map((matrix, k) => {
      if (!matrix) return null;
      const rows = matrix.length;
      const columns = rows > 0 ? rowOf(matrix, 0).length : 0;
      const copiedRows = Math.min(rows, reach[k][0]);
      const copiedColumns = Math.min(columns, reach[k][1]);
      return { rows, columns, copiedRows, copiedColumns, kindsAt: 0, valuesAt: 0 };
    });
    let end = 4 * (HEADER_INTS + ARGUMENT_INTS * count + TEXT_INTS);
    for (const shape of shapes) {
      if (!shape) continue;
      const cells = shape.copiedRows * shape.copiedColumns;
      shape.kindsAt = end;
      shape.valuesAt = align(end + cells, 8);
      end = shape.valuesAt + 8 * cells;
    }
    ensureCapacity(end, 0);
    const texts = [];
    shapes.forEach((shape, k) => {
      if (!shape) return;
      writeCells(matrices[k], shape.columns, shape.copiedRows, shape.copiedColumns, shape.kindsAt, shape.valuesAt, texts);
      checkRowsBelow(matrices[k], shape.copiedRows, shape.columns);
    });
    // The texts, once their number is known.
    const startsAt = align(end, 4);
    let units = 0;
    for (const text of texts) units += text.length;
    const unitsAt = startsAt + 4 * (texts.length + 1);
    end = unitsAt + 2 * units;
    ensureCapacity(end, startsAt);
    if (texts.length > 0) {
      const starts = new Uint32Array(module.HEAPU8.buffer, block + startsAt, texts.length + 1);
      const chars = new Uint16Array(module.HEAPU8.buffer, block + unitsAt, units);
      let at = 0;
      texts.forEach((text, k) => {
        starts[k] = at;
        for (let j = 0; j < text.length; ++j) chars[at + j] = text.charCodeAt(j);
        at += text.length;
      });
      starts[texts.length] = at;
    }
    const header = new Int32Array(module.HEAPU8.buffer, block, HEADER_INTS + ARGUMENT_INTS * count + TEXT_INTS);
    header[0] = fn;
    header[1] = count;
    shapes.forEach((shape, k) => {
      const at = HEADER_INTS + ARGUMENT_INTS * k;
      if (!shape) {
        header.set([-1, 0, 0, 0, 0, 0], at);
      } else {
        header.set([shape.rows, shape.columns, shape.copiedRows, shape.copiedColumns, shape.kindsAt, shape.valuesAt], at);
      }
    });
    header.set([texts.length, texts.length > 0 ? startsAt : 0, texts.length > 0 ? unitsAt : 0],
      HEADER_INTS + ARGUMENT_INTS * count);
    return end;
  }

  function messageOf() {
    const at = module._qv_message();
    const bytes = module.HEAPU8;
    let end = at;
    while (bytes[end] !== 0) ++end;
    return new TextDecoder().decode(bytes.subarray(at, end));
  }

  // The module's answer as Excel is to show it: the rows x 2 table (an
  // empty element null, which Excel shows as 0, as it shows the desktop
  // add-ins' empty elements), the empty result as a single null (0), or
  // #VALUE! with the failure's words.
  function readAnswer(outcome) {
    if (outcome === OUTCOME.failed) throw valueError(messageOf());
    if (outcome === OUTCOME.empty) return [[null]];
    const rows = module._qv_rows();
    const kinds = new Uint8Array(module.HEAPU8.buffer, module._qv_kinds(), 2 * rows);
    const values = new Float64Array(module.HEAPU8.buffer, module._qv_values(), 2 * rows);
    const table = new Array(rows);
    for (let r = 0; r < rows; ++r) {
      table[r] = [elementOf(kinds[2 * r], values[2 * r]), elementOf(kinds[2 * r + 1], values[2 * r + 1])];
    }
    return table;
  }

  function elementOf(kind, value) {
    if (kind === ELEMENT.number) return value;
    if (kind === ELEMENT.null) return valueError('this element is null: a cell held no value');
    return null;
  }

  function callNow(fn, args, reach) {
    try {
      const size = writeCall(fn, args, reach);
      return readAnswer(module._qv_call(block, size));
    } catch (error) {
      if (typeof CustomFunctions !== 'undefined' && CustomFunctions.Error && error instanceof CustomFunctions.Error) {
        throw error;
      }
      if (error && error.code === '#VALUE!') throw error;
      throw valueError('the call failed: ' + (error && error.message ? error.message : String(error)));
    }
  }

  // The result once the module is loaded: at once when it is, else a
  // promise of it.
  function call(fn, args, reach) {
    if (module) return callNow(fn, args, reach);
    return ready.then(() => callNow(fn, args, reach), (error) => {
      throw valueError('the WebAssembly module did not load: ' + (error && error.message ? error.message : error));
    });
  }

  const ONE_CELL = [1, 1];
  const POINT_COLUMNS = 2;

  function quorvel(xyRangeArray, condRangeVector, order, ratio) {
    const points = matrixOf(xyRangeArray);
    const rows = points ? points.length : 0;
    return call(FUNCTION.Quorvel, [xyRangeArray, condRangeVector, order, ratio],
      [[rows, POINT_COLUMNS], [rows, 1], ONE_CELL, ONE_CELL]);
  }

  function polygonCall(fn, polygon, option) {
    const matrix = matrixOf(polygon);
    return call(fn, [polygon, option], [[matrix ? matrix.length : 0, POINT_COLUMNS], ONE_CELL]);
  }

  return {
    ready,
    quorvel,
    blended: (polygon, order) => polygonCall(FUNCTION.Blended, polygon, order),
    distance: (polygon, ratio) => polygonCall(FUNCTION.distance, polygon, ratio),
    // The block a call writes, for the tests' comparison with the native
    // build: its bytes, copied.
    callBlock(name, args) {
      const reach = name === 'Quorvel'
        ? [[Infinity, POINT_COLUMNS], [matrixOf(args[0]) ? matrixOf(args[0]).length : 0, 1], ONE_CELL, ONE_CELL]
        : [[Infinity, POINT_COLUMNS], ONE_CELL];
      const size = writeCall(FUNCTION[name], args, reach);
      return module.HEAPU8.slice(block, block + size);
    },
  };
})();

/**
 * The convex hull of the selected points as a closed polygon (x, y rows, the last repeating the first), smoothed and scaled on request.
 * @customfunction QUORVEL Quorvel
 * @param {any[][]} xyRangeArray Required: the points, x in the first column and y in the second, one point per row. A one-column range takes y from the column to its right.
 * @param {any[][]} [condRangeVector] Optional: one selection flag per point row in its first column; TRUE or a non-zero number selects the row. Omitted: every row is selected.
 * @param {any[][]} [order] Optional: the number of points the blended curve inserts into each hull edge. Omitted or 0: no smoothing.
 * @param {any[][]} [ratio] Optional: the scaling ratio about the mean of the vertices (1 keeps the size, 0.5 halves it). Omitted: no scaling.
 * @returns {any[][]} The closed polygon, two columns wide.
 */
function Quorvel(xyRangeArray, condRangeVector, order, ratio) {
  return QuorvelWeb.quorvel(xyRangeArray, condRangeVector, order, ratio);
}

/**
 * A closed curve through every vertex of a closed polygon: each edge gets order further points on the cubic Lagrange interpolant of four consecutive vertices.
 * @customfunction BLENDED Blended
 * @param {any[][]} PolyxyRangeArray Required: the closed polygon, x and y rows whose last row repeats the first, as Quorvel returns it.
 * @param {any[][]} order Required: the number of points inserted into each edge (0 gives the polygon's own vertices).
 * @returns {any[][]} The closed curve, two columns wide.
 */
function Blended(PolyxyRangeArray, order) {
  return QuorvelWeb.blended(PolyxyRangeArray, order);
}

/**
 * A closed polygon scaled by ratio about the arithmetic mean of its vertices (the closing row not counted).
 * @customfunction DISTANCE distance
 * @param {any[][]} PolyxyRangeArray Required: the closed polygon, x and y rows whose last row repeats the first, as Quorvel returns it.
 * @param {any[][]} ratio Required: the scaling ratio (1 keeps the polygon, 0.5 halves it, 0 puts every row on the mean).
 * @returns {any[][]} The scaled polygon, two columns wide.
 */
function distance(PolyxyRangeArray, ratio) {
  return QuorvelWeb.distance(PolyxyRangeArray, ratio);
}

if (typeof CustomFunctions !== 'undefined' && CustomFunctions.associate) {
  CustomFunctions.associate('QUORVEL', Quorvel);
  CustomFunctions.associate('BLENDED', Blended);
  CustomFunctions.associate('DISTANCE', distance);
}
