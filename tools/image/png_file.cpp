/*
 * Converts between bitmaps in memory and PNG files through libpng's png_image calls. Writing turns
 * the picture into 24-bit pixels, asks libpng for the encoded size, then encodes into a buffer of
 * that size. Reading checks the announced sides and the file length between libpng's begin and
 * finish steps, so a bad header is refused before the bitmap is made. Both directions share the
 * BGR byte order and the negative stride of bottom-up rows.
 */
#include "image/png_file.h"

#include <png.h>

#include <string>

#include "common/tool_error.h"
#include "image/rgb24.h"

namespace {

// The sides are cast to uint16_t for MakeBitmap, so 65535 is the largest that survives.
constexpr png_uint_32 kMaxSide = 65535;
// Deflate packs at most 1032 bytes into one.
constexpr uint64_t kMostDeflateRatio = 1032;

// A PNG row takes at least a filter byte and a bit per pixel: a file too
// short to hold the picture it announces is refused before its pixels are
// allocated (a few bytes could otherwise ask for gigabytes).
bool CanHold(size_t fileBytes, png_uint_32 width, png_uint_32 height) {
  // For 1920x1080 a row is 240 + 1 bytes, 260280 in total, so a file under 253 bytes is refused.
  // The 64-bit product cannot overflow.
  const uint64_t leastData = uint64_t{height} * ((uint64_t{width} + 7) / 8 + 1);
  return leastData <= kMostDeflateRatio * fileBytes;
}

// A negative stride tells libpng that the buffer starts with the bottom row; the pointer passed
// along stays the start of the buffer.
png_int_32 BottomUpStride(const Bitmap& bitmap) {
  return -static_cast<png_int_32>(DibRowBytes(bitmap.width, 24));
}

}  // namespace

std::vector<uint8_t> SerializePng(const Bitmap& bitmap) {
  const Bitmap rgb = ToRgb24(bitmap);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = rgb.width;
  image.height = rgb.height;
  image.format = PNG_FORMAT_BGR;
  png_alloc_size_t size = 0;
  // Passes no output buffer, so libpng reports the size in `size` without storing the file.
  if (!png_image_write_get_memory_size(image, size, 0, rgb.pixels.data(), BottomUpStride(rgb), nullptr)) {
    throw FormatError(std::string("cannot make a PNG: ") + image.message);
  }
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.pixels.data(), BottomUpStride(rgb), nullptr)) {
    throw FormatError(std::string("cannot make a PNG: ") + image.message);
  }
  // libpng sets `size` to the bytes it wrote; the vector is trimmed to that.
  out.resize(size);
  return out;
}

Bitmap ParsePng(std::span<const uint8_t> file, Rgb background, bool* translucent) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    throw FormatError(std::string("not a readable PNG file: ") + image.message);
  }
  if (image.width < 1 || image.width > kMaxSide || image.height < 1 || image.height > kMaxSide) {
    const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
    // After a successful begin, libpng holds read state that must be released before throwing.
    png_image_free(&image);
    throw FormatError("picture size " + size + " is out of range (1 to 65535)");
  }
  if (!CanHold(file.size(), image.width, image.height)) {
    const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
    png_image_free(&image);
    throw FormatError("damaged PNG file: too short for a " + size + " picture");
  }
  // Must come before the next line, which replaces the format libpng found in the file with the
  // one wanted.
  if (translucent != nullptr) *translucent = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_BGR;
  Bitmap bitmap = MakeBitmap(static_cast<uint16_t>(image.width), static_cast<uint16_t>(image.height), 24);
  const png_color colour{background.red, background.green, background.blue};
  // The output format has no alpha, so libpng composes translucent pixels over `colour`. Success
  // also releases the read state.
  if (!png_image_finish_read(&image, &colour, bitmap.pixels.data(), BottomUpStride(bitmap), nullptr)) {
    const std::string reason = image.message;
    png_image_free(&image);
    throw FormatError("damaged PNG file: " + reason);
  }
  return bitmap;
}
