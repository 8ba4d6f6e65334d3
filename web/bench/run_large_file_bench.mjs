// A 2.8 GB OpenDML capture in the page (1080p, with sound), in Debian's
// Chromium driven by the playwright-core of tests/web:
//   node web/bench/run_large_file_bench.mjs SITE_DIR VAVIRAVE [OPENS]
// The file is made in a folder of its own and removed at the end. Prints
// the time from the file being picked to its first frame on the canvas,
// measured in the page, over OPENS opens, each of them with the file's
// pages out of the system's cache ("cold") and again with them in it
// ("warm"), interleaved; then the memory while the file plays through:
// the page's renderer process (the page and its worker), the whole
// browser, the page's JavaScript heap and the worker's WebAssembly memory.
// Frames past 2 GiB are checked against the tool's decode of them.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const testsWeb = join(here, '..', '..', 'tests', 'web');
const { chromium } = createRequire(join(testsWeb, 'package.json'))('playwright-core');
const { serveSite } = await import(join(testsWeb, 'static_server.mjs'));
const { Tool, makeLargeCapture } = await import(join(testsWeb, 'fixtures.mjs'));

const CHROMIUM = '/usr/lib/chromium/chromium';
const OPEN_LIMIT_MS = 2000;
const MEMORY_LIMIT = 300 * 2 ** 20;
const SAMPLE_MS = 200;

const [siteArg, toolArg, opensArg] = process.argv.slice(2);
const opens = Number(opensArg ?? 5);
const tool = new Tool(resolve(toolArg));

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const spread = (values, unit, digits = 0) =>
  `median ${median(values).toFixed(digits)} ${unit} (${Math.min(...values).toFixed(digits)} - ` +
  `${Math.max(...values).toFixed(digits)})`;
const mib = (bytes) => `${(bytes / 2 ** 20).toFixed(0)} MiB`;

function readOr(path, fallback) {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return fallback;
  }
}

// Every process with its parent, from /proc.
function processTree() {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = readOr(`/proc/${name}/stat`, '');
    if (!stat) continue;
    const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(name));
  }
  return children;
}

function isChromium(pid) {
  try {
    return readlinkSync(`/proc/${pid}/exe`) === CHROMIUM;
  } catch {
    return false;
  }
}

// The browser's processes (those this program started and theirs): PSS and
// RSS of each, and which one runs a dedicated worker: the page's renderer,
// since the page is the only one with a worker.
function browserMemory() {
  const children = processTree();
  const roots = (children.get(process.pid) ?? []).filter(isChromium);
  const all = [];
  const walk = (pid) => {
    all.push(pid);
    for (const child of children.get(pid) ?? []) walk(child);
  };
  roots.forEach(walk);
  let total = 0;
  let page = null;
  for (const pid of all) {
    const rollup = readOr(`/proc/${pid}/smaps_rollup`, '');
    const pss = Number(rollup.match(/^Pss:\s+(\d+)/m)?.[1] ?? 0) * 1024;
    const rss = Number(rollup.match(/^Rss:\s+(\d+)/m)?.[1] ?? 0) * 1024;
    total += pss;
    let threads = [];
    try {
      threads = readdirSync(`/proc/${pid}/task`);
    } catch { /* gone */ }
    if (threads.some((tid) => readOr(`/proc/${pid}/task/${tid}/comm`, '').startsWith('DedicatedWorker'))) {
      page = { pss, rss };
    }
  }
  return { total, page };
}

// The page's own view: its JavaScript heap (CDP) and the worker's
// WebAssembly memory.
async function pageMemory(cdp, worker) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  const heap = metrics.find((m) => m.name === 'JSHeapTotalSize').value;
  const wasm = worker ? await worker.evaluate(() => (api ? api.module.HEAPU8.length : 0)) : 0;
  return { heap, wasm };
}

// Picks the file and resolves to the time, in the page, from the input's
// change event to the first frame's number on the canvas.
async function timedOpen(page, path) {
  const shown = page.evaluate(() => new Promise((done) => {
    const input = document.getElementById('file');
    const canvas = document.getElementById('frame');
    input.value = '';
    canvas.dataset.frame = '-1';
    let picked = null;
    document.addEventListener('change', () => { picked = performance.now(); }, { capture: true, once: true });
    const observer = new MutationObserver(() => {
      if (canvas.dataset.frame !== '0') return;
      observer.disconnect();
      done(performance.now() - picked);
    });
    observer.observe(canvas, { attributes: true, attributeFilter: ['data-frame'] });
  }));
  await page.setInputFiles('#file', path);
  return shown;
}

