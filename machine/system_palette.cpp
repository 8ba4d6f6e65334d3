/*
 * Supplies the starting palettes for 16 and 256 colours and tells which entries colour mapping may
 * choose from.
 */
#include "machine/system_palette.h"

#include <algorithm>
#include <iterator>

namespace machine {
namespace {

constexpr size_t kStaticLow = 10;    // entries 0-9
constexpr size_t kStaticHigh = 246;  // entries 246-255

// In the VGA's order; magenta is entry 13.
constexpr Rgb8 kVga[16] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

constexpr Rgb8 kStaticFirst[kStaticLow] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
};

// Magenta is entry 253.
constexpr Rgb8 kStaticLast[256 - kStaticHigh] = {
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255},
};

}  // namespace

std::vector<Rgb8> VgaPalette() { return {std::begin(kVga), std::end(kVga)}; }

std::vector<Rgb8> SystemPalette256() {
  // The vector starts out all black, and the two copies fill only the ends, so entries 10 to 245
  // stay black.
  std::vector<Rgb8> palette(256);
  std::copy(std::begin(kStaticFirst), std::end(kStaticFirst), palette.begin());
  // The last ten colours land on 246 to 255; magenta, at index 7 of its table, becomes entry 253.
  std::copy(std::begin(kStaticLast), std::end(kStaticLast), palette.begin() + kStaticHigh);
  return palette;
}

bool IsStaticEntry(size_t paletteSize, size_t index) {
  // In a palette of any other size, such as the VGA's 16, all entries count as static. With 256,
  // entries 9 and 246 are static, 10 and 245 are not.
  return paletteSize != 256 || index < kStaticLow || index >= kStaticHigh;
}

}  // namespace machine
