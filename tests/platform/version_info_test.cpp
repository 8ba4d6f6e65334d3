/*
 * Checks the binary version resource built from a script, first as bytes and then through the
 * version library's calls on loaded modules. Fixed fields are read at known offsets; strings and
 * translations are found by QueryValue, which walks the nested blocks on its own and so doesn't
 * lean on the code under test. The project's own script is held against the version constants in
 * the same way.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "driver/resources/vavirave_resources.h"
#include "driver/resources/vavirave_version.h"
#include "platform/hosted/hosted_system.h"
#include "platform/hosted/module_resources.h"
#include "platform/hosted/version_info_layout.h"

namespace {

// File and product version differ in their parts, so a layout that swaps the two can't pass.
constexpr const char kVersionScript[] = R"rc(
VS_VERSION_INFO VERSIONINFO
FILEVERSION 3, 0, 2, 0
PRODUCTVERSION 1, 2, 3, 4
FILEFLAGSMASK 0x3F
FILEFLAGS 0x2
FILEOS 0x10001
FILETYPE 3
FILESUBTYPE 8
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904E4"
    BEGIN
      VALUE "CompanyName", "Maker"
      VALUE "FileDescription", "A codec"
      VALUE "Empty", ""
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x0409, 0x04E4
  END
END
)rc";

// Assembles the value byte by byte, lowest first, so the result doesn't depend on the host's byte
// order or alignment. at() throws on an offset past the end instead of reading there.
uint32_t DoubleWordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  return uint32_t{bytes.at(offset)} | uint32_t{bytes.at(offset + 1)} << 8 | uint32_t{bytes.at(offset + 2)} << 16 |
         uint32_t{bytes.at(offset + 3)} << 24;
}
uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}
// Rounds up to a multiple of 4: 17 becomes 20, and 20 stays 20.
size_t Aligned(size_t offset) { return (offset + 3) & ~size_t{3}; }

// The value of the block at `path` below the root, found as a caller of the
// version library finds it: by walking the blocks' lengths and keys, each
// checked to lie inside its parent.
std::optional<std::vector<uint8_t>> QueryValue(const std::vector<uint8_t>& info, const std::vector<std::string>& path) {
  // start and end bound the space in which the current block must lie, at first the whole
  // resource. A block is a 16-bit length, a 16-bit value length, a key ending in zero, the value
  // and then the child blocks, with value and children aligned to 4 bytes.
  size_t start = 0;
  size_t end = info.size();
  for (size_t depth = 0;; ++depth) {
    if (start + 4 > end) return std::nullopt;
    const size_t length = WordAt(info, start);
    const size_t valueLength = WordAt(info, start + 2);
    if (length < 4 || start + length > end) return std::nullopt;
    const size_t blockEnd = start + length;
    const char* key = reinterpret_cast<const char*>(info.data() + start + 4);
    const size_t keyLength = strnlen(key, blockEnd - start - 4);
    // For the root the key has 15 letters: 4 + 15 + 1 = 20, already aligned, so the value starts
    // at 20.
    const size_t value = Aligned(start + 4 + keyLength + 1);
    // Also refuses a key without its zero: strnlen then stops at the block's end, which puts the
    // value beyond it.
    if (value + valueLength > blockEnd) return std::nullopt;
    // Every name of the path has been matched, so this block is the one asked for; an empty path
    // would give the root's value.
    if (depth == path.size())
      return std::vector<uint8_t>(info.begin() + static_cast<std::ptrdiff_t>(value),
                                  info.begin() + static_cast<std::ptrdiff_t>(value + valueLength));
    // Find the child named path[depth].
    size_t child = Aligned(value + valueLength);
    bool found = false;
    while (child + 4 <= blockEnd) {
      const size_t childLength = WordAt(info, child);
      // A length below 4 can't cover the block's own header, and a length of 0 would keep the loop
      // on the same child forever.
      if (childLength < 4 || child + childLength > blockEnd) return std::nullopt;
      const char* childKey = reinterpret_cast<const char*>(info.data() + child + 4);
      // The lengths are compared first, so a key that merely begins with the wanted name doesn't
      // match.
      if (strnlen(childKey, childLength - 4) == path[depth].size() &&
          std::memcmp(childKey, path[depth].data(), path[depth].size()) == 0) {
        found = true;
        break;
      }
      child = Aligned(child + childLength);
    }
    if (!found) return std::nullopt;
    start = child;
    // The child is searched within its parent's end; the next round checks the child's own length
    // against it again.
    end = blockEnd;
  }
}

// The closing zero belongs to the value, so "Maker" takes 6 bytes and an empty text takes 1.
std::vector<uint8_t> TextValue(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text) + 1); }

TEST(VersionInfo, TheFixedPartSitsWhereTheDriverReadsIt) {
  const std::vector<uint8_t> info = VersionInfoFromScript(kVersionScript);
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(WordAt(info, 0), info.size()) << "the root's length is the whole";
  // 52 bytes are 13 double words, one for each row of the table below.
  EXPECT_EQ(WordAt(info, 2), 52);
  EXPECT_EQ(std::memcmp(info.data() + 4, "VS_VERSION_INFO\0", 16), 0);
  // The value begins at 20, after the header and the 16 bytes of the key. It holds signature and
  // structure version, then two double words each for file and product version, so 1, 2, 3, 4
  // reads as 0x00010002 and 0x00030004.
  const struct {
    size_t offset;
    uint32_t value;
  } fields[] = {
      {20, 0xFEEF04BD}, {24, 0x00010000}, {28, 0x00030000}, {32, 0x00020000}, {36, 0x00010002},
      {40, 0x00030004}, {44, 0x3F},       {48, 0x2},        {52, 0x10001},    {56, 3},
      {60, 8},          {64, 0},          {68, 0},
  };
  for (const auto& field : fields)
    EXPECT_EQ(DoubleWordAt(info, field.offset), field.value) << "offset " << field.offset;
}

TEST(VersionInfo, StringsAndTheTranslationAreFoundByWalkingTheBlocks) {
  const std::vector<uint8_t> info = VersionInfoFromScript(kVersionScript);
  // The translation is a pair of 16-bit words stored low byte first, so 0x0409 appears as 09 04
  // and 0x04E4 as E4 04.
  const struct {
    std::vector<std::string> path;
    std::vector<uint8_t> value;
  } cases[] = {
      {{"StringFileInfo", "040904E4", "CompanyName"}, TextValue("Maker")},
      {{"StringFileInfo", "040904E4", "FileDescription"}, TextValue("A codec")},
      {{"StringFileInfo", "040904E4", "Empty"}, TextValue("")},
      {{"VarFileInfo", "Translation"}, {0x09, 0x04, 0xE4, 0x04}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.back());
    const std::optional<std::vector<uint8_t>> value = QueryValue(info, c.path);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, c.value);
  }
  EXPECT_FALSE(QueryValue(info, {"StringFileInfo", "040904E4", "ProductName"}));
}

TEST(VersionInfo, NothingForAScriptWithoutVersionOrABlockBeyond16Bits) {
  EXPECT_TRUE(VersionInfoFromScript(nullptr).empty());
  EXPECT_TRUE(VersionInfoFromScript("1 DIALOG 0, 0, 1, 1\nBEGIN\nEND\n").empty());
  EXPECT_TRUE(VersionInfoFromScript("1 VERSIONINFO\nBEGIN\n").empty()) << "a faulty script";
  // Built directly and not from a script, to reach the layout alone. A block's length is a 16-bit
  // field, so 70000 characters can't be described and the result must be empty.
  VersionResource huge;
  huge.stringTables.push_back({"040904E4", {{"Comments", std::string(70000, 'x')}}});
  EXPECT_TRUE(VersionInfoLayout(huge).empty());
}

// The module's own resource script: the project's version, of a 16-bit installable
// driver and the texts of its string table.
TEST(VersionInfo, TheModulesResourceScriptHasTheDriversVersion) {
  const std::string script = kVaviraveResourceScript;
  ASSERT_FALSE(script.empty());
  const std::vector<uint8_t> info = VersionInfoFromScript(script.c_str());
  // The layout call reports failure only as an empty result, so the script is parsed once more to
  // show the reason.
  ASSERT_FALSE(info.empty()) << ParseResourceScript(script).error;
  // Packed as in the resource, two parts to a double word with the first in the high half. File
  // and product version must both equal these constants, so script and header have to change
  // together.
  const uint32_t high = uint32_t{kVaviraveVersionParts[0]} << 16 | kVaviraveVersionParts[1];
  const uint32_t low = uint32_t{kVaviraveVersionParts[2]} << 16 | kVaviraveVersionParts[3];
  EXPECT_EQ(DoubleWordAt(info, 28), high);
  EXPECT_EQ(DoubleWordAt(info, 32), low);
  EXPECT_EQ(DoubleWordAt(info, 36), high);
  EXPECT_EQ(DoubleWordAt(info, 40), low);
  EXPECT_EQ(DoubleWordAt(info, 44), 0x3Fu);
  EXPECT_EQ(DoubleWordAt(info, 48), 0u);
  EXPECT_EQ(DoubleWordAt(info, 52), 0x10001u);
  EXPECT_EQ(DoubleWordAt(info, 56), 3u);
  EXPECT_EQ(DoubleWordAt(info, 60), 8u);
  const std::string version = std::string("Version ") + kVaviraveShortVersion;
  const struct {
    const char* key;
    const char* text;
  } strings[] = {
      {"CompanyName", "vavirave developers"},
      {"FileDescription", "Lumacard KORVA AVI Codec Driver"},
      {"FileVersion", version.c_str()},
      {"InternalName", "ZAVUVADA.DRV"},
      {"LegalCopyright", "Copyright (C) 2026 vavirave developers"},
      {"OriginalFilename", "ZAVUVADA.DRV"},
      {"ProductName", "Lumacard KORVA AVI Codec Driver"},
      {"ProductVersion", version.c_str()},
  };
  for (const auto& s : strings) {
    SCOPED_TRACE(s.key);
    EXPECT_EQ(QueryValue(info, {"StringFileInfo", "040904E4", s.key}), TextValue(s.text));
  }
  EXPECT_EQ(QueryValue(info, {"VarFileInfo", "Translation"}), (std::vector<uint8_t>{0x09, 0x04, 0xE4, 0x04}));
}

// A module image that does nothing but carry a resource script.
ModuleImage TestImage(const char* fileName, const char* script) {
  // The members are filled by position, so this list must follow the order in ModuleImage. The
  // callbacks capture nothing and give fixed answers.
  return ModuleImage{
      "VERTEST",
      fileName,
      "test module",
      script,
      1024,
      [](DataSegment&) {},
      [](HINSTANCE, WORD, LPCSTR) -> BOOL { return true; },
      [](int) { return 1; },
      [](DWORD_PTR, HDRVR, UINT, LPARAM, LPARAM) -> LRESULT { return 0; },
  };
}

TEST(VersionInfo, TheVersionLibraryReadsALoadedModulesResource) {
  // The images are declared before the modules loaded from them, so they are destroyed after them.
  const ModuleImage image = TestImage("VERTEST.DRV", kVersionScript);
  const ModuleImage bare = TestImage("NOVER.DRV", "1 DIALOG 0, 0, 1, 1\nBEGIN\nEND\n");
  const std::unique_ptr<LoadedModule> module = LoadedModule::Load(image);
  const std::unique_ptr<LoadedModule> bareModule = LoadedModule::Load(bare);
  ASSERT_TRUE(module && bareModule);

  // Starts with a value other than zero, so the check below proves that the call wrote to it.
  DWORD handle = 0x88888888;
  // The module was loaded as VERTEST.DRV, so the lookup must ignore both the directory and the
  // case of the letters.
  const DWORD size = GetFileVersionInfoSize("C:\\WINDOWS\\SYSTEM\\vertest.drv", &handle);
  EXPECT_EQ(handle, 0u);
  ASSERT_EQ(size, VersionInfoFromScript(kVersionScript).size());

  // 16 spare bytes follow the resource; they must still hold 0x88 after the copy.
  std::vector<uint8_t> buffer(size + 16, 0x88);
  // A buffer too small by one byte is refused as a whole: no part of the resource may be copied.
  EXPECT_FALSE(GetFileVersionInfo("VERTEST.DRV", 0, size - 1, buffer.data())) << "one byte short";
  EXPECT_EQ(buffer, std::vector<uint8_t>(size + 16, 0x88)) << "nothing written";
  ASSERT_TRUE(GetFileVersionInfo("VERTEST.DRV", 0, size, buffer.data()));
  EXPECT_EQ(DoubleWordAt(buffer, 28), 0x00030000u);
  EXPECT_EQ(DoubleWordAt(buffer, 32), 0x00020000u);
  for (size_t i = size; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0x88) << "byte " << i;

  // Two different reasons give the same 0: this module is loaded but its script has no version,
  // while the next name belongs to no loaded module.
  EXPECT_EQ(GetFileVersionInfoSize("NOVER.DRV", nullptr), 0u) << "no VERSIONINFO";
  EXPECT_EQ(GetFileVersionInfoSize("ABSENT.DRV", nullptr), 0u);
  EXPECT_FALSE(GetFileVersionInfo("ABSENT.DRV", 0, size, buffer.data()));
  EXPECT_FALSE(GetFileVersionInfo("VERTEST.DRV", 0, size, nullptr));
}

}  // namespace
