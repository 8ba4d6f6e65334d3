// 1080p decoding through the driver: the WebAssembly build under node and
// in a Chromium worker against the native build's plain routines, in one
// run, interleaved (the order turned each round), each timing its own loop.
//   node web/bench/run_decode_bench.mjs NATIVE_BENCH WASM_DIR [ROUNDS]
// WASM_DIR holds vavirave_decode_bench.js (node) and
// vavirave_decode_bench_worker.js (the browser's); Chromium is Debian's,
// driven by the playwright-core of tests/web. Prints, per variant,
// milliseconds a frame for each and each WebAssembly run's speed as a share
// of the native one: the median of the rounds and their spread (lowest to
// highest).
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const testsWeb = join(here, '..', '..', 'tests', 'web');
const { chromium } = createRequire(join(testsWeb, 'package.json'))('playwright-core');
const { serveSite } = await import(join(testsWeb, 'static_server.mjs'));

const [native, wasmDir, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 9);
const ARGS = ['8', '5'];  // frames a sample, samples a run

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const sampleOf = (line) => median(line.trim().split(/\s+/).map(Number));

const site = mkdtempSync(join(tmpdir(), 'vavirave-bench-'));
for (const file of ['bench.html', 'bench_worker.js']) copyFileSync(join(here, file), join(site, file));
copyFileSync(join(resolve(wasmDir), 'vavirave_decode_bench_worker.js'), join(site, 'vavirave_decode_bench_worker.js'));
const server = await serveSite(site);
const browser = await chromium.launch({ executablePath: '/usr/lib/chromium/chromium', args: ['--no-sandbox'] });
const page = await browser.newPage();
await page.goto(`${server.origin}/bench.html`);

// The peer is the native plain routines: without VAVIRAVE_PLAIN the native
// build would run its AVX2 twins where the processor has them.
const plainEnv = { ...process.env, VAVIRAVE_PLAIN: '1' };
const runs = {
  native: async (variant) => sampleOf(execFileSync(native, [variant, ...ARGS], { encoding: 'utf8', env: plainEnv })),
  node: async (variant) => sampleOf(execFileSync(process.execPath,
    [join(resolve(wasmDir), 'vavirave_decode_bench.js'), variant, ...ARGS], { encoding: 'utf8' })),
  chromium: async (variant) => sampleOf(await page.evaluate((args) => runBench(args), [variant, ...ARGS])),
};
const kinds = Object.keys(runs);

try {
  console.log('1080p frames through ICDecompress: ms a frame (median of the rounds); speed against the native plain build');
  console.log('variant      native ms  node ms  chromium ms   node ratio (min - max)   chromium ratio (min - max)');
  for (const variant of ['truncated', 'packed', 'compressed']) {
    const times = Object.fromEntries(kinds.map((kind) => [kind, []]));
    for (let round = 0; round < rounds; round++) {
      // Each round starts with another of the three.
      for (let i = 0; i < kinds.length; i++) {
        const kind = kinds[(round + i) % kinds.length];
        times[kind].push(await runs[kind](variant));
      }
    }
    const ratio = (kind) => times.native.map((n, i) => n / times[kind][i]);
    const column = (values) => `${median(values).toFixed(2)} (${Math.min(...values).toFixed(2)} - ${Math.max(...values).toFixed(2)})`;
    console.log(`${variant.padEnd(12)} ${median(times.native).toFixed(3).padStart(9)} ${median(times.node).toFixed(3).padStart(8)}` +
      ` ${median(times.chromium).toFixed(3).padStart(12)}   ${column(ratio('node')).padEnd(22)}   ${column(ratio('chromium'))}`);
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(site, { recursive: true, force: true });
}
