/*
 * Reads and writes BMP and PNG pictures by path, turning the format code's FormatError into a
 * ToolError that names the file. Reading picks the format from the first bytes, whatever the
 * extension says; writing goes by the extension and makes a BMP of anything not named .png.
 */
#include "media/image/picture_files.h"

#include <algorithm>
#include <vector>

#include "media/common/file_io.h"
#include "media/common/tool_error.h"
#include "media/image/bmp_file.h"
#include "media/image/png_file.h"

namespace {

bool StartsWith(const std::vector<uint8_t>& bytes, std::string_view prefix) {
  // The size test keeps std::equal inside a short file. Where char is signed, 0x89 would be -119
  // without the cast and never equal the file's 137.
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                     [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; });
}

}  // namespace

Bitmap ReadPicture(const std::string& path, Rgb background, bool* translucent, const PictureShape* expected) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  try {
    if (StartsWith(bytes, "\x89PNG")) return ParsePng(bytes, background, translucent, expected);
    if (StartsWith(bytes, "BM")) return ParseBmp(bytes, background, translucent, expected);
  } catch (const FormatError& error) {
    throw ToolError(path, error.what());
  }
  throw ToolError(path, "not a BMP or PNG file");
}

PictureShape ReadPictureShape(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  try {
    if (StartsWith(bytes, "\x89PNG")) return PngShape(bytes);
    if (StartsWith(bytes, "BM")) return BmpShape(bytes);
  } catch (const FormatError& error) {
    throw ToolError(path, error.what());
  }
  throw ToolError(path, "not a BMP or PNG file");
}

std::vector<uint8_t> PictureFileBytes(const std::string& path, const Bitmap& bitmap) {
  try {
    return HasExtension(path, ".png") ? SerializePng(bitmap) : SerializeBmp(bitmap);
  } catch (const FormatError& error) {
    throw ToolError(path, error.what());
  }
}

// The bytes are complete before the output is touched, so a bitmap that cannot be serialized
// leaves an existing file alone.
void WritePicture(const std::string& path, const Bitmap& bitmap) {
  WriteFileAtomically(path, PictureFileBytes(path, bitmap));
}
