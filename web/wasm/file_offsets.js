// pread and pwrite with their whole 64-bit offset, linked over Emscripten
// 3.1.6's own (--js-library): those pass on only the low 32 bits, as a
// signed number, so that past 2 GiB of a file a read or a write fails, and
// past 4 GiB it would land on the wrong bytes. fd_seek already takes the
// whole offset; these take it the same way.
mergeInto(LibraryManager.library, {
  // The offset as a number, or null where a double cannot hold it exactly.
  $wholeFileOffset: function(low, high) {
    var offset = high * 0x100000000 + (low >>> 0);
    return Math.abs(offset) < 0x20000000000000 ? offset : null;
  },

  fd_pread__deps: ['$SYSCALLS', '$FS', '$wholeFileOffset'],
  fd_pread: function(fd, iov, iovcnt, {{{ defineI64Param('offset') }}}, pnum) {
    {{{ receiveI64ParamAsI32s('offset') }}}
    try {
      var offset = wholeFileOffset(offset_low, offset_high);
      if (offset === null) return {{{ cDefine('EOVERFLOW') }}};
      var num = SYSCALLS.doReadv(SYSCALLS.getStreamFromFD(fd), iov, iovcnt, offset);
      {{{ makeSetValue('pnum', 0, 'num', 'i32') }}};
      return 0;
    } catch (e) {
      if (!(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
  },

  fd_pwrite__deps: ['$SYSCALLS', '$FS', '$wholeFileOffset'],
  fd_pwrite: function(fd, iov, iovcnt, {{{ defineI64Param('offset') }}}, pnum) {
    {{{ receiveI64ParamAsI32s('offset') }}}
    try {
      var offset = wholeFileOffset(offset_low, offset_high);
      if (offset === null) return {{{ cDefine('EOVERFLOW') }}};
      var num = SYSCALLS.doWritev(SYSCALLS.getStreamFromFD(fd), iov, iovcnt, offset);
      {{{ makeSetValue('pnum', 0, 'num', 'i32') }}};
      return 0;
    } catch (e) {
      if (!(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
  },
});
