/*
 * Keeps one picture of the file as RGBA and replaces it when another frame is asked for.
 * Construction starts the decompression that ShowFrame() relies on and fills the buffer with
 * opaque black. ShowFrame() then reads a chunk, decodes it and converts it into that buffer.
 */
#include "web/wasm/opened_file.h"

#include <algorithm>

#include "codec/dib_pixels.h"
#include "media/common/little_endian.h"
#include "media/image/rgb555_widening.h"
#include "session/avi_damage.h"

OpenedFile::OpenedFile(const std::string& path) : input_(path) {
  session_.BeginDecompression(input_.Format());
  const BitmapInfoHeader& format = input_.Format();
  rgba_.assign(static_cast<size_t>(format.biWidth) * static_cast<size_t>(format.biHeight) * 4, 0);
  for (size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 0xFF;
}

void OpenedFile::ShowFrame(size_t index) {
  const AviFrameChunk* chunk = input_.PictureOf(index);
  // Frames that resolve to the same chunk are not decoded again. The flag is needed because shown_
  // starts as null, which also stands for the black picture.
  if (anything_shown_ && chunk == shown_) return;
  if (chunk == nullptr) {
    std::fill(rgba_.begin(), rgba_.end(), uint8_t{0});
    for (size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 0xFF;
  } else {
    input_.ReadChunk(*chunk, bytes_);
    session_.Decompress(input_.Format(), bytes_, decoded_);
    Rgb555ToRgba(decoded_, rgba_.data());
  }
  // Set only after decoding succeeded, so a throw leaves shown_ matching what rgba_ holds.
  shown_ = chunk;
  anything_shown_ = true;
}

// The page shows every problem beside the line, and opens files without
// the frame chunks no index lists: it says so, having no way to take them.
std::string OpenedFile::DamageSummary() const {
  return DescribeDamage(FindDamage(input_.Contents()), {"", "the frame chunks that no index lists are left out"});
}

void Rgb555ToRgba(const Bitmap& picture, uint8_t* rgba) {
  const uint64_t rowBytes = DibRowBytes(picture.width, 16);
  for (uint32_t y = 0; y < picture.height; ++y) {
    // Of 48 rows, y = 0 reads stored row 47.
    const uint8_t* row = picture.pixels.data() + (picture.height - 1 - y) * rowBytes;
    uint8_t* out = rgba + static_cast<size_t>(y) * picture.width * 4;
    for (uint32_t x = 0; x < picture.width; ++x, out += 4) {
      const uint16_t p = LoadLe16(row + 2 * x);
      out[0] = Widen5(p >> 10 & 0x1Fu);
      out[1] = Widen5(p >> 5 & 0x1Fu);
      out[2] = Widen5(p & 0x1Fu);
      out[3] = 0xFF;
    }
  }
}
