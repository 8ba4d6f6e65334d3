/*
 * Plays the system's part toward installable drivers: it registers modules, loads them on demand
 * and routes messages to their DriverProc. installed_ and loaded_ run in parallel, and a
 * DriverOpen refers to both by index. The open count in loaded_ decides when a module goes, so
 * each successful OpenDriver needs one CloseDriver; the destructor closes those left over.
 */
#include "vfw/driver_manager.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vfw {

namespace {

// Pads short codes with spaces and lowers the case: "ABC" becomes 'abc '.
DWORD FourccFromText(const char* text, size_t length) {
  char bytes[4] = {' ', ' ', ' ', ' '};
  for (size_t i = 0; i < std::min<size_t>(length, 4); ++i)
    bytes[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  return mmioFOURCC(bytes[0], bytes[1], bytes[2], bytes[3]);
}

DWORD LowerFourcc(DWORD fourcc) {
  DWORD lowered = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto byte = static_cast<unsigned char>(fourcc >> shift);
    lowered |= static_cast<DWORD>(std::tolower(byte)) << shift;
  }
  return lowered;
}

}  // namespace

DriverManager::DriverManager() = default;

// CloseDriver removes the entry from opens_, which is what ends the loop.
DriverManager::~DriverManager() {
  while (!opens_.empty()) CloseDriver(opens_.back().get());
}

bool DriverManager::Install(const ModuleImage& image) {
  // "TYPE.HANDLER:display name"
  const char* description = image.description;
  const char* dot = std::strchr(description, '.');
  const char* colon = std::strchr(description, ':');
  // The type must have exactly 4 characters and the handler 1 to 4. In "VIDC.ZYUV:name" the dot is
  // at 4 and the colon at 9, leaving 4 for the handler.
  if (dot == nullptr || colon == nullptr || colon < dot || dot - description != 4 || colon - dot - 1 < 1 ||
      colon - dot - 1 > 4)
    return false;
  InstalledDriver driver;
  driver.fccType = FourccFromText(description, 4);
  driver.fccHandler = FourccFromText(dot + 1, static_cast<size_t>(colon - dot - 1));
  driver.alias.assign(description, colon);
  std::transform(driver.alias.begin(), driver.alias.end(), driver.alias.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Just the address is kept, so the image must outlive its use here.
  driver.image = &image;
  installed_.push_back(driver);
  // Keeps loaded_ in step with installed_.
  loaded_.emplace_back();
  return true;
}

// Stored codes are already lower case, so lowering the arguments suffices. With duplicates the
// first one installed wins.
const InstalledDriver* DriverManager::Find(DWORD fccType, DWORD fccHandler) const {
  for (const InstalledDriver& driver : installed_)
    if (driver.fccType == LowerFourcc(fccType) && driver.fccHandler == LowerFourcc(fccHandler)) return &driver;
  return nullptr;
}

// Works by address: `driver` must be an element of installed_, not a copy. A later Install may
// move the elements and leave earlier pointers dangling.
size_t DriverManager::IndexOf(const InstalledDriver& driver) const {
  return static_cast<size_t>(&driver - installed_.data());
}

bool DriverManager::IsLoaded(const InstalledDriver& driver) const { return loaded_[IndexOf(driver)].module != nullptr; }

bool DriverManager::LoadIfNeeded(size_t index) {
  Loaded& loaded = loaded_[index];
  if (loaded.module) return true;
  loaded.module = LoadedModule::Load(*installed_[index].image);
  if (!loaded.module) return false;
  // A driver answering 0 to DRV_LOAD is dropped at once, without DRV_DISABLE or DRV_FREE.
  if (loaded.module->DriverProc(0, 0, DRV_LOAD, 0, 0) == 0) {
    loaded.module.reset();
    return false;
  }
  loaded.module->DriverProc(0, 0, DRV_ENABLE, 0, 0);
  return true;
}

void DriverManager::UnloadIfUnused(size_t index) {
  Loaded& loaded = loaded_[index];
  if (!loaded.module || loaded.opens > 0) return;
  loaded.module->DriverProc(0, 0, DRV_DISABLE, 0, 0);
  loaded.module->DriverProc(0, 0, DRV_FREE, 0, 0);
  loaded.module.reset();  // WEP
}

DriverOpen* DriverManager::OpenDriver(const InstalledDriver& driver, LPARAM lParam2) {
  const size_t index = IndexOf(driver);
  if (!LoadIfNeeded(index)) return nullptr;
  // Skips 0 when the counter wraps, so an open never gets a null handle.
  do {
    lastHandle_ = static_cast<HDRVR>(lastHandle_ + 1);
  } while (lastHandle_ == 0);
  const LRESULT id = loaded_[index].module->DriverProc(0, lastHandle_, DRV_OPEN, 0, lParam2);
  if (id == 0) {
    // If this refused open was what loaded the module, it is unloaded again; other opens keep it.
    UnloadIfUnused(index);
    return nullptr;
  }
  ++loaded_[index].opens;
  opens_.push_back(std::make_unique<DriverOpen>(DriverOpen{index, lastHandle_, static_cast<DWORD_PTR>(id)}));
  return opens_.back().get();
}

LRESULT DriverManager::SendDriverMessage(DriverOpen* open, UINT message, LPARAM lParam1, LPARAM lParam2) {
  return loaded_[open->driver].module->DriverProc(open->driverId, open->handle, message, lParam1, lParam2);
}

// `open` is destroyed here and must not be used afterwards. The open is removed whatever the
// driver answers to DRV_CLOSE.
LRESULT DriverManager::CloseDriver(DriverOpen* open) {
  const LRESULT result = SendDriverMessage(open, DRV_CLOSE, 0, 0);
  // Copied out because the erase below frees `open`.
  const size_t index = open->driver;
  --loaded_[index].opens;
  opens_.erase(std::find_if(opens_.begin(), opens_.end(), [open](const auto& held) { return held.get() == open; }));
  UnloadIfUnused(index);
  return result;
}

}  // namespace vfw
