// The ICM draw messages: the driver as a draw handler that shows frames
// through the board's overlay, behind a magenta colour key in the playback
// window. The overlay belongs to one instance at a time, as the draw
// arbiter records; playbackMode is the permission to draw.
#pragma once

#include "driver/state/codec_instance.h"

LRESULT DrawQuery(CodecInstance* instance, const BITMAPINFOHEADER* format);
LRESULT DrawBegin(CodecInstance* instance, const ICDRAWBEGIN* begin);
LRESULT Draw(CodecInstance* instance, const ICDRAW* draw);
LRESULT DrawEnd(CodecInstance* instance);
LRESULT DrawWindow(CodecInstance* instance, const RECT* window);
LRESULT DrawRealize(CodecInstance* instance, LPARAM lParam1, LPARAM lParam2);
LRESULT DrawSuggestFormat(CodecInstance* instance, ICDRAWSUGGEST* suggest);

// An instance that is closed gives up the overlay it took and still owns,
// as after a DrawBegin that only asked; with no draw sequence open
// anywhere, the board connection goes too.
void ReleaseOverlay(CodecInstance* instance);
