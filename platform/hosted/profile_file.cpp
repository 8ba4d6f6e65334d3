// The initialisation-file functions over real files in the Windows directory.
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/hosted/hosted_system.h"
#include "platform/hosted/ini_document.h"
#include "platform/hosted/same_name.h"
#include "platform/hosted/whole_file.h"

namespace {

// One lock for the directory setting, the armed failure and every file
// access, so that concurrent writers never lose each other's changes.
std::mutex mutex;
std::string windowsDirectorySetting;
uint64_t writesUntilFailure = 0;
std::string lastWriteFailure;

// The system kept its initialisation files well under 64 KB; anything past
// this is no settings file, and is neither parsed nor rewritten.
constexpr size_t kProfileFileLimit = size_t{1} << 20;

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string HomeDirectory() {
  std::string home = EnvironmentValue("HOME");
  if (!home.empty()) return home;
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr)
    return found->pw_dir;
  return "/tmp";
}

std::string WindowsDirectoryLocked() {
  if (!windowsDirectorySetting.empty()) return windowsDirectorySetting;
  std::string directory = EnvironmentValue("VAVIRAVE_WINDIR");
  if (!directory.empty()) return directory;
  const std::string config = EnvironmentValue("XDG_CONFIG_HOME");
  if (!config.empty() && config.front() == '/') return config + "/vavirave";
  return HomeDirectory() + "/.config/vavirave";
}

// File names in the Windows directory are case-insensitive as on the
// system: "SYSTEM.INI" and "system.ini" are one file.
std::string EntryIgnoringCase(const std::string& directory, const char* name) {
  // The name as given wins over any other spelling: when it is there, no
  // listing is needed.
  struct stat status {};
  if (::lstat((directory + "/" + name).c_str(), &status) == 0) return name;
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return name;
  std::string match = name;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, name) == 0) {
      match = name;
      break;
    }
    if (SameNameIgnoringCase(entry->d_name, name)) match = entry->d_name;
  }
  ::closedir(listing);
  return match;
}

struct ProfilePath {
  std::string directory;  // empty unless the file lives in the Windows directory
  std::string path;
};

// A bare file name lives in the Windows directory; anything with a '/' is a
// path of its own.
ProfilePath ResolveProfilePath(const char* fileName) {
  if (std::strchr(fileName, '/') != nullptr) return {"", fileName};
  std::string directory = WindowsDirectoryLocked();
  std::string path = directory + "/" + EntryIgnoringCase(directory, fileName);
  return {std::move(directory), std::move(path)};
}

