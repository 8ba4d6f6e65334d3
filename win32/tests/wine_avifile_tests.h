#pragma once

#include "wine_check.h"

int RunAvifileTests(const WineTestOptions& options);
