// Which picture each frame of a video track shows. A chunk with no bytes is a
// dropped frame, and a lost chunk (known from an index, not found) has none
// to show: either shows the picture of the last frame before it that has
// one, as players show it, and is never handed to the driver (to which a
// size of 0 means "the size of the format"). Frames before the first picture
// show none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class FramePictures {
 public:
  void Reserve(size_t frames) { pictureOf_.reserve(frames); }
  // The next frame, by its chunk's size and whether the chunk was lost.
  void Add(uint32_t size, bool lost);
  // The frame whose chunk frame `index` shows (`index` itself when its own
  // chunk holds a picture); none before the first picture.
  std::optional<size_t> Of(size_t index) const;

 private:
  static constexpr uint64_t kNone = UINT64_MAX;
  std::vector<uint64_t> pictureOf_;
};
