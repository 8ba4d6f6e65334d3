// The caller side of the driver: what the system's driver manager does to
// an installable driver. Load at first open, DRV_LOAD and DRV_ENABLE, opens
// and closes, and DRV_DISABLE, DRV_FREE and the unload after the last close.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/hosted/hosted_system.h"

namespace vfw {

struct InstalledDriver {
  std::string alias;  // "vidc.zyuv", as the driver set-up names it
  DWORD fccType;      // from the module description, e.g. 'vidc'
  DWORD fccHandler;   // e.g. 'zyuv'
  const ModuleImage* image;
};

// One open of a driver: what a driver handle stands for.
struct DriverOpen {
  size_t driver;  // index into the manager's installed drivers
  HDRVR handle;
  DWORD_PTR driverId;  // what DRV_OPEN answered
};

class DriverManager {
 public:
  DriverManager();
  ~DriverManager();  // closes whatever is still open
  DriverManager(const DriverManager&) = delete;
  DriverManager& operator=(const DriverManager&) = delete;

  // Reads the driver type and FourCC from the module description
  // ("VIDC.ZYUV:name"); false when the description names none.
  bool Install(const ModuleImage& image);
  const std::vector<InstalledDriver>& Installed() const { return installed_; }
  // The installed driver for a type and handler, compared without case.
  const InstalledDriver* Find(DWORD fccType, DWORD fccHandler) const;

  // Opens the driver with DRV_OPEN and `lParam2` (an ICOPEN block, or 0 for
  // a configuration-only open); null when the driver refuses.
  DriverOpen* OpenDriver(const InstalledDriver& driver, LPARAM lParam2);
  LRESULT SendDriverMessage(DriverOpen* open, UINT message, LPARAM lParam1, LPARAM lParam2);
  // DRV_CLOSE, and the unload after the driver's last close.
  LRESULT CloseDriver(DriverOpen* open);

  // Whether the module of an installed driver is loaded at the moment.
  bool IsLoaded(const InstalledDriver& driver) const;

 private:
  struct Loaded {
    std::unique_ptr<LoadedModule> module;
    int opens = 0;
  };
  size_t IndexOf(const InstalledDriver& driver) const;
  bool LoadIfNeeded(size_t index);
  void UnloadIfUnused(size_t index);

  std::vector<InstalledDriver> installed_;
  std::vector<Loaded> loaded_;
  std::vector<std::unique_ptr<DriverOpen>> opens_;
  HDRVR lastHandle_ = 0;
};

}  // namespace vfw
