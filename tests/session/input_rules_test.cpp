// The rules every front end reads an AVI file's video by: which picture a
// dropped or lost frame shows, and the frame rate as a fraction.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "session/frame_pictures.h"
#include "session/frame_rate.h"

namespace {

// Runs two small tables of cases against the session's rules. FramePictures gets a clip's chunks,
// each reduced to size and loss, and is then asked which frame's picture every position shows.
// VideoRate gets two headers and must answer one exact fraction.
struct Chunk {
  uint32_t size;
  bool lost;
};

TEST(FramePictures, DroppedAndLostFramesShowThePictureBeforeThem) {
  constexpr std::optional<size_t> none;
  const struct {
    const char* name;
    std::vector<Chunk> chunks;
    std::vector<std::optional<size_t>> shown;
  } cases[] = {
      {"every frame a picture", {{10, false}, {10, false}}, {0, 1}},
      {"dropped and lost in a row", {{10, false}, {0, false}, {10, true}, {10, false}}, {0, 0, 0, 3}},
      {"nothing before the first picture", {{0, false}, {0, true}, {10, false}, {0, false}}, {none, none, 2, 2}},
      {"a lost chunk whose size an index gives", {{10, false}, {4096, true}}, {0, 0}},
      {"no picture at all", {{0, false}, {0, true}}, {none, none}},
  };
  for (const auto& c : cases) {
    FramePictures pictures;
    // All chunks go in first, in file order, as a frame is asked for by its place. Loss outweighs
    // size: the lost chunk of 4096 bytes still shows frame 0.
    for (const Chunk& chunk : c.chunks) pictures.Add(chunk.size, chunk.lost);
    for (size_t frame = 0; frame < c.shown.size(); ++frame) {
      EXPECT_EQ(pictures.Of(frame), c.shown[frame]) << c.name << ", frame " << frame;
    }
  }
}

TEST(VideoRate, TheStreamsRateThenTheMainHeadersFrameTimeThen25) {
  const struct {
    const char* name;
    uint32_t rate, scale, microSecPerFrame;
    FrameRate expected;
  } cases[] = {
      {"strh rate / scale", 30000, 1001, 40000, {30000, 1001}},
      {"strh without a scale", 25, 0, 66666, {1000000, 66666}},
      {"strh without a rate", 0, 1, 40000, {1000000, 40000}},
      {"nothing stated", 0, 0, 0, {25, 1}},
  };
  for (const auto& c : cases) {
    AviStreamHeader stream;
    stream.rate = c.rate;
    stream.scale = c.scale;
    AviMainHeader main;
    main.microSecPerFrame = c.microSecPerFrame;
    // The stream's fraction counts only with both parts nonzero: 25 over 0 gives way to 1000000 /
    // 66666, one second over the frame time in microseconds, left unreduced.
    const FrameRate rate = VideoRate(stream, main);
    EXPECT_EQ(rate.rate, c.expected.rate) << c.name;
    EXPECT_EQ(rate.scale, c.expected.scale) << c.name;
  }
}

}  // namespace
