// 1080p decoding through the driver: the WebAssembly build under node
// against the native build's plain routines, in one run, interleaved (the
// order swapped each round), each program timing its own loop.
//   node web/bench/run_decode_bench.mjs NATIVE_BENCH WASM_BENCH_JS [ROUNDS]
// Prints, per variant, milliseconds a frame for each and the WebAssembly
// build's speed as a share of the native one: the median of the rounds and
// their spread (lowest to highest).
import { execFileSync } from 'node:child_process';

const [native, wasm, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 9);
const FRAMES = '8';
const SAMPLES = '5';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

function sample(command, args) {
  const out = execFileSync(command, args, { encoding: 'utf8' });
  return median(out.trim().split(/\s+/).map(Number));
}

const runNative = (variant) => sample(native, [variant, FRAMES, SAMPLES]);
const runWasm = (variant) => sample(process.execPath, [wasm, variant, FRAMES, SAMPLES]);

console.log('1080p frames through ICDecompress, ms a frame (median of each round), wasm speed / native plain speed');
console.log('variant      native ms   wasm ms   ratio (median)   spread (min - max)');
for (const variant of ['truncated', 'packed', 'compressed']) {
  const nativeMs = [];
  const wasmMs = [];
  const ratios = [];
  for (let round = 0; round < rounds; round++) {
    let n;
    let w;
    if (round % 2 === 0) {
      n = runNative(variant);
      w = runWasm(variant);
    } else {
      w = runWasm(variant);
      n = runNative(variant);
    }
    nativeMs.push(n);
    wasmMs.push(w);
    ratios.push(n / w);
  }
  console.log(`${variant.padEnd(12)} ${median(nativeMs).toFixed(3).padStart(9)} ${median(wasmMs).toFixed(3).padStart(9)}` +
    `   ${median(ratios).toFixed(2).padStart(14)}   ${Math.min(...ratios).toFixed(2)} - ${Math.max(...ratios).toFixed(2)}`);
}
