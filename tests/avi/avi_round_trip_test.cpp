/*
 * Checks that what AviWriter puts into a file comes back from ReadAviContents: frame bytes, chunk
 * ids, key frame flags, headers and the kind of index used. Frames go through the writer into a
 * temporary folder, the finished file is loaded into memory, and the reader works on those bytes,
 * in some tests after a few were overwritten to disable or change an index or to destroy a chunk
 * id. The size limit in the settings decides whether the file stays in one RIFF part or goes on in
 * several. Finish has to run before the file is read.
 */
#include <gtest/gtest.h>

#include "media/avi/avi_reader.h"
#include "media/common/tool_error.h"
#include "tests/avi/avi_test_files.h"
#include "tests/support/temp_folder.h"

namespace {

// When the counts differ, ASSERT_EQ leaves this helper but not the calling test; it keeps the loop
// from indexing past the end of read.frames.
void ExpectSameFrames(const std::vector<uint8_t>& file, const AviContents& read,
                      const std::vector<TestFrame>& written) {
  const MemorySource source(file);
  ASSERT_EQ(read.frames.size(), written.size());
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < written.size(); ++i) {
    ReadFrameBytes(source, read.frames[i], bytes);
    EXPECT_EQ(bytes, written[i].data) << "frame " << i;
    EXPECT_EQ(read.frames[i].chunkId, written[i].chunkId) << "frame " << i;
    EXPECT_EQ(read.frames[i].keyframe, written[i].keyframe) << "frame " << i;
  }
}

// The sizes of the top-level RIFF parts, from their headers.
std::vector<uint64_t> RiffPartBytes(const std::vector<uint8_t>& file) {
  std::vector<uint64_t> parts;
  // The size field leaves out the 8 bytes of id and size, so a part whose field says 4088 takes
  // 4096 bytes and the next one starts right there. A wrong id is reported and the walk goes on; a
  // tail shorter than 8 bytes ends it.
  for (size_t at = 0; at + 8 <= file.size(); at += 8 + LoadLe32(file.data() + at + 4)) {
    EXPECT_EQ(LoadLe32(file.data() + at), kRiffId) << "at " << at;
    parts.push_back(8 + LoadLe32(file.data() + at + 4));
  }
  return parts;
}

TEST(AviRoundTrip, Avi10FileReadsBackFrameForFrame) {
  test_support::TempFolder folder;
  // The sizes are 40, 53, 66, 50, 63, 47 and 60, so three frames need a pad byte. Frames 1 and 5
  // are not key frames.
  const auto frames = TestFrames(7, 40);
  const AviWriterSettings settings = TestSettings();
  const auto file = WriteTestAvi(folder.File("clip.avi"), frames, settings);
  const AviContents read = ReadAviContents(MemorySource(file));

  EXPECT_TRUE(read.problems.empty()) << DescribeProblem(read.problems.front());
  EXPECT_EQ(read.riffCount, 1u);
  EXPECT_EQ(read.index, AviIndexKind::Idx1FromMovi);
  ASSERT_EQ(read.videoStream, 0u);
  EXPECT_EQ(read.videoFormat.header, settings.format.header);
  EXPECT_EQ(read.videoFormat.colourTable, settings.format.colourTable);
  ASSERT_EQ(read.streams.size(), 1u);
  EXPECT_EQ(read.streams[0].header.fccHandler, settings.fccHandler);
  EXPECT_EQ(read.streams[0].header.rate, 30000u);
  EXPECT_EQ(read.streams[0].header.scale, 1001u);
  EXPECT_EQ(read.streams[0].header.length, 7u);
  EXPECT_EQ(read.mainHeader.totalFrames, 7u);
  // 1001 / 30000 of a second is 33366.67 microseconds, rounded to the nearest whole number.
  EXPECT_EQ(read.mainHeader.microSecPerFrame, 33367u);
  EXPECT_EQ(read.mainHeader.width, 8u);
  EXPECT_EQ(read.mainHeader.height, 4u);
  EXPECT_EQ(read.openDmlTotalFrames, 0u);
  ExpectSameFrames(file, read, frames);
  // Nothing but the finished clip may stay in the folder.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"clip.avi"});
}

