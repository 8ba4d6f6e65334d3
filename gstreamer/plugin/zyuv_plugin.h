// The plugin's three features, registered by the plugin's entry, or by a
// test program that registers them in its own process.
#pragma once

#include <gst/gst.h>

inline constexpr char kPluginName[] = "vavirave";

gboolean RegisterZyuvFeatures(GstPlugin* plugin);
