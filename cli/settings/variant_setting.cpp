/*
 * Runs the driver with a chosen variant while the user's system.ini stays unchanged.
 * ApplyVariantOption compares the option with the stored value and, if they differ, creates a
 * VariantForThisRun. That object copies the file into a temporary directory, points the hosted
 * Windows directory there and sets the key in the copy. It has to live as long as the run needs
 * the variant, because its destructor switches back and deletes the copy.
 */
#include "cli/settings/variant_setting.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "media/common/file_io.h"
#include "media/common/tool_error.h"
#include "platform/hosted/hosted_system.h"
#include "session/variant_names.h"

namespace {

constexpr char kSettingsFile[] = "system.ini";
constexpr char kSection[] = "VAVIRAVE.DRV";
constexpr char kVariantKey[] = "Compression";

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The casts matter: std::tolower is undefined for negative values, which a plain char above 127
  // can have.
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Prefers the exact name, so that system.ini wins over a SYSTEM.INI beside it; only then does any
// casing do. If neither is found, or the directory cannot be opened, the result is the path where
// the file would be.
std::string SettingsFileIn(const std::string& directory) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (entry.path().filename() == kSettingsFile) return entry.path().string();
  }
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (SameNameIgnoringCase(entry.path().filename().string(), kSettingsFile)) return entry.path().string();
  }
  return (std::filesystem::path(directory) / kSettingsFile).string();
}

}  // namespace

std::string DriverSettingsFile() { return SettingsFileIn(hosted::WindowsDirectory()); }

// The user's paths are taken before the directory is switched. Since userSettingsFile_ is built
// from userDirectory_, the class must declare them in that order.
VariantForThisRun::VariantForThisRun(FormatVariant variant)
    : userDirectory_(hosted::WindowsDirectory()), userSettingsFile_(SettingsFileIn(userDirectory_)) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vavirave-windows-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real path. On failure nothing has
  // been switched yet, and there is nothing to undo.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw ToolError(pattern, "cannot make a private Windows directory for --variant");
  }
  privateDirectory_ = pattern;
  const std::string copy = (std::filesystem::path(privateDirectory_) / kSettingsFile).string();
  try {
    // A file the driver would not use is not copied: the run gets the
    // defaults with the variant, as the note about the file says.
    std::error_code error;
    // Asked while the hosted directory is still the user's; after the switch the bare file name
    // would mean the private copy.
    if (std::filesystem::exists(userSettingsFile_, error) && hosted::ProfileFileProblem(kSettingsFile).empty()) {
      WriteFileAtomically(copy, ReadFileBytes(userSettingsFile_));
    }
    hosted::SetWindowsDirectory(privateDirectory_);
    const std::string value = std::to_string(static_cast<int>(variant));
    // Must follow the switch, or the key would be written into the user's own file.
    if (!WritePrivateProfileString(kSection, kVariantKey, value.c_str(), kSettingsFile)) {
      throw ToolError(copy, "cannot set the variant for this run");
    }
  } catch (...) {
    // A constructor that throws gets no destructor call, so the switch and the directory are
    // undone here.
    RestoreUserDirectory();
    throw;
  }
}

void VariantForThisRun::RestoreUserDirectory() {
  hosted::SetWindowsDirectory(userDirectory_);
  std::error_code error;
  // The error_code form reports failure without throwing, as the destructor needs.
  std::filesystem::remove_all(privateDirectory_, error);
}

VariantForThisRun::~VariantForThisRun() { RestoreUserDirectory(); }

namespace {

// The variant the driver reads from the user's system.ini at load: the low
// byte of the key, 2 when it is absent.
int StoredVariant() {
  constexpr int kDefaultVariant = 2;
  // A stored 258 counts as 2, for example.
  return static_cast<int>(GetPrivateProfileInt(kSection, kVariantKey, kDefaultVariant, kSettingsFile) & 0xFF);
}

}  // namespace

std::optional<FormatVariant> VariantOption(const CommandLine& line) {
  const std::optional<std::string> name = line.Option("variant");
  if (!name) return std::nullopt;
  const auto variant = VariantFromName(*name);
  if (!variant) throw UsageError("--variant takes truncated, packed or compressed, not '" + *name + "'");
  return variant;
}

// Returns null when the option is absent or equals the stored variant; otherwise the caller must
// hold the result for the length of the run.
std::unique_ptr<VariantForThisRun> ApplyVariantOption(const CommandLine& line, std::ostream& err, bool quiet) {
  const std::optional<FormatVariant> variant = VariantOption(line);
  if (!variant) return nullptr;
  // The stored setting already: the driver reads the user's own file.
  if (StoredVariant() == static_cast<int>(*variant)) return nullptr;
  auto setting = std::make_unique<VariantForThisRun>(*variant);
  if (!quiet) {
    std::error_code error;
    // A full path, so this looks at the user's file although the hosted directory is now the
    // private one.
    const bool exists = std::filesystem::exists(setting->UserSettingsFile(), error);
    err << "vavirave: the driver compresses " << VariantName(*variant) << " for this run only, from a private "
        << "system.ini; " << setting->UserSettingsFile() << (exists ? " stays as it is" : " is not made") << "\n";
  }
  return setting;
}
