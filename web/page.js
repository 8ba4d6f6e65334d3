// The page: opening a file, the canvas, playback and its clock, the info
// panel and the saves. Every decode happens in the worker; this thread
// only draws what comes back.
import { pngFile } from './png_file.js';
import { decodeSound, playableSound, SoundPlayer } from './sound_player.js';

const $ = (id) => document.getElementById(id);
const page = $('page');
const canvas = $('frame');
const context = canvas.getContext('2d', { alpha: false });
const statusLine = $('status');
const playButton = $('play');
const seek = $('seek');
const frameNumber = $('frame-number');

const worker = new Worker('worker.js');

let file = null;        // {name, width, height, frames, fps}
let shown = -1;         // the frame on the canvas
let wanted = -1;        // the frame to show when not playing
let playback = null;    // {clock(), player, due, next, dropped}
let sound = null;       // the track's format, when there is one
let decodedSound = null;  // a track that is not PCM, as the browser decoded it
let soundRequests = new Map();
let nextRequest = 1;
let saveKind = null;
let savedFrom = null;   // the file a save is of, as it was when the save began
let opening = 0;        // counts the files opened, so that a late frame of the last one is dropped

function say(text, isError = false) {
  statusLine.textContent = text;
  statusLine.classList.toggle('error', isError);
}

function timeText(seconds) {
  const minutes = Math.floor(seconds / 60);
  const rest = seconds - minutes * 60;
  return `${minutes}:${rest.toFixed(2).padStart(5, '0')}`;
}

function setControls(enabled) {
  for (const id of ['play', 'back', 'forward', 'seek', 'frame-number', 'save-png', 'save-avi24', 'save-avi16',
    'save-y4m']) {
    $(id).disabled = !enabled;
  }
  $('save-wav').disabled = !enabled || sound === null;
  $('save-repaired').disabled = !enabled || file.info.repair.error !== undefined;
}

// ---- frames ----
//
// Frames come back from the worker in a few picture buffers that go to it
// and back by transfer, so playing allocates no picture memory. While
// playing, up to FRAMES_AHEAD frames past the clock's are decoded ahead and
// kept until their time; each animation frame paints the one due at the
// clock's time. A frame whose time passed before it could be painted is
// dropped, and counted in the canvas's data-dropped.

const FRAMES_AHEAD = 3;

let buffers = [];        // picture buffers free for the worker
let ready = new Map();   // decoded frames not yet painted, by number: {pixels, error}
let asked = new Set();   // frames the worker is decoding for this queue
let queue = 0;           // counts the queues: a seek or a pause starts a new one

function frameBytes() {
  return file.width * file.height * 4;
}

function newBuffers() {
  buffers = Array.from({ length: FRAMES_AHEAD + 1 }, () => new ArrayBuffer(frameBytes()));
  ready = new Map();
  asked = new Set();
  queue++;
}

// Forgets what was decoded ahead: its buffers are free again, and frames
// still being decoded come back to the pool unpainted.
function flushQueue() {
  for (const { pixels } of ready.values()) buffers.push(pixels);
  ready.clear();
  asked.clear();
  queue++;
}

function ask(frame) {
  asked.add(frame);
  const pixels = buffers.pop();
  worker.postMessage({ type: 'show', frame, id: opening, queue, pixels }, [pixels]);
}

// Asks for what is wanted and not yet asked for, while buffers are free:
// the frames from the clock's on while playing, else the one to show.
function askFrames() {
  if (file === null) return;
  if (playback === null) {
    if (wanted !== shown && !asked.has(wanted) && !ready.has(wanted) && buffers.length > 0) ask(wanted);
    return;
  }
  const from = Math.max(playback.next, playback.due);
  const to = Math.min(file.frames - 1, from + FRAMES_AHEAD - 1);
  for (let frame = from; frame <= to && buffers.length > 0; frame++) {
    if (!asked.has(frame) && !ready.has(frame)) ask(frame);
  }
}

function requestFrame(frame) {
  if (file === null) return;
  wanted = Math.max(0, Math.min(file.frames - 1, frame));
  flushQueue();
  askFrames();
}

function paint(frame) {
  const { pixels, error } = ready.get(frame);
  ready.delete(frame);
  context.putImageData(new ImageData(new Uint8ClampedArray(pixels), file.width, file.height), 0, 0);
  buffers.push(pixels);
  shown = frame;
  canvas.dataset.frame = String(shown);
  updateReadouts();
  if (error) say(`Frame ${frame}: ${error}`, true);
}

