// The file's first sound track through Web Audio: PCM of 8, 16, 24 or 32
// bits, read from the worker a second at a time and scheduled a little
// ahead; any other format as the browser's own decoder gave it, whole.
// While it plays, its clock is the page's clock, so the pictures follow the
// sound.

const AHEAD_SECONDS = 1.5;
const START_DELAY = 0.05;

export function playableSound(format) {
  return format !== null && format.formatTag === 1 && [8, 16, 24, 32].includes(format.bitsPerSample) &&
    format.channels >= 1 && format.channels <= 8 && format.samplesPerSec >= 3000 && format.samplesPerSec <= 384000 &&
    format.blockAlign === format.channels * format.bitsPerSample / 8;
}

function samples(bytes, format) {
  const channels = format.channels;
  const width = format.bitsPerSample / 8;
  const frames = Math.floor(bytes.length / format.blockAlign);
  const out = [];
  for (let c = 0; c < channels; c++) out.push(new Float32Array(frames));
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
  for (let i = 0, at = 0; i < frames; i++) {
    for (let c = 0; c < channels; c++, at += width) {
      let v;
      if (width === 1) v = (bytes[at] - 128) / 128;
      else if (width === 2) v = view.getInt16(at, true) / 32768;
      else if (width === 3) v = ((bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) << 8 >> 8) / 8388608;
      else v = view.getInt32(at, true) / 2147483648;
      out[c][i] = v;
    }
  }
  return { frames, out };
}

// The track as a WAV file (the bytes decode --audio writes) through the
// browser's decoder; null where it has none for the format.
export async function decodeSound(wav) {
  try {
    return await new OfflineAudioContext(1, 1, 44100).decodeAudioData(await wav.arrayBuffer());
  } catch (e) {
    return null;
  }
}

export class SoundPlayer {
  // `read(offset, count)` resolves to the track's PCM bytes there; or
  // `decoded`, the whole track, is played instead.
  constructor(format, read, decoded = null) {
    this.format = format;
    this.read = read;
    this.decoded = decoded;
    this.context = null;
    this.sources = [];
    this.playing = false;
    this.generation = 0;
  }

  get bytesPerSecond() { return this.format.blockAlign * this.format.samplesPerSec; }

  // Starts the track at `seconds`; resolves once the sound's clock runs, or
  // to false when the browser gives no running audio clock.
  async start(seconds) {
    this.stop();
    if (this.context === null) this.context = new AudioContext();
    if (this.context.state !== 'running') {
      try {
        await Promise.race([this.context.resume(), new Promise((resolve) => setTimeout(resolve, 500))]);
      } catch (e) { /* no sound device: the page's own clock runs instead */ }
    }
    if (this.context.state !== 'running') return false;
    this.generation++;
    this.playing = true;
    this.startSeconds = seconds;
    this.startTime = this.context.currentTime + START_DELAY;
    this.pending = false;
    if (this.decoded !== null) {
      if (seconds < this.decoded.duration) this.schedule(this.decoded, this.startTime, seconds);
      return true;
    }
    this.nextByte = Math.floor(seconds * this.bytesPerSecond / this.format.blockAlign) * this.format.blockAlign;
    this.fill();
    return true;
  }

  // Where the track is, in seconds from the file's start.
  now() { return this.startSeconds + Math.max(0, this.context.currentTime - this.startTime); }

  // Reads and schedules the next second when less than AHEAD_SECONDS is queued.
  fill() {
    if (!this.playing || this.decoded !== null || this.pending || this.nextByte >= this.format.bytes) return;
    const queuedUntil = this.startTime + (this.nextByte / this.bytesPerSecond - this.startSeconds);
    if (queuedUntil - this.context.currentTime > AHEAD_SECONDS) return;
    const generation = this.generation;
    const offset = this.nextByte;
    const count = this.bytesPerSecond;
    this.pending = true;
    this.read(offset, count).then((bytes) => {
      if (generation !== this.generation) return;
      this.pending = false;
      if (bytes.length === 0) {
        this.nextByte = this.format.bytes;
        return;
      }
      const { frames, out } = samples(bytes, this.format);
      if (frames > 0) {
        const buffer = this.context.createBuffer(this.format.channels, frames, this.format.samplesPerSec);
        out.forEach((channel, c) => buffer.copyToChannel(channel, c));
        this.schedule(buffer, this.startTime + (offset / this.bytesPerSecond - this.startSeconds), 0);
      }
      this.nextByte = offset + bytes.length;
      this.fill();
    });
  }

  // Plays `buffer` from `offset` seconds into it at context time `when`.
  schedule(buffer, when, offset) {
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    source.connect(this.context.destination);
    source.start(Math.max(when, this.context.currentTime), offset);
    source.onended = () => { this.sources = this.sources.filter((s) => s !== source); };
    this.sources.push(source);
  }

  stop() {
    this.generation++;
    this.playing = false;
    this.pending = false;
    for (const source of this.sources) {
      try { source.stop(); } catch (e) { /* already ended */ }
    }
    this.sources = [];
  }
}
