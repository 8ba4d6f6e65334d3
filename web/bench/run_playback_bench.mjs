// 1080p 30 fps playback in the page: how many frames never reached the
// canvas while the file played through, in Debian's Chromium driven by the
// playwright-core of tests/web, over several plays.
//   node web/bench/run_playback_bench.mjs SITE_DIR VAVIRAVE [PLAYS]
// Prints each play's dropped frames (those after frame 0 that were never
// shown, beside the page's own count) and the median with its spread
// (lowest to highest).
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const testsWeb = join(here, '..', '..', 'tests', 'web');
const { chromium } = createRequire(join(testsWeb, 'package.json'))('playwright-core');
const { serveSite } = await import(join(testsWeb, 'static_server.mjs'));
const { Tool, makeLargeFile } = await import(join(testsWeb, 'fixtures.mjs'));

const [siteArg, toolArg, playsArg] = process.argv.slice(2);
const plays = Number(playsArg ?? 9);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const folder = mkdtempSync(join(tmpdir(), 'vavirave-playback-'));
const server = await serveSite(resolve(siteArg));
const browser = await chromium.launch({
  executablePath: '/usr/lib/chromium/chromium',
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
try {
  const file = makeLargeFile(new Tool(resolve(toolArg)), folder);
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await page.goto(`${server.origin}/`);
  await page.setInputFiles('#file', file.path);
  await page.waitForFunction(() => document.getElementById('frame').dataset.frame === '0');
  const frames = await page.$eval('#seek', (seek) => Number(seek.max) + 1);
  const dropped = [];
  for (let play = 0; play < plays; play++) {
    await page.keyboard.press('Home');
    await page.waitForFunction(() => document.getElementById('frame').dataset.frame === '0');
    const seen = await page.evaluate((last) => new Promise((done) => {
      const canvas = document.getElementById('frame');
      const shown = new Set();
      const observer = new MutationObserver(() => {
        const frame = Number(canvas.dataset.frame);
        shown.add(frame);
        if (frame === last) {
          observer.disconnect();
          done(shown.size);
        }
      });
      observer.observe(canvas, { attributes: true, attributeFilter: ['data-frame'] });
      document.getElementById('play').click();
    }), frames - 1);
    await page.waitForFunction(() => document.getElementById('play').getAttribute('aria-label') === 'Play');
    dropped.push(frames - 1 - seen);
    const counted = await page.getAttribute('#frame', 'data-dropped');
    console.log(`play ${play + 1}: ${frames - 1 - seen} of frames 1 to ${frames - 1} dropped (the page counted ${counted})`);
  }
  console.log(`1080p ${frames} frames at 30 fps: dropped frames a play, median ${median(dropped)} ` +
    `(${Math.min(...dropped)} - ${Math.max(...dropped)}) over ${plays} plays`);
} finally {
  await browser.close();
  await server.close();
  rmSync(folder, { recursive: true, force: true });
}
