// Damaged files read as far as they are intact, say where and why they
// stopped, and never read outside the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <span>

#include "media/avi/avi_reader.h"
#include "media/common/tool_error.h"
#include "tests/avi/avi_test_files.h"
#include "tests/support/temp_folder.h"

namespace {

// The frames as written and the two files made from them; tests compare what the reader finds with
// `frames`.
struct Files {
  std::vector<TestFrame> frames;
  std::vector<uint8_t> avi10;
  std::vector<uint8_t> openDml;
};

const Files& TestFiles() {
  // Built once, on first use, and shared by the tests as const, so a test that does damage works
  // on a copy. The bytes are held in memory and do not need the temporary folder, which ends with
  // the lambda.
  static const Files files = [] {
    test_support::TempFolder folder;
    Files f;
    f.frames = TestFrames(12, 60);
    f.avi10 = WriteTestAvi(folder.File("a.avi"), f.frames, TestSettings());
    f.openDml = WriteTestAvi(folder.File("b.avi"), f.frames, TestSettings(600));
    return f;
  }();
  return files;
}

// Every frame the reader reports lies inside the file and, unless it is
// lost or its bytes were damaged, holds the bytes that were written; returns
// how many frames were recovered (found, not lost).
size_t CheckFramesAreIntact(const std::vector<uint8_t>& file, const AviContents& read, const std::string& what,
                            const std::vector<size_t>& damagedBytes = {}) {
  const MemorySource source(file);
  const auto& written = TestFiles().frames;
  // A reader may find fewer frames than were written but not more. The loop tests both lengths,
  // since an EXPECT failure does not stop the function.
  EXPECT_LE(read.frames.size(), written.size()) << what;
  std::vector<uint8_t> bytes;
  size_t recovered = 0;
  for (size_t i = 0; i < read.frames.size() && i < written.size(); ++i) {
    EXPECT_LE(read.frames[i].offset + read.frames[i].size, file.size()) << what << " frame " << i;
    // A lost frame keeps its place in the list, with size 0, so index i still names the same
    // written frame for those after it.
    if (read.frames[i].lost) {
      EXPECT_EQ(read.frames[i].size, 0u) << what << " frame " << i;
      continue;
    }
    ++recovered;
    // Counted as recovered, but its contents are not compared: the damage fell inside them.
    if (std::find(damagedBytes.begin(), damagedBytes.end(), i) != damagedBytes.end()) continue;
    ReadFrameBytes(source, read.frames[i], bytes);
    EXPECT_EQ(bytes, written[i].data) << what << " frame " << i;
  }
  return recovered;
}

// The header position of frame i, from an intact read.
size_t FrameHeader(const std::vector<uint8_t>& file, size_t i) {
  // A frame's offset is that of its data; the chunk's 4-byte id and 4-byte size lie just before
  // it.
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
        // The RIFF header is 12 bytes: id, size and form. From 12 bytes on, the reader must return
        // contents and not throw.
        EXPECT_LT(length, 12u) << what << ": only a file too short for its RIFF header is refused";
      }
    }
  }
}

