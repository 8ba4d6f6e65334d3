// The ICM operations that describe the driver: information, state, about
// box and configuration dialog.
#pragma once

#include "driver/state/codec_instance.h"
#include "driver/state/driver_names.h"

LRESULT GetInfo(CodecInstance* instance, ICINFO* info, LPARAM size);
LRESULT GetState(CodecInstance* instance, void* buffer, LPARAM size);
LRESULT SetState(CodecInstance* instance, const void* data, LPARAM size);
LRESULT QueryAbout(CodecInstance* instance);
LRESULT QueryConfigure(CodecInstance* instance);
LRESULT About(CodecInstance* instance, HWND owner);
LRESULT Configure(CodecInstance* instance, HWND owner);