TEST(AviRoundTrip, EmptyClipIsAValidFile) {
  test_support::TempFolder folder;
  const auto file = WriteTestAvi(folder.File("empty.avi"), {}, TestSettings());
  const AviContents read = ReadAviContents(MemorySource(file));
  EXPECT_TRUE(read.problems.empty());
  EXPECT_TRUE(read.frames.empty());
  EXPECT_EQ(read.videoStream, 0u);
}

TEST(AviRoundTrip, FilePastTheLimitContinuesInOpenDmlParts) {
  test_support::TempFolder folder;
  constexpr uint64_t kLimit = 8192;
  // 60 frames of at least 300 bytes are 18000 bytes of data, more than the 16384 that two parts
  // can hold, hence the three parts expected below.
  const auto frames = TestFrames(60, 300);
  const auto file = WriteTestAvi(folder.File("long.avi"), frames, TestSettings(kLimit));
  const AviContents read = ReadAviContents(MemorySource(file));

  EXPECT_TRUE(read.problems.empty()) << DescribeProblem(read.problems.front());
  EXPECT_EQ(read.index, AviIndexKind::OpenDml);
  const std::vector<uint64_t> parts = RiffPartBytes(file);
  EXPECT_GE(parts.size(), 3u);
  EXPECT_EQ(read.riffCount, parts.size());
  for (uint64_t bytes : parts) EXPECT_LE(bytes, kLimit);
  EXPECT_EQ(read.openDmlTotalFrames, 60u);
  EXPECT_EQ(read.streams[0].header.length, 60u);
  // The main header counts the frames of the first part alone, so its number lies between 0 and
  // 60, while the OpenDML total and the stream length count them all.
  EXPECT_GT(read.mainHeader.totalFrames, 0u);
  EXPECT_LT(read.mainHeader.totalFrames, 60u);
  ExpectSameFrames(file, read, frames);
}

// Sound beside the video, past the limit: every chunk of both streams is in
// the file's indexes (idx1 for the first part, an 'ix01' per part for the
// sound), so that a chunk the walk cannot read is still found by them.
TEST(AviRoundTrip, SoundBesideTheVideoIsIndexedInEveryPart) {
  test_support::TempFolder folder;
  AviWriterSettings settings = TestSettings(4096);
  AviStream sound;
  sound.header.fccType = kAudioStreamType;
  sound.header.sampleSize = 2;
  sound.format = {1, 0, 2, 0, 0x40, 0x1F, 0, 0, 0, 0x7D, 0, 0, 4, 0, 16, 0};
  settings.otherStreams = {sound};
  const auto frames = TestFrames(40, 200);
  std::vector<std::vector<uint8_t>> samples;
  {
    AviWriter writer(folder.File("sound.avi"), settings);
    for (size_t i = 0; i < frames.size(); ++i) {
      samples.emplace_back(20 + i % 7 * 4, static_cast<uint8_t>(i));
      // Sound goes in before its frame, so the last chunk of the file is video and the one before
      // it is sound. The damage further down relies on this order.
      writer.WriteChunk(samples.back(), StreamChunkId(1, 'w', 'b'), true);
      writer.WriteFrame(frames[i].data, frames[i].chunkId, frames[i].keyframe);
    }
    writer.Finish();
  }
  std::vector<uint8_t> file = ReadFileBytes(folder.File("sound.avi"));
  EXPECT_GE(RiffPartBytes(file).size(), 3u);
  // FindId returns the file size when the id does not occur.
  EXPECT_NE(FindId(file, StandardIndexId(1)), file.size());
  const auto soundOf = [](const std::vector<uint8_t>& bytes, const AviContents& read) {
    std::vector<std::vector<uint8_t>> found;
    std::vector<uint8_t> chunk;
    for (const AviFrameChunk& c : read.chunks) {
      if (c.stream != 1) continue;
      ReadFrameBytes(MemorySource(bytes), c, chunk);
      found.push_back(chunk);
    }
    return found;
  };
  const AviContents read = ReadAviContents(MemorySource(file));
  EXPECT_TRUE(read.problems.empty()) << DescribeProblem(read.problems.front());
  EXPECT_EQ(read.index, AviIndexKind::OpenDml);
  ASSERT_EQ(read.streams.size(), 2u);
  EXPECT_EQ(read.streams[1].format, sound.format);
  ExpectSameFrames(file, read, frames);
  EXPECT_EQ(soundOf(file, read), samples);

  // The id of a sound chunk in the last part destroyed: its 'ix01' entry
  // still places it.
  const size_t last = read.chunks[read.chunks.size() - 2].offset - 8;
  // A chunk's offset points at its data, so 8 bytes less is where its id starts. This check makes
  // sure that the id about to be overwritten is that of a sound chunk.
  ASSERT_EQ(read.chunks[read.chunks.size() - 2].stream, 1u);
  // Just the four id bytes change; size and data stay as they were. The samples must therefore
  // come back complete and in the same order, with the damage reported as a problem.
  StoreLe32(file.data() + last, 0x01020304);
  const AviContents damaged = ReadAviContents(MemorySource(file));
  EXPECT_FALSE(damaged.problems.empty());
  EXPECT_EQ(soundOf(file, damaged), samples);
  ExpectSameFrames(file, damaged, frames);
}

