// The demuxer's state, shared by the files that make it up: the element
// itself (zyuv_demux.cpp), its streams on pads (demux_streams.cpp), and the
// reading of pulled (demux_pulled.cpp) and pushed (demux_pushed.cpp) data.
#pragma once

#include <gst/base/gstadapter.h>
#include <gst/base/gstflowcombiner.h>
#include <gst/gst.h>

#include <memory>
#include <string>
#include <vector>

#include "gstreamer/caps/zyuv_caps.h"
#include "gstreamer/demux/chunk_pool.h"
#include "gstreamer/demux/demux_tracks.h"
#include "gstreamer/demux/pad_byte_source.h"
#include "media/avi/avi_reader.h"
#include "media/avi/riff_ids.h"

GST_DEBUG_CATEGORY_EXTERN(zyuv_demux_debug);

inline GstStaticPadTemplate kDemuxSinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(kZyuvAviMediaType));
inline GstStaticPadTemplate kDemuxVideoTemplate =
    GST_STATIC_PAD_TEMPLATE("video_%u", GST_PAD_SRC, GST_PAD_SOMETIMES, GST_STATIC_CAPS(kZyuvCapsTemplate));
// Whatever GStreamer's RIFF helpers make of the sound format.
inline GstStaticPadTemplate kDemuxAudioTemplate =
    GST_STATIC_PAD_TEMPLATE("audio_%u", GST_PAD_SRC, GST_PAD_SOMETIMES, GST_STATIC_CAPS_ANY);

// Pushed data: the header list must lie within this many bytes, and a
// chunk within this many; anything larger is taken for damage.
constexpr uint64_t kLargestPushedHeader = 16 << 20;
constexpr uint32_t kLargestPushedChunk = 256 << 20;

// A stream on its pad.
struct Output {
  DemuxTrack track;
  GstPad* pad = nullptr;
  bool needSegment = true;
  bool discont = true;
  GstBuffer* lastPicture = nullptr;   // pushed data: what a dropped frame shows
  std::unique_ptr<ChunkPool> chunks;  // pulled video: buffers for its frames
  ~Output() { gst_clear_buffer(&lastPicture); }
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
};

// Where the reading of pushed data stands.
enum class PushPhase { Header, Chunks, Stopped };

struct DemuxState {
  bool pullMode = false;
  bool headerRead = false;
  // Pulled data: why the reader could not read the file at all, posted from
  // the streaming thread (an error while the pad is activated would leave
  // decodebin saying a plug-in is missing).
  std::string readError;
  std::unique_ptr<PadByteSource> source;
  AviContents contents;
  std::vector<std::unique_ptr<Output>> outputs;
  GstFlowCombiner* combiner = gst_flow_combiner_new();
  GstSegment segment{};
  guint32 seqnum = GST_SEQNUM_INVALID;

  // Pushed data, read as it comes.
  GstAdapter* adapter = gst_adapter_new();
  PushPhase phase = PushPhase::Header;
  uint64_t position = 0;      // of the adapter's first byte in the stream
  uint64_t skip = 0;          // bytes still to pass over
  uint64_t headerWalked = 0;  // bytes the last walk of the headers had
  bool pushedAny = false;     // a buffer has gone out

  DemuxState() { gst_segment_init(&segment, GST_FORMAT_TIME); }
  ~DemuxState() {
    gst_flow_combiner_free(combiner);
    g_object_unref(adapter);
  }
  Output* Video() {
    for (const auto& output : outputs) {
      if (output->track.video) return output.get();
    }
    return nullptr;
  }
};

struct ZyuvDemux {
  GstElement parent;
  GstPad* sinkPad;
  DemuxState* state;
};

inline ZyuvDemux* DemuxOf(GstObject* object) { return reinterpret_cast<ZyuvDemux*>(object); }

// zyuv_demux.cpp: the pads' query and event functions.
gboolean DemuxSourceQuery(GstPad* pad, GstObject* parent, GstQuery* query);
gboolean DemuxSourceEvent(GstPad* pad, GstObject* parent, GstEvent* event);

// demux_streams.cpp
void PushToAll(DemuxState& state, GstEvent* event);
void WarnOfDamage(ZyuvDemux* demux, const std::vector<AviProblem>& problems);
bool SetUpStreams(ZyuvDemux* demux, const std::vector<AviProblem>& problems);
// Waits (at most a few seconds) while decodebin is still plugging this
// element: it holds the element's state locked until then, and drops the
// errors the element posts before (taking them for a failed try). Every
// error posted from a streaming thread waits for it first.
void AwaitPlugging(ZyuvDemux* demux);
// Why nothing of the file plays, for the error that says so.
std::string NothingToPlay(const DemuxState& state);
GstFlowReturn PushChunk(ZyuvDemux* demux, Output& output, size_t index, GstBuffer* buffer);

// demux_pulled.cpp
bool ReadHeaderPulled(ZyuvDemux* demux);
void PullLoop(gpointer demux);
gboolean SeekPulled(ZyuvDemux* demux, GstEvent* event);

// demux_pushed.cpp
GstFlowReturn DemuxSinkChain(GstPad* pad, GstObject* parent, GstBuffer* buffer);
gboolean DemuxSinkEvent(GstPad* pad, GstObject* parent, GstEvent* event);