function frameArrived(message) {
  if (file === null || message.request !== opening || message.pixels.byteLength !== frameBytes()) return;
  const current = message.queue === queue && asked.delete(message.frame);
  // A frame of a queue since flushed, or one whose time passed on the way.
  if (!current || (playback !== null && message.frame < playback.due)) {
    buffers.push(message.pixels);
    askFrames();
    return;
  }
  ready.set(message.frame, { pixels: message.pixels, error: message.error });
  // Paused, the frame is shown as soon as it is there; playing, at its time.
  if (playback === null && message.frame === wanted) paint(message.frame);
  askFrames();
}

function updateReadouts() {
  const at = Math.max(shown, 0);
  seek.value = String(at);
  if (document.activeElement !== frameNumber) frameNumber.value = String(at);
  $('time').textContent = `${timeText(at / file.fps)} / ${timeText(file.frames / file.fps)}`;
}

// ---- playback ----

function frameAt(seconds) {
  return Math.min(file.frames - 1, Math.floor(seconds * file.fps + 1e-6));
}

async function play() {
  if (file === null || playback !== null) return;
  let start = shown >= file.frames - 1 ? 0 : Math.max(shown, 0);
  const startSeconds = start / file.fps;
  const wallStart = performance.now();
  const wallClock = () => startSeconds + (performance.now() - wallStart) / 1000;
  flushQueue();
  // `due` is the frame the clock is at, `next` the first of this play not
  // yet painted, `dropped` the frames whose time passed unpainted.
  playback = { clock: wallClock, player: null, due: start, next: start === shown ? start + 1 : start, dropped: 0 };
  canvas.dataset.dropped = '0';
  canvas.dataset.clock = 'timer';
  playButton.classList.add('playing');
  playButton.setAttribute('aria-label', 'Pause');
  // The frames after the first are decoded while the sound starts.
  askFrames();
  if (sound !== null && (playableSound(sound) || decodedSound !== null)) {
    const player = new SoundPlayer(sound, readSound, decodedSound);
    const session = playback;
    if (await player.start(startSeconds)) {
      if (playback !== session) {
        player.stop();
        return;
      }
      session.player = player;
      session.clock = () => player.now();
      canvas.dataset.clock = 'sound';
    }
  }
  tick();
}

function pause() {
  if (playback === null) return;
  if (playback.player) playback.player.stop();
  playback = null;
  wanted = shown;
  flushQueue();
  playButton.classList.remove('playing');
  playButton.setAttribute('aria-label', 'Play');
}

// Each animation frame: the frame due at the clock's time is painted if it
// is there; those before it that were never painted are dropped.
function tick() {
  if (playback === null) return;
  const due = frameAt(playback.clock());
  playback.due = due;
  let latest = -1;
  for (const frame of ready.keys()) {
    if (frame >= playback.next && frame <= due && frame > latest) latest = frame;
  }
  for (const [frame, { pixels }] of ready) {
    if (frame < playback.next || frame < latest) {
      buffers.push(pixels);
      ready.delete(frame);
    }
  }
  if (latest >= 0) {
    playback.dropped += latest - playback.next;
    canvas.dataset.dropped = String(playback.dropped);
    paint(latest);
    playback.next = latest + 1;
  }
  askFrames();
  if (playback.player) playback.player.fill();
  if (playback.next === file.frames) {
    pause();
    return;
  }
  requestAnimationFrame(tick);
}

function readSound(offset, count) {
  return new Promise((resolve) => {
    const id = nextRequest++;
    soundRequests.set(id, resolve);
    worker.postMessage({ type: 'sound', offset, count, id });
  });
}

function step(frames) {
  pause();
  requestFrame((wanted >= 0 ? wanted : 0) + frames);
}

function goTo(frame) {
  pause();
  requestFrame(frame);
}

// ---- opening ----

function openFile(chosen) {
  if (!chosen) return;
  pause();
  // A save of the file open now ends with it.
  if (saveKind !== null) worker.postMessage({ type: 'cancel' });
  opening++;
  say(`Opening ${chosen.name}…`);
  worker.postMessage({ type: 'open', file: chosen });
}

function row(list, name, value) {
  const dt = document.createElement('dt');
  dt.textContent = name;
  const dd = document.createElement('dd');
  dd.textContent = value;
  list.append(dt, dd);
}

function bytesText(bytes) {
  if (bytes >= 1 << 30) return `${(bytes / (1 << 30)).toFixed(2)} GiB (${bytes} bytes)`;
  if (bytes >= 1 << 20) return `${(bytes / (1 << 20)).toFixed(1)} MiB (${bytes} bytes)`;
  return `${bytes} bytes`;
}

