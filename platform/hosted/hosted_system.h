// The hosted system's own side: loading modules, and the controls that tests
// and the tool use to set up and watch the emulated Windows around a driver.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/common/data_segment.h"
#include "platform/hosted/module_image.h"
#include "platform/hosted/win16_api.h"

// One loaded copy of a module: its own data segment and instance handle.
// Every call into it runs with its segment current.
class LoadedModule {
 public:
  // Runs the module entry; nullptr when the entry refuses the load.
  static std::unique_ptr<LoadedModule> Load(const ModuleImage& image);
  ~LoadedModule();  // calls WEP
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  LRESULT DriverProc(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1, LPARAM lParam2);
  const ModuleImage& Image() const { return image_; }
  HINSTANCE Instance() const { return instance_; }
  DataSegment& Segment() { return *segment_; }

 private:
  LoadedModule(const ModuleImage& image, HINSTANCE instance);
  const ModuleImage& image_;
  HINSTANCE instance_;
  std::unique_ptr<DataSegment> segment_;
};

// The image of a loaded module by its instance handle or file name.
const ModuleImage* FindModuleImage(HINSTANCE instance);
const ModuleImage* FindModuleImageByPath(const char* path);

namespace hosted {

// ---- Global memory ----
size_t LiveGlobalBlocks();
uint64_t GlobalAllocationCount();  // allocations asked for so far
// The n-th GlobalAlloc from now (1 = the next) fails; 0 turns it off.
void FailGlobalAllocationAt(uint64_t n);
// The local heap's counterparts are in local_heap.h, shared with win32.

// ---- Settings files ----
// Where "system.ini" and the other initialisation files live: the setting
// made here, else VAVIRAVE_WINDIR, else the user's config directory.
void SetWindowsDirectory(const std::string& path);
std::string WindowsDirectory();
// The n-th profile file write from now fails (1 = the next); 0 turns it off.
void FailProfileWriteAt(uint64_t n);
// Why the initialisation file `fileName` ("system.ini": in the Windows
// directory) is there but not used, the driver reading only defaults from it:
// "PATH is a FIFO, not a regular file". Empty when it is usable or absent.
std::string ProfileFileProblem(const char* fileName);
// Why the latest profile file write that failed did ("PATH is read-only"),
// and forgets it; empty when none failed since the last call. The driver
// does not report its failed writes, so its caller asks here.
std::string TakeProfileWriteFailure();

// ---- Clock ----
// A fixed tick count for tests; without one the clock runs in milliseconds.
void SetTickCount(DWORD milliseconds);
void UseRealClock();

// ---- The user at the screen ----
using MessageBoxHandler = std::function<int(HWND owner, const char* text, const char* caption, UINT type)>;
using DialogHandler =
    std::function<int(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM initParam)>;
// Without a handler a message box answers OK, as on a host without a screen.
// A dialog handler stands in for the whole dialog; without one the dialog
// model runs the dialog with the dialog user (below).
void SetMessageBoxHandler(MessageBoxHandler handler);
void SetDialogHandler(DialogHandler handler);

// Back to a fresh system: no failures armed, real clock, no handlers (a
// simulated PC attached stays attached until its owner lets it go).
void Reset();

}  // namespace hosted

// ---- Dialog boxes ----
struct DialogWindow;

namespace hosted {

// A dialog box while it is open, as the person at the screen sees and works
// it. Controls are named by their ids.
class DialogSession {
 public:
  explicit DialogSession(DialogWindow& dialog) : dialog_(dialog) {}

  HWND Handle() const;  // for the dialog functions
  int TemplateId() const;
  const std::string& Caption() const;
  bool IsOpen() const;  // until the procedure calls EndDialog
  int Result() const;   // what EndDialog was given, once it has been called
  bool HasControl(int id) const;
  std::string Text(int id) const;
  bool Checked(int id) const;
  bool Enabled(int id) const;

  // Each does nothing once the dialog has ended.
  // A click with the mouse: false for a control that is absent, disabled or
  // takes no clicks.
  bool Click(int id);
  void PressEnter();   // the default push button
  void PressEscape();  // IDCANCEL
  void EndSession();   // Windows is shutting down: WM_ENDSESSION, wParam 1

  const DialogWindow& Window() const { return dialog_; }

 private:
  DialogWindow& dialog_;
};

// Who works the dialogs: called once for each dialog shown, after its
// WM_INITDIALOG, and acts until the dialog ends. It may call into the driver
// meanwhile, as other tasks may while a dialog's loop runs. A dialog still
// open when it returns is closed as its window's Close does (IDCANCEL); one
// that stays open even then ends with -1. Without a user (and without a
// dialog handler) a dialog cannot be created: -1.
using DialogUser = std::function<void(DialogSession& dialog)>;
void SetDialogUser(DialogUser user);

// The person at the terminal works the dialogs and message boxes; false, and
// nothing changes, when this process has no terminal.
bool UseTerminalUser();

}  // namespace hosted