// Plays from frame 0 to the end, sampling the memory as it goes, and says
// the peaks.
async function playThrough(page, cdp, worker, video, empty, when) {
  await page.keyboard.press('Home');
  await page.waitForFunction(() => document.getElementById('frame').dataset.frame === '0');
  await page.click('#play');
  const samples = [];
  const startedAt = Date.now();
  while (await page.getAttribute('#play', 'aria-label') === 'Pause') {
    const { total, page: renderer } = browserMemory();
    samples.push({ total, renderer, ...await pageMemory(cdp, worker) });
    await new Promise((done) => setTimeout(done, SAMPLE_MS));
    if (Date.now() - startedAt > 4 * 60 * 1000) throw new Error('playback did not end');
  }
  const played = (Date.now() - startedAt) / 1000;
  const peak = (pick) => Math.max(...samples.map(pick));
  const clock = await page.getAttribute('#frame', 'data-clock');
  const dropped = await page.getAttribute('#frame', 'data-dropped');
  console.log(`played ${video.frames} frames (${when}) in ${played.toFixed(1)} s (clock: ${clock}, ${dropped} ` +
    `frames dropped), ${samples.length} samples of the memory:`);
  const rendererPeak = peak((s) => s.renderer.pss);
  console.log(`  the page's renderer (page and worker): peak ${mib(rendererPeak)} PSS, ` +
    `${(rendererPeak / MEMORY_LIMIT).toFixed(2)}x the ${mib(MEMORY_LIMIT)} limit ` +
    `(median ${mib(median(samples.map((s) => s.renderer.pss)))}; RSS peak ${mib(peak((s) => s.renderer.rss))})`);
  console.log(`  the whole browser: peak ${mib(peak((s) => s.total))} PSS, ` +
    `${mib(peak((s) => s.total) - empty.total)} over the browser before opening`);
  console.log(`  the page's JavaScript heap: peak ${mib(peak((s) => s.heap))}; ` +
    `the worker's WebAssembly memory: peak ${mib(peak((s) => s.wasm))}`);
}

function dropFromCache(path) {
  execFileSync('dd', [`if=${path}`, 'iflag=nocache', 'count=0', 'status=none']);
}

async function canvasMatchesTool(page, path, frame, folder) {
  await page.$eval('#seek', (seek, f) => {
    seek.value = String(f);
    seek.dispatchEvent(new Event('input', { bubbles: true }));
  }, frame);
  await page.waitForFunction((f) => document.getElementById('frame').dataset.frame === String(f), frame,
    { timeout: 20000 });
  const shown = Buffer.from(await page.evaluate(() => {
    const canvas = document.getElementById('frame');
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let text = '';
    for (let i = 0; i < data.length; i += 4) text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    return btoa(text);
  }), 'base64');
  return Buffer.compare(shown, Buffer.from(tool.frameRgb(path, frame, folder).rgb)) === 0;
}

const folder = mkdtempSync(join(tmpdir(), 'vavirave-large-'));
const server = await serveSite(resolve(siteArg));
const browser = await chromium.launch({
  executablePath: CHROMIUM,
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
let failed = false;
try {
  const made = Date.now();
  const file = makeLargeCapture(tool, folder);
  const { video } = tool.info(file.path);
  const bytes = statSync(file.path).size;
  console.log(`${file.name}: ${(bytes / 1e9).toFixed(2)} GB, ${video.frames} frames of ${video.width}x${video.height}, ` +
    `made in ${((Date.now() - made) / 1000).toFixed(0)} s`);
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const workerReady = page.waitForEvent('worker');
  await page.goto(`${server.origin}/`);
  const worker = await workerReady;
  await page.waitForFunction(() => document.getElementById('file') !== null);
  const empty = browserMemory();
  console.log(`before opening: the page's renderer ${mib(empty.page.pss)} (PSS; RSS ${mib(empty.page.rss)}), ` +
    `the browser ${mib(empty.total)} (PSS of all its processes)`);

  const cold = [];
  const warm = [];
  for (let i = 0; i < opens; i++) {
    dropFromCache(file.path);
    cold.push(await timedOpen(page, file.path));
    if (i === 0) await playThrough(page, cdp, worker, video, empty, 'opened once');
    warm.push(await timedOpen(page, file.path));
    console.log(`open ${i + 1}: frame 0 shown ${cold.at(-1).toFixed(0)} ms (cold), ${warm.at(-1).toFixed(0)} ms (warm) ` +
      'after the file was picked');
  }
  console.log(`open to first frame, cold: ${spread(cold, 'ms')}, ${(median(cold) / OPEN_LIMIT_MS).toFixed(2)}x the ` +
    `${OPEN_LIMIT_MS} ms limit; warm: ${spread(warm, 'ms')}, ${(median(warm) / OPEN_LIMIT_MS).toFixed(2)}x`);


  await playThrough(page, cdp, worker, video, empty, `after ${2 * opens} opens`);
  // Last, as reading the canvas back takes memory of its own.
  for (const frame of [video.frames - 1, Math.floor(video.frames * 0.8)]) {
    if (!await canvasMatchesTool(page, file.path, frame, folder)) {
      failed = true;
      console.error(`FAIL: ${file.name} frame ${frame}: the canvas differs from vavirave decode --depth 24`);
    }
  }
  if (errors.length > 0) {
    failed = true;
    console.error(`FAIL: console errors: ${errors.join(' | ')}`);
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(folder, { recursive: true, force: true });
}
if (failed) process.exit(1);
