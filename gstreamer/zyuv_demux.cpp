#include "gstreamer/zyuv_demux.h"

#include <gst/base/gstflowcombiner.h>

#include <memory>
#include <string>
#include <vector>

#include "avi/avi_reader.h"
#include "common/tool_error.h"
#include "compress/zyuv_formats.h"
#include "gstreamer/demux_tracks.h"
#include "gstreamer/pad_byte_source.h"
#include "gstreamer/zyuv_caps.h"

GST_DEBUG_CATEGORY_STATIC(zyuv_demux_debug);
#define GST_CAT_DEFAULT zyuv_demux_debug

namespace {

GstStaticPadTemplate sinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-zyuv-avi"));
GstStaticPadTemplate videoTemplate =
    GST_STATIC_PAD_TEMPLATE("video_%u", GST_PAD_SRC, GST_PAD_SOMETIMES, GST_STATIC_CAPS("video/x-zyuv"));

// A stream on its pad.
struct Output {
  DemuxTrack track;
  GstPad* pad = nullptr;
  bool needSegment = true;
  bool discont = true;
};

struct DemuxState {
  bool pullMode = false;
  bool headerRead = false;
  std::unique_ptr<PadByteSource> source;
  AviContents contents;
  std::vector<Output> outputs;
  GstFlowCombiner* combiner = gst_flow_combiner_new();
  GstSegment segment{};
  guint32 seqnum = GST_SEQNUM_INVALID;

  DemuxState() { gst_segment_init(&segment, GST_FORMAT_TIME); }
  ~DemuxState() { gst_flow_combiner_free(combiner); }
  Output* Video() {
    for (Output& output : outputs) {
      if (output.track.video) return &output;
    }
    return nullptr;
  }
};

}  // namespace

struct ZyuvDemux {
  GstElement parent;
  GstPad* sinkPad;
  DemuxState* state;
};

struct ZyuvDemuxClass {
  GstElementClass parentClass;
};

G_DEFINE_TYPE(ZyuvDemux, zyuv_demux, GST_TYPE_ELEMENT)

GType ZyuvDemuxGetType() { return zyuv_demux_get_type(); }

