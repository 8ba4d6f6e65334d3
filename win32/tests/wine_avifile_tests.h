#pragma once

#include "win32/tests/wine_check.h"

// Writes and reads one file in the variant of the options.
int RunAvifileTests(const WineTestOptions& options);
// Reads the files the vavirave tool wrote into the work folder.
int RunAvifileReadTests(const WineTestOptions& options);