function showInfo(name, info) {
  const list = $('info');
  list.replaceChildren();
  row(list, 'File', name);
  $('damage').hidden = true;
  if (info === null) return;
  if (info.bytes !== undefined) row(list, 'Size', bytesText(info.bytes));
  if (info.video) {
    const v = info.video;
    row(list, 'Video', `'${v.fourcc}' ${v.width}×${v.height}, ${v.variant ?? 'no zyuv'} variant (biBitCount ${v.bitCount})`);
    row(list, 'Frames', `${v.frames} at ${Number((v.rate / v.scale).toFixed(3))} frames/s (${v.rate}/${v.scale}), ${timeText(v.frames * v.scale / v.rate)}`);
    row(list, 'Of them', `${v.keyFrames} key, ${v.droppedFrames} dropped, ${v.lostFrames} lost`);
  }
  if (info.index) row(list, 'Index', info.index);
  if (info.riffParts !== undefined) row(list, 'RIFF parts', String(info.riffParts));
  for (const s of info.streams ?? []) {
    let what = `'${s.type}'` + (s.handler && s.handler.trim() ? ` '${s.handler}'` : '');
    if (s.audio) {
      const a = s.audio;
      what = `sound: ${a.format}, ${a.channels} channel${a.channels === 1 ? '' : 's'}, ${a.samplesPerSec} Hz` +
        (a.bitsPerSample ? `, ${a.bitsPerSample}-bit` : '') + `, ${timeText(a.seconds)}`;
    } else if (info.video && s.index === info.video.stream) {
      what += ' (the video)';
    }
    row(list, `Stream ${s.index}`, what);
  }
  if (info.driver) row(list, 'Driver', info.driver.accepts ? 'decodes it' : 'refuses the format');
  if (info.repair) row(list, 'Repair', repairText(info.repair));
  const damage = info.damage ?? [];
  $('damage').hidden = damage.length === 0;
  const items = damage.map((d) => {
    const li = document.createElement('li');
    li.textContent = `offset ${d.offset}: ${d.reason}`;
    return li;
  });
  if (info.damageSummary) {
    const li = document.createElement('li');
    li.textContent = `In short: ${info.damageSummary}`;
    items.unshift(li);
  }
  if (info.damageCount > damage.length) {
    const li = document.createElement('li');
    li.textContent = `and ${info.damageCount - damage.length} more`;
    items.push(li);
  }
  $('damage-list').replaceChildren(...items);
}

// What repair makes of the file, as the tool's line says it.
function repairText(repair) {
  if (repair.error) return `refuses it: ${repair.error}`;
  return `writes ${repair.holds} (${repair.found})` + (repair.lacks ? `; it lacks ${repair.lacks}` : '');
}

function opened(message) {
  showInfo(message.name, message.info);
  if (message.error) {
    file = null;
    sound = null;
    setControls(false);
    page.classList.add('empty');
    canvas.dataset.frame = '-1';
    say(`${message.name} cannot be played: ${message.error}`, true);
    return;
  }
  const v = message.info.video;
  file = { name: message.name, width: v.width, height: v.height, frames: v.frames, fps: v.rate / v.scale,
    info: message.info };
  sound = message.sound;
  canvas.width = file.width;
  canvas.height = file.height;
  canvas.dataset.frame = '-1';
  shown = -1;
  wanted = -1;
  newBuffers();
  seek.max = String(file.frames - 1);
  frameNumber.max = String(file.frames - 1);
  $('frame-count').textContent = `of ${file.frames}`;
  page.classList.remove('empty');
  setControls(true);
  const damaged = (message.info.damageCount ?? 0) > 0;
  let note = damaged ? ' It is damaged: what could be recovered is shown, and the panel says what was lost.' : '';
  decodedSound = null;
  say(`${message.name}: ${file.width}×${file.height}, ${file.frames} frames.${note}`, damaged);
  requestFrame(0);
  if (sound !== null && !playableSound(sound)) decodeOtherSound(message.name, opening);
}

// A track of another format goes whole through the browser's decoder, as
// the WAV file decode --audio writes; a long one is not decoded whole.
const LONGEST_DECODED_SECONDS = 15 * 60;

function decodeOtherSound(name, forOpening) {
  const seconds = sound.bytes / Math.max(1, sound.blockAlign * sound.samplesPerSec);
  const audio = (file.info.streams ?? []).find((s) => s.audio)?.audio;
  const what = audio ? audio.format : `format ${sound.formatTag}`;
  if ((audio?.seconds ?? seconds) > LONGEST_DECODED_SECONDS) {
    say(`${name}: its sound (${what}) is too long to decode here; the video plays without it.`);
    return;
  }
  soundFileWanted = async (blob) => {
    const decoded = blob ? await decodeSound(blob) : null;
    if (forOpening !== opening) return;
    decodedSound = decoded;
    if (decoded === null) say(`${name}: the browser cannot decode its sound (${what}); the video plays without it.`);
  };
  worker.postMessage({ type: 'save', kind: 'wav', name: 'sound-for-playing.wav', total: 1, reply: 'soundfile' });
}
let soundFileWanted = null;

// ---- saves ----