namespace {

ZyuvDemux* DemuxOf(GstObject* object) { return reinterpret_cast<ZyuvDemux*>(object); }

void PushToAll(DemuxState& state, GstEvent* event) {
  for (Output& output : state.outputs) gst_pad_push_event(output.pad, gst_event_ref(event));
  gst_event_unref(event);
}

void RemovePads(ZyuvDemux* demux) {
  DemuxState& state = *demux->state;
  for (Output& output : state.outputs) {
    gst_flow_combiner_remove_pad(state.combiner, output.pad);
    gst_element_remove_pad(GST_ELEMENT(demux), output.pad);
  }
  state.outputs.clear();
}

void Reset(ZyuvDemux* demux) {
  RemovePads(demux);
  DemuxState& state = *demux->state;
  state.headerRead = false;
  state.source.reset();
  state.contents = AviContents{};
  gst_segment_init(&state.segment, GST_FORMAT_TIME);
  state.seqnum = GST_SEQNUM_INVALID;
}

gboolean SourceQuery(GstPad* pad, GstObject* parent, GstQuery* query);
gboolean SourceEvent(GstPad* pad, GstObject* parent, GstEvent* event);

// The damage the reader found, as one warning on the bus: the file plays as
// far as it is intact.
void WarnOfDamage(ZyuvDemux* demux, const std::vector<AviProblem>& problems) {
  if (problems.empty()) return;
  std::string details;
  for (const AviProblem& problem : problems) details += DescribeProblem(problem) + "\n";
  GST_ELEMENT_WARNING(demux, STREAM, DEMUX,
                      ("The file is damaged and plays as far as it is intact (%s).",
                       DescribeProblem(problems.front()).c_str()),
                      ("%s", details.c_str()));
}

GstPad* AddOutputPad(ZyuvDemux* demux, Output& output, GstStaticPadTemplate* padTemplate, const char* name,
                     GstCaps* caps) {
  GstPad* pad = gst_pad_new_from_static_template(padTemplate, name);
  gst_pad_set_query_function(pad, SourceQuery);
  gst_pad_set_event_function(pad, SourceEvent);
  gst_pad_use_fixed_caps(pad);
  gst_pad_set_active(pad, TRUE);
  gchar* streamId = gst_pad_create_stream_id_printf(pad, GST_ELEMENT(demux), "%02u", output.track.stream);
  gst_pad_push_event(pad, gst_event_new_stream_start(streamId));
  g_free(streamId);
  gst_pad_push_event(pad, gst_event_new_caps(caps));
  gst_caps_unref(caps);
  output.pad = pad;
  gst_element_add_pad(GST_ELEMENT(demux), pad);
  gst_flow_combiner_add_pad(demux->state->combiner, pad);
  return pad;
}

// The streams of the file onto pads, once its headers are read.
GstFlowReturn SetUpStreams(ZyuvDemux* demux, const std::vector<AviProblem>& problems) {
  DemuxState& state = *demux->state;
  const AviContents& contents = state.contents;
  if (!contents.videoStream) {
    GST_ELEMENT_ERROR(demux, STREAM, DEMUX, ("The AVI file has no video stream."),
                      ("%s", problems.empty() ? "" : DescribeProblem(problems.front()).c_str()));
    return GST_FLOW_ERROR;
  }
  const VideoStreamFormat& format = contents.videoFormat;
  if (!IsZyuvFourcc(format.header.biCompression)) {
    GST_ELEMENT_ERROR(demux, STREAM, WRONG_TYPE,
                      ("The video stream is '%s', neither zyuv nor ZUDA.",
                       FourCCText(format.header.biCompression).c_str()),
                      (nullptr));
    return GST_FLOW_ERROR;
  }
  WarnOfDamage(demux, problems);
  const AviStreamHeader& header = contents.streams[*contents.videoStream];
  state.outputs.reserve(1);
  Output& video = state.outputs.emplace_back();
  video.track.stream = *contents.videoStream;
  video.track.video = true;
  video.track.rate = VideoRate(header, contents.mainHeader);
  for (const AviFrameChunk& frame : contents.frames) AddChunk(video.track, {frame.offset, frame.size, frame.keyframe});
  AddOutputPad(demux, video, &videoTemplate, "video_0", ZyuvStreamCaps(format, video.track.rate));

  gst_element_no_more_pads(GST_ELEMENT(demux));
  state.segment.duration = state.pullMode ? ChunkTime(video.track, video.track.chunks.size()) : GST_CLOCK_TIME_NONE;
  state.headerRead = true;
  return GST_FLOW_OK;
}

GstFlowReturn ReadHeaderPulled(ZyuvDemux* demux) {
  DemuxState& state = *demux->state;
  gint64 length = 0;
  if (!gst_pad_peer_query_duration(demux->sinkPad, GST_FORMAT_BYTES, &length) || length <= 0) {
    GST_ELEMENT_ERROR(demux, STREAM, DEMUX, ("The size of the file cannot be found."), (nullptr));
    return GST_FLOW_ERROR;
  }
  state.source = std::make_unique<PadByteSource>(demux->sinkPad, static_cast<uint64_t>(length), "the file");
  try {
    state.contents = ReadAviContents(*state.source);
  } catch (const FormatError& error) {
    GST_ELEMENT_ERROR(demux, STREAM, WRONG_TYPE, ("%s", error.what()), (nullptr));
    return GST_FLOW_ERROR;
  } catch (const ToolError& error) {
    const GstFlowReturn flow = state.source->LastFlow();
    if (flow == GST_FLOW_FLUSHING) return flow;
    GST_ELEMENT_ERROR(demux, RESOURCE, READ, ("%s", error.what()), (nullptr));
    return GST_FLOW_ERROR;
  }
  return SetUpStreams(demux, state.contents.problems);
}

// The stream whose next chunk begins first, or null when all are done.
Output* NextOutput(DemuxState& state) {
  Output* next = nullptr;
  GstClockTime nextTime = GST_CLOCK_TIME_NONE;
  for (Output& output : state.outputs) {
    if (output.track.done || output.track.next >= output.track.chunks.size()) continue;
    const GstClockTime time = ChunkTime(output.track, output.track.next);
    if (next == nullptr || time < nextTime) {
      next = &output;
      nextTime = time;
    }
  }
  return next;
}

// Sends one chunk on its pad, with its times and flags; `buffer` holds its
// bytes, or is null for a dropped frame with no picture before it.
GstFlowReturn PushChunk(ZyuvDemux* demux, Output& output, size_t index, GstBuffer* buffer) {
  DemuxState& state = *demux->state;
  DemuxTrack& track = output.track;
  const GstClockTime time = ChunkTime(track, index);
  const GstClockTime duration = ChunkTime(track, index + 1) - time;
  if (output.needSegment) {
    GstEvent* segment = gst_event_new_segment(&state.segment);
    if (state.seqnum != GST_SEQNUM_INVALID) gst_event_set_seqnum(segment, state.seqnum);
    gst_pad_push_event(output.pad, segment);
    output.needSegment = false;
  }
  if (buffer == nullptr) {
    gst_pad_push_event(output.pad, gst_event_new_gap(time, duration));
    return GST_FLOW_OK;
  }
  buffer = gst_buffer_make_writable(buffer);
  GST_BUFFER_PTS(buffer) = time;
  GST_BUFFER_DTS(buffer) = time;
  GST_BUFFER_DURATION(buffer) = duration;
  GST_BUFFER_OFFSET(buffer) = track.unitsBefore[index];
  GST_BUFFER_OFFSET_END(buffer) = track.unitsBefore[index + 1];
  if (!track.chunks[index].keyframe) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
  if (output.discont) {
    GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
    output.discont = false;
  }
  const GstFlowReturn flow = gst_pad_push(output.pad, buffer);
  if (flow == GST_FLOW_EOS) track.done = true;
  return gst_flow_combiner_update_pad_flow(state.combiner, output.pad, flow);
}

GstFlowReturn PushNextPulled(ZyuvDemux* demux) {
  DemuxState& state = *demux->state;
  Output* output = NextOutput(state);
  if (output == nullptr) return GST_FLOW_EOS;
  DemuxTrack& track = output->track;
  const size_t index = track.next++;
  if (GST_CLOCK_TIME_IS_VALID(state.segment.stop) && ChunkTime(track, index) >= state.segment.stop) {
    track.done = true;
    return GST_FLOW_OK;
  }
  // A dropped frame shows the picture before it again.
  const int64_t picture = track.video ? track.pictureOf[index] : static_cast<int64_t>(index);
  GstBuffer* buffer = nullptr;
  if (picture >= 0) {
    const TrackChunk& chunk = track.chunks[static_cast<size_t>(picture)];
    GstFlowReturn flow = GST_FLOW_OK;
    buffer = state.source->PullBuffer(chunk.offset, chunk.size, flow);
    if (buffer == nullptr) return flow;
  }
  return PushChunk(demux, *output, index, buffer);
}

// The end of the data, of the segment, or of the pipeline's interest.
void Pause(ZyuvDemux* demux, GstFlowReturn flow) {
  DemuxState& state = *demux->state;
  GST_DEBUG_OBJECT(demux, "pausing: %s", gst_flow_get_name(flow));
  gst_pad_pause_task(demux->sinkPad);
  if (flow == GST_FLOW_FLUSHING) return;
  if (flow == GST_FLOW_EOS && (state.segment.flags & GST_SEGMENT_FLAG_SEGMENT) != 0) {
    const gint64 stop = GST_CLOCK_TIME_IS_VALID(state.segment.stop) ? static_cast<gint64>(state.segment.stop)
                                                                    : static_cast<gint64>(state.segment.duration);
    gst_element_post_message(GST_ELEMENT(demux),
                             gst_message_new_segment_done(GST_OBJECT(demux), GST_FORMAT_TIME, stop));
    PushToAll(state, gst_event_new_segment_done(GST_FORMAT_TIME, stop));
    return;
  }
  if (flow != GST_FLOW_EOS) GST_ELEMENT_FLOW_ERROR(demux, flow);
  if (state.outputs.empty()) return;
  GstEvent* eos = gst_event_new_eos();
  if (state.seqnum != GST_SEQNUM_INVALID) gst_event_set_seqnum(eos, state.seqnum);
  PushToAll(state, eos);
}

void PullLoop(gpointer data) {
  ZyuvDemux* demux = static_cast<ZyuvDemux*>(data);
  GstFlowReturn flow = GST_FLOW_OK;
  if (!demux->state->headerRead) flow = ReadHeaderPulled(demux);
  if (flow == GST_FLOW_OK) flow = PushNextPulled(demux);
  if (flow != GST_FLOW_OK) Pause(demux, flow);
}

// A frame number of the video stream as a time, for seeks by frame.
gint64 FrameTime(DemuxState& state, gint64 frame) {
  const Output* video = state.Video();
  if (frame < 0 || video == nullptr) return frame;
  const StreamRate rate = video->track.rate;
  return static_cast<gint64>(
      gst_util_uint64_scale(static_cast<guint64>(frame), uint64_t{rate.scale} * GST_SECOND, rate.rate));
}

gboolean Seek(ZyuvDemux* demux, GstEvent* event) {
  DemuxState& state = *demux->state;
  gdouble rate = 1;
  GstFormat format = GST_FORMAT_TIME;
  GstSeekFlags flags = GST_SEEK_FLAG_NONE;
  GstSeekType startType = GST_SEEK_TYPE_NONE;
  GstSeekType stopType = GST_SEEK_TYPE_NONE;
  gint64 start = 0;
  gint64 stop = 0;
  gst_event_parse_seek(event, &rate, &format, &flags, &startType, &start, &stopType, &stop);
  // Forward only: frames are sent in file order.
  if (!state.pullMode || !state.headerRead || rate <= 0 || state.Video() == nullptr) return FALSE;
  if (format == GST_FORMAT_DEFAULT) {
    if (startType != GST_SEEK_TYPE_NONE) start = FrameTime(state, start);
    if (stopType != GST_SEEK_TYPE_NONE) stop = FrameTime(state, stop);
  } else if (format != GST_FORMAT_TIME) {
    return FALSE;
  }
  const guint32 seqnum = gst_event_get_seqnum(event);
  const bool flush = (flags & GST_SEEK_FLAG_FLUSH) != 0;
  if (flush) {
    GstEvent* flushStart = gst_event_new_flush_start();
    gst_event_set_seqnum(flushStart, seqnum);
    PushToAll(state, flushStart);
  } else {
    gst_pad_pause_task(demux->sinkPad);
  }
  GST_PAD_STREAM_LOCK(demux->sinkPad);
  GstSegment segment = state.segment;
  gboolean update = FALSE;
  gst_segment_do_seek(&segment, rate, GST_FORMAT_TIME, flags, startType, static_cast<guint64>(start), stopType,
                      static_cast<guint64>(stop), &update);
  // Every stream starts at the key frame that the picture at the new
  // position needs; the decoder drops what comes before the position.
  Output& video = *state.Video();
  const size_t key = KeyChunkAtOrBefore(video.track, ChunkAtTime(video.track, segment.position));
  const GstClockTime keyTime = video.track.chunks.empty() ? 0 : ChunkTime(video.track, key);
  if ((flags & GST_SEEK_FLAG_KEY_UNIT) != 0) segment.start = segment.position = segment.time = keyTime;
  for (Output& output : state.outputs) {
    output.track.next = output.track.video ? key : ChunkAtTime(output.track, keyTime);
    output.track.done = false;
    output.needSegment = true;
    output.discont = true;
  }
  if (flush) {
    GstEvent* flushStop = gst_event_new_flush_stop(TRUE);
    gst_event_set_seqnum(flushStop, seqnum);
    PushToAll(state, flushStop);
  }
  state.segment = segment;
  state.seqnum = seqnum;
  gst_flow_combiner_reset(state.combiner);
  if ((flags & GST_SEEK_FLAG_SEGMENT) != 0) {
    gst_element_post_message(GST_ELEMENT(demux), gst_message_new_segment_start(GST_OBJECT(demux), GST_FORMAT_TIME,
                                                                               static_cast<gint64>(segment.start)));
  }
  gst_pad_start_task(demux->sinkPad, PullLoop, demux, nullptr);
  GST_PAD_STREAM_UNLOCK(demux->sinkPad);
  return TRUE;
}

gboolean SourceEvent(GstPad* pad, GstObject* parent, GstEvent* event) {
  ZyuvDemux* demux = DemuxOf(parent);
  if (GST_EVENT_TYPE(event) == GST_EVENT_SEEK) {
    const gboolean done = Seek(demux, event);
    gst_event_unref(event);
    return done;
  }
  return gst_pad_event_default(pad, parent, event);
}

gboolean SourceQuery(GstPad* pad, GstObject* parent, GstQuery* query) {
  DemuxState& state = *DemuxOf(parent)->state;
  const Output* video = state.Video();
  switch (GST_QUERY_TYPE(query)) {
    case GST_QUERY_DURATION: {
      GstFormat format = GST_FORMAT_UNDEFINED;
      gst_query_parse_duration(query, &format, nullptr);
      if (!state.pullMode || video == nullptr) return FALSE;
      if (format == GST_FORMAT_TIME) {
        gst_query_set_duration(query, format, static_cast<gint64>(state.segment.duration));
        return TRUE;
      }
      if (format == GST_FORMAT_DEFAULT && video->pad == pad) {
        gst_query_set_duration(query, format, static_cast<gint64>(video->track.chunks.size()));
        return TRUE;
      }
      return FALSE;
    }
    case GST_QUERY_SEEKING: {
      GstFormat format = GST_FORMAT_UNDEFINED;
      gst_query_parse_seeking(query, &format, nullptr, nullptr, nullptr);
      if (format != GST_FORMAT_TIME && format != GST_FORMAT_DEFAULT) return FALSE;
      const bool seekable = state.pullMode && video != nullptr;
      gint64 end = -1;
      if (seekable) {
        end = format == GST_FORMAT_TIME ? static_cast<gint64>(state.segment.duration)
                                        : static_cast<gint64>(video->track.chunks.size());
      }
      gst_query_set_seeking(query, format, seekable, 0, end);
      return TRUE;
    }
    default: return gst_pad_query_default(pad, parent, query);
  }
}

gboolean SinkActivate(GstPad* pad, GstObject*) {
  GstQuery* query = gst_query_new_scheduling();
  const bool pull = gst_pad_peer_query(pad, query) &&
                    gst_query_has_scheduling_mode_with_flags(query, GST_PAD_MODE_PULL, GST_SCHEDULING_FLAG_SEEKABLE);
  gst_query_unref(query);
  return gst_pad_activate_mode(pad, pull ? GST_PAD_MODE_PULL : GST_PAD_MODE_PUSH, TRUE);
}

gboolean SinkActivateMode(GstPad* pad, GstObject* parent, GstPadMode mode, gboolean active) {
  ZyuvDemux* demux = DemuxOf(parent);
  switch (mode) {
    case GST_PAD_MODE_PULL:
      demux->state->pullMode = active;
      if (active) return gst_pad_start_task(pad, PullLoop, demux, nullptr);
      return gst_pad_stop_task(pad);
    case GST_PAD_MODE_PUSH: demux->state->pullMode = false; return TRUE;
    default: return FALSE;
  }
}

GstStateChangeReturn ChangeState(GstElement* element, GstStateChange transition) {
  ZyuvDemux* demux = DemuxOf(GST_OBJECT(element));
  if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) Reset(demux);
  const GstStateChangeReturn result = GST_ELEMENT_CLASS(zyuv_demux_parent_class)->change_state(element, transition);
  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) Reset(demux);
  return result;
}

