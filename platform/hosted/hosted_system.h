// The hosted system's own side: loading modules, and the controls that tests
// and the tool use to set up and watch the emulated Windows around a driver.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "../data_segment.h"
#include "win16_api.h"

// What a module file holds for the loader: its names, its initialised data,
// its exports and its resources.
struct ModuleImage {
  const char* moduleName;   // "VAVIRAVE"
  const char* fileName;     // "VAVIRAVE.DRV"
  const char* description;  // entry 0 of the non-resident name table
  const char* resourceScript;  // the module's .rc text: version and dialogs
  uint16_t heapSize;
  void (*initialiseData)(DataSegment& segment);
  BOOL (*entry)(HINSTANCE instance, WORD heapSize, LPCSTR commandLine);
  int (*wep)(int exitType);
  LRESULT (*driverProc)(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1,
                        LPARAM lParam2);
};

// One loaded copy of a module: its own data segment and instance handle.
// Every call into it runs with its segment current.
class LoadedModule {
 public:
  // Runs the module entry; nullptr when the entry refuses the load.
  static std::unique_ptr<LoadedModule> Load(const ModuleImage& image);
  ~LoadedModule();  // calls WEP
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  LRESULT DriverProc(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1,
                     LPARAM lParam2);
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

// ---- Settings files ----
// Where "system.ini" and the other initialisation files live: the setting
// made here, else VAVIRAVE_WINDIR, else the user's config directory.
void SetWindowsDirectory(const std::string& path);
std::string WindowsDirectory();
// The n-th profile file write from now fails (1 = the next); 0 turns it off.
void FailProfileWriteAt(uint64_t n);

// ---- Clock ----
// A fixed tick count for tests; without one the clock runs in milliseconds.
void SetTickCount(DWORD milliseconds);
void UseRealClock();

// ---- The user at the screen ----
using MessageBoxHandler = std::function<int(HWND owner, const char* text, const char* caption,
                                            UINT type)>;
using DialogHandler = std::function<int(HINSTANCE instance, LPCSTR templateName, HWND owner,
                                        DLGPROC procedure, LPARAM initParam)>;
// Without a handler a message box answers OK and a dialog cannot be created (-1),
// as on a host without a screen.
void SetMessageBoxHandler(MessageBoxHandler handler);
void SetDialogHandler(DialogHandler handler);

// Back to a fresh system: no failures armed, real clock, no handlers.
void Reset();

}  // namespace hosted
