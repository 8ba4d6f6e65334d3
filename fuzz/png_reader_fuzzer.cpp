// The PNG reader: any bytes either refuse with a FormatError or give a
// 24-bit bitmap whose pixels fill exactly the shape it states.
#include <cstdio>
#include <cstdlib>

#include "media/common/tool_error.h"
#include "media/image/png_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const Bitmap bitmap = ParsePng({data, size});
    if (bitmap.bitCount != 24 || bitmap.pixels.size() != DibRowBytes(bitmap.width, bitmap.bitCount) * bitmap.height) {
      std::fprintf(stderr, "pixels do not match the stated shape\n");
      std::abort();
    }
  } catch (const FormatError&) {
  }
  return 0;
}
