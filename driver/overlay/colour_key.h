// The colour key: the playback window's destination rectangle painted with
// the key brush, so that the board's video shows through it.
#pragma once

#include "driver/state/codec_instance.h"

// Paints the instance's dstRect in drawHwnd; nothing without the brush or a
// device context.
void PaintColourKey(const CodecInstance* instance);
