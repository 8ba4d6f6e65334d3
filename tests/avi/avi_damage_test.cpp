// Damaged files read as far as they are intact, say where and why they
// stopped, and never read outside the file.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "avi/avi_reader.h"
#include "avi_test_files.h"
#include "common/tool_error.h"
#include "tools/temp_folder.h"

namespace {

struct Files {
  std::vector<TestFrame> frames;
  std::vector<uint8_t> avi10;
  std::vector<uint8_t> openDml;
};

const Files& TestFiles() {
  static const Files files = [] {
    TempFolder folder;
    Files f;
    f.frames = TestFrames(12, 60);
    f.avi10 = WriteTestAvi(folder.File("a.avi"), f.frames, TestSettings());
    f.openDml = WriteTestAvi(folder.File("b.avi"), f.frames, TestSettings(600));
    return f;
  }();
  return files;
}

// Every frame the reader reports lies inside the file and holds the bytes
// that were written; returns how many there are.
size_t CheckFramesAreIntact(const std::vector<uint8_t>& file, const AviContents& read, const std::string& what) {
  const MemorySource source(file);
  const auto& written = TestFiles().frames;
  EXPECT_LE(read.frames.size(), written.size()) << what;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < read.frames.size() && i < written.size(); ++i) {
    EXPECT_LE(read.frames[i].offset + read.frames[i].size, file.size()) << what << " frame " << i;
    ReadFrameBytes(source, read.frames[i], bytes);
    EXPECT_EQ(bytes, written[i].data) << what << " frame " << i;
  }
  return read.frames.size();
}

// The header position of frame i, from an intact read.
size_t FrameHeader(const std::vector<uint8_t>& file, size_t i) {
  return ReadAviContents(MemorySource(file)).frames.at(i).offset - 8;
}

TEST(AviDamage, TruncatedAnywhereReadsTheFramesBeforeTheCut) {
  for (const auto* file : {&TestFiles().avi10, &TestFiles().openDml}) {
    for (size_t length = 0; length < file->size(); ++length) {
      const std::vector<uint8_t> cut(file->begin(), file->begin() + static_cast<ptrdiff_t>(length));
      const std::string what = "cut to " + std::to_string(length) + " of " + std::to_string(file->size());
      try {
        const AviContents read = ReadAviContents(MemorySource(cut));
        EXPECT_FALSE(read.problems.empty()) << what;
        const size_t frames = CheckFramesAreIntact(cut, read, what);
        // Only the index follows the last frame: cut there, all frames stay.
        const bool allFramesThere = length >= FrameHeader(*file, 11) + 8 + TestFiles().frames[11].data.size();
        EXPECT_TRUE(!allFramesThere || frames == 12u) << what << ": " << frames << " frames";
      } catch (const FormatError&) {
        EXPECT_LT(length, 12u) << what << ": only a file too short for its RIFF header is refused";
      }
    }
  }
}

TEST(AviDamage, EachDamageIsReportedWhereItIs) {
  const Files& f = TestFiles();
  const size_t frame3 = FrameHeader(f.avi10, 3);
  const size_t idx1 = FindId(f.avi10, kIdx1Id);
  const size_t strf = FindId(f.avi10, kStrfId);
  const size_t indx = FindId(f.openDml, kIndxId);
  const size_t secondPart = FindId(f.openDml, kAvixForm) - 8;
  struct Case {
    const char* name;
    const std::vector<uint8_t>* base;
    std::function<void(std::vector<uint8_t>&)> damage;
    size_t frames;
    std::optional<size_t> offset;  // of the first problem
    const char* reason;
  };
  const Case cases[] = {
      {"frame chunk size too large", &f.avi10, [&](auto& b) { StoreLe32(b.data() + frame3 + 4, 0x7FFFFFFF); }, 3,
       frame3, "'00uv' chunk of 2147483647 bytes runs past the end of its list"},
      {"unreadable chunk id", &f.avi10, [&](auto& b) { StoreLe32(b.data() + frame3, 0x04030201); }, 3, frame3,
       "unreadable chunk id inside 'movi'"},
      {"movi list size too large", &f.avi10,
       [&](auto& b) { StoreLe32(b.data() + FindId(b, kMoviList) - 4, 0x7FFFFFF0); }, 12, std::nullopt,
       "file ends inside the 'movi' list"},
      {"idx1 entry points outside", &f.avi10,
       [&](auto& b) { StoreLe32(b.data() + idx1 + 8 + 5 * 16 + 8, 0xFFFFFF00); }, 12, idx1 + 8 + 5 * 16,
       "'idx1' entry 5 points outside the file"},
      {"first idx1 entry points outside", &f.avi10, [&](auto& b) { StoreLe32(b.data() + idx1 + 8 + 8, 0xFFFFFF00); },
       12, idx1 + 8, "'idx1' entry 0 points outside the file; index ignored"},
      {"idx1 entry points between chunks", &f.avi10, [&](auto& b) { StoreLe32(b.data() + idx1 + 8 + 2 * 16 + 8, 6); },
       12, idx1 + 8 + 2 * 16, "'idx1' entry 2 points at no frame chunk"},
      {"bitmap header size past its chunk", &f.avi10, [&](auto& b) { StoreLe32(b.data() + strf + 8, 5000); }, 0, strf,
       "bitmap header size 5000 does not fit its 'strf' chunk"},
      {"super index entry points outside", &f.openDml,
       [&](auto& b) { StoreLe64(b.data() + indx + 8 + kIndexHeaderBytes + 16, 0xFFFFFFFFFF); }, 12,
       indx + 8 + kIndexHeaderBytes + 16, "'indx' entry 1 points outside the file"},
      {"super index claims too many entries", &f.openDml, [&](auto& b) { StoreLe32(b.data() + indx + 12, 100000); }, 12,
       indx, "'indx' claims 100000 entries and has room for 256"},
      {"second RIFF part of another form", &f.openDml,
       [&](auto& b) { StoreLe32(b.data() + secondPart + 8, kAviForm); }, ReadAviContents(MemorySource(f.openDml)).mainHeader.totalFrames,
       secondPart, "RIFF part of form 'AVI ' where an OpenDML 'AVIX' part belongs"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = *c.base;
    c.damage(file);
    const AviContents read = ReadAviContents(MemorySource(file));
    EXPECT_EQ(CheckFramesAreIntact(file, read, c.name), c.frames) << c.name;
    ASSERT_FALSE(read.problems.empty()) << c.name;
    const AviProblem& problem = read.problems.front();
    EXPECT_EQ(problem.offset, c.offset.value_or(problem.offset)) << c.name;
    EXPECT_NE(problem.reason.find(c.reason), std::string::npos) << c.name << ": " << DescribeProblem(problem);
  }
}

TEST(AviDamage, NoSingleByteChangeMakesTheReaderLeaveTheFile) {
  for (const auto* base : {&TestFiles().avi10, &TestFiles().openDml}) {
    for (size_t at = 0; at < base->size(); ++at) {
      for (uint8_t flip : {uint8_t{0xFF}, uint8_t{0x80}}) {
        std::vector<uint8_t> file = *base;
        file[at] ^= flip;
        try {
          const AviContents read = ReadAviContents(MemorySource(file));
          for (const AviFrameChunk& frame : read.frames) {
            ASSERT_LE(frame.offset + frame.size, file.size()) << "byte " << at << " flipped";
          }
        } catch (const FormatError&) {
          EXPECT_LT(at, 12u) << "byte " << at << " flipped: only the RIFF header makes a file unreadable";
        }
      }
    }
  }
}

}  // namespace
