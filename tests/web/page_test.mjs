// The page in headless Chromium (Debian's), driven by playwright-core:
// node tests/web/page_test.mjs SITE_DIR VAVIRAVE [RUNS]
// Each run serves the site on a port of its own, opens every fixture and
// checks what the page shows and saves against what the tool writes.
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { check, runBrowserTest } from './browser_runs.mjs';
import { Tool, makeFixtures, makeLargeFile } from './fixtures.mjs';
import { serveSite } from './static_server.mjs';

const [siteArg, toolArg, runsArg] = process.argv.slice(2);
const site = resolve(siteArg);
const tool = new Tool(resolve(toolArg));
const runs = Number(runsArg ?? 1);

async function shownFrame(page) {
  return Number(await page.getAttribute('#frame', 'data-frame'));
}

async function waitForFrame(page, frame) {
  await page.waitForFunction((f) => document.getElementById('frame').dataset.frame === String(f), frame,
    { timeout: 20000 });
}

// The canvas's pixels as RGB, top row first.
async function canvasRgb(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('frame');
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let text = '';
    for (let i = 0; i < data.length; i += 4) text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    return btoa(text);
  });
  return new Uint8Array(Buffer.from(base64, 'base64'));
}

// Picks the file, or drops it on the page as a person would.
async function openFile(page, file, how) {
  await page.evaluate(() => { document.getElementById('frame').dataset.frame = '-1'; });
  if (how === 'drop') {
    const dataTransfer = await page.evaluateHandle(([name, base64]) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
      return transfer;
    }, [file.name, readFileSync(file.path).toString('base64')]);
    await page.dispatchEvent('#drop', 'dragover', { dataTransfer });
    await page.dispatchEvent('#drop', 'drop', { dataTransfer });
  } else {
    await page.setInputFiles('#file', file.path);
  }
  await waitForFrame(page, 0);
}

async function comparePixels(page, file, frame, folder) {
  const expected = tool.frameRgb(file.path, frame, folder);
  const shown = await canvasRgb(page);
  check(Buffer.compare(Buffer.from(shown), Buffer.from(expected.rgb)) === 0,
    `${file.name} frame ${frame}: the canvas equals vavirave decode --depth 24`);
}

async function saveAndCompare(page, file, button, expected, what) {
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 60000 }), page.click(button)]);
  const bytes = readFileSync(await download.path());
  check(Buffer.compare(bytes, expected) === 0, `${file.name}: ${what} is byte for byte what the tool writes`);
}

// The repaired file under its name, byte for byte what repair writes, and
// the status line saying what repair's own line says: what was found, what
// the copy holds and what it lacks.
async function checkRepairedSave(page, file, folder) {
  const native = tool.repair(file.path, join(folder, 'tool-repaired.avi'));
  const name = file.name.replace(/\.avi$/, '-repaired.avi');
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 60000 }), page.click('#save-repaired')]);
  check(download.suggestedFilename() === name, `${file.name}: the repaired file is named ${name} (${download.suggestedFilename()})`);
  check(Buffer.compare(readFileSync(await download.path()), native.bytes) === 0,
    `${file.name}: the repaired file is byte for byte what repair writes`);
  const whole = native.line.match(/^\S+: (.*) from \S+ \((.*)\)\n$/);
  const lacking = native.line.match(/^vavirave: \S+: (.*); \S+ holds (.*), and lacks (.*)\n$/);
  const [holds, found, lacks] = whole ? [whole[1], whole[2], ''] : [lacking[2], lacking[1], lacking[3]];
  const expected = `Saved ${name}, the repaired copy of ${file.name}: ${holds} (${found})` + (lacks ? `; it lacks ${lacks}.` : '.');
  await page.waitForFunction((n) => document.getElementById('status').textContent.startsWith(`Saved ${n}`), name);
  const status = await page.textContent('#status');
  check(status === expected, `${file.name}: the page says "${expected}" (it says "${status}")`);
  check(await page.$eval('#status', (line) => line.classList.contains('error')) === Boolean(lacks),
    `${file.name}: the status is an error exactly when the repaired copy lacks something`);
}

// A long save cancelled: the bar shows its progress, Cancel ends it, and
// nothing is downloaded.
async function checkCancelledSave(page, file) {
  let downloads = 0;
  const counted = () => downloads++;
  page.on('download', counted);
  await page.click('#save-repaired');
  await page.waitForFunction(() => Number(document.getElementById('save-bar').value) > 0, null, { timeout: 60000 });
  check(await page.isVisible('#save-cancel'), `${file.name}: the save shows its Cancel button`);
  await page.click('#save-cancel');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Save cancelled'), null,
    { timeout: 60000 });
  check(await page.isHidden('#save-progress'), `${file.name}: the progress bar is gone after Cancel`);
  page.off('download', counted);
  check(downloads === 0, `${file.name}: a cancelled save downloads nothing`);
}

