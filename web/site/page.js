// The front page: says whether the add-in's files are served, runs the
// functions on the sample points (and on points a visitor pastes or drops)
// and draws the points and the outlines as an XY chart does: the hull, the
// outline smoothed with an order, and the one scaled by a ratio. Each drawn
// outline keeps its rows in data-rows, as the functions gave them.
/* global QuorvelWeb */
'use strict';

const SVG = 'http://www.w3.org/2000/svg';
const STYLES = [
  { label: 'hull', colour: '#c00000', dash: '' },
  { label: 'smoothed', colour: '#ed7d31', dash: '' },
  { label: 'scaled', colour: '#2e8b3e', dash: '7 4' },
];
const POINT_COLOUR = '#4472c4';

function element(name, attributes, parent) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  if (parent) parent.appendChild(node);
  return node;
}

function showMessage(text, failed) {
  const message = document.getElementById('message');
  message.textContent = text;
  message.className = 'status' + (failed ? ' failed' : '');
}

// x,y rows of a CSV text: fields split at commas, semicolons or tabs; a
// first row that is not two numbers is a header.
function pointsOf(text) {
  const points = [];
  text.split(/\r?\n/).forEach((line, index) => {
    if (!line.trim()) return;
    const fields = line.split(/[,;\t]/).map((field) => field.trim());
    const x = Number(fields[0]);
    const y = Number(fields[1]);
    if (fields.length < 2 || fields[0] === '' || fields[1] === '' || !Number.isFinite(x) || !Number.isFinite(y)) {
      if (index === 0 && points.length === 0) return;
      throw new Error(`line ${index + 1} is not two numbers: ${line}`);
    }
    points.push([x, y]);
  });
  return points;
}

// The three outlines, as the worksheet would compute them.
async function outlinesOf(points, order, ratio) {
  const option = (value) => (Number.isFinite(value) ? [[value]] : null);
  return [
    await QuorvelWeb.quorvel(points, null, null, null),
    await QuorvelWeb.quorvel(points, null, option(order), null),
    await QuorvelWeb.quorvel(points, null, null, option(ratio)),
  ];
}

function niceStep(span) {
  const raw = span / 8;
  const power = Math.pow(10, Math.floor(Math.log10(raw)));
  return [1, 2, 5, 10].map((m) => m * power).find((step) => step >= raw);
}

function draw(points, outlines, labels) {
  const rows = points.concat(...outlines.filter((o) => o.length > 1).map((o) => o.filter((r) => r[0] !== null)));
  const xs = rows.map((r) => r[0]);
  const ys = rows.map((r) => r[1]);
  const span = Math.max(Math.max(...xs) - Math.min(...xs), Math.max(...ys) - Math.min(...ys)) || 1;
  const step = niceStep(span);
  const low = [Math.floor(Math.min(...xs) / step) * step, Math.floor(Math.min(...ys) / step) * step];
  const high = [Math.ceil(Math.max(...xs) / step) * step, Math.ceil(Math.max(...ys) / step) * step];
  const width = 640;
  const scale = Math.min((width - 60) / (high[0] - low[0] || step), (width - 60) / (high[1] - low[1] || step));
  const frame = { left: 50, top: 20, right: 50 + (high[0] - low[0]) * scale, bottom: 20 + (high[1] - low[1]) * scale };
  const px = (x) => frame.left + (x - low[0]) * scale;
  const py = (y) => frame.bottom - (y - low[1]) * scale;

  const svg = element('svg', { xmlns: SVG, viewBox: `0 0 ${frame.right + 130} ${frame.bottom + 40}` });
  for (let x = low[0]; x <= high[0] + step / 2; x += step) {
    element('line', { x1: px(x), y1: frame.top, x2: px(x), y2: frame.bottom, stroke: '#e4e4e4' }, svg);
    element('text', { x: px(x), y: frame.bottom + 16, 'text-anchor': 'middle', 'font-size': 11 }, svg).textContent =
      String(+x.toPrecision(12));
  }
  for (let y = low[1]; y <= high[1] + step / 2; y += step) {
    element('line', { x1: frame.left, y1: py(y), x2: frame.right, y2: py(y), stroke: '#e4e4e4' }, svg);
    element('text', { x: frame.left - 6, y: py(y) + 4, 'text-anchor': 'end', 'font-size': 11 }, svg).textContent =
      String(+y.toPrecision(12));
  }
  element('rect', { x: frame.left, y: frame.top, width: frame.right - frame.left, height: frame.bottom - frame.top,
    fill: 'none', stroke: '#000' }, svg);
  const dots = points.map((p) => `M${px(p[0])} ${py(p[1])}h0`).join('');
  element('path', { class: 'points', d: dots, stroke: POINT_COLOUR, 'stroke-width': 5, 'stroke-linecap': 'round' }, svg);
  outlines.forEach((rows, k) => {
    const drawn = rows.filter((r) => typeof r[0] === 'number' && typeof r[1] === 'number');
    if (drawn.length < 2) return;
    const style = STYLES[k];
    const line = element('polyline', {
      class: `outline ${style.label}`,
      points: drawn.map((r) => `${px(r[0])},${py(r[1])}`).join(' '),
      fill: 'none', stroke: style.colour, 'stroke-width': 2, 'stroke-linejoin': 'round',
      'data-rows': JSON.stringify(drawn),
    }, svg);
    if (style.dash) line.setAttribute('stroke-dasharray', style.dash);
  });
  labels.forEach((label, k) => {
    const y = frame.top + 14 + 20 * k;
    const colour = k === 0 ? POINT_COLOUR : STYLES[k - 1].colour;
    element('line', { x1: frame.right + 12, y1: y, x2: frame.right + 32, y2: y, stroke: colour, 'stroke-width': 2 }, svg);
    element('text', { x: frame.right + 38, y: y + 4, 'font-size': 12 }, svg).textContent = label;
  });
  const chart = document.getElementById('chart');
  chart.replaceChildren(svg);
  chart.dataset.state = 'drawn';
}

