// pread and pwrite with their whole 64-bit offset, linked over Emscripten
// 3.1.6's own (--js-library): those pass on only the low 32 bits, as a
// signed number, so that past 2 GiB of a file a read or a write fails, and
// past 4 GiB it would land on the wrong bytes. fd_seek already takes the
// whole offset; these take it the same way.
mergeInto(LibraryManager.library, {
  // `move` (SYSCALLS.doReadv or doWritev) at the offset `low` and `high`
  // make; the count moved goes to `pnum`. A WASI error number, or 0.
  $moveAtOffset__deps: ['$SYSCALLS', '$FS'],
  $moveAtOffset: function(move, fd, iov, iovcnt, low, high, pnum) {
    var offset = high * 0x100000000 + (low >>> 0);
    if (Math.abs(offset) >= 0x20000000000000) return {{{ cDefine('EOVERFLOW') }}};
    try {
      var num = move(SYSCALLS.getStreamFromFD(fd), iov, iovcnt, offset);
      {{{ makeSetValue('pnum', 0, 'num', 'i32') }}};
      return 0;
    } catch (e) {
      if (!(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
  },

  fd_pread__deps: ['$SYSCALLS', '$moveAtOffset'],
  fd_pread: function(fd, iov, iovcnt, {{{ defineI64Param('offset') }}}, pnum) {
    {{{ receiveI64ParamAsI32s('offset') }}}
    return moveAtOffset(SYSCALLS.doReadv, fd, iov, iovcnt, offset_low, offset_high, pnum);
  },

  fd_pwrite__deps: ['$SYSCALLS', '$moveAtOffset'],
  fd_pwrite: function(fd, iov, iovcnt, {{{ defineI64Param('offset') }}}, pnum) {
    {{{ receiveI64ParamAsI32s('offset') }}}
    return moveAtOffset(SYSCALLS.doWritev, fd, iov, iovcnt, offset_low, offset_high, pnum);
  },
});
