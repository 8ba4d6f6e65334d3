// The loader: each load of a module gets a fresh copy of its data segment,
// initialised from the image, and an instance handle of its own.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/hosted/hosted_system.h"
#include "platform/hosted/same_name.h"

namespace {

// Guards the map and the counter below. It is not held while an image's own functions run, so
// those can call the lookups here without a deadlock.
std::mutex mutex;
std::map<HINSTANCE, const ModuleImage*> loaded;
HINSTANCE lastInstance = 0;

HINSTANCE Register(const ModuleImage& image) {
  std::lock_guard lock(mutex);
  // Handles step by 0x10 from 0x10. Zero is skipped because it marks a module with no instance,
  // and a handle still in use is passed over.
  do {
    lastInstance = static_cast<HINSTANCE>(lastInstance + 0x10);
  } while (lastInstance == 0 || loaded.count(lastInstance) != 0);
  loaded[lastInstance] = &image;
  return lastInstance;
}

void Unregister(HINSTANCE instance) {
  std::lock_guard lock(mutex);
  loaded.erase(instance);
}

std::string ModulePath(const ModuleImage& image) { return hosted::WindowsDirectory() + "/SYSTEM/" + image.fileName; }

}  // namespace

LoadedModule::LoadedModule(const ModuleImage& image, HINSTANCE instance)
    : image_(image), instance_(instance), segment_(std::make_unique<DataSegment>()) {
  // Clearing comes first, so bytes that initialiseData does not set start as zero.
  std::memset(segment_->bytes, 0, sizeof segment_->bytes);
  image_.initialiseData(*segment_);
}

std::unique_ptr<LoadedModule> LoadedModule::Load(const ModuleImage& image) {
  // The handle is registered before the entry runs, so the entry can already look up its own image
  // or file name.
  std::unique_ptr<LoadedModule> module(new LoadedModule(image, Register(image)));
  DataSegmentScope scope(module->Segment());
  if (!image.entry(module->instance_, image.heapSize, "")) {
    Unregister(module->instance_);
    // With the handle at zero, the destructor that runs on return neither calls wep nor
    // unregisters a second time.
    module->instance_ = 0;
    return nullptr;
  }
  return module;
}

LoadedModule::~LoadedModule() {
  if (instance_ == 0) return;
  {
    // wep needs this load's data segment to be current, and its handle stays registered until it
    // has returned.
    DataSegmentScope scope(*segment_);
    image_.wep(0);
  }
  Unregister(instance_);
}

LRESULT LoadedModule::DriverProc(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1, LPARAM lParam2) {
  // Makes this load's segment current for the call, so two loads of one image keep separate data.
  DataSegmentScope scope(*segment_);
  return image_.driverProc(driverId, driver, message, lParam1, lParam2);
}

const ModuleImage* FindModuleImage(HINSTANCE instance) {
  std::lock_guard lock(mutex);
  const auto found = loaded.find(instance);
  return found == loaded.end() ? nullptr : found->second;
}

const ModuleImage* FindModuleImageByPath(const char* path) {
  if (path == nullptr) return nullptr;
  const char* slash = std::strrchr(path, '/');
  const char* backslash = std::strrchr(path, '\\');
  // Both candidates point into `path`, so the larger pointer follows the last separator of either
  // kind: "a\b/c.drv" gives "c.drv". The folder plays no part in the match.
  const char* name = std::max(slash ? slash + 1 : path, backslash ? backslash + 1 : path);
  std::lock_guard lock(mutex);
  for (const auto& [instance, image] : loaded)
    if (SameNameIgnoringCase(name, image->fileName)) return image;
  return nullptr;
}

int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int bufferSize) {
  const ModuleImage* image = FindModuleImage(instance);
  if (image == nullptr || buffer == nullptr || bufferSize <= 0) return 0;
  const std::string path = ModulePath(*image);
  // One byte is kept for the terminating zero: a size of 8 copies at most 7 characters, and the
  // count returned leaves out the zero.
  const size_t copied = std::min(path.size(), static_cast<size_t>(bufferSize - 1));
  std::memcpy(buffer, path.data(), copied);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}
