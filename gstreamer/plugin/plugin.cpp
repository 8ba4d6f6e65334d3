// The plugin's entry: the typefinder and the two elements.
#include <gst/gst.h>

#include "gstreamer/plugin/zyuv_plugin.h"

namespace {

gboolean PluginInit(GstPlugin* plugin) { return RegisterZyuvFeatures(plugin); }

}  // namespace

#define PACKAGE "vavirave"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, vavirave,
                  "Plays zyuv and ZUDA AVI files: typefinder, demuxer and decoder through the driver", PluginInit,
                  VAVIRAVE_VERSION, "MIT/X11", "vavirave", "the vavirave project")
