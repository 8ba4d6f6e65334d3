/*
 * Resolves each frame's picture on adding, making lookup one read.
 */
#include "session/frame_pictures.h"

void FramePictures::Add(uint32_t size, bool lost) {
  const bool picture = size != 0 && !lost;
  // Sizes 9, 0, 0, 7 store 0, 0, 0, 3.
  pictureOf_.push_back(picture ? pictureOf_.size() : (pictureOf_.empty() ? kNone : pictureOf_.back()));
}

std::optional<size_t> FramePictures::Of(size_t index) const {
  const uint64_t frame = pictureOf_.at(index);
  if (frame == kNone) return std::nullopt;
  return static_cast<size_t>(frame);
}