void Finalize(GObject* object) {
  delete DemuxOf(GST_OBJECT(object))->state;
  G_OBJECT_CLASS(zyuv_demux_parent_class)->finalize(object);
}

}  // namespace

static void zyuv_demux_class_init(ZyuvDemuxClass* klass) {
  GST_DEBUG_CATEGORY_INIT(zyuv_demux_debug, kDemuxerName, 0, "zyuv AVI demuxer");
  G_OBJECT_CLASS(klass)->finalize = Finalize;
  GstElementClass* element = GST_ELEMENT_CLASS(klass);
  element->change_state = ChangeState;
  gst_element_class_add_static_pad_template(element, &sinkTemplate);
  gst_element_class_add_static_pad_template(element, &videoTemplate);
  gst_element_class_set_static_metadata(
      element, "zyuv AVI demuxer", "Codec/Demuxer",
      "Splits AVI files whose video is zyuv or ZUDA into their video and sound streams, with seeking by time and "
      "by frame",
      "vavirave");
}

static void zyuv_demux_init(ZyuvDemux* demux) {
  demux->state = new DemuxState();
  demux->sinkPad = gst_pad_new_from_static_template(&sinkTemplate, "sink");
  gst_pad_set_activate_function(demux->sinkPad, SinkActivate);
  gst_pad_set_activatemode_function(demux->sinkPad, SinkActivateMode);
  gst_element_add_pad(GST_ELEMENT(demux), demux->sinkPad);
}