// The page's PNG and the tool's decode to PNG, decoded by Chromium itself.
async function comparePng(page, file, frame, folder) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-png')]);
  const pagePng = readFileSync(await download.path());
  const toolPng = tool.decode(file.path, join(folder, 'tool.png'), ['--frame', String(frame)]);
  const same = await page.evaluate(async ([a, b]) => {
    const pixels = async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height).data;
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    return x.length === y.length && x.every((v, i) => v === y[i]);
  }, [pagePng.toString('base64'), toolPng.toString('base64')]);
  check(same, `${file.name}: the PNG of frame ${frame} holds the pixels of the tool's PNG`);
}

// Plays from frame 0 to the last frame: when each frame first appeared, in
// the page's clock, by its number (frames the page skipped to keep up
// with the clock are missing).
async function playThrough(page, frames) {
  await page.keyboard.press('Home');
  await waitForFrame(page, 0);
  return page.evaluate((last) => new Promise((done) => {
    const canvas = document.getElementById('frame');
    const seen = {};
    const observer = new MutationObserver(() => {
      const frame = Number(canvas.dataset.frame);
      if (!(frame in seen)) seen[frame] = performance.now();
      if (frame === last) {
        observer.disconnect();
        done(seen);
      }
    });
    observer.observe(canvas, { attributes: true, attributeFilter: ['data-frame'] });
    document.getElementById('play').click();
  }), frames - 1);
}

// Plays from frame 0 and times, in the page, frame 1 and the last frame
// appearing; between them lie frames - 2 frame times.
async function checkPlayback(page, file, info) {
  const frames = info.video.frames;
  const fps = info.video.rate / info.video.scale;
  const times = await playThrough(page, frames);
  const first = times[1] ?? times[Math.min(...Object.keys(times).map(Number).filter((f) => f > 0))];
  const seconds = (times[frames - 1] - first) / 1000;
  const expected = (frames - 2) / fps;
  check(Math.abs(seconds - expected) <= 2 / fps,
    `${file.name}: playback reached the last frame in ${seconds.toFixed(3)} s after frame 1, expected ${expected.toFixed(3)} s ± 2 frames`);
  await page.waitForFunction(() => document.getElementById('play').getAttribute('aria-label') === 'Play');
  if (file.kind === 'sound') {
    check(await page.getAttribute('#frame', 'data-clock') === 'sound', `${file.name}: the sound's clock drove the pictures`);
  }
}

// A large OpenDML file: its first frame, one by the seek bar, and the last,
// from its second RIFF part.
async function checkLargeFile(page, file, folder) {
  const { video } = tool.info(file.path);
  const frames = video.frames;
  const start = Date.now();
  await openFile(page, file, 'pick');
  console.log(`${file.name}: frame 0 shown ${Date.now() - start} ms after the file was given`);
  await comparePixels(page, file, 0, folder);
  await seekTo(page, Math.floor(frames / 3));
  await comparePixels(page, file, Math.floor(frames / 3), folder);
  await page.locator('#frame').click();
  await page.keyboard.press('End');
  await waitForFrame(page, frames - 1);
  await comparePixels(page, file, frames - 1, folder);
  // How 1080p playback keeps up is a speed, reported rather than checked:
  // the frames after 0 (shown before playing) that never appeared.
  const seen = await playThrough(page, frames);
  await page.waitForFunction(() => document.getElementById('play').getAttribute('aria-label') === 'Play');
  const skipped = [...Array(frames).keys()].slice(1).filter((frame) => !(frame in seen));
  console.log(`${file.name}: playback at ${video.rate / video.scale} fps skipped ${skipped.length} of frames ` +
    `1 to ${frames - 1}${skipped.length ? ` (${skipped.join(', ')})` : ''}`);
  await checkCancelledSave(page, file);
}

// A file that is no AVI file: the page says why, as the tool does, and
// offers nothing to play or save.
async function checkUnreadable(page, file) {
  const reason = tool.info(file.path).error.replace(`${file.path}: `, '');
  await page.setInputFiles('#file', file.path);
  await page.waitForFunction((name) => document.getElementById('status').textContent.startsWith(`${name} cannot be played`),
    file.name);
  const status = await page.textContent('#status');
  check(status.includes(reason), `${file.name}: the page says "${reason}" (it says "${status}")`);
  check(await page.isDisabled('#play') && await page.isDisabled('#save-avi24') && await page.isDisabled('#save-repaired'),
    `${file.name}: nothing to play or save`);
}

