// Version information in the 16-bit layout that the version library hands
// to callers. Every block is WORD wLength (the block with its children),
// WORD wValueLength, the zero-terminated ANSI key padded to 4 bytes, the
// value padded to 4 bytes, then the child blocks:
//
//   "VS_VERSION_INFO"   value: VS_FIXEDFILEINFO (52 bytes, from offset 20)
//     "StringFileInfo"
//       "040904E4"      one per string table
//         "CompanyName" value: the text with its zero
//     "VarFileInfo"
//       "Translation"   value: WORD language, WORD code page, per pair
#pragma once

#include <cstdint>
#include <vector>

#include "platform/hosted/resource_script.h"

constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr uint32_t kFixedFileInfoStrucVersion = 0x00010000;
constexpr size_t kFixedFileInfoOffset = 20;
constexpr size_t kFixedFileInfoBytes = 52;

// Empty when a block would not fit its 16-bit length.
std::vector<uint8_t> VersionInfoLayout(const VersionResource& version);
