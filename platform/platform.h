// The one header the driver includes for everything it needs of its host:
// the Windows, Video for Windows and DPMI calls and records, on the hosted
// emulation or on real Win32.
#pragma once

#if defined(_WIN32)
#include "platform/win32/win32_api.h"
#else
#include "platform/hosted/module_image.h"
#include "platform/hosted/win16_api.h"
#endif

#include "platform/common/data_segment.h"
#include "platform/common/local_heap.h"
