// The page's worker: the driver compiled to WebAssembly, the open file
// mounted where its file system reads it in slices (sliced_reads.js: a File
// is never read whole), and every decode, sound read and save. The page
// never waits on any of it.
'use strict';

importScripts('vavirave.js', 'blob_files.js', 'sliced_reads.js');

const SAVE_FRAMES_PER_STEP = 4;
const INPUT = '/input';
const OUTPUT = '/output';

let api = null;
let moduleReady = null;
let openPath = null;
let openName = null;
let saving = null;  // {cancelled}

function load() {
  moduleReady = createVaviraveModule({
    locateFile: (name) => name,
    print: () => {},
    printErr: () => {},
  }).then((module) => {
    const c = (name, result, args) => module.cwrap(name, result, args);
    api = {
      module,
      error: c('vv_error', 'string', []),
      facts: c('vv_facts', 'string', []),
      open: c('vv_open', 'number', ['string']),
      close: c('vv_close', null, []),
      show: c('vv_show', 'number', ['number']),
      rgba: c('vv_rgba', 'number', []),
      soundFormat: c('vv_sound_format', 'string', []),
      soundRead: c('vv_sound_read', 'number', ['number', 'number']),
      soundBytes: c('vv_sound_bytes', 'number', []),
      soundSize: c('vv_sound_size', 'number', []),
      saveBegin: c('vv_save_begin', 'number', ['number', 'string']),
      saveStep: c('vv_save_step', 'number', ['number']),
      saveDone: c('vv_save_done', 'number', []),
      saveProblem: c('vv_save_problem', 'string', []),
      saveEnd: c('vv_save_end', null, []),
    };
    module.FS.mkdir(INPUT);
    module.FS.mkdir(OUTPUT);
    module.FS.mount(makeBlobFs(module.FS, module.MEMFS), {}, OUTPUT);
  });
}

function mount(file) {
  const FS = api.module.FS;
  if (openPath !== null) {
    api.close();
    FS.unmount(INPUT);
  }
  FS.mount(api.module.WORKERFS, { files: [file] }, INPUT);
  openPath = `${INPUT}/${file.name}`;
  openName = file.name;
  readInSlices(FS.lookupPath(openPath).node, FS);
  return openPath;
}

// Messages name the file as the person knows it, not where it is mounted.
function named(text) {
  return openPath === null ? text : text.split(openPath).join(openName);
}

function open(file) {
  const failed = api.open(mount(file)) !== 0;
  const reply = {
    type: 'opened',
    name: file.name,
    info: failed ? null : JSON.parse(named(api.facts())),
    error: failed ? named(api.error()) : '',
    sound: failed ? null : JSON.parse(api.soundFormat()),
  };
  if (failed) {
    api.close();
    unmountInput();
  }
  postMessage(reply);
}

function unmountInput() {
  if (openPath === null) return;
  api.module.FS.unmount(INPUT);
  openPath = null;
}

// The picture goes back in the page's own buffer, which came by transfer.
function show(frame, request) {
  const failed = api.show(frame) !== 0;
  const { pixels } = request;
  new Uint8Array(pixels).set(api.module.HEAPU8.subarray(api.rgba(), api.rgba() + pixels.byteLength));
  postMessage({ type: 'frame', frame, request: request.id, queue: request.queue, error: failed ? named(api.error()) : '',
    pixels }, [pixels]);
}

function readSound(offset, count, id) {
  const failed = api.soundRead(offset, count) !== 0;
  const start = api.soundBytes();
  const bytes = api.module.HEAPU8.slice(start, start + api.soundSize());
  postMessage({ type: 'sound', id, offset, error: failed ? named(api.error()) : '', bytes }, [bytes.buffer]);
}

const SAVE_KINDS = { avi16: 0, avi24: 1, y4m: 2, wav: 3, repaired: 4 };

// `reply` tells the page what the file is for (a download, or playing).
function save(kind, name, total, reply) {
  const path = `${OUTPUT}/${name}`;
  if (api.saveBegin(SAVE_KINDS[kind], path) !== 0) {
    postMessage({ type: 'saved', kind, reply, error: named(api.error()) });
    return;
  }
  saving = { cancelled: false };
  const step = () => {
    if (saving.cancelled) {
      api.saveEnd();
      saving = null;
      postMessage({ type: 'saved', kind, reply, cancelled: true });
      return;
    }
    const state = api.saveStep(SAVE_FRAMES_PER_STEP);
    if (state < 0) {
      saving = null;
      postMessage({ type: 'saved', kind, reply, error: named(api.error()) });
      return;
    }
    if (state === 0) {
      postMessage({ type: 'progress', kind, reply, done: api.saveDone(), total });
      setTimeout(step, 0);
      return;
    }
    const problem = api.saveProblem();
    api.saveEnd();
    saving = null;
    const FS = api.module.FS;
    const type = kind === 'wav' ? 'audio/wav' : kind === 'y4m' ? 'video/x-yuv4mpeg' : 'video/x-msvideo';
    const blob = FS.lookupPath(path).node.blobFile.blob(type);
    FS.unlink(path);
    postMessage({ type: 'saved', kind, reply, name, blob, problem });
  };
  step();
}

onmessage = (event) => {
  const message = event.data;
  if (message.type === 'cancel') {
    if (saving) saving.cancelled = true;
    return;
  }
  moduleReady.then(() => {
    switch (message.type) {
      case 'open': open(message.file); break;
      case 'show': show(message.frame, message); break;
      case 'sound': readSound(message.offset, message.count, message.id); break;
      case 'save': save(message.kind, message.name, message.total, message.reply); break;
      default: break;
    }
  }).catch((error) => {
    postMessage({ type: 'failed', error: String(error && error.message || error) });
  });
};

load();
