// A static file server on 127.0.0.1 for the browser tests and the
// benchmark: each URL prefix served from a folder (ES modules, fetches and
// WebAssembly need http, not file:). Resolves to { url, close }.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.css': 'text/css',
  '.csv': 'text/csv',
  '.png': 'image/png',
  '.xml': 'application/xml',
  '.sh': 'text/plain',
  '.wasm': 'application/wasm',
};

function serve(roots) {
  const server = http.createServer((request, response) => {
    const url = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const prefix = Object.keys(roots).find((p) => url.startsWith(p));
    const file = prefix === undefined ? null : path.join(roots[prefix], url.slice(prefix.length));
    if (!file || !file.startsWith(roots[prefix]) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end('not found');
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    if (request.method === 'HEAD') response.end();
    else fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}`, close: () => server.close() });
    });
  });
}

// Debian's chromium through puppeteer-core: headless, without the sandbox
// when run as root (Chromium refuses to start otherwise).
async function launchChromium() {
  const puppeteer = require('puppeteer-core');
  const args = ['--disable-gpu', '--disable-dev-shm-usage'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: process.env.QUORVEL_CHROMIUM || '/usr/bin/chromium', headless: true, args });
}

module.exports = { serve, launchChromium };
