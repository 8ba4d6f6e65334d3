// Runs the decode benchmark's WebAssembly build once in this worker: the
// message is its arguments, the reply the line it prints.
'use strict';
onmessage = (event) => {
  self.Module = { arguments: event.data, print: (line) => postMessage(line), printErr: () => {} };
  importScripts('vavirave_decode_bench_worker.js');
};
