/*
 * Gives the test program's main its entry into the codec tests.
 */
#pragma once

#include "win32/tests/wine_check.h"

int RunCodecTests(const WineTestOptions& options);
