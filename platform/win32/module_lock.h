// Calls into the driver one at a time. The 16-bit system ran each call to
// its end before another task could enter, except while a modal dialog or
// message box of the driver ran its message loop; the driver's shared
// buffers and tables rely on that. Win32 callers may call from several
// threads at once, so the DLL's entry holds this lock for each call and
// lets it go while a modal loop runs.
#pragma once

// Held for one call into the driver; calls nest on one thread.
class ModuleCall {
 public:
  ModuleCall();
  ~ModuleCall();
  ModuleCall(const ModuleCall&) = delete;
  ModuleCall& operator=(const ModuleCall&) = delete;
};

// Lets other callers in while this thread runs a modal loop, and takes the
// lock back (as deep as it was held) when the loop ends.
class ModalLoop {
 public:
  ModalLoop();
  ~ModalLoop();
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

 private:
  int released_;
};
