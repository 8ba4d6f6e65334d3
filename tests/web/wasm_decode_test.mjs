// The page's module under node against the native tool, byte for byte:
// node tests/web/wasm_decode_test.mjs WASM_DIR VAVIRAVE
// Every variant, widths that are no multiple of 4, "ZUDA" files, the demo's
// clips, a damaged and a cut file: the 16 and 24-bit AVI files, the Y4M
// stream and the repaired file the page saves, and what info and repair
// say, are what the native build writes.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';

import { Tool, makeCodecFixtures, makeFixtures } from './fixtures.mjs';

const [wasmDir, toolArg] = process.argv.slice(2);
const tool = new Tool(resolve(toolArg));
const moduleFile = join(resolve(wasmDir), 'vavirave-node.js');
const createModule = createRequire(import.meta.url)(moduleFile);
const module = await createModule({
  wasmBinary: readFileSync(moduleFile.replace(/\.js$/, '.wasm')),
  print: () => {},
  printErr: () => {},
});
const c = (name, result, args) => module.cwrap(name, result, args);
const api = {
  error: c('vv_error', 'string', []),
  facts: c('vv_facts', 'string', []),
  open: c('vv_open', 'number', ['string']),
  saveBegin: c('vv_save_begin', 'number', ['number', 'string']),
  saveStep: c('vv_save_step', 'number', ['number']),
  saveEnd: c('vv_save_end', null, []),
};

let failures = 0;
let checks = 0;
function check(condition, what) {
  checks++;
  if (!condition) {
    failures++;
    console.error(`FAIL: ${what}`);
  }
}

// The panel's facts say what info says of the same file.
function checkFacts(name, facts, info) {
  const same = (what, a, b) => check(JSON.stringify(a) === JSON.stringify(b),
    `${name}: ${what} as info says (${JSON.stringify(a)} against ${JSON.stringify(b)})`);
  for (const key of ['bytes', 'riffParts', 'index']) same(key, facts[key], info[key]);
  const video = ({ fps, ...rest }) => rest;
  same('the video', facts.video, video(info.video));
  same('the driver', facts.driver.accepts, info.driver.accepts);
  same('the streams', facts.streams.map((s) => [s.index, s.type, s.handler, s.audio?.formatTag, s.audio?.channels]),
    info.streams.map((s) => [s.index, s.type, s.handler, s.audio?.formatTag, s.audio?.channels]));
  // info lists the reader's damage first, then what it finds of the frames.
  same('the damage', facts.damage, info.damage.slice(0, facts.damage.length));
}

const folder = mkdtempSync(join(tmpdir(), 'vavirave-wasm-'));
module.FS.mkdir('/files');
module.FS.mount(module.NODEFS, { root: folder }, '/files');
module.FS.mkdir('/out');

function pageSave(kind, path) {
  const out = `/out/${basename(path)}-${kind}`;
  if (api.saveBegin(kind, out) !== 0) return null;
  let state;
  while ((state = api.saveStep(64)) === 0);
  api.saveEnd();
  if (state < 0) return null;
  const bytes = Buffer.from(module.FS.readFile(out));
  module.FS.unlink(out);
  return bytes;
}

// The repaired file is repair's, byte for byte, and the panel's clauses
// are those of repair's line.
function checkRepair(name, path) {
  const native = tool.repair(path, join(folder, 'native-repaired.avi'));
  const saved = pageSave(4, path);
  check(saved !== null && Buffer.compare(saved, native.bytes) === 0, `${name}: the repaired file is repair's`);
  const { repair } = JSON.parse(api.facts());
  for (const clause of [repair.holds, repair.found, repair.lacks].filter((c) => c)) {
    check(native.line.includes(clause), `${name}: repair's line says "${clause}" (it says "${native.line.trim()}")`);
  }
  check(Boolean(repair.lacks) === native.line.includes(' lacks '), `${name}: the page and repair agree on a loss`);
}

try {
  const files = [...makeCodecFixtures(tool, folder), ...makeFixtures(tool, folder).map((f) => f.path)];
  for (const path of files) {
    const name = basename(path);
    const inside = `/files/${name}`;
    const toolInfo = tool.info(path);
    if (toolInfo.error) {
      check(api.open(inside) !== 0 && api.error().replaceAll(inside, path) === toolInfo.error,
        `${name}: refused with the tool's reason (${api.error()})`);
      continue;
    }
    check(api.open(inside) === 0, `${name}: opens (${api.error()})`);
    checkFacts(name, JSON.parse(api.facts()), toolInfo);
    const outputs = [
      [0, ['--depth', '16'], 'avi', '16-bit AVI'],
      [1, [], 'avi', '24-bit AVI'],
      [2, [], 'y4m', 'Y4M'],
    ];
    for (const [kind, args, extension, what] of outputs) {
      const expected = tool.decode(path, join(folder, `native.${extension}`), args);
      const saved = pageSave(kind, path);
      check(saved !== null && Buffer.compare(saved, expected) === 0, `${name}: the ${what} file is the native build's`);
    }
    checkRepair(name, path);
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}
if (failures > 0) {
  console.error(`${failures} of ${checks} checks failed`);
  process.exit(1);
}
console.log(`wasm decode test: ${checks} checks passed`);
