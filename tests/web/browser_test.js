// The site in headless Chromium (Debian's chromium, driven by
// puppeteer-core), served on 127.0.0.1: the same calls as the node test
// through a stand-in of Excel's runtime in a page, compared with the native
// build bit for bit; and the front page: the served-files notice, the sample's
// chart (a screenshot is kept in the test's build folder) whose hull outline
// has the native hull's rows, and points pasted in and drawn.
'use strict';
const assert = require('assert');
const path = require('path');
const { allCases, fixtureCases } = require('./cases.js');
const { NAMES, nativeLines, failures } = require('./checks.js');
const { revive, transportable, hexOf } = require('./outcome.js');
const runtime = require('./excel_runtime.js');
const { serve, launchChromium } = require('./serve.js');

const SEED = Number(process.env.QUORVEL_WEB_SEED || 20270104);
const CALLS = Number(process.env.QUORVEL_WEB_CALLS || 3000);

async function checkCalls(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`${url}/tests/browser_page.html`);
  await page.waitForFunction(() => typeof QuorvelWeb !== 'undefined');
  assert.deepStrictEqual(await page.evaluate(() => window.associatedIds()), ['BLENDED', 'DISTANCE', 'QUORVEL']);
  const cases = allCases(process.env.QUORVEL_FIXTURES, SEED, CALLS);
  // Sent as JSON, -0 kept by transportable().
  const sent = cases.map((c) => ({ id: c.id, args: transportable(c.args) }));
  const lines = await page.evaluate((all) => window.runCases(all), sent);
  assert.deepStrictEqual(errors, []);
  await page.close();

  // The native lines for the same blocks, written by the same script in node.
  const excel = await runtime.load(process.env.QUORVEL_SITE);
  const native = nativeLines(cases, (c) => {
    try {
      return excel.callBlock(NAMES[c.id], revive(c.args, runtime.errorValue));
    } catch (e) {
      return null;
    }
  });
  const found = failures(cases, lines, native);
  console.log(`${cases.length} calls in Chromium (seed ${SEED})`);
  return found;
}

async function checkFrontPage(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.setViewport({ width: 1000, height: 1100 });
  await page.goto(`${url}/site/index.html`);
  await page.waitForFunction(() => document.getElementById('chart').dataset.state === 'drawn');
  await page.waitForFunction(() => document.getElementById('served').classList.contains('ok'));
  const served = await page.$eval('#served', (e) => e.textContent);
  assert.match(served, /files are served/);
  const screenshot = path.join(process.env.QUORVEL_TEST_OUTPUT, 'front-page.png');
  await page.screenshot({ path: screenshot, fullPage: true });

  // The hull drawn is the native hull of the sample, row for row.
  const sample = fixtureCases(process.env.QUORVEL_FIXTURES).find((c) => c.name === 'fixture_sample_hull');
  const drawn = await page.$eval('polyline.outline.hull', (e) => ({
    rows: JSON.parse(e.getAttribute('data-rows')),
    points: e.getAttribute('points').trim().split(/\s+/).map((p) => p.split(',').map(Number)),
  }));
  const hex = (rows) => rows.map((r) => r.map(hexOf).join(' '));
  assert.deepStrictEqual(hex(drawn.rows), hex(sample.expect.bits), 'the drawn hull is the native hull');
  assert.strictEqual(drawn.points.length, sample.expect.bits.length);
  // Drawn as a chart draws it: x to the right, y upwards, same scale.
  const [first, second] = [drawn.rows[0], drawn.rows[1]];
  const [p0, p1] = [drawn.points[0], drawn.points[1]];
  assert.ok(Math.sign(p1[0] - p0[0]) === Math.sign(second[0] - first[0]) || second[0] === first[0]);
  assert.ok(Math.sign(p1[1] - p0[1]) === -Math.sign(second[1] - first[1]) || second[1] === first[1]);
  const count = await page.$$eval('polyline.outline', (lines) => lines.length);
  assert.strictEqual(count, 3, 'hull, smoothed and scaled outlines');

  // Points pasted in: their hull is drawn.
  await page.$eval('#csv', (e) => { e.value = 'x;y\n0;0\n2;0\n2;2\n0;2\n1;1\n'; });
  await page.click('#draw');
  await page.waitForFunction(() => document.getElementById('chart-title').textContent === 'Your points' &&
    document.getElementById('chart').dataset.state === 'drawn');
  const pasted = await page.$eval('polyline.outline.hull', (e) => JSON.parse(e.getAttribute('data-rows')));
  assert.deepStrictEqual(pasted, [[0, 0], [0, 2], [2, 2], [2, 0], [0, 0]]);
  // A failing call shows #VALUE! and its words.
  await page.$eval('#csv', (e) => { e.value = '5,5\n'; });
  await page.$eval('#order', (e) => { e.value = '-1'; });
  await page.click('#draw');
  await page.waitForFunction(() => document.getElementById('message').textContent.includes('empty'));
  assert.deepStrictEqual(errors, []);
  await page.close();
  console.log(`the front page drew the sample's hull; screenshot ${screenshot}`);
}

async function main() {
  const server = await serve({ '/site/': process.env.QUORVEL_SITE, '/tests/': __dirname });
  const browser = await launchChromium();
  try {
    const found = await checkCalls(browser, server.url);
    await checkFrontPage(browser, server.url);
    if (found.length > 0) {
      console.error(found.slice(0, 20).join('\n'));
      console.error(`${found.length} failures`);
      process.exitCode = 1;
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
