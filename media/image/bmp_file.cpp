/*
 * Turns the bytes of a BMP file into a bottom-up bitmap, and a bitmap back into such bytes. Asking
 * for the shape and parsing the picture both start with the same header pass, so they agree on
 * size and depth. Parsing then goes through colour table, pixel offset, row order and conversion,
 * moving the end of the headers forward as each part is accounted for. Problems are thrown as
 * FormatError without a file name, which the caller adds.
 */
#include "media/image/bmp_file.h"
#include "media/common/counted.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "media/common/bitmap_info_header.h"
#include "media/common/little_endian.h"
#include "media/common/tool_error.h"

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint16_t kBmpMagic = 0x4D42;  // "BM"
constexpr uint32_t kCoreHeaderBytes = 12;
// The largest side a bitmap's 16-bit width and height can hold; the casts at the end of the header
// pass rest on it.
constexpr int64_t kMaxSide = 65535;
// Longer headers than the 40-byte one carry the BI_BITFIELDS masks (from 52
// bytes) and the alpha mask (from 56 bytes) themselves.
constexpr uint32_t kMasksInHeaderBytes = 52;
constexpr uint32_t kAlphaMaskInHeaderBytes = 56;

std::string CompressionName(uint32_t compression) {
  switch (compression) {
    case 1: return "RLE8";
    case 2: return "RLE4";
    case 3: return "BITFIELDS";
    default: return std::to_string(compression);
  }
}

[[noreturn]] void Refuse(const std::string& reason) { throw FormatError(reason); }

// What the headers say, checked against the file's length as far as they go.
struct BmpHeaders {
  BitmapInfoHeader info;
  uint16_t width = 0;
  uint16_t height = 0;
  bool topDown = false;
  uint32_t pixelOffset = 0;
  uint64_t headersEnd = 0;  // after the masks, where a colour table begins
  DibLayout layout;
};

// Each length check comes before the loads that need it: 18 bytes cover the file header and the
// header's own size field, and that size must fit in the file before the rest is loaded.
BmpHeaders ReadBmpHeaders(std::span<const uint8_t> file) {
  if (file.size() < 2 || LoadLe16(file.data()) != kBmpMagic) Refuse("not a BMP file");
  if (file.size() < kFileHeaderBytes + 4) Refuse("BMP file cut short in its header");
  const uint32_t pixelOffset = LoadLe32(file.data() + 10);
  const uint32_t headerSize = LoadLe32(file.data() + kFileHeaderBytes);
  if (headerSize == kCoreHeaderBytes) Refuse("OS/2 BMP headers are not supported");
  if (headerSize < kBitmapInfoHeaderBytes) Refuse("bitmap header size " + std::to_string(headerSize) + " is invalid");
  // The subtraction cannot wrap, as the file is known to hold at least 18 bytes; adding 14 to a
  // huge headerSize could, where size_t has 32 bits.
  if (headerSize > file.size() - kFileHeaderBytes) Refuse("bitmap header runs past the end of the file");
  const uint8_t* header = file.data() + kFileHeaderBytes;
  const BitmapInfoHeader h = LoadBitmapInfoHeader(header);

  const int64_t width = h.biWidth;
  // Widened to 64 bits before std::abs, so that a height of -2147483648 has an absolute value and
  // simply fails the range check.
  const int64_t signedHeight = h.biHeight;
  const int64_t height = std::abs(signedHeight);
  if (width < 1 || width > kMaxSide) Refuse("width " + std::to_string(width) + " is out of range (1 to 65535)");
  if (height < 1 || height > kMaxSide)
    Refuse("height " + std::to_string(signedHeight) + " is out of range (1 to 65535)");
  if (h.biPlanes != 1) Refuse("plane count " + std::to_string(h.biPlanes) + " is not 1");
  if (h.biCompression != kBiRgb && h.biCompression != kBiBitfields) {
    Refuse("unsupported compression " + CompressionName(h.biCompression) + " (BI_RGB or BI_BITFIELDS only)");
  }

  uint64_t headersEnd = kFileHeaderBytes + uint64_t{headerSize};
  // The masks follow a 40-byte header, or are part of a longer one.
  std::array<uint32_t, 4> masks{};
  if (h.biCompression == kBiBitfields) {
    // After a 40-byte header the masks start at file byte 54 and move headersEnd from 54 to 66. A
    // header of 52 bytes or more has them at the same byte, but inside itself, so nothing is
    // added.
    const uint64_t maskBytes = headerSize >= kMasksInHeaderBytes ? 0 : 12;
    if (headersEnd + maskBytes > file.size()) Refuse("BI_BITFIELDS masks run past the end of the file");
    const uint8_t* at = headerSize >= kMasksInHeaderBytes ? header + kBitmapInfoHeaderBytes : file.data() + headersEnd;
    for (size_t i = 0; i < 3; ++i) masks[i] = LoadLe32(at + 4 * i);
    // A header of 52 to 55 bytes ends before the fourth mask: alpha stays 0 and the pixels count
    // as opaque.
    if (headerSize >= kAlphaMaskInHeaderBytes) masks[3] = LoadLe32(header + kBitmapInfoHeaderBytes + 12);
    headersEnd += maskBytes;
  }
  // Throws for any depth but 1, 4, 8, 16, 24 and 32, so ParseBmp can shift by biBitCount and size
  // rows with it unchecked.
  const DibLayout layout = MakeDibLayout(h.biBitCount, h.biCompression, masks[0], masks[1], masks[2], masks[3]);
  return {h,     static_cast<uint16_t>(width), static_cast<uint16_t>(height), signedHeight < 0, pixelOffset, headersEnd,
          layout};
}

}  // namespace

