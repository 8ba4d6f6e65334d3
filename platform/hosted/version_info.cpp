// The version library's calls over the resource scripts of loaded modules.
#include <cstring>

#include "platform/hosted/hosted_system.h"
#include "platform/hosted/module_resources.h"
#include "platform/hosted/version_info_layout.h"

namespace {

std::vector<uint8_t> VersionInfoOfFile(LPCSTR fileName) {
  const ModuleImage* image = FindModuleImageByPath(fileName);
  return image == nullptr ? std::vector<uint8_t>() : VersionInfoFromScript(image->resourceScript);
}

}  // namespace

DWORD GetFileVersionInfoSize(LPCSTR fileName, DWORD* handle) {
  if (handle != nullptr) *handle = 0;
  return static_cast<DWORD>(VersionInfoOfFile(fileName).size());
}

// A buffer smaller than the information gets nothing: a caller that trusted
// a cut copy would read a block length pointing past its buffer.
BOOL GetFileVersionInfo(LPCSTR fileName, DWORD, DWORD bytes, LPVOID data) {
  if (data == nullptr) return false;
  const std::vector<uint8_t> info = VersionInfoOfFile(fileName);
  if (info.empty() || bytes < info.size()) return false;
  std::memcpy(data, info.data(), info.size());
  return true;
}