async function run(title, points, order, ratio) {
  const chart = document.getElementById('chart');
  chart.dataset.state = 'drawing';
  document.getElementById('chart-title').textContent = title;
  try {
    const outlines = await outlinesOf(points, order, ratio);
    const failed = outlines.find((o) => o.length === 1 && o[0][0] === null);
    draw(points, outlines, ['points', 'hull', `order ${order}`, `ratio ${ratio}`]);
    showMessage(`${points.length} points; the hull has ${outlines[0].length - 1} vertices.` +
      (failed ? ' One outline is empty: its smoothing or scaling failed.' : ''), false);
  } catch (error) {
    chart.replaceChildren();
    chart.dataset.state = 'failed';
    showMessage(`#VALUE!: ${error.message}`, true);
  }
}

function numberIn(id) {
  const text = document.getElementById(id).value.trim();
  return text === '' ? NaN : Number(text);
}

async function runSample() {
  const response = await fetch('points.csv');
  await run('The sample points (points.csv)', pointsOf(await response.text()), numberIn('order'), numberIn('ratio'));
}

function runPasted() {
  let points;
  try {
    points = pointsOf(document.getElementById('csv').value);
  } catch (error) {
    showMessage(error.message, true);
    return Promise.resolve();
  }
  return run('Your points', points, numberIn('order'), numberIn('ratio'));
}

// Whether the files the manifest names are here.
async function checkServed() {
  const served = document.getElementById('served');
  const files = ['functions.js', 'functions.json', 'functions.html'];
  const missing = [];
  for (const file of files) {
    try {
      const response = await fetch(file, { method: 'HEAD', cache: 'no-store' });
      if (!response.ok) missing.push(file);
    } catch (error) {
      missing.push(file);
    }
  }
  if (missing.length === 0) {
    served.textContent = `The add-in's files are served from ${location.href.replace(/[^/]*$/, '')}: ` +
      files.join(', ') + '. A manifest with this address loads them.';
    served.className = 'status ok';
  } else {
    served.textContent = `Missing here: ${missing.join(', ')}. Copy every file of the archive to this folder.`;
    served.className = 'status failed';
  }
  if (location.protocol !== 'https:' && location.hostname !== '127.0.0.1' && location.hostname !== 'localhost') {
    served.textContent += ' Office loads add-ins over HTTPS only: serve this folder over HTTPS.';
  }
}

function dropHandlers() {
  const area = document.getElementById('csv');
  area.addEventListener('dragover', (event) => {
    event.preventDefault();
    area.classList.add('dropping');
  });
  area.addEventListener('dragleave', () => area.classList.remove('dropping'));
  area.addEventListener('drop', async (event) => {
    event.preventDefault();
    area.classList.remove('dropping');
    const file = event.dataTransfer.files[0];
    if (!file) return;
    area.value = await file.text();
    runPasted();
  });
}

document.getElementById('draw').addEventListener('click', runPasted);
document.getElementById('sample').addEventListener('click', runSample);
dropHandlers();
checkServed();
runSample().catch((error) => showMessage(`The sample could not be read: ${error.message}`, true));
