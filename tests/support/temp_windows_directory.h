// A Windows directory of a test's own, so that no test reads or writes the
// user's system.ini or another test's: made empty when the test starts and
// removed, with all it holds, when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/hosted/hosted_system.h"
#include "tests/support/temp_folder.h"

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
    try {
      folder_ = std::make_unique<TempFolder>(prefix, parent);
    } catch (const std::runtime_error&) {
      return false;
    }
    hosted::SetWindowsDirectory(folder_->Path().string());
    return true;
  }
  void Remove() { folder_.reset(); }

  const std::filesystem::path& Path() const { return folder_ ? folder_->Path() : kNone; }
  std::string PathOf(const std::string& name) const { return (Path() / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path() / name, std::ios::binary) << bytes;
  }
  // A missing file reads as empty.
  std::string Read(const std::string& name) const {
    std::ifstream in(Path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  inline static const std::filesystem::path kNone;
  std::unique_ptr<TempFolder> folder_;
};

}  // namespace test_support
