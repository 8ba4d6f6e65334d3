/*
 * Rebuilds a sound stream's format and header as the structures of GStreamer's RIFF library and
 * asks it for the matching caps, the codec's name and the byte rate. The caps in the result belong
 * to the caller. A format that cannot be parsed gives an empty result with null caps.
 */
#include "gstreamer/demux/sound_caps.h"

#include <gst/riff/riff-media.h>
#include <gst/riff/riff-read.h>

SoundStreamCaps MakeSoundStreamCaps(GstElement* element, const AviStream& stream) {
  SoundStreamCaps result;
  GstBuffer* format = gst_buffer_new_memdup(stream.format.data(), stream.format.size());
  gst_riff_strf_auds* strf = nullptr;
  GstBuffer* extra = nullptr;
  // Takes `format` whatever the outcome.
  if (!gst_riff_parse_strf_auds(element, format, &strf, &extra)) return result;
  const AviStreamHeader& header = stream.header;
  gst_riff_strh strh{};
  strh.type = header.fccType;
  strh.fcc_handler = header.fccHandler;
  strh.flags = header.flags;
  strh.priority = header.priority;
  strh.init_frames = header.initialFrames;
  strh.scale = header.scale;
  strh.rate = header.rate;
  strh.start = header.start;
  strh.length = header.length;
  strh.bufsize = header.suggestedBufferSize;
  strh.quality = header.quality;
  strh.samplesize = header.sampleSize;
  char* codec = nullptr;
  GstBuffer* settings = stream.data.empty() ? nullptr : gst_buffer_new_memdup(stream.data.data(), stream.data.size());
  result.caps = gst_riff_create_audio_caps(strf->format, &strh, strf, extra, settings, &codec, nullptr);
  // The helper only reads the buffers and `strf`, so they are released here, also when it returns
  // no caps.
  gst_clear_buffer(&settings);
  if (codec != nullptr) result.codec = codec;
  result.bytesPerSecond = strf->av_bps;
  g_free(codec);
  g_free(strf);
  gst_clear_buffer(&extra);
  return result;
}
