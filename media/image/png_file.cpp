#include "media/image/png_file.h"

#include <png.h>

#include <new>
#include <string>
#include <utility>

#include "media/common/tool_error.h"
#include "media/image/rgb24.h"

namespace {

constexpr png_uint_32 kMaxSide = 65535;
// Deflate packs at most 1032 bytes into one.
constexpr uint64_t kMostDeflateRatio = 1032;

// A PNG row takes at least a filter byte and a bit per pixel: a file too
// short to hold the picture it announces is refused before its pixels are
// allocated (a few bytes could otherwise ask for gigabytes).
bool CanHold(size_t fileBytes, png_uint_32 width, png_uint_32 height) {
  const uint64_t leastData = uint64_t{height} * ((uint64_t{width} + 7) / 8 + 1);
  return leastData <= kMostDeflateRatio * fileBytes;
}

png_int_32 BottomUpStride(const Bitmap& bitmap) { return -static_cast<png_int_32>(DibRowBytes(bitmap.width, 24)); }

}  // namespace

namespace {

// Where libpng's callbacks put the file and the reason it stopped.
struct PngOutput {
  std::vector<uint8_t> bytes;
  std::string error;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto& out = *static_cast<PngOutput*>(png_get_io_ptr(png));
  bool full = false;
  try {
    out.bytes.insert(out.bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    full = true;
  }
  if (full) png_error(png, "out of memory");
}

[[noreturn]] void StopWriting(png_structp png, png_const_charp message) {
  static_cast<PngOutput*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng reports an error by a long jump to the setjmp here, so nothing in
// this frame has a destructor. The rows go once through zlib.
bool WriteRgbRows(png_structp png, png_infop info, const Bitmap& rgb) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, rgb.width, rgb.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kPngZlibLevel);
  png_write_info(png, info);
  png_set_bgr(png);
  const uint64_t stride = DibRowBytes(rgb.width, 24);
  for (uint32_t row = rgb.height; row-- > 0;) {  // the DIB stores the bottom row first
    png_write_row(png, rgb.pixels.data() + row * stride);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::vector<uint8_t> SerializePng(const Bitmap& bitmap) {
  Bitmap widened;
  if (bitmap.bitCount != 24) ToRgb24(bitmap, widened);
  const Bitmap& rgb = bitmap.bitCount == 24 ? bitmap : widened;
  PngOutput out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, StopWriting, IgnoreWarning);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  bool written = false;
  if (info != nullptr) {
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    written = WriteRgbRows(png, info, rgb);
  }
  png_destroy_write_struct(&png, &info);
  if (!written) throw FormatError("cannot make a PNG: " + (out.error.empty() ? "out of memory" : out.error));
  return std::move(out.bytes);
}

namespace {

// Reads the header into `image` and checks its size (and, when given, that
// it is `expected`'s) before anything is allocated for the pixels.
void BeginPng(std::span<const uint8_t> file, png_image& image, const PictureShape* expected) {
  image = png_image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    throw FormatError(std::string("not a readable PNG file: ") + image.message);
  }
  const png_uint_32 width = image.width, height = image.height;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  std::string refusal;
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) {
    refusal = "picture size " + size + " is out of range (1 to 65535)";
  } else if (!CanHold(file.size(), width, height)) {
    refusal = "damaged PNG file: too short for a " + size + " picture";
  } else if (expected != nullptr && (width != expected->width || height != expected->height)) {
    refusal = OtherSizeReason(static_cast<uint16_t>(width), static_cast<uint16_t>(height), *expected);
  }
  if (refusal.empty()) return;
  png_image_free(&image);
  throw FormatError(refusal);
}

}  // namespace

PictureShape PngShape(std::span<const uint8_t> file) {
  png_image image;
  BeginPng(file, image, nullptr);
  const PictureShape shape{static_cast<uint16_t>(image.width), static_cast<uint16_t>(image.height), 24};
  png_image_free(&image);
  return shape;
}

Bitmap ParsePng(std::span<const uint8_t> file, Rgb background, bool* translucent, const PictureShape* expected) {
  png_image image;
  BeginPng(file, image, expected);
  if (translucent != nullptr) *translucent = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_BGR;
  Bitmap bitmap = MakeBitmap(static_cast<uint16_t>(image.width), static_cast<uint16_t>(image.height), 24);
  const png_color colour{background.red, background.green, background.blue};
  if (!png_image_finish_read(&image, &colour, bitmap.pixels.data(), BottomUpStride(bitmap), nullptr)) {
    const std::string reason = image.message;
    png_image_free(&image);
    throw FormatError("damaged PNG file: " + reason);
  }
  return bitmap;
}
