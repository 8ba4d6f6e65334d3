/*
 * Reads the file version from the module's own version resource into the globals and formats it
 * from there. GetDriverVersion has to run first for the line to show real numbers; when one of its
 * steps fails it leaves the globals as they were.
 */
#include "driver/config/driver_version.h"

#include <cstring>

#include "driver/state/driver_globals.h"

namespace {

constexpr int kPathBytes = 128;
constexpr DWORD kFileVersionMSOffset = 28;
constexpr DWORD kFileVersionLSOffset = 32;

#if defined(_WIN32)
// In the 32-bit layout of version information (wide keys) the fixed part is
// found through the version library.
void ReadFileVersion(const uint8_t* data) {
  void* fixed = nullptr;
  UINT bytes = 0;
  // The backslash asks for the root block, the fixed file information. The pointer returned lies
  // inside data, so the fields are copied out before the caller frees the block.
  if (!VerQueryValueA(data, "\\", &fixed, &bytes) || bytes < sizeof(VS_FIXEDFILEINFO)) return;
  Globals().fileVersionMS = static_cast<const VS_FIXEDFILEINFO*>(fixed)->dwFileVersionMS;
  Globals().fileVersionLS = static_cast<const VS_FIXEDFILEINFO*>(fixed)->dwFileVersionLS;
}
#else
DWORD ReadDword(const uint8_t* bytes) {
  DWORD value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

void ReadFileVersion(const uint8_t* data) {
  Globals().fileVersionMS = ReadDword(data + kFileVersionMSOffset);
  Globals().fileVersionLS = ReadDword(data + kFileVersionLSOffset);
}
#endif

}  // namespace

void GetDriverVersion() {
  char path[kPathBytes];
  if (GetModuleFileName(Globals().hInstance, path, kPathBytes) == 0) return;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSize(path, &handle);
  // The fixed part must be there to be read.
  if (size < kFileVersionLSOffset + 4) return;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == 0) return;
  // A movable block has no usable address until it is locked.
  auto* data = static_cast<uint8_t*>(GlobalLock(block));
  if (data != nullptr) {
    if (GetFileVersionInfo(path, handle, size, data)) ReadFileVersion(data);
    GlobalUnlock(block);
  }
  GlobalFree(block);
}

void FormatVersionLine(char* buffer) {
  const DriverGlobals& g = Globals();
  // Each DWORD packs two parts, high word first: an MS value of 0x00020005 prints as "2.5".
  wsprintf(buffer, "Version %d.%d.%d.%d", static_cast<int16_t>(g.fileVersionMS >> 16),
           static_cast<int16_t>(g.fileVersionMS & 0xFFFF), static_cast<int16_t>(g.fileVersionLS >> 16),
           static_cast<int16_t>(g.fileVersionLS & 0xFFFF));
}
