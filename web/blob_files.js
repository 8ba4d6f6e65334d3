// A folder of the worker's file system whose files are kept as Blobs, for
// the saves: written a few megabytes at a time into Blob parts, which the
// browser may keep on disk, so that an output of any size never has to fit
// in memory. Writes at an offset already written (the sizes and indexes a
// writer fills in at the end) replace those bytes in the part that holds
// them. Reading back is not needed by the writers and not offered.
'use strict';

const BLOB_PART_BYTES = 4 << 20;

class BlobFile {
  constructor() {
    this.parts = [];    // Blobs, in order
    this.partStarts = [];
    this.stored = 0;    // bytes in `parts`
    this.tail = new Uint8Array(BLOB_PART_BYTES);
    this.tailBytes = 0;
  }

  get size() { return this.stored + this.tailBytes; }

  write(bytes, position) {
    if (position > this.size) throw new Error('a write past the end of a saved file');
    let done = 0;
    // What lands in the parts already made replaces their bytes there.
    while (done < bytes.length && position + done < this.stored) {
      done += this.patchPart(bytes.subarray(done), position + done);
    }
    while (done < bytes.length) {
      const at = position + done - this.stored;
      const take = Math.min(bytes.length - done, BLOB_PART_BYTES - at);
      this.tail.set(bytes.subarray(done, done + take), at);
      this.tailBytes = Math.max(this.tailBytes, at + take);
      done += take;
      if (this.tailBytes === BLOB_PART_BYTES) this.storeTail();
    }
  }

  // Replaces bytes in the part holding `position`; returns how many.
  patchPart(bytes, position) {
    let i = this.partStarts.length - 1;
    while (this.partStarts[i] > position) i--;
    const part = this.parts[i];
    const from = position - this.partStarts[i];
    const take = Math.min(bytes.length, part.size - from);
    this.parts[i] = new Blob([part.slice(0, from), bytes.slice(0, take), part.slice(from + take)]);
    return take;
  }

  storeTail() {
    this.partStarts.push(this.stored);
    this.parts.push(new Blob([this.tail.slice(0, this.tailBytes)]));
    this.stored += this.tailBytes;
    this.tailBytes = 0;
  }

  blob(type) {
    return new Blob([...this.parts, this.tail.slice(0, this.tailBytes)], { type });
  }
}

// The file system type for FS.mount: MEMFS's folders and names, with files
// whose bytes are a BlobFile.
function makeBlobFs(FS, MEMFS) {
  const blobFs = {};
  const fileStream = {
    llseek: MEMFS.stream_ops.llseek,
    write(stream, buffer, offset, length, position) {
      const node = stream.node;
      node.blobFile.write(buffer.subarray(offset, offset + length), position);
      node.usedBytes = node.blobFile.size;
      node.timestamp = Date.now();
      return length;
    },
  };
  blobFs.createNode = (parent, name, mode, dev) => {
    const node = MEMFS.createNode(parent, name, mode, dev);
    if (FS.isDir(node.mode)) {
      node.node_ops = { ...node.node_ops, mknod: blobFs.createNode };
    } else if (FS.isFile(node.mode)) {
      node.stream_ops = fileStream;
      node.blobFile = new BlobFile();
      node.usedBytes = 0;
    }
    return node;
  };
  blobFs.mount = () => blobFs.createNode(null, '/', 16384 | 511, 0);
  return blobFs;
}
