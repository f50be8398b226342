// What a call gave, as one line both the tests and the native reference
// program (web_reference.cpp) write, for bit-for-bit comparison:
//   table ROWS E E ...   each element n:HEX (the double's bits), e (empty,
//                        which Excel shows as 0), or null (an error element)
//   empty                the empty result (a single empty element)
//   error MESSAGE        a thrown #VALUE! and its message
// Also the cases' arguments as JSON: {"$error": "#N/A"} stands for an error
// value, {"$data": TEXT} for a data type's value. Loaded by node and by the
// browser test page alike.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.QuorvelOutcome = factory();
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  function hexOf(value) {
    const view = new DataView(new ArrayBuffer(8));
    view.setFloat64(0, value);
    return view.getBigUint64(0).toString(16).padStart(16, '0');
  }

  function isErrorObject(value) {
    return value !== null && typeof value === 'object' && typeof value.code === 'string';
  }

  function describe(result) {
    if (result && !Array.isArray(result) && result.error) return 'error ' + result.message;
    if (!Array.isArray(result)) return 'not a table: ' + JSON.stringify(result);
    if (result.length === 1 && result[0].length === 1 && result[0][0] === null) return 'empty';
    const parts = ['table', String(result.length)];
    for (const row of result) {
      if (!Array.isArray(row) || row.length !== 2) return 'a row that is not two elements: ' + JSON.stringify(row);
      for (const element of row) {
        if (element === null) parts.push('e');
        else if (isErrorObject(element)) parts.push('null');
        else if (typeof element === 'number') parts.push('n:' + hexOf(element));
        else return 'an element that is no number: ' + JSON.stringify(element);
      }
    }
    return parts.join(' ');
  }

  function numberOf(hex) {
    const view = new DataView(new ArrayBuffer(8));
    view.setBigUint64(0, BigInt('0x' + hex));
    return view.getFloat64(0);
  }

  // Arguments made safe for JSON, which writes -0 as 0: such a number as
  // {"$bits": HEX}, which revive() reads back.
  function transportable(value) {
    if (Array.isArray(value)) return value.map(transportable);
    if (typeof value === 'number' && (Object.is(value, -0) || !Number.isFinite(value))) return { $bits: hexOf(value) };
    return value;
  }

  // The arguments of a case with its stand-ins made into the values Excel
  // passes: makeError(code) an error value, a data type's value an object.
  function revive(value, makeError) {
    if (Array.isArray(value)) return value.map((item) => revive(item, makeError));
    if (value !== null && typeof value === 'object') {
      if ('$bits' in value) return numberOf(value.$bits);
      if ('$error' in value) return makeError(value.$error);
      if ('$data' in value) return { type: 'String', basicValue: value.$data, properties: {} };
    }
    return value;
  }

  return { describe, revive, transportable, hexOf };
});
