// What the node and the browser tests check of each case's line (outcome.js):
// that it is the native build's line for the same call block, bit for bit,
// and that it is what the case expects by the web rules.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { hexOf } = require('./outcome.js');

const NAMES = { QUORVEL: 'Quorvel', BLENDED: 'Blended', DISTANCE: 'distance' };

// The native build's line for each case whose arguments make a call block
// (`blockOf(case)` gives its bytes, or null).
function nativeLines(cases, blockOf) {
  const parts = [];
  const indexes = [];
  cases.forEach((c, i) => {
    const block = blockOf(c);
    if (!block) return;
    const size = Buffer.alloc(4);
    size.writeUInt32LE(block.length);
    parts.push(size, block);
    indexes.push(i);
  });
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-web-')), 'blocks.bin');
  fs.writeFileSync(file, Buffer.concat(parts));
  const output = execFileSync(process.env.QUORVEL_NATIVE_REFERENCE, [file], { maxBuffer: 1 << 30 }).toString();
  fs.rmSync(path.dirname(file), { recursive: true });
  const lines = output.split('\n');
  const byCase = new Array(cases.length).fill(null);
  indexes.forEach((caseIndex, k) => {
    byCase[caseIndex] = lines[k];
  });
  return byCase;
}

function expectationFailure(c, line, lines) {
  const expect = c.expect;
  if (expect === undefined) return null;
  if (expect === 'empty') return line === 'empty' ? null : 'expected the empty result';
  if (expect.rows !== undefined) {
    return line.startsWith(`table ${expect.rows} `) ? null : `expected a table of ${expect.rows} rows`;
  }
  if (expect.error !== undefined) {
    return line.startsWith('error ') && line.includes(expect.error) ? null : `expected an error saying "${expect.error}"`;
  }
  if (expect.same !== undefined) {
    const other = lines.get(expect.same);
    if (other === undefined) return `no case ${expect.same}`;
    return line === other ? null : `expected what ${expect.same} gives: ${other.slice(0, 200)}`;
  }
  if (expect.bits !== undefined) {
    const wanted = ['table', String(expect.bits.length)];
    for (const row of expect.bits) for (const v of row) wanted.push('n:' + hexOf(v));
    return line === wanted.join(' ') ? null : 'expected the fixture rows';
  }
  return 'an expectation of no known form';
}

// The failures of a run: each case's line beside the native one and its
// expectation. `described[i]` is the line (outcome.js) of cases[i].
function failures(cases, described, native) {
  const lines = new Map();
  described.forEach((line, i) => lines.set(cases[i].name, line));
  const found = [];
  cases.forEach((c, i) => {
    const line = described[i];
    if (native[i] !== null && native[i] !== line) {
      found.push(`${c.name}: the module gave\n  ${line.slice(0, 300)}\nthe native build\n  ${native[i].slice(0, 300)}`);
    }
    const failure = expectationFailure(c, line, lines);
    if (failure) found.push(`${c.name}: ${failure}; it gave\n  ${line.slice(0, 300)}`);
  });
  return found;
}

module.exports = { NAMES, nativeLines, failures };
