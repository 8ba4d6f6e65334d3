// PNG files through libpng's simplified interface.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "media/image/bitmap.h"
#include "media/image/dib_layout.h"

// The zlib level of the PNG files we write, single pictures and frame
// sequences alike: 1, the fastest, with libpng's choice of row filter. A
// 1080p frame compresses in a fifth of the time of zlib's default level 6,
// into a file about a third larger.
constexpr int kPngZlibLevel = 1;

// An 8-bit RGB PNG of the picture (any depth; 5-bit channels widened),
// compressed once.
std::vector<uint8_t> SerializePng(const Bitmap& bitmap);

// Any PNG as a 24-bit bitmap, alpha composed over `background`; when given,
// `translucent` says whether the picture has alpha. The size is checked
// before the pixels are allocated, and so is, when given, that it is
// `expected`'s; throws FormatError.
Bitmap ParsePng(std::span<const uint8_t> file, Rgb background = {}, bool* translucent = nullptr,
                const PictureShape* expected = nullptr);
// The size ParsePng would give, from the header alone. Throws FormatError.
PictureShape PngShape(std::span<const uint8_t> file);