async function seekTo(page, frame) {
  await page.$eval('#seek', (seek, f) => {
    seek.value = String(f);
    seek.dispatchEvent(new Event('input', { bubbles: true }));
  }, frame);
  await waitForFrame(page, frame);
}

async function checkFile(page, file, folder, how) {
  const info = tool.info(file.path);
  const frames = info.video.frames;
  await openFile(page, file, how);
  await comparePixels(page, file, 0, folder);
  // Stepping, by the buttons and the keys.
  await page.click('#forward');
  await waitForFrame(page, 1);
  await page.keyboard.press('ArrowRight');
  await waitForFrame(page, 2);
  await page.keyboard.press('ArrowLeft');
  await waitForFrame(page, 1);
  await page.click('#back');
  await waitForFrame(page, 0);
  // A middle frame by the seek bar, then by its number.
  const middle = Math.floor(frames / 2);
  await seekTo(page, middle);
  await comparePixels(page, file, middle, folder);
  await page.fill('#frame-number', String(middle - 3));
  await page.press('#frame-number', 'Enter');
  await waitForFrame(page, middle - 3);
  await page.locator('#frame').click();  // focus off the number field, for the keys
  await page.keyboard.press('End');
  await waitForFrame(page, frames - 1);
  await comparePixels(page, file, frames - 1, folder);
  await page.keyboard.press('Shift+ArrowLeft');
  await waitForFrame(page, Math.max(0, frames - 1 - Math.round(info.video.rate / info.video.scale)));
  await comparePng(page, file, await shownFrame(page), folder);

  await saveAndCompare(page, file, '#save-avi24', tool.decode(file.path, join(folder, 'tool24.avi'), []), 'the 24-bit AVI file');
  await saveAndCompare(page, file, '#save-avi16', tool.decode(file.path, join(folder, 'tool16.avi'), ['--depth', '16']),
    'the 16-bit AVI file');
  await saveAndCompare(page, file, '#save-y4m', tool.decode(file.path, join(folder, 'tool.y4m'), []), 'the Y4M file');
  if (file.kind === 'sound') {
    tool.decode(file.path, join(folder, 'tool-sound.y4m'), ['--audio', join(folder, 'tool.wav')]);
    const expected = readFileSync(join(folder, 'tool.wav'));
    await saveAndCompare(page, file, '#save-wav', expected, 'the WAV file');
  }
  await checkRepairedSave(page, file, folder);
  if (file.kind === 'damaged') {
    const damage = await page.$$eval('#damage-list li', (items) => items.length);
    check(damage > 0, `${file.name}: the panel lists the damage`);
    check(await page.isVisible('#damage'), `${file.name}: the damage is shown`);
  }
  await checkPlayback(page, file, info);
}

async function oneRun(browser, files, folder) {
  const server = await serveSite(site);
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 720 } });
  const outside = [];
  const errors = [];
  context.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(`${server.origin}/`) && !url.startsWith('blob:') && !url.startsWith('data:')) outside.push(url);
  });
  const page = await context.newPage();
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('worker', (worker) => {
    worker.on('console', (message) => { if (message.type() === 'error') errors.push(`worker: ${message.text()}`); });
  });
  try {
    await page.goto(`${server.origin}/`);
    for (const [i, file] of files.entries()) {
      if (file.kind === 'large') {
        await checkLargeFile(page, file, folder);
      } else if (file.kind === 'unreadable') {
        await checkUnreadable(page, file);
      } else {
        await checkFile(page, file, folder, i === 0 ? 'drop' : 'pick');
      }
    }
  } finally {
    await context.close();
    await server.close();
  }
  check(outside.length === 0, `no request outside the page's origin (${outside.join(', ')})`);
  check(errors.length === 0, `no console errors (${errors.join(' | ')})`);
  const unknown = server.requests.filter((path) => path !== '/' && !path.match(/^\/[a-z_]+\.(html|css|js|wasm)$/));
  check(unknown.length === 0, `only the site's own files are asked for (${unknown.join(', ')})`);
}

await runBrowserTest({
  name: 'page test',
  runs,
  args: ['--autoplay-policy=no-user-gesture-required'],
  prepare: (folder) => [...makeFixtures(tool, folder), makeLargeFile(tool, folder)],
  oneRun: (browser, files, folder) => oneRun(browser, files, folder),
});
