// The AVI reader: any bytes either refuse to be an AVI file or read as far
// as they are intact, and every frame it locates lies inside the file.
#include <cstdio>
#include <cstdlib>

#include "avi/avi_reader.h"
#include "common/tool_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const MemorySource source({data, size});
  try {
    const AviContents contents = ReadAviContents(source);
    std::vector<uint8_t> bytes;
    for (const AviFrameChunk& frame : contents.frames) {
      if (frame.offset > size || frame.size > size - frame.offset) {
        std::fprintf(stderr, "frame outside the file\n");
        std::abort();
      }
      ReadFrameBytes(source, frame, bytes);
    }
    for (const AviProblem& problem : contents.problems) (void)DescribeProblem(problem);
  } catch (const FormatError&) {
  }
  return 0;
}