function baseName() {
  return file.name.replace(/\.avi$/i, '');
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

const SAVE_NAMES = {
  avi24: (base) => `${base}-24bit.avi`,
  avi16: (base) => `${base}-16bit.avi`,
  y4m: (base) => `${base}.y4m`,
  wav: (base) => `${base}.wav`,
  repaired: (base) => `${base}-repaired.avi`,
};

function startSave(kind) {
  if (file === null || saveKind !== null) return;
  saveKind = kind;
  savedFrom = file;
  $('save-label').textContent = `Saving ${SAVE_NAMES[kind](baseName())}…`;
  $('save-bar').value = 0;
  $('save-progress').hidden = false;
  worker.postMessage({ type: 'save', kind, name: SAVE_NAMES[kind](baseName()), total: file.frames });
}

function saved(message) {
  saveKind = null;
  $('save-progress').hidden = true;
  if (message.cancelled) {
    say('Save cancelled; nothing was written.');
  } else if (message.error) {
    say(`Not saved: ${message.error}`, true);
  } else if (message.kind === 'repaired') {
    download(message.blob, message.name);
    // Every frame and chunk copied as it was, nothing decoded: what repair
    // found and wrote, and what the copy lacks.
    const repair = savedFrom.info.repair;
    say(`Saved ${message.name}, the repaired copy of ${savedFrom.name}: ${repair.holds} (${repair.found})` +
      (message.problem ? `; it lacks ${message.problem}.` : '.'), Boolean(message.problem));
  } else {
    download(message.blob, message.name);
    say(message.problem ? `Saved ${message.name}, with damage: ${message.problem}` : `Saved ${message.name}.`,
      Boolean(message.problem));
  }
}

async function savePng() {
  if (file === null || shown < 0) return;
  const pixels = context.getImageData(0, 0, file.width, file.height).data;
  const name = `${baseName()}-frame-${shown}.png`;
  download(await pngFile(file.width, file.height, pixels), name);
  say(`Saved ${name}.`);
}

// ---- wiring ----

worker.onmessage = (event) => {
  const message = event.data;
  switch (message.type) {
    case 'opened': opened(message); break;
    case 'frame': frameArrived(message); break;
    case 'sound': {
      const resolve = soundRequests.get(message.id);
      soundRequests.delete(message.id);
      if (resolve) resolve(message.bytes);
      break;
    }
    case 'progress': $('save-bar').value = message.done / message.total; break;
    case 'saved':
      if (message.reply === 'soundfile') {
        const wanted = soundFileWanted;
        soundFileWanted = null;
        if (wanted) wanted(message.blob ?? null);
      } else {
        saved(message);
      }
      break;
    case 'failed': say(`The page's decoder failed: ${message.error}`, true); break;
    default: break;
  }
};
worker.onerror = (event) => say(`The page's decoder failed: ${event.message}`, true);

$('file').addEventListener('change', (event) => openFile(event.target.files[0]));
const drop = $('drop');
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  drop.classList.add('over');
});
document.addEventListener('dragleave', () => drop.classList.remove('over'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  openFile(event.dataTransfer.files[0]);
});

playButton.addEventListener('click', () => (playback ? pause() : play()));
$('back').addEventListener('click', () => step(-1));
$('forward').addEventListener('click', () => step(1));
seek.addEventListener('input', () => goTo(Number(seek.value)));
frameNumber.addEventListener('change', () => goTo(Number(frameNumber.value)));
$('fit').addEventListener('change', (event) => $('screen').classList.toggle('fit', event.target.checked));
$('save-png').addEventListener('click', savePng);
for (const kind of Object.keys(SAVE_NAMES)) $(`save-${kind}`).addEventListener('click', () => startSave(kind));
$('save-cancel').addEventListener('click', () => worker.postMessage({ type: 'cancel' }));

document.addEventListener('keydown', (event) => {
  if (file === null || event.ctrlKey || event.metaKey || event.altKey) return;
  const target = event.target;
  // A number field takes the keys for itself, the seek bar its arrows and
  // Home and End (it seeks with them), a button or box its Space.
  const typing = target instanceof HTMLInputElement && target.type === 'number';
  const sliding = typing || target === seek;
  const pressing = target instanceof HTMLButtonElement || (target instanceof HTMLInputElement && target.type === 'checkbox');
  const second = Math.max(1, Math.round(file.fps));
  switch (event.key) {
    case ' ':
      if (typing || pressing) return;
      playback ? pause() : play();
      break;
    case 'ArrowLeft':
    case 'ArrowRight':
      if (sliding) return;
      step((event.key === 'ArrowLeft' ? -1 : 1) * (event.shiftKey ? second : 1));
      break;
    case 'Home':
      if (sliding) return;
      goTo(0);
      break;
    case 'End':
      if (sliding) return;
      goTo(file.frames - 1);
      break;
    default:
      return;
  }
  event.preventDefault();
});
