// The caps of an AVI file's sound stream, as GStreamer's RIFF helpers give
// them (libgstriff), so that the usual decoders take PCM, ADPCM or MP3.
#pragma once

#include <gst/gst.h>

#include <string>

#include "media/avi/avi_reader.h"

struct SoundStreamCaps {
  GstCaps* caps = nullptr;      // null when GStreamer knows no such sound
  std::string codec;            // the codec's name for tags, e.g. "Uncompressed 16-bit PCM audio"
  uint32_t bytesPerSecond = 0;  // the format's average, 0 when it states none
};

// `element` names the stream's demuxer in GStreamer's own warnings.
SoundStreamCaps MakeSoundStreamCaps(GstElement* element, const AviStream& stream);
