// The files the browser tests open, made for each run in a folder of its
// own: the demo's three variants, one of them with its frames past 2 GiB, a
// file with sound (GStreamer's), a damaged file, and what the tool writes
// for each of them, to compare against.
import { execFileSync, spawnSync } from 'node:child_process';
import { closeSync, copyFileSync, openSync, readFileSync, rmSync, writeFileSync, writeSync } from 'node:fs';
import { join } from 'node:path';

export function run(program, args, options = {}) {
  try {
    return execFileSync(program, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
  } catch (error) {
    if (options.allowFailure) return error.stdout;
    throw new Error(`${program} ${args.join(' ')} failed: ${error.stderr}`);
  }
}

export class Tool {
  constructor(path) { this.path = path; }

  // The tool's 24-bit picture of `frame` as RGB rows, top row first.
  frameRgb(input, frame, folder) {
    const out = join(folder, `tool-frame-${frame}.bmp`);
    run(this.path, ['decode', input, '--frame', String(frame), '--depth', '24', '-o', out, '--force', '--quiet'],
      { allowFailure: true });
    return bmpRgb(readFileSync(out));
  }

  // decode's output for `args` (a damaged input exits with 1 and still writes).
  decode(input, out, args) {
    run(this.path, ['decode', input, '-o', out, '--force', '--quiet', ...args], { allowFailure: true });
    return readFileSync(out);
  }

  // repair's output and its line (a file that lost anything exits with 1,
  // its output still written): {bytes, line}.
  repair(input, out) {
    const run = spawnSync(this.path, ['repair', input, '-o', out, '--force'], { encoding: 'utf8' });
    if (run.status !== 0 && run.status !== 1) throw new Error(`repair ${input} failed: ${run.stderr}`);
    return { bytes: readFileSync(out), line: run.status === 0 ? run.stdout : run.stderr };
  }

  info(input) {
    return JSON.parse(run(this.path, ['info', '--json', input], { allowFailure: true }).toString());
  }
}

// A 24-bit bottom-up BMP file's pixels as top-down RGB.
export function bmpRgb(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
  const offset = view.getUint32(10, true);
  const width = view.getInt32(18, true);
  const height = view.getInt32(22, true);
  if (view.getUint16(28, true) !== 24 || height <= 0) throw new Error('not a bottom-up 24-bit BMP file');
  const rowBytes = Math.ceil(width * 3 / 4) * 4;
  const rgb = new Uint8Array(width * height * 3);
  for (let y = 0; y < height; y++) {
    const row = offset + (height - 1 - y) * rowBytes;
    for (let x = 0; x < width; x++) {
      rgb[(y * width + x) * 3] = bytes[row + x * 3 + 2];
      rgb[(y * width + x) * 3 + 1] = bytes[row + x * 3 + 1];
      rgb[(y * width + x) * 3 + 2] = bytes[row + x * 3];
    }
  }
  return { width, height, rgb };
}

function gst(pipeline) {
  run('gst-launch-1.0', ['-q', ...pipeline.split(' ')]);
}

// The byte offset of the data of `stream`'s `n`-th chunk, walking 'movi'.
function chunkOffsets(bytes) {
  const text = (at) => String.fromCharCode(...bytes.subarray(at, at + 4));
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
  const movi = bytes.indexOf(Buffer.from('movi')) + 4;
  const offsets = [];
  for (let at = movi; at + 8 <= bytes.length;) {
    const id = text(at);
    const size = view.getUint32(at + 4, true);
    if (id === 'idx1') break;
    if (id === 'LIST') {
      at += 12;
      continue;
    }
    offsets.push({ id, at });
    at += 8 + size + (size & 1);
  }
  return offsets;
}

export function makeFixtures(tool, folder) {
  run(tool.path, ['demo', '--output', join(folder, 'demo'), '--speed-frames', '1'], { stdio: 'ignore' });
  const files = [];
  for (const variant of ['truncated', 'packed', 'compressed']) {
    const path = join(folder, `${variant}.avi`);
    copyFileSync(join(folder, 'demo', `${variant}.avi`), path);
    files.push({ name: `${variant}.avi`, path, kind: 'demo' });
  }
  // The compressed clip with every frame past 2 GiB (a sparse file).
  const far = join(folder, 'far.avi');
  makeFarFile(join(folder, 'compressed.avi'), far);
  files.push({ name: 'far.avi', path: far, kind: 'far' });
  // Sound: 16-bit stereo PCM beside an odd-width picture.
  const source = join(folder, 'sound-source.avi');
  gst(`videotestsrc num-buffers=30 pattern=ball ! video/x-raw,format=BGR,width=94,height=50,framerate=15/1 ! ` +
    `avimux name=m ! filesink location=${source} audiotestsrc num-buffers=20 samplesperbuffer=1000 ! ` +
    `audio/x-raw,format=S16LE,channels=2,rate=10000 ! m.`);
  const sound = join(folder, 'sound.avi');
  run(tool.path, ['encode', source, '-o', sound, '--variant', 'packed', '--force', '--quiet']);
  files.push({ name: 'sound.avi', path: sound, kind: 'sound' });
  // MP3 sound, which the page plays through the browser's own decoder.
  const mp3Source = join(folder, 'mp3-source.avi');
  gst(`videotestsrc num-buffers=30 pattern=ball ! video/x-raw,format=BGR,width=64,height=48,framerate=15/1 ! ` +
    `avimux name=m ! filesink location=${mp3Source} audiotestsrc num-buffers=20 samplesperbuffer=1102 ! ` +
    `audio/x-raw,rate=22050,channels=1 ! lamemp3enc ! m.`);
  const mp3 = join(folder, 'sound-mp3.avi');
  run(tool.path, ['encode', mp3Source, '-o', mp3, '--variant', 'compressed', '--force', '--quiet']);
  files.push({ name: 'sound-mp3.avi', path: mp3, kind: 'sound' });
  // Damage: one frame's chunk id destroyed, another's bytes zeroed across
  // its header.
  const damaged = Buffer.from(readFileSync(join(folder, 'compressed.avi')));
  const chunks = chunkOffsets(damaged).filter((c) => c.id.startsWith('00'));
  damaged.write('\x01\x02\x03\x04', chunks[10].at);
  damaged.fill(0, chunks[20].at - 16, chunks[20].at + 16);
  const damagedPath = join(folder, 'damaged.avi');
  writeFileSync(damagedPath, damaged);
  files.push({ name: 'damaged.avi', path: damagedPath, kind: 'damaged' });
  // Cut off in the middle of its frames, without its index.
  const cutPath = join(folder, 'cut.avi');
  writeFileSync(cutPath, damaged.subarray(0, Math.floor(damaged.length * 0.6)));
  files.push({ name: 'cut.avi', path: cutPath, kind: 'damaged' });
  // No AVI file at all.
  const textPath = join(folder, 'notes.avi');
  writeFileSync(textPath, 'These are notes, not a video.\n'.repeat(40));
  files.push({ name: 'notes.avi', path: textPath, kind: 'unreadable' });
  return files;
}

// An OpenDML file past the first RIFF part's gigabyte: 1080p frames of the
// packed variant, made by GStreamer and piped to the tool as Y4M.
export function makeLargeFile(tool, folder) {
  const path = join(folder, 'large.avi');
  execFileSync('sh', ['-c', `gst-launch-1.0 -q videotestsrc num-buffers=360 pattern=smpte ! ` +
    `video/x-raw,format=I420,width=1920,height=1080,framerate=30/1 ! y4menc ! fdsink fd=1 | ` +
    `"$0" encode - -o "$1" --variant packed --force --quiet`, tool.path, path], { stdio: ['ignore', 'ignore', 'pipe'] });
  return { name: 'large.avi', path, kind: 'large' };
}

// `path` with a JUNK chunk of 2 GiB before its frames ('movi'), written as
// a hole in a sparse file: every frame the page reads lies past 2 GiB, at
// no cost in disk space or time.
function makeFarFile(path, out) {
  const bytes = readFileSync(path);
  const list = bytes.indexOf(Buffer.from('movi')) - 8;
  const junkBytes = 2 ** 31 + 2 ** 20;
  const head = Buffer.from(bytes.subarray(0, list));
  head.writeUInt32LE(head.readUInt32LE(4) + 8 + junkBytes, 4);
  const junk = Buffer.alloc(8);
  junk.write('JUNK', 0);
  junk.writeUInt32LE(junkBytes, 4);
  const fd = openSync(out, 'w');
  try {
    writeSync(fd, head, 0, head.length, 0);
    writeSync(fd, junk, 0, 8, list);
    writeSync(fd, bytes, list, bytes.length - list, list + 8 + junkBytes);
  } finally {
    closeSync(fd);
  }
}

// A 2.8 GB OpenDML capture, three RIFF parts, past 2 GiB: 30 s of 1080p
// packed frames at 30 fps with 16-bit stereo sound at 48 kHz, encoded by
// the tool from GStreamer's uncompressed AVI file (5.6 GB, removed once
// encoded).
export function makeLargeCapture(tool, folder) {
  const source = join(folder, 'capture-source.avi');
  const path = join(folder, 'capture.avi');
  try {
    gst(`videotestsrc num-buffers=900 pattern=smpte horizontal-speed=8 ! ` +
      `video/x-raw,format=BGR,width=1920,height=1080,framerate=30/1 ! avimux name=m ! filesink location=${source} ` +
      `audiotestsrc num-buffers=900 samplesperbuffer=1600 ! audio/x-raw,format=S16LE,channels=2,rate=48000 ! m.`);
    run(tool.path, ['encode', source, '-o', path, '--variant', 'packed', '--force', '--quiet']);
  } finally {
    rmSync(source, { force: true });
  }
  return { name: 'capture.avi', path, kind: 'large' };
}

// The same file with the FourCC "ZUDA" in its stream header and format.
function asZuda(path, out) {
  const bytes = Buffer.from(readFileSync(path));
  const movi = bytes.indexOf(Buffer.from('movi'));
  for (let at = bytes.indexOf(Buffer.from('zyuv')); at >= 0 && at < movi; at = bytes.indexOf(Buffer.from('zyuv'), at + 4)) {
    bytes.write('ZUDA', at);
  }
  writeFileSync(out, bytes);
}

// Every variant at widths that are and are not a multiple of 4, and as
// "ZUDA" files: what the codec must decode alike on every build.
export function makeCodecFixtures(tool, folder) {
  const files = [];
  for (const width of [16, 17, 18, 19, 33, 94]) {
    const source = join(folder, `source-${width}.avi`);
    gst(`videotestsrc num-buffers=6 pattern=smpte ! video/x-raw,format=BGR,width=${width},height=18,framerate=10/1 ! ` +
      `avimux ! filesink location=${source}`);
    for (const variant of ['truncated', 'packed', 'compressed']) {
      const path = join(folder, `${variant}-${width}.avi`);
      run(tool.path, ['encode', source, '-o', path, '--variant', variant, '--force', '--quiet']);
      files.push(path);
      if (width === 33) {
        const zuda = join(folder, `${variant}-${width}-zuda.avi`);
        asZuda(path, zuda);
        files.push(zuda);
      }
    }
  }
  return files;
}
