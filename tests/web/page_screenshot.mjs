// The README's picture of the page: the demo's compressed clip open at its
// middle frame, at 1280x720, in headless Chromium (Debian's):
//   node tests/web/page_screenshot.mjs SITE_DIR VAVIRAVE OUT.png
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

import { Tool, makeFixtures } from './fixtures.mjs';
import { serveSite } from './static_server.mjs';

const [siteArg, toolArg, outArg] = process.argv.slice(2);
const folder = mkdtempSync(join(tmpdir(), 'vavirave-screenshot-'));
const server = await serveSite(resolve(siteArg));
const browser = await chromium.launch({ executablePath: '/usr/lib/chromium/chromium', args: ['--no-sandbox'] });
try {
  const file = makeFixtures(new Tool(resolve(toolArg)), folder).find((f) => f.name === 'compressed.avi');
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await page.goto(`${server.origin}/`);
  await page.setInputFiles('#file', file.path);
  await page.waitForFunction(() => document.getElementById('frame').dataset.frame === '0');
  const middle = await page.$eval('#seek', (seek) => Math.floor((Number(seek.max) + 1) / 2));
  await page.$eval('#seek', (seek, f) => {
    seek.value = String(f);
    seek.dispatchEvent(new Event('input', { bubbles: true }));
  }, middle);
  await page.waitForFunction((f) => document.getElementById('frame').dataset.frame === String(f), middle);
  await page.mouse.move(0, 0);
  await page.screenshot({ path: resolve(outArg) });
} finally {
  await browser.close();
  await server.close();
  rmSync(folder, { recursive: true, force: true });
}
