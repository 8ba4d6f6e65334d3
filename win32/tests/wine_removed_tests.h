#pragma once

#include "win32/tests/wine_check.h"

// What a program finds after the codec's uninstaller has run: no codec.
int RunRemovedTests(const WineTestOptions& options);
