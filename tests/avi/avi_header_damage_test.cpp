// Header damage: every frame and sound chunk whose bytes are still in the
// file is read, whatever the sizes, counts and index around it claim, and
// the damage is reported.
#include <gtest/gtest.h>

#include "media/avi/avi_reader.h"
#include "tests/avi/avi_test_files.h"
#include "tests/avi/header_damage.h"
#include "tests/support/temp_folder.h"

namespace {

// Video and sound chunks in turn, as capture programs write them.
std::vector<uint8_t> WriteFileWithSound(const std::string& path, uint64_t riffLimit) {
  AviWriterSettings settings = TestSettings(riffLimit);
  AviStream sound;
  sound.header.fccType = kAudioStreamType;
  sound.header.rate = 8000;
  sound.header.sampleSize = 2;
  sound.format = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0, 0, 0};
  settings.otherStreams = {sound};
  AviWriter writer(path, settings);
  const std::vector<TestFrame> frames = TestFrames(30, 60);
  for (size_t i = 0; i < frames.size(); ++i) {
    const std::vector<uint8_t> samples(100 + i % 3 * 2, static_cast<uint8_t>(i));
    writer.WriteChunk(samples, StreamChunkId(1, 'w', 'b'), true);
    writer.WriteFrame(frames[i].data, frames[i].chunkId, frames[i].keyframe);
  }
  writer.Finish();
  return ReadFileBytes(path);
}

TEST(AviHeaderDamage, EveryChunkStillInTheFileIsRead) {
  test_support::TempFolder folder;
  const std::vector<uint8_t> avi10 = WriteFileWithSound(folder.File("a.avi"), kDefaultRiffLimit);
  const std::vector<uint8_t> openDml = WriteFileWithSound(folder.File("b.avi"), 1500);
  ASSERT_NE(LayoutOf(avi10).hdrlJunk, 0u);
  ASSERT_GE(LayoutOf(openDml).parts.size(), 3u);
  for (const HeaderDamage& damage : HeaderDamages()) {
    SCOPED_TRACE(damage.name);
    const std::vector<uint8_t>& intact = damage.openDml ? openDml : avi10;
    std::vector<uint8_t> file = intact;
    damage.edit(file);
    const AviContents before = ReadAviContents(MemorySource(intact));
    const AviContents read = ReadAviContents(MemorySource(file));
    ASSERT_TRUE(read.videoStream.has_value());
    EXPECT_EQ(read.streams.size(), 2u);
    EXPECT_EQ(read.streams[1].header.fccType, kAudioStreamType);
    EXPECT_EQ(read.videoFormat.header, before.videoFormat.header);
    size_t kept = 0;
    for (const AviFrameChunk& chunk : before.chunks) {
      if (chunk.offset + chunk.size > file.size()) continue;
      ++kept;
      const auto found = std::find_if(read.chunks.begin(), read.chunks.end(), [&](const AviFrameChunk& c) {
        return c.offset == chunk.offset && c.size == chunk.size && c.stream == chunk.stream && !c.lost;
      });
      EXPECT_NE(found, read.chunks.end()) << "chunk at " << chunk.offset << " of stream " << chunk.stream;
    }
    if (!damage.cuts) {
      EXPECT_EQ(kept, before.chunks.size());
    }
    EXPECT_EQ(LostFrames(read), 0u);
    if (damage.reported) {
      EXPECT_FALSE(read.problems.empty());
    }
  }
}

// A file that ends in the headers, its last chunk of an odd size without
// its pad byte: the walk ends there, inside the file.
TEST(AviHeaderDamage, HeadersEndingInAnOddChunkWithoutItsPadByteAreReadInsideTheFile) {
  for (const uint32_t inner : {kHdrlList, kStrlList}) {
    std::vector<uint8_t> file = List(kRiffId, kAviForm, {List(kListId, inner, {Chunk(kJunkId, {1, 2, 3, 4, 5})})});
    file.pop_back();
    const AviContents read = ReadAviContents(MemorySource(file));
    EXPECT_FALSE(read.videoStream.has_value());
    EXPECT_FALSE(read.problems.empty());
  }
}

}  // namespace
