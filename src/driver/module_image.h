// The driver module as the hosted loader sees its file.
#pragma once

#include "hosted/hosted_system.h"

extern const ModuleImage kVaviraveModule;
