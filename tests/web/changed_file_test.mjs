// A file changed on disk after the page opened it (a capture still being
// written, a disk unplugged): the browser refuses to read it further, and
// the page says so in the tool's words and opens the next file as usual.
// node tests/web/changed_file_test.mjs SITE_DIR VAVIRAVE [RUNS]
import { copyFileSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { check, runBrowserTest } from './browser_runs.mjs';
import { run } from './fixtures.mjs';
import { serveSite } from './static_server.mjs';

const [siteArg, toolArg, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 1);

async function pick(page, path) {
  await page.evaluate(() => { document.getElementById('frame').dataset.frame = '-1'; });
  await page.setInputFiles('#file', path);
  await page.waitForFunction(() => document.getElementById('frame').dataset.frame === '0', null, { timeout: 20000 });
}

async function oneRun(browser, folder, index) {
  const server = await serveSite(resolve(siteArg));
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(String(error)));
  try {
    await page.goto(`${server.origin}/`);
    const changing = join(folder, `changing-${index}.avi`);
    copyFileSync(join(folder, 'demo', 'compressed.avi'), changing);
    await pick(page, changing);
    // New bytes and a new time: the File the page holds is stale.
    const bytes = readFileSync(changing);
    bytes[bytes.length - 100] ^= 1;
    writeFileSync(changing, bytes);
    const later = new Date(Date.now() + 60000);
    utimesSync(changing, later, later);
    await page.click('#forward');
    const expected = `Frame 1: changing-${index}.avi: cannot read: I/O error`;
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Frame 1:'), null,
      { timeout: 20000 });
    check(await page.textContent('#status') === expected,
      `a changed file: the page says "${expected}" (it says "${await page.textContent('#status')}")`);
    check(await page.$eval('#status', (line) => line.classList.contains('error')), 'a changed file: shown as an error');
    await pick(page, join(folder, 'demo', 'packed.avi'));
    check((await page.textContent('#status')).startsWith('packed.avi: '),
      `the next file opens as usual (the page says "${await page.textContent('#status')}")`);
  } finally {
    await page.close();
    await server.close();
  }
  check(errors.length === 0, `no console errors (${errors.join(' | ')})`);
}

await runBrowserTest({
  name: 'changed file test',
  runs,
  prepare: (folder) => run(resolve(toolArg), ['demo', '--output', join(folder, 'demo'), '--speed-frames', '1'],
    { stdio: 'ignore' }),
  oneRun: (browser, fixtures, folder, index) => oneRun(browser, folder, index),
});
