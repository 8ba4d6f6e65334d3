// Layouts other writers make: interleaved 'rec ' lists, JUNK, other
// streams, palette changes, no index.
#include <gtest/gtest.h>

#include "media/avi/avi_reader.h"
#include "media/common/tool_error.h"
#include "tests/avi/avi_test_files.h"

namespace {

// Builds a 'strl' list with the header chunk first and the format chunk second. Besides the type,
// the rate is the one header field set here; the rest keep their defaults. The list carries no
// stream number: that follows from its place in 'hdrl'.
std::vector<uint8_t> StreamList(uint32_t type, const std::vector<uint8_t>& format) {
  AviStreamHeader header;
  header.fccType = type;
  header.rate = 15;
  std::vector<uint8_t> strh;
  AppendAviStreamHeader(strh, header);
  return List(kListId, kStrlList, {Chunk(kStrhId, strh), Chunk(kStrfId, format)});
}

TEST(AviLayout, InterleavedFileWithAudioJunkAndPaletteChangeAndNoIndex) {
  std::vector<uint8_t> avih;
  AppendAviMainHeader(avih, AviMainHeader{});
  std::vector<uint8_t> videoFormat;
  BitmapInfoHeader header;
  header.biWidth = 4;
  header.biHeight = 2;
  header.biBitCount = 21;
  header.biCompression = MakeFourCC('Z', 'U', 'D', 'A');
  AppendBitmapInfoHeader(videoFormat, header);
  const std::vector<uint8_t> audioFormat(18, 1);
  const uint32_t audio = MakeFourCC('a', 'u', 'd', 's');
  // A chunk id carries its stream number, which has to match the order of the 'strl' lists below:
  // sound is listed first and is stream 0, video is stream 1.
  const uint32_t audioChunk = StreamChunkId(0, 'w', 'b');
  const uint32_t videoChunk = StreamChunkId(1, 'd', 'b');

  // Chunk adds a pad byte after odd data without counting it in the size field: the JUNK of 7
  // bytes takes 8 + 7 + 1 = 16 bytes. A walk that ignored the pad would look for the next id one
  // byte too early.
  const std::vector<uint8_t> file =
      List(kRiffId, kAviForm,
           {List(kListId, kHdrlList,
                 {Chunk(kAvihId, avih), StreamList(audio, audioFormat), StreamList(kVideoStreamType, videoFormat)}),
            Chunk(kJunkId, std::vector<uint8_t>(7)),
            List(kListId, kMoviList,
                 {List(kListId, kRecList, {Chunk(audioChunk, {1, 2, 3}), Chunk(videoChunk, {10, 11, 12, 13, 14})}),
                  Chunk(kJunkId, {0, 0}), Chunk(StreamChunkId(1, 'p', 'c'), {0, 1, 0, 0, 9, 9, 9, 0}),
                  List(kListId, kRecList, {Chunk(videoChunk, {20, 21}), Chunk(audioChunk, {4})}),
                  Chunk(StreamChunkId(1, 'd', 'c'), {30})})});

  const MemorySource source(file);
  const AviContents read = ReadAviContents(source);
  // The message is evaluated when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(read.problems.empty()) << DescribeProblem(read.problems.front());
  EXPECT_EQ(read.index, AviIndexKind::None);
  ASSERT_EQ(read.streams.size(), 2u);
  ASSERT_EQ(read.videoStream, 1u);
  EXPECT_EQ(read.videoFormat.header, header);
  EXPECT_TRUE(read.videoFormat.colourTable.empty());
  // Four chunks belong to the video stream, but the 'pc' palette change is no frame, which leaves
  // three. Both 'db' and 'dc' chunks count as frames.
  const std::vector<std::vector<uint8_t>> expected = {{10, 11, 12, 13, 14}, {20, 21}, {30}};
  ASSERT_EQ(read.frames.size(), expected.size());
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < expected.size(); ++i) {
    ReadFrameBytes(source, read.frames[i], bytes);
    EXPECT_EQ(bytes, expected[i]) << "frame " << i;
    // Without an index there are no flags to read, so a frame counts as a key frame.
    EXPECT_TRUE(read.frames[i].keyframe) << "frame " << i;
  }
  EXPECT_EQ(read.frames[2].chunkId, StreamChunkId(1, 'd', 'c'));

  // Every stream as found, and every chunk with its stream, in file order.
  EXPECT_EQ(read.streams[0].header.fccType, audio);
  EXPECT_EQ(read.streams[0].format, audioFormat);
  EXPECT_EQ(read.streams[1].format, videoFormat);
  const std::vector<std::pair<unsigned, std::vector<uint8_t>>> chunks = {
      {0, {1, 2, 3}}, {1, {10, 11, 12, 13, 14}}, {1, {0, 1, 0, 0, 9, 9, 9, 0}}, {1, {20, 21}}, {0, {4}}, {1, {30}}};
  ASSERT_EQ(read.chunks.size(), chunks.size());
  for (size_t i = 0; i < chunks.size(); ++i) {
    ReadFrameBytes(source, read.chunks[i], bytes);
    EXPECT_EQ(read.chunks[i].stream, chunks[i].first) << "chunk " << i;
    EXPECT_EQ(bytes, chunks[i].second) << "chunk " << i;
    EXPECT_FALSE(read.chunks[i].lost) << "chunk " << i;
  }
}

// No bytes at all, a 12 byte RIFF file of another form, and 64 zero bytes without a RIFF id: these
// throw instead of giving empty contents with a list of problems.
TEST(AviLayout, OtherFilesAreNotAvi) {
  for (const std::vector<uint8_t>& file :
       {std::vector<uint8_t>{}, List(kRiffId, MakeFourCC('W', 'A', 'V', 'E'), {}), std::vector<uint8_t>(64, 0)}) {
    EXPECT_THROW(ReadAviContents(MemorySource(file)), FormatError);
  }
}

}  // namespace
