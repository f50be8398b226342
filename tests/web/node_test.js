// The site's functions.js in node, through the stand-in of Excel's
// custom-functions runtime: the table of cell kinds and argument forms, the
// shared fixtures and seeded random calls, each compared with the native
// build's answer to the same call block, bit for bit, and with what the web
// rules give.
'use strict';
const assert = require('assert');
const { allCases } = require('./cases.js');
const { NAMES, nativeLines, failures } = require('./checks.js');
const { revive, describe } = require('./outcome.js');
const runtime = require('./excel_runtime.js');

const SEED = Number(process.env.QUORVEL_WEB_SEED || 20270103);
const CALLS = Number(process.env.QUORVEL_WEB_CALLS || 3000);

async function main() {
  const excel = await runtime.load(process.env.QUORVEL_SITE);
  assert.deepStrictEqual(excel.ids(), ['BLENDED', 'DISTANCE', 'QUORVEL']);

  // Once the module is loaded, a call answers at once, not with a promise.
  const answer = excel.callNow('QUORVEL', [[0, 0], [1, 0], [0, 1]], null, null, null);
  assert.ok(Array.isArray(answer), 'a loaded module answers synchronously');

  const cases = allCases(process.env.QUORVEL_FIXTURES, SEED, CALLS);
  const revived = cases.map((c) => revive(c.args, runtime.errorValue));
  const results = [];
  for (let i = 0; i < cases.length; ++i) results.push(await excel.call(cases[i].id, ...revived[i]));
  const native = nativeLines(cases, (c) => {
    try {
      return excel.callBlock(NAMES[c.id], revived[cases.indexOf(c)]);
    } catch (e) {
      return null;  // arguments no block holds (rows of different lengths)
    }
  });
  const found = failures(cases, results.map(describe), native);
  const compared = native.filter((line) => line !== null).length;
  console.log(`${cases.length} calls (seed ${SEED}), ${compared} compared with the native build`);
  if (found.length > 0) {
    console.error(found.slice(0, 20).join('\n'));
    console.error(`${found.length} failures`);
    process.exit(1);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
