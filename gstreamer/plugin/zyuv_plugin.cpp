#include "gstreamer/plugin/zyuv_plugin.h"

#include <gst/riff/riff.h>

#include "gstreamer/decode/zyuv_dec.h"
#include "gstreamer/demux/zyuv_demux.h"
#include "gstreamer/typefind/avi_typefind.h"

gboolean RegisterZyuvFeatures(GstPlugin* plugin) {
  gst_riff_init();
  // Above the stock AVI demuxer and decoders, so that they win for the files
  // the typefinder claims.
  return RegisterZyuvTypefinder(plugin) &&
         gst_element_register(plugin, kDemuxerName, GST_RANK_PRIMARY + 1, ZyuvDemuxGetType()) &&
         gst_element_register(plugin, kDecoderName, GST_RANK_PRIMARY + 1, ZyuvDecGetType());
}
