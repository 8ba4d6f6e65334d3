// A Windows directory that cannot take the settings: the Configure dialog's
// OK still puts the choice in force for every instance while the module is
// loaded, and whatever file is there stays as it was.
#include <sys/stat.h>
#include <unistd.h>

#include "codec/zyuv_formats.h"
#include "tests/config/config_fixture.h"

namespace {

// The Configure dialog is confirmed over settings directories that cannot be written: one below a
// plain file, where no directory can exist, and one without write permission. A fresh
// DriverManager per case loads the module anew, so the first bit count shows what was read at load
// and the later ones what the dialog left in memory. The second instance is opened while the first
// is still open, so the module stays loaded between them. Write permission is restored before the
// file is read back and compared.
TEST_F(ConfigTest, OkWithAnUnwritableWindowsDirectoryKeepsTheChoiceInMemory) {
  const std::string file = "[VAVIRAVE.DRV]\nCompression=1\nPlayback=0\n[other]\nkey=value\n";
  const std::filesystem::path plainFile = windowsDirectory_.Path() / "plain-file";
  const struct {
    const char* name;
    bool needsPermissions;  // the superuser writes into read-only directories
    std::filesystem::path directory;
    // With no file to read the driver starts as Compressed; the read-only directory has
    // Compression=1, which gives Packed.
    WORD bitCountAtLoad;
  } cases[] = {
      {"missing, and cannot be made", false, plainFile / "windows", kBitCountCompressed},
      {"read-only", true, windowsDirectory_.Path() / "read-only", kBitCountPacked},
  };
  for (const auto& c : cases) {
    if (c.needsPermissions && ::geteuid() == 0) continue;
    std::ofstream(plainFile) << "";
    std::filesystem::create_directories(windowsDirectory_.Path() / "read-only");
    // The file has to be in place before the directory loses its write permission on the next
    // line.
    std::ofstream(windowsDirectory_.Path() / "read-only" / "system.ini", std::ios::binary) << file;
    ::chmod((windowsDirectory_.Path() / "read-only").c_str(), 0555);
    hosted::SetWindowsDirectory(c.directory.string());
    vfw::DriverManager manager;
    ASSERT_TRUE(manager.Install(kVaviraveModule));
    const auto open = [&] {
      return vfw::ICOpen(manager, mmioFOURCC('v', 'i', 'd', 'c'), mmioFOURCC('z', 'y', 'u', 'v'), ICMODE_COMPRESS);
    };
    vfw::Compressor* ic = open();
    ASSERT_NE(ic, nullptr) << c.name;
    EXPECT_EQ(ProposedBitCount(ic), c.bitCountAtLoad) << c.name;
    ScriptedUser user;
    user.Then([](hosted::DialogSession& d) {
      d.Click(201);
      d.Click(IDOK);
    });
    EXPECT_EQ(vfw::ICConfigure(ic, 0), 1) << c.name;
    EXPECT_EQ(ProposedBitCount(ic), kBitCountTruncated) << c.name << ": the choice is not in force";
    vfw::Compressor* other = open();
    EXPECT_EQ(ProposedBitCount(other), kBitCountTruncated) << c.name << ": another instance";
    vfw::ICClose(other);
    vfw::ICClose(ic);
    ::chmod((windowsDirectory_.Path() / "read-only").c_str(), 0755);
    std::ifstream in(windowsDirectory_.Path() / "read-only" / "system.ini", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), file) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(plainFile / "windows"));
  hosted::SetWindowsDirectory(windowsDirectory_.Path().string());
}

}  // namespace
