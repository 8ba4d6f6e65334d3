// The test program that runs under Wine.
//
//   vavirave_wine_test codec REFERENCE-FILE
//   vavirave_wine_test avifile REFERENCE-FILE WORK-FOLDER
#include <cstdio>
#include <cstring>

#include "wine_codec_tests.h"

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "codec") == 0) return RunCodecTests({argv[2], ""});
  std::fprintf(stderr, "usage: vavirave_wine_test codec REFERENCE-FILE\n");
  return 2;
}
