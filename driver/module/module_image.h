// The driver module as the hosted loader sees its file.
#pragma once

#include "platform/platform.h"

extern const ModuleImage kVaviraveModule;
