/*
 * Lets the test program's main run the dialog tests.
 */
#pragma once

#include "win32/tests/wine_check.h"

int RunDialogTests(const WineTestOptions& options);
