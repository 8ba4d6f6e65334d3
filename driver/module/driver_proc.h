// The module's exported entry points.
#pragma once

#include "platform/platform.h"

BOOL ModuleEntry(HINSTANCE instance, WORD heapSize, LPCSTR commandLine);
int WEP(int exitType);
LRESULT DRIVERPROC(DWORD_PTR dwDriverID, HDRVR hDriver, UINT uMsg, LPARAM lParam1, LPARAM lParam2);
