/*
 * Reads the driver module's version resource into the globals and formats them as four numbers.
 * GetDriverVersion must run before FormatVersionLine for the file's version to show; when a step
 * fails, it leaves the globals unchanged.
 */
#include "driver_version.h"

#include <cstring>

#include "driver/driver_globals.h"

namespace {

constexpr int kPathBytes = 128;
constexpr DWORD kFileVersionMSOffset = 28;
constexpr DWORD kFileVersionLSOffset = 32;

DWORD ReadDword(const uint8_t* bytes) {
  DWORD value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

void GetDriverVersion() {
  char path[kPathBytes];
  if (GetModuleFileName(Globals().hInstance, path, kPathBytes) == 0) return;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSize(path, &handle);
  // The fixed part must be there to be read.
  if (size < kFileVersionLSOffset + 4) return;
  // A moveable block is only a handle; GlobalLock gives the pointer to its bytes.
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == 0) return;
  auto* data = static_cast<uint8_t*>(GlobalLock(block));
  if (data != nullptr) {
    if (GetFileVersionInfo(path, handle, size, data)) {
      Globals().fileVersionMS = ReadDword(data + kFileVersionMSOffset);
      Globals().fileVersionLS = ReadDword(data + kFileVersionLSOffset);
    }
    GlobalUnlock(block);
  }
  GlobalFree(block);
}

void FormatVersionLine(char* buffer) {
  const DriverGlobals& g = Globals();
  // High word first: an MS value of 0x00040001 prints as 4.1. Words from 0x8000 up print as
  // negative numbers.
  wsprintf(buffer, "Version %d.%d.%d.%d", static_cast<int16_t>(g.fileVersionMS >> 16),
           static_cast<int16_t>(g.fileVersionMS & 0xFFFF), static_cast<int16_t>(g.fileVersionLS >> 16),
           static_cast<int16_t>(g.fileVersionLS & 0xFFFF));
}