// The colour table and the pixel data are not looked at, so a file can give its shape here and
// still be refused by ParseBmp.
PictureShape BmpShape(std::span<const uint8_t> file) {
  const BmpHeaders headers = ReadBmpHeaders(file);
  return {headers.width, headers.height, ConvertedBitCount(headers.layout)};
}

Bitmap ParseBmp(std::span<const uint8_t> file, Rgb background, bool* translucent, const PictureShape* expected) {
  const BmpHeaders headers = ReadBmpHeaders(file);
  const BitmapInfoHeader& h = headers.info;
  const DibLayout& layout = headers.layout;
  const uint32_t pixelOffset = headers.pixelOffset;
  uint64_t headersEnd = headers.headersEnd;
  // Only the sides are compared: a picture of another depth passes.
  if (expected != nullptr && (headers.width != expected->width || headers.height != expected->height)) {
    Refuse(OtherSizeReason(headers.width, headers.height, *expected));
  }
  Bitmap bitmap;
  bitmap.width = headers.width;
  bitmap.height = headers.height;
  if (h.biBitCount <= 8) {
    const uint64_t most = uint64_t{1} << h.biBitCount;
    // A count of 0 stands for the full table: 16 entries, or 64 bytes, at 4 bits.
    const uint64_t entries = h.biClrUsed == 0 ? most : h.biClrUsed;
    if (entries > most) {
      Refuse("colour table of " + std::to_string(entries) + " entries (at most " + std::to_string(most) + ")");
    }
    const uint64_t tableEnd = headersEnd + 4 * entries;
    if (tableEnd > file.size()) Refuse("colour table runs past the end of the file");
    // Filled out to 256 entries whatever the file holds: 16 entries from a 4-bit file take the
    // first 64 bytes and the other 960 stay zero.
    bitmap.colourTable.assign(kColourTableBytes, 0);
    std::copy(file.begin() + static_cast<ptrdiff_t>(headersEnd), file.begin() + static_cast<ptrdiff_t>(tableEnd),
              bitmap.colourTable.begin());
    headersEnd = tableEnd;
  }
  // A gap before the pixels is accepted. Above 8 bits, a palette the file carries all the same
  // falls into that gap and is skipped.
  if (pixelOffset < headersEnd) Refuse("pixel data offset " + std::to_string(pixelOffset) + " lies inside the headers");

  const uint64_t stride = DibRowBytes(bitmap.width, h.biBitCount);
  const uint64_t pixelBytes = stride * bitmap.height;
  // The offset is tested first so that the subtraction cannot wrap. A 3x2 picture of 24 bits has
  // rows of 9 bytes padded to 12, and needs 24 bytes here.
  if (pixelOffset > file.size() || pixelBytes > file.size() - pixelOffset) {
    Refuse("pixel data of " + Counted(pixelBytes, "byte") + " at offset " + std::to_string(pixelOffset) +
           " runs past the end of the file (" + std::to_string(file.size()) + " bytes)");
  }

  std::span<const uint8_t> rows = file.subspan(pixelOffset, pixelBytes);
  // Owns the flipped rows that the span `rows` may point to, so it has to live until the
  // conversion is done.
  std::vector<uint8_t> bottomUp;
  if (headers.topDown) {
    bottomUp.resize(pixelBytes);
    // A top-down file stores the bottom row last: with a height of 3, rows 0, 1 and 2 are taken
    // from rows 2, 1 and 0.
    for (uint64_t row = 0; row < bitmap.height; ++row) {
      const auto from = rows.begin() + static_cast<ptrdiff_t>((bitmap.height - 1 - row) * stride);
      std::copy(from, from + static_cast<ptrdiff_t>(stride), bottomUp.begin() + static_cast<ptrdiff_t>(row * stride));
    }
    rows = bottomUp;
  }
  // The bitmap has no pixels yet, so this call allocates them and sets the depth, keeping the
  // colour table filled above when the result is 8-bit.
  const bool composed = ConvertDibRows(rows, bitmap.width, bitmap.height, layout, background, bitmap);
  if (translucent != nullptr) *translucent = composed;
  return bitmap;
}

std::vector<uint8_t> SerializeBmp(const Bitmap& bitmap) {
  const uint64_t total = kFileHeaderBytes + kBitmapInfoHeaderBytes + bitmap.colourTable.size() + bitmap.pixels.size();
  // The file's size and offset fields have 32 bits; the narrowing casts below rely on this check.
  if (total > UINT32_MAX) throw FormatError("picture too large for a BMP file");
  const uint32_t tableBytes = static_cast<uint32_t>(bitmap.colourTable.size());
  // 54 for a picture without a table, 54 + 1024 = 1078 for an 8-bit one.
  const uint32_t pixelOffset = static_cast<uint32_t>(kFileHeaderBytes + kBitmapInfoHeaderBytes) + tableBytes;
  const uint32_t pixelBytes = static_cast<uint32_t>(bitmap.pixels.size());

  std::vector<uint8_t> out;
  out.reserve(pixelOffset + pixelBytes);
  AppendLe16(out, kBmpMagic);
  AppendLe32(out, pixelOffset + pixelBytes);
  AppendLe32(out, 0);
  AppendLe32(out, pixelOffset);

  BitmapInfoHeader h;
  h.biWidth = bitmap.width;
  // A positive height declares the rows bottom-up, the order the bitmap holds them in, so they are
  // written as they are.
  h.biHeight = bitmap.height;
  h.biBitCount = bitmap.bitCount;
  h.biSizeImage = pixelBytes;
  h.biClrUsed = tableBytes / 4;
  AppendBitmapInfoHeader(out, h);
  out.insert(out.end(), bitmap.colourTable.begin(), bitmap.colourTable.end());
  out.insert(out.end(), bitmap.pixels.begin(), bitmap.pixels.end());
  return out;
}
