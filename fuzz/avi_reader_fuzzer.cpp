// The AVI reader with its recovery (the forward scan for chunk headers, the
// indexes placing chunks of damaged stretches): any bytes either refuse to
// be an AVI file or read as far as they are intact, and every chunk it
// locates, of any stream, lies inside the file. Uncompressed frames of
// every depth and mask go through the conversion encode makes.
#include <cstdio>
#include <cstdlib>

#include "media/avi/avi_reader.h"
#include "media/common/little_endian.h"
#include "media/common/tool_error.h"
#include "media/image/dib_layout.h"

namespace {

void CheckInside(const MemorySource& source, const std::vector<AviFrameChunk>& chunks, size_t streams) {
  std::vector<uint8_t> bytes;
  for (const AviFrameChunk& chunk : chunks) {
    if (chunk.offset > source.Size() || chunk.size > source.Size() - chunk.offset || chunk.stream >= streams ||
        (chunk.lost && chunk.size != 0)) {
      std::fprintf(stderr, "chunk outside the file or of no stream\n");
      std::abort();
    }
    ReadFrameBytes(source, chunk, bytes);
  }
}

// The first frame converted as encode converts it, when it is whole.
void ConvertFirstFrame(const MemorySource& source, const AviContents& contents) {
  const BitmapInfoHeader& f = contents.videoFormat.header;
  if (contents.frames.empty() || f.biWidth < 1 || f.biWidth > 4096 || f.biHeight < 1 || f.biHeight > 4096) return;
  uint32_t masks[3] = {};
  if (f.biCompression == kBiBitfields && contents.videoFormat.colourTable.size() >= 12) {
    for (int i = 0; i < 3; ++i) masks[i] = LoadLe32(contents.videoFormat.colourTable.data() + 4 * i);
  }
  try {
    const DibLayout layout = MakeDibLayout(f.biBitCount, f.biCompression, masks[0], masks[1], masks[2]);
    const auto width = static_cast<uint16_t>(f.biWidth);
    const auto height = static_cast<uint16_t>(f.biHeight);
    std::vector<uint8_t> bytes;
    ReadFrameBytes(source, contents.frames.front(), bytes);
    if (bytes.size() < DibRowBytes(width, layout.bitCount) * height) return;
    Bitmap picture;
    ConvertDibRows(bytes, width, height, layout, {}, picture);
    if (picture.pixels.size() != DibRowBytes(width, ConvertedBitCount(layout)) * height) {
      std::fprintf(stderr, "converted picture of the wrong size\n");
      std::abort();
    }
  } catch (const FormatError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const MemorySource source({data, size});
  // As the headers and index list the frames, and with every chunk found.
  for (const bool takeUnlisted : {false, true}) {
    try {
      const AviContents contents = ReadAviContents(source, {takeUnlisted});
      CheckInside(source, contents.chunks, contents.streams.size());
      CheckInside(source, contents.frames, contents.streams.size());
      ConvertFirstFrame(source, contents);
      for (const AviProblem& problem : contents.problems) (void)DescribeProblem(problem);
    } catch (const FormatError&) {
    }
  }
  return 0;
}
