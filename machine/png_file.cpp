/*
 * Writes a picture through libpng and turns both libpng and file errors into one message that
 * begins with the path. WritePng owns the file, the row table and the message, while WriteRows
 * holds just the libpng structures, so the jump libpng makes on an error skips no destructors
 * there.
 */
#include "machine/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace machine {
namespace {

// libpng reports errors by longjmp; the message is kept for the caller.
void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  // libpng requires that an error handler does not return; this lands at the setjmp in WriteRows.
  png_longjmp(png, 1);
}

bool WriteRows(std::FILE* file, const Image& image, png_bytep* rows, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, nullptr);
  if (png == nullptr) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // A later libpng error comes back here with a nonzero result, so this one branch frees the
  // structures for both cases. An empty message means that creating info failed without a report.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (error.empty()) error = "out of memory";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const Image& image, const std::string& path, std::string& error) {
  if (image.width <= 0 || image.height <= 0) {
    error = path + ": an empty picture cannot be written";
    return false;
  }
  std::vector<png_bytep> rows(size_t(image.height));
  for (size_t y = 0; y < rows.size(); ++y) {
    // libpng takes non-const rows but only reads them when writing.
    rows[y] = const_cast<png_bytep>(reinterpret_cast<const png_byte*>(image.pixels.data() + y * size_t(image.width)));
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::string reason;
  const bool written = WriteRows(file, image, rows.data(), reason);
  // Closing flushes buffered data, so a full disk may show up only now; it is done after a failed
  // write as well.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = path + ": " + (written ? std::string(std::strerror(errno)) : reason);
    // Removes the partial file. The message is built first because remove may change errno.
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace machine
