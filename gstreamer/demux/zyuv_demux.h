// zyuvdemux: the streams of a zyuv AVI file onto pads. One video pad with
// the caps the decoder needs, one pad per sound stream with the caps of
// GStreamer's RIFF helpers; seeking by time and by frame through the index
// when upstream can be read at random (pull mode), played as it comes from
// a pipe otherwise.
#pragma once

#include <gst/gst.h>

inline constexpr char kDemuxerName[] = "zyuvdemux";

GType ZyuvDemuxGetType();
