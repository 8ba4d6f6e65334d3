// PNG files through libpng's simplified interface.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/bitmap.h"
#include "image/dib_layout.h"

// An 8-bit RGB PNG of the picture (any depth; 5-bit channels widened).
std::vector<uint8_t> SerializePng(const Bitmap& bitmap);

// Any PNG as a 24-bit bitmap, alpha composed over `background`; when given,
// `translucent` says whether the picture has alpha. The size is checked
// before the pixels are allocated; throws FormatError.
Bitmap ParsePng(std::span<const uint8_t> file, Rgb background = {}, bool* translucent = nullptr);
