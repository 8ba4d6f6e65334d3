/*
 * Declares the entry point of the tests that use the DLL through msvfw32.
 */
#pragma once

#include "wine_check.h"

int RunCodecTests(const WineTestOptions& options);
