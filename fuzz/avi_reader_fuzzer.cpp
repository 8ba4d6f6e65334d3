// The AVI reader with its recovery (the forward scan for chunk headers, the
// indexes placing chunks of damaged stretches): any bytes either refuse to
// be an AVI file or read as far as they are intact, and every chunk it
// locates, of any stream, lies inside the file.
#include <cstdio>
#include <cstdlib>

#include "avi/avi_reader.h"
#include "common/tool_error.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const MemorySource source({data, size});
  try {
    const AviContents contents = ReadAviContents(source);
    CheckInside(source, contents.chunks, contents.streams.size());
    CheckInside(source, contents.frames, contents.streams.size());
    for (const AviProblem& problem : contents.problems) (void)DescribeProblem(problem);
  } catch (const FormatError&) {
  }
  return 0;
}