TEST(AviRoundTrip, OpenDmlFileWithoutItsSuperIndexStillReadsEveryFrame) {
  test_support::TempFolder folder;
  const auto frames = TestFrames(40, 300);
  auto file = WriteTestAvi(folder.File("long.avi"), frames, TestSettings(4096));
  // Renaming 'indx' to JUNK keeps the chunk's size, so no other chunk moves and the headers still
  // parse. A missing super index is not damage, so no problem is expected.
  StoreLe32(file.data() + FindId(file, kIndxId), kJunkId);
  const AviContents read = ReadAviContents(MemorySource(file));
  EXPECT_TRUE(read.problems.empty());
  // The first part's idx1 gives the flags of its frames; later frames count
  // as key frames, as in a file without an index.
  EXPECT_EQ(read.index, AviIndexKind::Idx1FromMovi);
  ASSERT_EQ(read.frames.size(), 40u);
  // The main header's total is the number of frames in the first part, which are the ones whose
  // flags idx1 can give. Later frames are left out because their written flags may differ.
  for (size_t i = 0; i < read.mainHeader.totalFrames; ++i) EXPECT_EQ(read.frames[i].keyframe, frames[i].keyframe);
}

TEST(AviRoundTrip, Idx1WithAbsoluteOffsetsIsRecognised) {
  test_support::TempFolder folder;
  const auto frames = TestFrames(6, 21);
  auto file = WriteTestAvi(folder.File("clip.avi"), frames, TestSettings());
  // FindId compares at every byte position, not just at chunk starts. Test frame bytes rise by one
  // from each to the next, so they cannot spell 'movi' or 'idx1' by chance.
  const size_t moviType = FindId(file, kMoviList);
  const size_t idx1 = FindId(file, kIdx1Id);
  const uint32_t entries = LoadLe32(file.data() + idx1 + 4) / kIdx1EntryBytes;
  for (uint32_t i = 0; i < entries; ++i) {
    // The first 8 skips the idx1 chunk's own id and size, the second the id and flags of the
    // entry. The writer's offsets count from the 'movi' type field, so adding its position makes
    // them count from the start of the file: 4 becomes moviType + 4.
    uint8_t* offset = file.data() + idx1 + 8 + i * kIdx1EntryBytes + 8;
    StoreLe32(offset, LoadLe32(offset) + static_cast<uint32_t>(moviType));
  }
  const AviContents read = ReadAviContents(MemorySource(file));
  EXPECT_TRUE(read.problems.empty());
  EXPECT_EQ(read.index, AviIndexKind::Idx1Absolute);
  ExpectSameFrames(file, read, frames);
}

TEST(AviWriter, RefusesChunksOfOtherStreamsAndLeavesNothingWhenNotFinished) {
  test_support::TempFolder folder;
  {
    AviWriter writer(folder.File("clip.avi"), TestSettings());
    const std::vector<uint8_t> data(10);
    writer.WriteFrame(data, StreamChunkId(0, 'd', 'c'), true);
    // The settings describe no stream besides the video, which is stream 0, so an id of stream 1
    // is refused.
    EXPECT_THROW(writer.WriteFrame(data, StreamChunkId(1, 'd', 'c'), true), std::invalid_argument);
  }
  // The block above has to end first: the writer is destroyed there without Finish, and its output
  // must be gone by then.
  EXPECT_TRUE(folder.Names().empty());
  // The folder "missing" was not created, so the constructor itself has to fail.
  EXPECT_THROW(AviWriter(folder.File("missing/clip.avi"), TestSettings()), ToolError);
}

}  // namespace
