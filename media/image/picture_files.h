// Pictures on disk: BMP or PNG, told apart by their first bytes when read
// and by the file name's extension when written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/image/bitmap.h"
#include "media/image/dib_layout.h"

// As one of the three forms the codec takes, alpha composed over
// `background` (`translucent`, when given, says whether there was any).
// Throws ToolError naming the file and what is wrong with it.
// A picture of another size than `expected`'s (when given) is refused
// before its pixels are allocated.
Bitmap ReadPicture(const std::string& path, Rgb background = {}, bool* translucent = nullptr,
                   const PictureShape* expected = nullptr);
// The shape ReadPicture would give, from the file's header alone: what the
// driver is asked about before any pixels are made. Throws ToolError.
PictureShape ReadPictureShape(const std::string& path);
// ".png" (any case) writes PNG, anything else BMP; replaces the file whole.
void WritePicture(const std::string& path, const Bitmap& bitmap);
// The bytes WritePicture would write to `path`, for writing later.
std::vector<uint8_t> PictureFileBytes(const std::string& path, const Bitmap& bitmap);