// The recovery table: each damage, with and without an index, and how many
// of the 12 frames come back (the rest are listed as lost where the index or
// the scan knows of them).
TEST(AviDamage, DamagedFilesAreRecoveredAsFarAsTheIndexOrTheScanFindsFrames) {
  const Files& f = TestFiles();
  const size_t frame3 = FrameHeader(f.avi10, 3);
  const size_t frame8 = FrameHeader(f.avi10, 8);
  const size_t idx1 = FindId(f.avi10, kIdx1Id);
  // The form id stands 8 bytes into its RIFF part, after 'RIFF' and the size, so this is the start
  // of the part.
  const size_t secondPart = FindId(f.openDml, kAvixForm) - 8;
  // In an OpenDML file the main header counts the frames of the first RIFF part. That count is
  // thus the index of the second part's first frame, and one more is its second.
  const size_t secondPartFrame =
      FrameHeader(f.openDml, ReadAviContents(MemorySource(f.openDml)).mainHeader.totalFrames + 1);
  // Renaming the index to JUNK hides it without moving a byte, so frame3 and frame8 hold for this
  // file too.
  const std::vector<uint8_t> noIndex = [&] {
    std::vector<uint8_t> file = f.avi10;
    StoreLe32(file.data() + idx1, kJunkId);
    return file;
  }();
  using Damage = std::function<void(std::vector<uint8_t>&)>;
  // In a chunk header the id comes first and the size 4 bytes later, so this and the next three
  // change what the header says of frame 3 and leave its data alone.
  const Damage sizeZero = [&](auto& b) { StoreLe32(b.data() + frame3 + 4, 0); };
  const Damage sizeHuge = [&](auto& b) { StoreLe32(b.data() + frame3 + 4, 0x7FFFFFFF); };
  const Damage sizeOdd = [&](auto& b) { StoreLe32(b.data() + frame3 + 4, LoadLe32(b.data() + frame3 + 4) + 1); };
  const Damage idDestroyed = [&](auto& b) { StoreLe32(b.data() + frame3, 0x04030201); };
  // The 16 zeros cover the 8 bytes before frame 3's header and the header itself. They reach back
  // into frame 2's chunk, which is why the cases list 2 under damagedBytes.
  const Damage zeroedAcross = [&](auto& b) { std::fill_n(b.begin() + static_cast<ptrdiff_t>(frame3) - 8, 16, 0); };
  struct Case {
    const char* name;
    const std::vector<uint8_t>* base;
    Damage damage;
    size_t recovered;
    size_t listed;  // recovered and lost
    std::vector<size_t> damagedBytes;
    std::optional<size_t> offset;  // of the first problem
    const char* reason;
  };
  // The index makes the difference when an id is destroyed: with idx1 all 12 frames are recovered,
  // without it 11 are recovered and 12 listed. A wrong size alone costs no frame either way.
  const Case cases[] = {
      {"size 0, idx1", &f.avi10, sizeZero, 12, 12, {}, std::nullopt, "runs past the end of its list"},
      {"size huge, idx1",
       &f.avi10,
       sizeHuge,
       12,
       12,
       {},
       frame3,
       "'00uv' chunk of 2147483647 bytes runs past the end of its list"},
      {"size odd, idx1", &f.avi10, sizeOdd, 12, 12, {}, std::nullopt, "runs past the end of its list"},
      {"chunk id destroyed, idx1", &f.avi10, idDestroyed, 12, 12, {}, frame3, "unreadable chunk id inside 'movi'"},
      {"zeroed across a chunk boundary, idx1", &f.avi10, zeroedAcross, 11, 12, {2}, frame3, "unreadable chunk id"},
      {"size 0, no index", &noIndex, sizeZero, 12, 12, {}, std::nullopt, "runs past the end of its list"},
      {"size huge, no index", &noIndex, sizeHuge, 12, 12, {}, frame3, "runs past the end of its list"},
      {"size odd, no index", &noIndex, sizeOdd, 12, 12, {}, std::nullopt, "runs past the end of its list"},
      {"chunk id destroyed, no index", &noIndex, idDestroyed, 11, 12, {}, frame3, "unreadable chunk id inside 'movi'"},
      {"zeroed across a chunk boundary, no index", &noIndex, zeroedAcross, 11, 12, {2}, frame3, "unreadable chunk id"},
      {"index cut short by the end of the file, frame 8 destroyed",
       &f.avi10,
       [&](auto& b) {
         // Keeps the 8-byte header, entries 0 to 4 of 16 bytes and 7 bytes of entry 5: 8 + 80 + 7
         // = 95 bytes. Frame 8 has no entry left, so its destroyed id costs the frame.
         b.resize(idx1 + 8 + 5 * 16 + 7);
         StoreLe32(b.data() + frame8, 0x04030201);
       },
       11,
       12,
       {},
       frame8,
       "unreadable chunk id inside 'movi'"},
      {"movi list size too large",
       &f.avi10,
       [&](auto& b) { StoreLe32(b.data() + FindId(b, kMoviList) - 4, 0x7FFFFFF0); },
       12,
       12,
       {},
       std::nullopt,
       "file ends inside the 'movi' list"},
      {"idx1 entry points outside",
       &f.avi10,
       [&](auto& b) { StoreLe32(b.data() + idx1 + 8 + 5 * 16 + 8, 0xFFFFFF00); },
       12,
       12,
       {},
       idx1 + 8 + 5 * 16,
       "'idx1' entry 5 points outside the file"},
      {"first idx1 entry points outside",
       &f.avi10,
       [&](auto& b) { StoreLe32(b.data() + idx1 + 8 + 8, 0xFFFFFF00); },
       12,
       12,
       {},
       idx1 + 8,
       "'idx1' entry 0 points outside the file"},
      {"idx1 entry points between chunks",
       &f.avi10,
       [&](auto& b) { StoreLe32(b.data() + idx1 + 8 + 2 * 16 + 8, 6); },
       12,
       12,
       {},
       idx1 + 8 + 2 * 16,
       "'idx1' entry 2 points at no chunk"},
      {"OpenDML: chunk id destroyed in the second RIFF",
       &f.openDml,
       [&](auto& b) { StoreLe32(b.data() + secondPartFrame, 0x04030201); },
       12,
       12,
       {},
       secondPartFrame,
       "unreadable chunk id inside 'movi'"},
      {"OpenDML: chunk size huge in the second RIFF",
       &f.openDml,
       [&](auto& b) { StoreLe32(b.data() + secondPartFrame + 4, 0x7FFFFFFF); },
       12,
       12,
       {},
       secondPartFrame,
       "runs past the end of its list"},
      {"OpenDML: second RIFF part of another form",
       &f.openDml,
       [&](auto& b) { StoreLe32(b.data() + secondPart + 8, kAviForm); },
       12,
       12,
       {},
       secondPart,
       "RIFF part of form 'AVI ' where an OpenDML 'AVIX' part belongs"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = *c.base;
    c.damage(file);
    const AviContents read = ReadAviContents(MemorySource(file));
    EXPECT_EQ(CheckFramesAreIntact(file, read, c.name, c.damagedBytes), c.recovered) << c.name;
    EXPECT_EQ(read.frames.size(), c.listed) << c.name;
    // An assertion, as front() on an empty vector is undefined. Only the first problem is
    // compared, so later ones may follow from the same damage.
    ASSERT_FALSE(read.problems.empty()) << c.name;
    const AviProblem& problem = read.problems.front();
    // Without an expected offset the value is compared with itself, so any offset passes.
    EXPECT_EQ(problem.offset, c.offset.value_or(problem.offset)) << c.name;
    EXPECT_NE(problem.reason.find(c.reason), std::string::npos) << c.name << ": " << DescribeProblem(problem);
  }
}

// A dropped (empty) frame just before a chunk whose id was destroyed: the
// empty chunk keeps its size of 0, the destroyed one is lost (or placed by
// the index), and the frames after it are found.
TEST(AviDamage, ADroppedFrameBeforeDamageStaysDropped) {
  test_support::TempFolder folder;
  std::vector<TestFrame> frames(8, TestFrame{std::vector<uint8_t>(64, 7), StreamChunkId(0, 'd', 'c'), true});
  // Frame 3 is written with no data, so its chunk is a bare 8-byte header and frame 4's follows at
  // once. A size of 0 next to damage must be kept here, whereas the sizeZero cases above expect
  // the frame's bytes back.
  frames[3].data.clear();
  const std::vector<uint8_t> intact = WriteTestAvi(folder.File("dropped.avi"), frames, TestSettings());
  for (const bool index : {true, false}) {
    std::vector<uint8_t> file = intact;
    StoreLe32(file.data() + FrameHeader(intact, 4), 0x04030201);
    if (!index) StoreLe32(file.data() + FindId(file, kIdx1Id), kJunkId);
    const AviContents read = ReadAviContents(MemorySource(file));
    ASSERT_EQ(read.frames.size(), 8u) << index;
    EXPECT_EQ(read.frames[3].size, 0u) << index;
    EXPECT_FALSE(read.frames[3].lost) << index;
    // With idx1 the entry still places frame 4; without it the frame is listed as lost.
    EXPECT_EQ(read.frames[4].lost, !index) << index;
    EXPECT_EQ(read.frames[5].size, 64u) << index;
  }
}

TEST(AviDamage, HeaderDamageIsReportedWhereItIs) {
  const Files& f = TestFiles();
  const size_t strf = FindId(f.avi10, kStrfId);
  const size_t indx = FindId(f.openDml, kIndxId);
  struct Case {
    const char* name;
    const std::vector<uint8_t>* base;
    std::function<void(std::vector<uint8_t>&)> damage;
    size_t frames;
    size_t offset;
    const char* reason;
  };
  // Offsets count from the chunk's id, and its data starts at 8. The bitmap header's size is the
  // first field of 'strf'; in 'indx' the entry count is at 8 + 4 = 12, and entry 1 lies 16 bytes
  // past the index header. A broken format gives no frames, while both 'indx' damages keep all 12.
  const Case cases[] = {
      {"bitmap header size past its chunk", &f.avi10, [&](auto& b) { StoreLe32(b.data() + strf + 8, 5000); }, 0, strf,
       "bitmap header size 5000 does not fit its 'strf' chunk"},
      {"super index entry points outside", &f.openDml,
       [&](auto& b) { StoreLe64(b.data() + indx + 8 + kIndexHeaderBytes + 16, 0xFFFFFFFFFF); }, 12,
       indx + 8 + kIndexHeaderBytes + 16, "'indx' entry 1 points outside the file"},
      {"super index claims too many entries", &f.openDml, [&](auto& b) { StoreLe32(b.data() + indx + 12, 100000); }, 12,
       indx, "'indx' claims 100000 entries and has room for 256"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = *c.base;
    c.damage(file);
    const AviContents read = ReadAviContents(MemorySource(file));
    EXPECT_EQ(CheckFramesAreIntact(file, read, c.name), c.frames) << c.name;
    ASSERT_FALSE(read.problems.empty()) << c.name;
    EXPECT_EQ(read.problems.front().offset, c.offset) << c.name;
    EXPECT_NE(read.problems.front().reason.find(c.reason), std::string::npos)
        << c.name << ": " << DescribeProblem(read.problems.front());
  }
}

// Counts the bytes read through it.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(const std::vector<uint8_t>& bytes) : inner_(bytes) {}
  uint64_t Size() const override { return inner_.Size(); }
  void Read(uint64_t offset, std::span<uint8_t> into) const override {
    // Counts the bytes asked for, ahead of the read, so repeated reads of one range add up.
    bytesRead_ += into.size();
    inner_.Read(offset, into);
  }
  const std::string& Name() const override { return inner_.Name(); }
  uint64_t BytesRead() const { return bytesRead_; }

 private:
  MemorySource inner_;
  mutable uint64_t bytesRead_ = 0;
};

// A super index whose 256 entries all name one large standard index once
// made the reader read it 256 times over (minutes for a large file): each
// index is now read once, and all of them in no more bytes than the file.
TEST(AviDamage, OpenDmlIndexesAreReadOnceAndInNoMoreBytesThanTheFile) {
  test_support::TempFolder folder;
  std::vector<TestFrame> frames(360000, TestFrame{{1, 2}, StreamChunkId(0, 'd', 'c'), true});
  std::vector<uint8_t> file = WriteTestAvi(folder.File("big.avi"), frames, TestSettings(4 << 20));
  ASSERT_GT(file.size(), 8u << 20);
  const size_t indx = FindId(file, kIndxId);
  const uint64_t firstIndex = LoadLe64(file.data() + indx + 8 + kIndexHeaderBytes);
  // Says that 256 entries are in use; the loop then makes them all name the first standard index.
  StoreLe32(file.data() + indx + 12, 256);
  for (size_t i = 0; i < 256; ++i) {
    uint8_t* entry = file.data() + indx + 8 + kIndexHeaderBytes + 16 * i;
    StoreLe64(entry, firstIndex);
    // An entry is 16 bytes: an 8-byte offset, then a 4-byte size that includes the chunk's own
    // 8-byte header, hence the + 8 on the stored size.
    StoreLe32(entry + 8, LoadLe32(file.data() + firstIndex + 4) + 8);
  }
  const CountingSource source(file);
  const AviContents read = ReadAviContents(source);
  // The limit allows one file size for the indexes and one for the rest of the reading.
  EXPECT_LE(source.BytesRead(), 2 * file.size());
  ASSERT_FALSE(read.problems.empty());
  EXPECT_NE(read.problems.front().reason.find("'indx' entry 1 repeats an earlier one"), std::string::npos)
      << DescribeProblem(read.problems.front());
  EXPECT_EQ(read.frames.size(), frames.size());
}

TEST(AviDamage, NoSingleByteChangeMakesTheReaderLeaveTheFile) {
  for (const auto* base : {&TestFiles().avi10, &TestFiles().openDml}) {
    for (size_t at = 0; at < base->size(); ++at) {
      // 0xFF inverts the whole byte and 0x80 its top bit: 0x10 becomes 0xEF and 0x90. In the last
      // byte of a little-endian 32-bit size, setting the top bit adds 2^31.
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

namespace {

// `file` with `chunks` added at the end of its first 'movi' list, the list
// and RIFF sizes mended.
std::vector<uint8_t> WithChunksInMovi(std::vector<uint8_t> file, const std::vector<std::vector<uint8_t>>& chunks) {
  // FindId gives the place of the list type 'movi', which stands 8 bytes after the start of its
  // LIST header.
  const size_t movi = FindId(file, kMoviList) - 8;
  const size_t end = movi + 8 + LoadLe32(file.data() + movi + 4);
  uint32_t added = 0;
  // Each chunk goes in at the same place and pushes back those inserted before it, so going from
  // last to first leaves them in the given order.
  for (auto chunk = chunks.rbegin(); chunk != chunks.rend(); ++chunk) {
    file.insert(file.begin() + static_cast<ptrdiff_t>(end), chunk->begin(), chunk->end());
    added += static_cast<uint32_t>(chunk->size());
  }
  // Both sizes are mended since the list lies inside the RIFF part. The frames before `end` have
  // not moved, so the offsets in 'idx1' still reach them.
  StoreLe32(file.data() + movi + 4, LoadLe32(file.data() + movi + 4) + added);
  StoreLe32(file.data() + 4, LoadLe32(file.data() + 4) + added);
  return file;
}

// Frame chunks that a whole index (or, without one, the stream header's
// count) does not list are damage, left out unless they are asked for;
// what cannot be told apart from a real file is left alone: dropped
// (empty) frames, a file with a damaged index, a header that counts no
// frames, the RIFF parts past the first for 'idx1'.
TEST(AviDamage, FrameChunksNoIndexOrHeaderListsAreDamageAndLeftOutUnlessTaken) {
  const std::vector<uint8_t>& intact = TestFiles().avi10;
  const std::vector<uint8_t> frame(60, 0x5A);
  const std::vector<std::vector<uint8_t>> three(3, Chunk(StreamChunkId(0, 'd', 'c'), frame));
  const std::vector<std::vector<uint8_t>> twoEmpty(2, Chunk(StreamChunkId(0, 'd', 'c'), {}));
  std::vector<uint8_t> unindexed = intact;
  StoreLe32(unindexed.data() + FindId(unindexed, kIdx1Id), kJunkId);
  std::vector<uint8_t> uncounted = unindexed;
  const size_t strh = FindId(uncounted, kStrhId);
  StoreLe32(uncounted.data() + strh + 8 + 32, 0);  // the stream's length
  std::vector<uint8_t> badIndex = WithChunksInMovi(intact, three);
  const size_t idx1 = FindId(badIndex, kIdx1Id);
  StoreLe32(badIndex.data() + idx1 + 8 + 8, 0x7FFFFFF0);  // the first entry's offset
  // The added chunks start exactly where 'idx1' stood, so this is the offset the problem must
  // give.
  const uint64_t after = FindId(intact, kIdx1Id);         // where 'movi' ended
  // Three frames in addition to 12 make 15, and two empty ones make 14. A problem is expected in
  // just the two cases where a whole index, or without one a header count, leaves the three frames
  // out; in the others both values of `take` give the same number.
  const struct Case {
    const char* what;
    std::vector<uint8_t> file;
    size_t framesRead;    // left out
    size_t framesFound;   // taken
    std::string problem;  // empty: none of this kind
  } cases[] = {
      {"listed by the index", intact, 12, 12, ""},
      {"in no index entry", WithChunksInMovi(intact, three), 12, 15,
       "3 frame chunks in 'movi' from here are in no index entry"},
      {"past the header's count", WithChunksInMovi(unindexed, three), 12, 15,
       "3 frame chunks in 'movi' from here are past the 12 frames the stream header gives"},
      {"dropped frames the index leaves out", WithChunksInMovi(intact, twoEmpty), 14, 14, ""},
      {"a header that counts no frames", WithChunksInMovi(uncounted, three), 15, 15, ""},
      {"a damaged index", badIndex, 15, 15, ""},
  };
  for (const Case& c : cases) {
    for (const bool take : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (take ? ", taken" : ""));
      const AviContents read = ReadAviContents(MemorySource(c.file), {take});
      EXPECT_EQ(read.frames.size(), take ? c.framesFound : c.framesRead);
      // Searched by its wording, as the damaged index may bring problems of other kinds that must
      // not count here.
      const auto unlisted = std::find_if(read.problems.begin(), read.problems.end(), [](const AviProblem& p) {
        return p.reason.find("frame chunk") != std::string::npos;
      });
      if (c.problem.empty()) {
        EXPECT_EQ(unlisted, read.problems.end()) << unlisted->reason;
        EXPECT_EQ(read.unlistedFrames, 0u);
        continue;
      }
      ASSERT_NE(unlisted, read.problems.end());
      EXPECT_EQ(unlisted->offset, after);
      EXPECT_EQ(unlisted->reason, c.problem + (take ? "; taken as found" : "; left out"));
      // The number is 3 whether they are taken or left out; unlistedTaken tells which.
      EXPECT_EQ(read.unlistedFrames, 3u);
      EXPECT_EQ(read.unlistedTaken, take);
      EXPECT_EQ(read.chunks.size(), read.frames.size()) << "the other lists agree";
    }
  }
}

}  // namespace
