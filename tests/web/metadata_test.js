// The site's functions.json against the help the XLL registers: the same
// function names, argument names and help texts (the worksheet core's, which
// the XLL and the Calc extension give their hosts), the optional arguments optional, every
// parameter a matrix of any values so that Excel converts nothing, and the
// flags that let error values and data types' values reach the functions.
// Also the manifest template: the site's three URLs and the XLL as the
// equivalent add-in.
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const site = process.env.QUORVEL_SITE;
// The worksheet core's help texts (worksheet/function_help.h), which the XLL
// registers and the Calc extension shows, as the native reference prints them.
function xllFunctions() {
  const table = JSON.parse(execFileSync(process.env.QUORVEL_NATIVE_REFERENCE, ['--help-texts']).toString());
  return table.map((f) => ({
    name: f.name,
    argumentNames: f.arguments.map((a) => a.name),
    help: f.help,
    argumentHelp: f.arguments.map((a) => a.help),
  }));
}

const metadata = JSON.parse(fs.readFileSync(path.join(site, 'functions.json'), 'utf8'));
assert.strictEqual(metadata.allowErrorForDataTypeAny, true);
assert.strictEqual(metadata.allowCustomDataForDataTypeAny, true);

const xll = xllFunctions();
assert.deepStrictEqual(xll.map((f) => f.name), ['Quorvel', 'Blended', 'distance']);
const optional = { Quorvel: [false, true, true, true], Blended: [false, false], distance: [false, false] };
for (const registered of xll) {
  const fn = metadata.functions.find((f) => f.name === registered.name);
  assert.ok(fn, `functions.json has no ${registered.name}`);
  assert.strictEqual(fn.id, registered.name.toUpperCase());
  assert.strictEqual(fn.description, registered.help, `${registered.name}'s help`);
  assert.deepStrictEqual(fn.parameters.map((p) => p.name), registered.argumentNames);
  fn.parameters.forEach((p, i) => {
    assert.strictEqual(p.description, registered.argumentHelp[i], `${registered.name}'s ${p.name}`);
    assert.strictEqual(p.type, 'any');
    assert.strictEqual(p.dimensionality, 'matrix');
    assert.strictEqual(Boolean(p.optional), optional[registered.name][i], `${p.name} optional`);
  });
  assert.strictEqual(fn.result.dimensionality, 'matrix');
  assert.ok(!fn.options || (!fn.options.volatile && !fn.options.stream), 'neither volatile nor streaming');
}
assert.strictEqual(metadata.functions.length, 3);

const manifest = fs.readFileSync(path.join(site, 'manifest-template.xml'), 'utf8');
for (const url of ['__ADDRESS__/functions.js', '__ADDRESS__/functions.json', '__ADDRESS__/functions.html']) {
  assert.ok(manifest.includes(`DefaultValue="${url}"`), `the manifest names ${url}`);
}
assert.match(manifest, /<EquivalentAddin>\s*<FileName>Quorvel\.xll<\/FileName>\s*<Type>XLL<\/Type>\s*<\/EquivalentAddin>/);
assert.match(manifest, /<\/EquivalentAddins>\s*<\/VersionOverrides>/, 'EquivalentAddins closes VersionOverrides');

// The address script writes a well-formed manifest with the address in
// every URL, and refuses one that is not HTTPS.
const written = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-manifest-')), 'manifest.xml');
execFileSync('sh', [path.join(site, 'set-address.sh'), 'https://addins.example.com/quorvel/', written]);
const filled = fs.readFileSync(written, 'utf8');
assert.ok(!filled.includes('__ADDRESS__'));
assert.ok(filled.includes('DefaultValue="https://addins.example.com/quorvel/functions.js"'));
execFileSync('xmllint', ['--noout', written]);
assert.throws(() => execFileSync('sh', [path.join(site, 'set-address.sh'), 'http://plain.example.com', written],
  { stdio: 'pipe' }));
fs.rmSync(path.dirname(written), { recursive: true });
console.log('functions.json and the manifest agree with the XLL');
