// The colours a palette display starts with: the 16 of the VGA, and the 256
// of an 8-bit display whose 20 static entries (0-9, 246-255) are the only
// ones GDI maps logical colours to. The entries between are unrealised (black).
#pragma once

#include <cstdint>
#include <vector>

#include "machine/image.h"

namespace machine {

std::vector<Rgb8> VgaPalette();
std::vector<Rgb8> SystemPalette256();

// True for the entries GDI picks from when it maps an RGB colour.
bool IsStaticEntry(size_t paletteSize, size_t index);

}  // namespace machine
