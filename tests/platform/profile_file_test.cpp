/*
 * Runs the private profile functions on real files in a temporary Windows directory and compares
 * both their answers and the exact bytes left on disk. A typical test puts a file there, calls the
 * functions with a bare name such as system.ini, and reads the file back directly. The hosted
 * system holds state shared by the whole process: the directory setting, an armed write failure
 * and the reason of the last refused write. The fixture resets the first two around each test,
 * while tests that check a reason first take and drop any older one.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/hosted/hosted_system.h"
#include "tests/support/temp_windows_directory.h"

namespace {

// A string literal with its zero bytes, less the terminating one.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the literal's own terminator, so N - 1 keeps the zeros written in the text:
  // Bytes("Hel\0") has N = 5 and gives four bytes, the last one zero.
  return std::string(text, N - 1);
}

// `text` with the first `from` in it replaced by `to`.
std::string With(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // A missing `from` fails the test but returns the text unchanged, since replace at npos would
  // throw.
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class ProfileFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(windowsDirectory_.Make("profile", ::testing::TempDir()));
    hosted::FailProfileWriteAt(0);
  }
  void TearDown() override {
    hosted::SetWindowsDirectory("");
    hosted::FailProfileWriteAt(0);
    // A test may stop while the directory is still read-only, and its entries could then not be
    // removed. Permissions therefore come back before Remove.
    std::filesystem::permissions(windowsDirectory_.Path(), std::filesystem::perms::owner_all);
    windowsDirectory_.Remove();
  }

  std::string PathOf(const std::string& name) const { return windowsDirectory_.PathOf(name); }
  void Put(const std::string& name, const std::string& bytes) const { windowsDirectory_.Write(name, bytes); }
  std::string Get(const std::string& name) const { return windowsDirectory_.Read(name); }
  // The iteration order is unspecified, so a result with several names would need sorting before a
  // comparison; the tests here expect a single name.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(windowsDirectory_.Path()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  test_support::TempWindowsDirectory windowsDirectory_;
};

struct WriteCase {
  const char* name;
  // Empty means that no file exists before the call.
  std::string before;
  const char* section;
  const char* key;
  // Null deletes the key, and a null key deletes the whole section.
  const char* value;
  std::string after;
};

// Every byte of the file other than the change itself must survive.
TEST_F(ProfileFileTest, WritesChangeOnlyTheLinesTheyTouch) {
  // The last line has no line ending. Adding a section must therefore first end that line and then
  // add a blank one, which is why the expected text there begins with two CR LF pairs.
  const std::string system =
      "; system settings\r\n"
      "[boot]\r\n"
      "shell=progman.exe\r\n"
      "\r\n"
      "[VAVIRAVE.DRV]\r\n"
      "Compression = 2\r\n"
      "Playback=1\r\n"
      "\r\n"
      "; draw handlers\r\n"
      "[drivers]\r\n"
      "VIDS.DRAW=VAVIRAVE.DRV\r\n"
      "timer=timer.drv";
  // A section runs up to the next header. Deleting VAVIRAVE.DRV thus also takes the blank line and
  // the comment before [drivers], whereas a new key goes directly after Playback, ahead of them.
  // In the odd bytes case a lone CR does not end a line, so the text behind it is still part of
  // the header's line.
  const WriteCase cases[] = {
      {"a value is replaced, its key's spelling and spacing kept", system, "vavirave.drv", "COMPRESSION", "0",
       With(system, "Compression = 2\r\n", "Compression = 0\r\n")},
      {"a new key follows the section's last key", system, "VAVIRAVE.DRV", "Extra", "5",
       With(system, "Playback=1\r\n", "Playback=1\r\nExtra=5\r\n")},
      {"a new section goes at the end, the unended last line ended", system, "new", "k", "v",
       system + "\r\n\r\n[new]\r\nk=v\r\n"},
      {"a null value deletes the key only", system, "DRIVERS", "vids.draw", nullptr,
       With(system, "VIDS.DRAW=VAVIRAVE.DRV\r\n", "")},
      {"a null key deletes the section", system, "vavirave.drv", nullptr, nullptr,
       "; system settings\r\n[boot]\r\nshell=progman.exe\r\n\r\n[drivers]\r\n"
       "VIDS.DRAW=VAVIRAVE.DRV\r\ntimer=timer.drv"},
      {"deleting what is not there changes nothing", system, "drivers", "VIDS.FULL", nullptr, system},
      {"writing the value already there changes nothing", system, "VAVIRAVE.DRV", "Playback", "1", system},
      {"new lines take the file's own line ending", "[a]\nx=1\n", "a", "y", "2", "[a]\nx=1\ny=2\n"},
      {"a repeated section is changed where it first appears", "[s]\nk=1\n[s]\nk=2\n", "S", "k", "3",
       "[s]\nk=3\n[s]\nk=2\n"},
      {"an empty section gets its key after the header", "[s]\n[t]\n", "s", "k", "1", "[s]\nk=1\n[t]\n"},
      {"odd bytes survive: zero bytes, lone CRs, long lines, text outside sections",
       Bytes("lead\0in\n[s]\rtext after the header\nk=1\n") + std::string(100000, 'x') + "\n", "s", "k", "2",
       Bytes("lead\0in\n[s]\rtext after the header\nk=2\n") + std::string(100000, 'x') + "\n"},
      {"a new file has the system's line endings", "", "VAVIRAVE.DRV", "Playback", "0",
       "[VAVIRAVE.DRV]\r\nPlayback=0\r\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before.empty()) {
      // Removes the file left by the previous case, so that this write has to create it.
      std::filesystem::remove(PathOf("system.ini"));
    } else {
      Put("system.ini", c.before);
    }
    // Deleting a key that does not exist and writing an unchanged value also count as success.
    EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "system.ini"));
    EXPECT_EQ(Get("system.ini"), c.after);
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"system.ini"});  // no temporary file left behind
}

TEST_F(ProfileFileTest, ReadsIntegersAsTheSystemDoes) {
  struct IntegerCase {
    const char* value;
    UINT expected;
  };
  // Leading blanks are skipped and digits are read up to the first other character, so "  12abc  "
  // gives 12 and "0x10" gives 0. Values wrap at 16 bits: 70000 - 65536 = 4464. A negative number
  // gives 0, and so does an empty value, because the key exists and the default does not apply.
  const IntegerCase cases[] = {
      {"258", 258}, {"2", 2},  {"  12abc  ", 12}, {"", 0},          {"abc", 0},  {"-5", 0},
      {"+3", 3},    {"-0", 0}, {"70000", 4464},   {"65535", 65535}, {"0x10", 0}, {"007", 7},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(std::string("value '") + c.value + "'");
    Put("system.ini", std::string("[VAVIRAVE.DRV]\r\nCompression=") + c.value + "\r\n");
    // The default 9 is not among the expected values, so a key that was not found cannot pass for
    // one that was read.
    EXPECT_EQ(GetPrivateProfileInt("VAVIRAVE.DRV", "Compression", 9, "system.ini"), c.expected);
  }
  // The low 8 bits of 258 are the driver's business; the system returns all 16.
  Put("system.ini", "[boot]\nshell=progman.exe\n[vavirave.drv]\nplayback=258\n");
  EXPECT_EQ(GetPrivateProfileInt("VAVIRAVE.DRV", "Playback", 1, "SYSTEM.INI"), 258);
  EXPECT_EQ(GetPrivateProfileInt("VAVIRAVE.DRV", "Compression", 2, "system.ini"), 2) << "missing key";
  EXPECT_EQ(GetPrivateProfileInt("drivers", "Playback", 1, "system.ini"), 1) << "missing section";
  EXPECT_EQ(GetPrivateProfileInt("boot", "Playback", 7, "system.ini"), 7) << "key of another section";
  EXPECT_EQ(GetPrivateProfileInt("VAVIRAVE.DRV", "Playback", 1, "absent.ini"), 1) << "missing file";
  // The file now lacks Compression, so the default -1 is returned, cut to 16 bits.
  EXPECT_EQ(GetPrivateProfileInt("VAVIRAVE.DRV", "Compression", -1, "system.ini"), 65535)
      << "the default is returned as UINT";
}

TEST_F(ProfileFileTest, ValuesWrittenAreReadBackWhateverTheCaseOfTheNames) {
  ASSERT_TRUE(WritePrivateProfileString("VAVIRAVE.DRV", "Compression", "1", "system.ini"));
  ASSERT_TRUE(WritePrivateProfileString("vavirave.drv", "PLAYBACK", "2", "SYSTEM.INI"));
  ASSERT_TRUE(WritePrivateProfileString("Vavirave.Drv", "compression", "0", "System.Ini"));
  EXPECT_EQ(GetPrivateProfileInt("VAVIRAVE.DRV", "Compression", 9, "system.ini"), 0);
  EXPECT_EQ(GetPrivateProfileInt("VAVIRAVE.DRV", "Playback", 9, "SYSTEM.INI"), 2);
  // Names keep the spelling of the write that created them: the third write changes the value of
  // Compression without adopting its own lower-case key, and PLAYBACK stays as the second write
  // spelled it.
  EXPECT_EQ(Get("system.ini"), "[VAVIRAVE.DRV]\r\nCompression=0\r\nPLAYBACK=2\r\n");

  char text[32];
  // The returned length leaves out the terminator.
  EXPECT_EQ(GetPrivateProfileString("vavirave.drv", "playback", "none", text, sizeof text, "system.ini"), 1);
  EXPECT_STREQ(text, "2");
  ASSERT_TRUE(WritePrivateProfileString("VAVIRAVE.DRV", "Playback", nullptr, "system.ini"));
  EXPECT_EQ(GetPrivateProfileInt("VAVIRAVE.DRV", "Playback", 1, "system.ini"), 1) << "deleted key";
  EXPECT_EQ(Entries(), std::vector<std::string>{"system.ini"}) << "one file whatever the case";
}

TEST_F(ProfileFileTest, StringsAndNameListsAreCutToTheBuffer) {
  Put("system.ini", "[s]\nname=Hello\nab=1\n[t]\n");
  struct StringCase {
    const char* name;
    const char* section;
    const char* key;
    const char* defaultValue;
    int size;
    std::string expected;  // the bytes written, zeros included
    // Counts the bytes without the final zero. A list keeps the zero after each name, so name and
    // ab give 5 + 3 = 8. A cut value returns size - 1 (3 for size 4), but a cut list returns size
    // - 2 (4 for size 6), because it must end in two zeros.
    int result;
  };
  const StringCase cases[] = {
      {"a value that fits", "s", "name", "x", 16, Bytes("Hello\0"), 5},
      {"a value cut to the buffer", "s", "name", "x", 4, Bytes("Hel\0"), 3},
      {"the default for a missing key", "s", "none", "dflt", 16, Bytes("dflt\0"), 4},
      {"a null default", "s", "none", nullptr, 16, Bytes("\0"), 0},
      {"the keys of a section", "S", nullptr, "x", 16, Bytes("name\0ab\0\0"), 8},
      {"a key list cut", "s", nullptr, "x", 6, Bytes("name\0\0"), 4},
      {"a key list cut inside a name", "s", nullptr, "x", 8, Bytes("name\0a\0\0"), 6},
      {"the section names", nullptr, nullptr, "x", 16, Bytes("s\0t\0\0"), 4},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[24];
    std::memset(buffer, 0x88, sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.defaultValue, buffer, c.size, "system.ini"), c.result);
    EXPECT_EQ(std::string(buffer, c.expected.size()), c.expected);
    // Bytes past the expected ones must still hold the fill, which shows that nothing is written
    // beyond the result, even where the buffer has room.
    for (size_t i = c.expected.size(); i < sizeof buffer; ++i)
      ASSERT_EQ(static_cast<unsigned char>(buffer[i]), 0x88) << "byte " << i;
  }
}

// A write that cannot be made reports FALSE and leaves the file exactly as it was.
TEST_F(ProfileFileTest, FailedWritesLeaveTheFileAsItWas) {
  const std::string original = "; keep\r\n[VAVIRAVE.DRV]\r\nCompression=2\r\n";
  Put("system.ini", original);

  // The count starts here: the first write passes, the second fails, and the third passes again
  // because an armed failure works once.
  hosted::FailProfileWriteAt(2);
  EXPECT_TRUE(WritePrivateProfileString("other", "k", "v", "elsewhere.ini")) << "first write";
  EXPECT_FALSE(WritePrivateProfileString("VAVIRAVE.DRV", "Compression", "1", "system.ini")) << "armed failure";
  EXPECT_EQ(Get("system.ini"), original);
  EXPECT_TRUE(WritePrivateProfileString("VAVIRAVE.DRV", "Compression", "1", "system.ini")) << "the failure is spent";
  Put("system.ini", original);

  // Entries that would change the meaning of other lines are refused.
  EXPECT_FALSE(WritePrivateProfileString("VAVIRAVE.DRV", "Compression", "1\r\n[boot]", "system.ini"));
  // On disk this key would become a=b=1 and be read back as key a. Likewise, a line break in a
  // value would start a new line, here a section header, and a bracket would close a section name
  // early. A key without a section has no place to go.
  EXPECT_FALSE(WritePrivateProfileString("VAVIRAVE.DRV", "a=b", "1", "system.ini"));
  EXPECT_FALSE(WritePrivateProfileString("x]y", "k", "1", "system.ini"));
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "1", "system.ini"));
  EXPECT_EQ(Get("system.ini"), original);

  // A file at the 1 MiB limit: a change that keeps its length is made; one
  // that would take it past the limit (where every later read would pass it
  // over, settings and all) is refused with the reason.
  const std::string head = "[VAVIRAVE.DRV]\nCompression=2\n[padding]\nx=";
  // Fills the file to exactly 1048576 bytes, counting the last line feed. The new line Playback=1
  // takes 11 bytes with its line feed, which gives the 1048587 in the expected message.
  const std::string full = head + std::string((size_t{1} << 20) - head.size() - 1, 'y') + "\n";
  Put("system.ini", full);
  // Drops the reasons left by the refusals above, so that the next one taken belongs to the write
  // below.
  hosted::TakeProfileWriteFailure();
  EXPECT_FALSE(WritePrivateProfileString("VAVIRAVE.DRV", "Playback", "1", "system.ini"));
  EXPECT_EQ(Get("system.ini"), full);
  EXPECT_EQ(hosted::TakeProfileWriteFailure(),
            PathOf("system.ini") +
                " would hold 1048587 bytes, more than the 1048576 a settings file may; nothing "
                "was changed");
  EXPECT_TRUE(WritePrivateProfileString("VAVIRAVE.DRV", "Compression", "1", "system.ini"));
  std::string changed = full;
  // The first 2 in the head is the value of Compression, so this makes the same one-byte change as
  // the write.
  changed[head.find('2')] = '1';
  EXPECT_EQ(Get("system.ini"), changed);
  EXPECT_EQ(hosted::TakeProfileWriteFailure(), "");
  Put("system.ini", original);

  // A Windows directory that cannot be created.
  Put("plain-file", "");
  // The parent is a regular file, so no directory can be made beneath it.
  hosted::SetWindowsDirectory(PathOf("plain-file/windows"));
  EXPECT_FALSE(WritePrivateProfileString("VAVIRAVE.DRV", "Compression", "1", "system.ini"));
  hosted::SetWindowsDirectory(windowsDirectory_.Path().string());

  // A file that is there but cannot be read is never replaced.
  std::filesystem::create_directory(PathOf("dir.ini"));
  // An existing name that cannot be read must not be treated as a missing file, or the write would
  // try to put a new file in its place.
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "1", "dir.ini"));
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("dir.ini")));

  if (::geteuid() != 0) {  // permissions do not stop the superuser
    ::chmod(windowsDirectory_.Path().c_str(), 0555);
    // The file itself is still writable, but its replacement needs a new entry in the directory.
    EXPECT_FALSE(WritePrivateProfileString("VAVIRAVE.DRV", "Compression", "1", "system.ini")) << "unwritable directory";
    ::chmod(windowsDirectory_.Path().c_str(), 0755);
    EXPECT_EQ(Get("system.ini"), original);
    ::chmod(PathOf("system.ini").c_str(), 0);
    // The directory would now allow a replacement, but the old contents cannot be read and would
    // be lost.
    EXPECT_FALSE(WritePrivateProfileString("VAVIRAVE.DRV", "Compression", "1", "system.ini")) << "unreadable file";
    ::chmod(PathOf("system.ini").c_str(), 0644);
    EXPECT_EQ(Get("system.ini"), original);
  }
}

TEST_F(ProfileFileTest, TheWindowsDirectoryIsCreatedWhenFirstWritten) {
  // None of these three levels exists yet, so the write has to create the whole chain.
  const std::string nested = PathOf("a/b/windows");
  hosted::SetWindowsDirectory(nested);
  ASSERT_TRUE(WritePrivateProfileString("VAVIRAVE.DRV", "Playback", "1", "system.ini"));
  EXPECT_TRUE(std::filesystem::exists(nested + "/system.ini"));
  // A path names its own file, outside the Windows directory.
  ASSERT_TRUE(WritePrivateProfileString("s", "k", "7", PathOf("own.ini").c_str()));
  // The file is found next to the directory a, not in the nested Windows directory that is still
  // set.
  EXPECT_EQ(GetPrivateProfileInt("s", "k", 0, PathOf("own.ini").c_str()), 7);
}

// The replacement is a new file: it must keep what the old one's owner set up.
TEST_F(ProfileFileTest, ReplacingTheFileKeepsItsSymbolicLinkAndPermissions) {
  std::filesystem::create_directory(PathOf("shared"));
  Put("shared/real.ini", "[s]\nk=1\n");
  ::chmod(PathOf("shared/real.ini").c_str(), 0600);
  // The link's target is relative to the directory holding the link, not to the working directory.
  std::filesystem::create_symlink("shared/real.ini", PathOf("system.ini"));
  ASSERT_TRUE(WritePrivateProfileString("s", "k", "2", "system.ini"));
  EXPECT_TRUE(std::filesystem::is_symlink(PathOf("system.ini")));
  // Read through the target's own name: had the write replaced the link by a file, this one would
  // still hold k=1.
  EXPECT_EQ(Get("shared/real.ini"), "[s]\nk=2\n");
  struct stat status {};
  ASSERT_EQ(::stat(PathOf("shared/real.ini").c_str(), &status), 0);
  // The mask drops the file type bits from the mode and keeps the permissions.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(ProfileFileTest, TheWindowsDirectoryComesFromTheSettingTheEnvironmentOrTheConfigDirectory) {
  // Copies the value, since the pointer from getenv may not survive a later setenv. An empty
  // optional means unset, which differs from set but empty.
  const auto saved = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  };
  const std::optional<std::string> windir = saved("VAVIRAVE_WINDIR");
  const std::optional<std::string> xdg = saved("XDG_CONFIG_HOME");
  const std::optional<std::string> home = saved("HOME");

  struct DirectoryCase {
    const char* setting;
    const char* windir;
    const char* xdg;
    const char* expected;
  };
  // The first usable source wins: the setting, VAVIRAVE_WINDIR, XDG_CONFIG_HOME, then .config
  // under HOME. The last two get vavirave appended. An empty variable counts as unset, and a
  // relative XDG_CONFIG_HOME is passed over. A null in the table unsets the variable.
  const DirectoryCase cases[] = {
      {"/set", "/env", "/xdg", "/set"},
      {"", "/env", "/xdg", "/env"},
      {"", "", "/xdg", "/xdg/vavirave"},
      {"", nullptr, "relative", "/home/user/.config/vavirave"},
      {"", nullptr, nullptr, "/home/user/.config/vavirave"},
  };
  ::setenv("HOME", "/home/user", 1);
  for (const DirectoryCase& c : cases) {
    SCOPED_TRACE(std::string("expected ") + c.expected);
    hosted::SetWindowsDirectory(c.setting);
    restore("VAVIRAVE_WINDIR", c.windir ? std::optional<std::string>(c.windir) : std::nullopt);
    restore("XDG_CONFIG_HOME", c.xdg ? std::optional<std::string>(c.xdg) : std::nullopt);
    // EXPECT, not ASSERT: a failing case must not leave the test before the environment, which
    // other tests share, is restored below.
    EXPECT_EQ(hosted::WindowsDirectory(), c.expected);
  }
  restore("VAVIRAVE_WINDIR", windir);
  restore("XDG_CONFIG_HOME", xdg);
  restore("HOME", home);
}

// Several threads writing their own keys into one file lose none of them.
TEST_F(ProfileFileTest, ConcurrentWritersAndReadersLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kKeysEach = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int k = 0; k < kKeysEach; ++k) {
        const std::string key = "key" + std::to_string(t) + "_" + std::to_string(k);
        // With fewer than 100 keys per thread, t * 100 + k is unique: thread 3 with key 19 writes
        // 319. A value that ends up under the wrong key is therefore noticed.
        WritePrivateProfileString("shared", key.c_str(), std::to_string(t * 100 + k).c_str(), "system.ini");
        // The answer is ignored; the call puts reads between the writes of the other threads.
        GetPrivateProfileInt("shared", key.c_str(), -1, "system.ini");
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  int missing = 0;
  for (int t = 0; t < kThreads; ++t)
    for (int k = 0; k < kKeysEach; ++k) {
      const std::string key = "key" + std::to_string(t) + "_" + std::to_string(k);
      // The default 9999 lies above the largest value written, 319, so a lost key counts as
      // missing just like a wrong value.
      missing += GetPrivateProfileInt("shared", key.c_str(), 9999, "system.ini") != t * 100 + k;
    }
  EXPECT_EQ(missing, 0);
}

// The odd things a system.ini can be. None blocks a read, none is read past
// the limit, none is replaced by a write: the driver runs on its defaults,
// and the reason is there for the caller to tell.
TEST_F(ProfileFileTest, ASystemIniThatIsNoUsableFileGivesTheDefaultsAndIsNeverReplaced) {
  constexpr size_t kLimit = size_t{1} << 20;
  const std::string settings = "[VAVIRAVE.DRV]\nCompression=1\n";
  const struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    // The text expected after the path and a space, both from ProfileFileProblem and as the reason
    // for a refused write.
    const char* problem;  // empty: the file is used
  } cases[] = {
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "is a FIFO, not a regular file"},
      {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "is a device, not a regular file"},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
       "is a folder, not a regular file"},
      {"a link to a FIFO",
       [](const std::string& p) {
         ASSERT_EQ(::mkfifo((p + ".fifo").c_str(), 0644), 0);
         std::filesystem::create_symlink(p + ".fifo", p);
       },
       "is a FIFO, not a regular file"},
      {"past the limit",
       [&](const std::string& p) {
         std::ofstream(p, std::ios::binary) << settings;
         // Growing the file adds zero bytes after valid settings. A reader that stopped at the
         // limit would still find Compression=1, so getting the default 7 shows that the file was
         // passed over as a whole.
         std::filesystem::resize_file(p, kLimit + 1);
       },
       "is larger than 1048576 bytes"},
      {"at the limit",
       [&](const std::string& p) {
         // The settings end in a line feed, so the filler forms one long comment line and brings
         // the file to exactly the limit. Changing 1 to 2 later keeps that length, so the write is
         // accepted.
         std::ofstream(p, std::ios::binary) << settings << std::string(kLimit - settings.size(), ';');
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case makes its directory anew, because mkfifo and create_symlink fail on a name that is
    // already taken.
    ASSERT_TRUE(windowsDirectory_.Make("odd", ::testing::TempDir()));
    const std::string path = PathOf("system.ini");
    c.make(path);
    // symlink_status does not follow links, so a link replaced by a regular file would show as a
    // changed type.
    const auto kind = std::filesystem::symlink_status(path).type();
    // file_size cannot be used on a FIFO or a folder, hence the check first and 0 for them.
    const auto size = std::filesystem::is_regular_file(path) ? std::filesystem::file_size(path) : 0;
    const bool used = std::string(c.problem).empty();

    // For a FIFO it matters that this returns at all, since an ordinary open for reading waits
    // until a writer appears.
    EXPECT_EQ(GetPrivateProfileInt("VAVIRAVE.DRV", "Compression", 7, "system.ini"), used ? 1u : 7u);
    const std::string problem = hosted::ProfileFileProblem("system.ini");
    EXPECT_EQ(problem, used ? "" : path + " " + c.problem);

    hosted::TakeProfileWriteFailure();
    EXPECT_EQ(WritePrivateProfileString("VAVIRAVE.DRV", "Compression", "2", "system.ini"), used);
    EXPECT_EQ(hosted::TakeProfileWriteFailure(), used ? "" : path + " " + c.problem);
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind) << "replaced";
    if (!used) {
      // The file past the limit must keep its size as well as its type; cutting it down to the
      // limit would be a change too.
      EXPECT_EQ(std::filesystem::is_regular_file(path) ? std::filesystem::file_size(path) : 0, size);
    }
  }
}

// A file with no write permission is read-only, as the system's attribute
// makes it, for the superuser too: it is read, and a write changes nothing
// and says why.
TEST_F(ProfileFileTest, AReadOnlySystemIniIsReadButNeverWritten) {
  const std::string original = "[VAVIRAVE.DRV]\nCompression=1\n";
  Put("system.ini", original);
  ::chmod(PathOf("system.ini").c_str(), 0444);
  EXPECT_EQ(GetPrivateProfileInt("VAVIRAVE.DRV", "Compression", 7, "system.ini"), 1u);
  // Being read-only is no problem for a reader, so it is reported when a write is tried and not
  // here.
  EXPECT_EQ(hosted::ProfileFileProblem("system.ini"), "");
  hosted::TakeProfileWriteFailure();
  EXPECT_FALSE(WritePrivateProfileString("VAVIRAVE.DRV", "Compression", "2", "system.ini"));
  EXPECT_EQ(hosted::TakeProfileWriteFailure(), PathOf("system.ini") + " is read-only");
  EXPECT_EQ(hosted::TakeProfileWriteFailure(), "") << "told once";
  EXPECT_EQ(Get("system.ini"), original);
  struct stat status {};
  ASSERT_EQ(::stat(PathOf("system.ini").c_str(), &status), 0);
  // The mode must not have been loosened in order to write.
  EXPECT_EQ(status.st_mode & 07777, 0444u);
  ::chmod(PathOf("system.ini").c_str(), 0644);
  // With write permission back, the same call succeeds, so the mode alone caused the refusal.
  EXPECT_TRUE(WritePrivateProfileString("VAVIRAVE.DRV", "Compression", "2", "system.ini"));
}

}  // namespace
