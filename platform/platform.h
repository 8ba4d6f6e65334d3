// The one header the driver includes for everything it needs of its host:
// the Windows, Video for Windows and DPMI calls and records, on the hosted
// emulation or on real Win32.
#pragma once

#if defined(_WIN32)
#include "win32/win32_api.h"
#else
#include "hosted/module_image.h"
#include "hosted/win16_api.h"
#endif

#include "data_segment.h"
#include "local_heap.h"
