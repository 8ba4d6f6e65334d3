// The test program that runs under Wine.
//
//   vavirave_wine_test codec REFERENCE-FILE
//   vavirave_wine_test avifile REFERENCE-FILE WORK-FOLDER VARIANT
//   vavirave_wine_test avifile-read REFERENCE-FILE WORK-FOLDER
//   vavirave_wine_test dialogs WORK-FOLDER
//   vavirave_wine_test removed
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win32/tests/frame_cases.h"
#include "win32/tests/wine_avifile_tests.h"
#include "win32/tests/wine_codec_tests.h"
#include "win32/tests/wine_dialog_tests.h"
#include "win32/tests/wine_removed_tests.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "codec") == 0) return RunCodecTests({argv[2], ""});
  // argv[4] is read only when there are five arguments; otherwise the variant stays -1, which the
  // range check below refuses.
  const int variant = argc == 5 ? std::atoi(argv[4]) : -1;
  // A variant outside 0 to kVariantCount - 1 falls through to the usage text, since no later line
  // accepts five arguments.
  if (argc == 5 && std::strcmp(argv[1], "avifile") == 0 && variant >= 0 && variant < kVariantCount)
    return RunAvifileTests({argv[2], argv[3], variant});
  if (argc == 4 && std::strcmp(argv[1], "avifile-read") == 0) return RunAvifileReadTests({argv[2], argv[3]});
  // The dialog tests need no reference file, so that field is empty and argv[2] is the work folder
  // for screenshots and click lists.
  if (argc == 3 && std::strcmp(argv[1], "dialogs") == 0) return RunDialogTests({"", argv[2]});
  if (argc == 2 && std::strcmp(argv[1], "removed") == 0) return RunRemovedTests({});
  std::fprintf(stderr,
               "usage: vavirave_wine_test codec REFERENCE-FILE\n"
               "       vavirave_wine_test avifile REFERENCE-FILE WORK-FOLDER VARIANT\n"
               "       vavirave_wine_test avifile-read REFERENCE-FILE WORK-FOLDER\n"
               "       vavirave_wine_test dialogs WORK-FOLDER\n"
               "       vavirave_wine_test removed\n");
  // A command line that matches none of the forms above ends here.
  return 2;
}
