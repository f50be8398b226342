// The web add-in's benchmark: the whole function, Excel's JavaScript values
// in (a matrix of [x, y] rows) and the result array out, through the site's
// functions.js in node and in headless Chromium, against the worksheet core
// natively (quorvel_bench_web_peer) on the same points: uniform in a square,
// seeded, 10^3 to 10^6 rows. Rounds interleave the three; each takes the
// fastest of its calls (in Chromium of groups of calls, its clock being
// coarse), and the table the fastest round. Also the module's size, raw and
// gzipped.
//   node bench/web_bench.js   (after the web and bench presets are built)
// Environment: QUORVEL_WEB_BENCH_ROUNDS (3), QUORVEL_SITE, QUORVEL_WEB_PEER.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');

const root = path.resolve(__dirname, '..');
const site = process.env.QUORVEL_SITE || path.join(root, 'build/web/site');
const peer = process.env.QUORVEL_WEB_PEER || path.join(root, 'build/bench/bench/quorvel_bench_web_peer');
// puppeteer-core from the npm tools of the tree that built the site.
process.env.NODE_PATH = [path.join(site, '..', 'npm', 'node_modules'), process.env.NODE_PATH].filter(Boolean).join(path.delimiter);
require('module').Module._initPaths();
const { serve, launchChromium } = require(path.join(root, 'tests/web/serve.js'));

const ROUNDS = Number(process.env.QUORVEL_WEB_BENCH_ROUNDS || 3);
const SIZES = [1e3, 1e4, 1e5, 1e6];

function callsFor(rows) {
  return Math.max(3, Math.round(2e6 / rows));
}

function pointsFile(folder, rows) {
  let state = 12345 + rows;
  const next = () => {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    return state / 4294967296;
  };
  const values = new Float64Array(2 * rows);
  for (let i = 0; i < values.length; ++i) values[i] = next() * 100;
  const file = path.join(folder, `square-${rows}.bin`);
  fs.writeFileSync(file, Buffer.from(values.buffer));
  return { file, values };
}

// functions.js in node's own context, as a runtime's page runs it (the
// tests' stand-in runs it in a vm context, whose global lookups cost more).
async function loadInNode() {
  globalThis.__dirname = site;
  globalThis.require = require;
  require('vm').runInThisContext(fs.readFileSync(path.join(site, 'functions.js'), 'utf8'), { filename: 'functions.js' });
  await globalThis.QuorvelWeb.ready;
  return globalThis.QuorvelWeb;
}

function nodeTime(web, values, calls) {
  const points = new Array(values.length / 2);
  for (let i = 0; i < points.length; ++i) points[i] = [values[2 * i], values[2 * i + 1]];
  let fastest = Infinity;
  let rows = 0;
  for (let i = 0; i < calls; ++i) {
    const start = process.hrtime.bigint();
    const result = web.quorvel(points, null, null, null);
    fastest = Math.min(fastest, Number(process.hrtime.bigint() - start) / 1e6);
    rows = result.length;
  }
  return { fastest, rows };
}

function gzipped(file) {
  return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}

async function main() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-web-bench-'));
  const server = await serve({ '/site/': site + '/', '/bench/': __dirname + '/', '/points/': folder + '/' });
  const browser = await launchChromium();
  const page = await browser.newPage();
  await page.goto(`${server.url}/bench/web_page.html`);
  const web = await loadInNode();
  const best = {};
  try {
    const sets = SIZES.map((rows) => ({ rows, ...pointsFile(folder, rows) }));
    for (let round = 0; round < ROUNDS; ++round) {
      for (const set of sets) {
        const calls = callsFor(set.rows);
        const [nativeNs, vertices] = execFileSync(peer, [set.file, String(calls)]).toString().trim().split(' ').map(Number);
        const inNode = nodeTime(web, set.values, calls);
        const inChromium = await page.evaluate((file, n) => window.timeCalls(file, n), `/points/${path.basename(set.file)}`, calls);
        if (inNode.rows - 1 !== vertices || inChromium.rows - 1 !== vertices) throw new Error('the hulls differ');
        const b = (best[set.rows] ||= { native: Infinity, node: Infinity, chromium: Infinity, vertices });
        b.native = Math.min(b.native, nativeNs / 1e6);
        b.node = Math.min(b.node, inNode.fastest);
        b.chromium = Math.min(b.chromium, inChromium.fastest);
      }
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(folder, { recursive: true });
  }
  const ms = (v) => (v < 1 ? v.toFixed(3) : v.toFixed(2));
  console.log('| rows | hull vertices | native core (ms) | node, whole function (ms) | ratio | Chromium, whole function (ms) | ratio |');
  console.log('|---:|---:|---:|---:|---:|---:|---:|');
  for (const rows of SIZES) {
    const b = best[rows];
    console.log(`| 10^${Math.log10(rows)} | ${b.vertices} | ${ms(b.native)} | ${ms(b.node)} | ${(b.node / b.native).toFixed(2)} | ` +
      `${ms(b.chromium)} | ${(b.chromium / b.native).toFixed(2)} |`);
  }
  const wasm = path.join(site, '..', 'web', 'quorvel_module_wasm.wasm');
  const script = path.join(site, 'functions.js');
  console.log();
  console.log(`module (quorvel_module_wasm.wasm): ${fs.statSync(wasm).size} bytes, ${gzipped(wasm)} gzipped; ` +
    `functions.js (loader, module inside as base64, functions): ${fs.statSync(script).size} bytes, ${gzipped(script)} gzipped`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
