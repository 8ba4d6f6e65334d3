// What every browser test shares: Debian's Chromium, a check that counts
// failures, a temporary folder of the test's own, and a number of runs
// (the last argument) each reported, so that a flaky check shows.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

export const CHROMIUM = '/usr/lib/chromium/chromium';

let failures = 0;
export function check(condition, what) {
  if (!condition) {
    failures++;
    console.error(`FAIL: ${what}`);
  }
}

// prepare(folder) makes the fixtures; oneRun(browser, fixtures, folder, index) checks them once.
export async function runBrowserTest({ name, runs, args = [], prepare, oneRun }) {
  const folder = mkdtempSync(join(tmpdir(), 'vavirave-web-'));
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox', ...args] });
  try {
    const fixtures = prepare(folder);
    for (let i = 0; i < runs; i++) {
      const before = failures;
      await oneRun(browser, fixtures, folder, i);
      if (runs > 1) console.log(`run ${i + 1}: ${failures === before ? 'ok' : 'FAILED'}`);
    }
  } finally {
    await browser.close();
    rmSync(folder, { recursive: true, force: true });
  }
  if (failures > 0) {
    console.error(`${failures} checks failed`);
    process.exit(1);
  }
  console.log(`${name}: all checks passed`);
}
