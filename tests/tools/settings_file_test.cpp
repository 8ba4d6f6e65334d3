// A system.ini the driver cannot use: every command still runs, on the
// driver's defaults, and says so in one line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "media/image/bmp_file.h"
#include "tests/tools/test_bitmaps.h"
#include "tests/tools/tool_test.h"

namespace {

// Adds nothing to ToolTest; it gives these tests a suite name of their own.
class SettingsFileTest : public ToolTest {};

TEST_F(SettingsFileTest, AnUnusableSystemIniIsNamedOnceAndTheDefaultsApply) {
  WriteFileAtomically(File("picture.bmp"), SerializeBmp(PatternBitmap(16, 4, 24)));
  const std::string ini = File("windows/system.ini");
  // The lambdas capture nothing, so they convert to the plain function pointer in make.
  const struct Case {
    const char* what;
    void (*make)(const std::string& path);
    const char* said;
  } cases[] = {
      {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, " is a FIFO, not a regular file"},
      {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
       " is a device, not a regular file"},
      {"too large",
       [](const std::string& p) {
         WriteFileAtomically(p, std::vector<uint8_t>{'[', 'x', ']', '\n'});
         // 50u << 20 is 52428800 bytes, 50 times the limit of 1048576, so the file is regular and
         // fails on size alone.
         std::filesystem::resize_file(p, 50u << 20);
       },
       " is larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    // mkfifo and create_symlink both fail on a name that exists. For a link, this removes the link
    // and not /dev/zero.
    std::filesystem::remove(ini);
    c.make(ini);
    // symlink_status does not follow a link, so the check after the runs can tell a kept link from
    // a file written in its place.
    const auto kind = std::filesystem::symlink_status(ini).type();
    for (const bool variantOption : {false, true}) {
      std::vector<std::string> args = {"encode", File("picture.bmp"), "-o", File("out.avi"), "--force", "--quiet"};
      if (variantOption) args.insert(args.end(), {"--variant", "packed"});
      const ToolRun run = RunWith(args);
      const std::string what = std::string(c.what) + (variantOption ? " with --variant" : "");
      ASSERT_EQ(run.status, 0) << what << ": " << run.err;
      // Equality, not a search: a second warning would fail.
      EXPECT_EQ(run.err, "vavirave: " + ini + c.said + ": the driver uses its default settings\n") << what;
      // The default variant is Compressed; --variant still holds.
      const AviFile written = ReadAvi(File("out.avi"));
      // 21 is the bit count of packed and 16 that of compressed.
      EXPECT_EQ(written.contents.videoFormat.header.biBitCount, variantOption ? 21 : 16) << what;
    }
    EXPECT_EQ(std::filesystem::symlink_status(ini).type(), kind) << c.what << ": replaced";
  }
}

}  // namespace
