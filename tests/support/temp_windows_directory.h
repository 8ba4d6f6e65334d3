// A Windows directory of a test's own, so that no test reads or writes the
// user's system.ini or another test's: made empty when the test starts and
// removed, with all it holds, when the test ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/hosted/hosted_system.h"

namespace test_support {

class TempWindowsDirectory {
 public:
  TempWindowsDirectory() = default;
  TempWindowsDirectory(const TempWindowsDirectory&) = delete;
  TempWindowsDirectory& operator=(const TempWindowsDirectory&) = delete;
  ~TempWindowsDirectory() { Remove(); }

  // Makes a new directory <parent>/<prefix>-XXXXXX and makes it the hosted
  // system's Windows directory; false when it cannot be made.
  [[nodiscard]] bool Make(const std::string& prefix,
                          const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    Remove();
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return false;
    path_ = pattern;
    hosted::SetWindowsDirectory(path_.string());
    return true;
  }
  void Remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
  }

  const std::filesystem::path& Path() const { return path_; }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  // A missing file reads as empty.
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
