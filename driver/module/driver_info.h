// The ICM operations that describe the driver: information, state, about
// box and configuration dialog.
#pragma once

#include "driver/module/codec_instance.h"

LRESULT GetInfo(CodecInstance* instance, ICINFO* info, LPARAM size);
LRESULT GetState(CodecInstance* instance, void* buffer, LPARAM size);
LRESULT SetState(CodecInstance* instance, const void* data, LPARAM size);
LRESULT QueryAbout(CodecInstance* instance);
LRESULT QueryConfigure(CodecInstance* instance);
LRESULT About(CodecInstance* instance, HWND owner);
LRESULT Configure(CodecInstance* instance, HWND owner);

// The names the driver gives itself.
inline constexpr char kDriverName[] = "VAVIRAVE.DRV";
inline constexpr char kDriverDescription[] = "Arvant Video Compressor";
