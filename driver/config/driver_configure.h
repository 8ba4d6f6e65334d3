// DRV_CONFIGURE: the probe of the overlay board and the Playback Setup
// dialog that follows it.
#pragma once

#include "platform/platform.h"

void DriverConfigure(HINSTANCE instance, HWND parent);