bool MakeDirectories(const std::string& directory) {
  struct stat status {};
  if (::stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return true;  // the usual case
  for (size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
    const std::string prefix = directory.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

bool IsValidName(LPCSTR name) { return name != nullptr && name[0] != '\0'; }

IniDocument ReadProfile(LPCSTR fileName) {
  if (!IsValidName(fileName)) return {};
  const FileContents contents = ReadWholeFile(ResolveProfilePath(fileName).path, kProfileFileLimit);
  return ParseIniDocument(contents.bytes);
}

// Copies `text` as the system does: cut to fit with its terminating zero,
// the count without the zero.
int CopyString(const std::string& text, LPSTR buffer, int bufferSize) {
  const size_t length = std::min(std::strlen(text.c_str()), static_cast<size_t>(bufferSize - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

// Copies names each with its zero and one more zero after the last; a list
// that does not fit is cut, its last name still ended by two zeros, and the
// count is the size less two.
int CopyNameList(const std::vector<std::string>& names, LPSTR buffer, int bufferSize) {
  const size_t size = static_cast<size_t>(bufferSize);
  size_t used = 0;
  for (const std::string& name : names) {
    const size_t length = std::strlen(name.c_str());
    if (used + length + 2 > size) {
      if (size >= 2) {
        const size_t fitting = used + 2 <= size ? size - 2 - used : 0;
        std::memcpy(buffer + used, name.data(), fitting);
        buffer[size - 2] = '\0';
        buffer[size - 1] = '\0';
        return bufferSize - 2;
      }
      buffer[0] = '\0';
      return 0;
    }
    std::memcpy(buffer + used, name.c_str(), length + 1);
    used += length + 1;
  }
  buffer[used] = '\0';
  return static_cast<int>(used);
}

// Leading decimal digits after an optional sign, as the system reads them:
// no digits give 0, a negative number gives 0, and the value wraps to the
// 16 bits of UINT.
UINT ProfileInteger(const std::string& text) {
  const char* p = text.c_str();
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  UINT value = 0;
  bool nonZero = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = static_cast<UINT>(value * 10u + static_cast<UINT>(*p - '0'));
    nonZero = nonZero || *p != '0';
  }
  return negative && nonZero ? 0 : value;
}

bool WriteFailureArmed() {
  if (writesUntilFailure == 0) return false;
  return --writesUntilFailure == 0;
}

// The write itself; false with the reason in lastWriteFailure.
bool WriteProfile(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (WriteFailureArmed()) {
    lastWriteFailure = "a write failed as a test arranged";
    return false;
  }
  if (section == nullptr || !IsValidName(fileName) ||
      !IsWritableIniEntry(section, key ? key : "", value ? value : "")) {
    lastWriteFailure = "an entry that cannot be written";
    return false;
  }
  const ProfilePath where = ResolveProfilePath(fileName);
  if (!where.directory.empty() && !MakeDirectories(where.directory)) {
    lastWriteFailure = where.directory + ": the folder cannot be made (" + std::strerror(errno) + ")";
    return false;
  }
  // A change that would take the file past the limit is not made: every
  // later read would pass over the file, and every setting in it with it.
  std::optional<size_t> grownTo;
  const WholeFileChange change = [&](const std::string& bytes) -> std::optional<std::string> {
    IniDocument document = ParseIniDocument(bytes);
    const bool changed = key == nullptr     ? DeleteIniSection(document, section)
                         : value == nullptr ? DeleteIniKey(document, section, key)
                                            : SetIniValue(document, section, key, value);
    if (!changed) return std::nullopt;
    std::string text = SerializeIniDocument(document);
    if (text.size() > kProfileFileLimit) {
      grownTo = text.size();
      return std::nullopt;
    }
    return text;
  };
  const auto refuseGrowth = [&] {
    lastWriteFailure = where.path + " would hold " + std::to_string(*grownTo) + " bytes, more than the " +
                       std::to_string(kProfileFileLimit) + " a settings file may; nothing was changed";
    return false;
  };
  // Most writes store what the file holds already (a dialog's OK saves
  // every setting it shows): those are done without a lock or a new file.
  const FileContents now = ReadWholeFile(where.path, kProfileFileLimit);
  if (now.readable && !change(now.bytes)) return grownTo ? refuseGrowth() : true;
  // Under the lock that other processes saving settings take too. A file
  // that is there but cannot be read is not replaced by one holding only
  // this change.
  grownTo.reset();
  std::string failure;
  const bool written = UpdateWholeFile(where.path, kProfileFileLimit, change, failure);
  if (!written) lastWriteFailure = where.path + " " + failure;
  if (written && grownTo) return refuseGrowth();
  return written;
}

}  // namespace

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
  const auto fallback = static_cast<UINT>(defaultValue);
  if (section == nullptr || key == nullptr) return fallback;
  std::lock_guard lock(mutex);
  const std::optional<std::string> value = FindIniValue(ReadProfile(fileName), section, key);
  return value ? ProfileInteger(*value) : fallback;
}

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int bufferSize,
                            LPCSTR fileName) {
  if (buffer == nullptr || bufferSize <= 0) return 0;
  std::lock_guard lock(mutex);
  const IniDocument document = ReadProfile(fileName);
  if (section == nullptr) return CopyNameList(IniSectionNames(document), buffer, bufferSize);
  if (key == nullptr) return CopyNameList(IniKeyNames(document, section), buffer, bufferSize);
  const std::optional<std::string> value = FindIniValue(document, section, key);
  return CopyString(value ? *value : std::string(defaultValue ? defaultValue : ""), buffer, bufferSize);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  std::lock_guard lock(mutex);
  return WriteProfile(section, key, value, fileName);
}

namespace hosted {

void SetWindowsDirectory(const std::string& path) {
  std::lock_guard lock(mutex);
  windowsDirectorySetting = path;
}

std::string WindowsDirectory() {
  std::lock_guard lock(mutex);
  return WindowsDirectoryLocked();
}

void FailProfileWriteAt(uint64_t n) {
  std::lock_guard lock(mutex);
  writesUntilFailure = n;
}

std::string ProfileFileProblem(const char* fileName) {
  std::lock_guard lock(mutex);
  if (!IsValidName(fileName)) return "";
  const std::string path = ResolveProfilePath(fileName).path;
  const FileContents contents = ReadWholeFile(path, kProfileFileLimit);
  return contents.readable ? "" : path + " " + contents.problem;
}

std::string TakeProfileWriteFailure() {
  std::lock_guard lock(mutex);
  return std::exchange(lastWriteFailure, std::string());
}

}  // namespace hosted
