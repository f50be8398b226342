// The release's web archive: it unpacks into the site's files, and those,
// served by a plain static server, give a front page that draws the
// sample's hull in Chromium and a functions.js that answers under the
// stand-in of Excel's runtime; its address script writes the manifest there.
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const runtime = require('./excel_runtime.js');
const { serve, launchChromium } = require('./serve.js');

const EXPECTED = ['functions.html', 'functions.js', 'functions.json', 'icon-32.png', 'icon-64.png', 'index.html',
  'manifest-template.xml', 'page.css', 'page.js', 'points.csv', 'set-address.sh'];

async function main() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-web-archive-'));
  try {
    execFileSync('python3', ['-m', 'zipfile', '-e', process.env.QUORVEL_WEB_ARCHIVE, folder]);
    assert.deepStrictEqual(fs.readdirSync(folder).sort(), EXPECTED);
    for (const file of EXPECTED) {
      assert.ok(fs.readFileSync(path.join(folder, file)).equals(fs.readFileSync(path.join(process.env.QUORVEL_SITE, file))),
        `${file} is the site's`);
    }

    const excel = await runtime.load(folder);
    // (The result is an array of the script's own context: compared as JSON.)
    assert.strictEqual(JSON.stringify(await excel.call('QUORVEL', [[0, 0], [1, 0], [0, 1]], null, null, null)),
      '[[0,0],[0,1],[1,0],[0,0]]');

    execFileSync('sh', [path.join(folder, 'set-address.sh'), 'https://example.org/quorvel']);
    assert.ok(fs.readFileSync(path.join(folder, 'manifest.xml'), 'utf8').includes('https://example.org/quorvel/functions.json'));

    const server = await serve({ '/': folder + '/' });
    const browser = await launchChromium();
    try {
      const page = await browser.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.goto(`${server.url}/index.html`);
      await page.waitForFunction(() => document.getElementById('chart').dataset.state === 'drawn' &&
        document.getElementById('served').classList.contains('ok'));
      const vertices = await page.$eval('polyline.outline.hull', (e) => JSON.parse(e.getAttribute('data-rows')).length);
      assert.strictEqual(vertices, 11, "the sample's hull: 10 vertices and the closing row");
      assert.deepStrictEqual(errors, []);
    } finally {
      await browser.close();
      server.close();
    }
    console.log(`${path.basename(process.env.QUORVEL_WEB_ARCHIVE)} unpacks, serves and loads`);
  } finally {
    fs.rmSync(folder, { recursive: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
