// How the worker's file system reads the open file: a slice at a time with
// FileReaderSync, never the whole File. Each read costs about half a
// millisecond however small it is, and the AVI reader checks the header of
// every chunk the index lists when it opens a file, a few bytes each, often
// a few kilobytes apart (a sound chunk between two frames). So a small read
// takes the READ_AHEAD_BYTES from there, and the next small reads that fall
// inside them cost nothing. The buffer each read returns is let go at once
// where the browser can (ArrayBuffer.transfer), instead of waiting for the
// collector while frames of megabytes are read 30 times a second.
'use strict';

const READ_AHEAD_BYTES = 64 << 10;

class SlicedReads {
  constructor(file) {
    this.file = file;
    this.reader = new FileReaderSync();
    this.ahead = new Uint8Array(READ_AHEAD_BYTES);
    this.aheadStart = 0;
    this.aheadBytes = 0;
  }

  // Copies the file's bytes [start, end) to `into` at `at`.
  copy(start, end, into, at) {
    const bytes = this.reader.readAsArrayBuffer(this.file.slice(start, end));
    const count = bytes.byteLength;
    into.set(new Uint8Array(bytes), at);
    if (bytes.transfer) bytes.transfer(0);
    return count;
  }

  // The file system's read: up to `length` bytes from `position` into
  // `buffer` at `offset`; how many.
  read(buffer, offset, length, position) {
    const end = Math.min(this.file.size, position + length);
    if (position >= end) return 0;
    if (end - position >= READ_AHEAD_BYTES) return this.copy(position, end, buffer, offset);
    if (position < this.aheadStart || end > this.aheadStart + this.aheadBytes) {
      this.aheadStart = position;
      this.aheadBytes = 0;
      this.aheadBytes = this.copy(position, Math.min(this.file.size, position + READ_AHEAD_BYTES), this.ahead, 0);
    }
    const from = position - this.aheadStart;
    const count = Math.min(end, this.aheadStart + this.aheadBytes) - position;
    buffer.set(this.ahead.subarray(from, from + count), offset);
    return count;
  }
}

// Emscripten's errno for an input/output error.
const EIO = 29;

// Has the module's file system `FS` read `node` (a mounted File) through
// SlicedReads. A File changed or gone since it was picked cannot be read
// (NotReadableError): the reader is told EIO, as by a failing disk, and
// says so in its own words.
function readInSlices(node, FS) {
  const reads = new SlicedReads(node.contents);
  node.stream_ops = {
    ...node.stream_ops,
    read: (stream, buffer, offset, length, position) => {
      try {
        return reads.read(buffer, offset, length, position);
      } catch (error) {
        if (error instanceof DOMException) throw new FS.ErrnoError(EIO);
        throw error;
      }
    },
  };
}
