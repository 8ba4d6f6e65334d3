/*
 * Declares the dialog run, whose result main returns as exit status.
 */
#pragma once

#include "wine_check.h"

int RunDialogTests(const WineTestOptions& options);
