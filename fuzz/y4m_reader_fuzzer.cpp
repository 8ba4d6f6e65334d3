// The Y4M reader: any bytes either refuse (ToolError, DamagedFrame) or give
// pictures of the header's size, every frame read through the matrix.
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "media/common/tool_error.h"
#include "media/video/y4m_frames.h"
#include "media/video/y4m_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    Y4mReader reader(in, "fuzz");
    // Frames as large as a header may state are real work, not faults.
    if (Y4mPlaneBytes(reader.Header()) > (uint64_t{1} << 24)) return 0;
    Bitmap picture;
    std::vector<uint8_t> frame;
    while (reader.Next(picture)) {
      if (picture.width != reader.Header().width || picture.height != reader.Header().height) {
        std::fprintf(stderr, "picture of another size than the header's\n");
        std::abort();
      }
      RgbToY4mFrame(picture, reader.Header(), frame);
    }
  } catch (const ToolError&) {
  }
  return 0;
}
