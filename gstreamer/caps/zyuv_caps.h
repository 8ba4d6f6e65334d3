// The caps of a zyuv video stream, as the demuxer gives them and the decoder
// takes them: what the driver must know of the frames, from the stream's
// 'strh' and 'strf'.
#pragma once

#include <gst/gst.h>

#include <cstdint>
#include <string>

#include "media/avi/avi_headers.h"
#include "session/frame_rate.h"

// The media type of the frames, and of the AVI files that hold them.
inline constexpr char kZyuvMediaType[] = "video/x-zyuv";
inline constexpr char kZyuvAviMediaType[] = "video/x-zyuv-avi";
// The frames' caps as the pad templates document them. Any bpp passes, so
// that the decoder says why it cannot take one that names no variant.
inline constexpr char kZyuvCapsTemplate[] =
    "video/x-zyuv, fourcc = (string) { zyuv, ZUDA }, width = (int) [ 1, 65535 ], height = (int) [ 1, 65535 ]";

// fourcc ("zyuv" or "ZUDA"), bpp (biBitCount), variant (when bpp names one),
// width, height, framerate, and palette_data when the format has a colour
// table.
GstCaps* ZyuvStreamCaps(const VideoStreamFormat& format, FrameRate rate);

// The frames' header back from such caps; false, with `why` set, when a
// field is missing or out of range.
bool ZyuvFormatFromCaps(const GstCaps* caps, BitmapInfoHeader& format, std::string& why);
