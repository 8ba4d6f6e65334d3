#include "cli/driver_file_version.h"

#include <vector>

#include "base/byte_order.h"
#include "codec/zyuv_formats.h"
#include "driver/module/module_image.h"
#include "media/common/tool_error.h"
#include "platform/hosted/version_info_layout.h"
#include "vfw/driver_manager.h"

namespace {

// dwFileVersionMS and dwFileVersionLS follow the signature and the
// structure version in the fixed part.
constexpr size_t kFileVersionMSOffset = kFixedFileInfoOffset + 8;
constexpr size_t kFileVersionLSOffset = kFixedFileInfoOffset + 12;
constexpr DWORD kCompressorType = mmioFOURCC('v', 'i', 'd', 'c');

}  // namespace

std::string DriverFileVersion() {
  // The version library reads the file of a loaded module: open the driver
  // as the system's driver set-up does, for its configuration.
  vfw::DriverManager manager;
  if (!manager.Install(kVaviraveModule)) throw ToolError(kVaviraveModule.fileName, "the driver cannot be installed");
  vfw::DriverOpen* open = manager.OpenDriver(*manager.Find(kCompressorType, kFourccZyuv), 0);
  if (open == nullptr) throw ToolError(kVaviraveModule.fileName, "the driver cannot be opened");
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSize(kVaviraveModule.fileName, &handle);
  std::vector<uint8_t> info(size);
  const bool read =
      size >= kFileVersionLSOffset + 4 && GetFileVersionInfo(kVaviraveModule.fileName, handle, size, info.data());
  manager.CloseDriver(open);
  if (!read) throw ToolError(kVaviraveModule.fileName, "the driver's file has no version resource");
  const uint32_t ms = LoadLe32(info.data() + kFileVersionMSOffset);
  const uint32_t ls = LoadLe32(info.data() + kFileVersionLSOffset);
  return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) + "." +
         std::to_string(ls & 0xFFFF);
}
