// Pulled data, read at random: the headers and index while the pad is
// activated, then the chunks of every stream in the order of their times,
// and seeks by time and by frame through the index.
#include <memory>
#include <optional>

#include "gstreamer/demux/demux_state.h"
#include "media/common/tool_error.h"

#define GST_CAT_DEFAULT zyuv_demux_debug

// Pulled data: the headers and the index are read while the pad is
// activated, so that a file that cannot be played fails the state change
// (an error posted later, from the streaming thread, could be lost while
// decodebin is still trying this element).
bool ReadHeaderPulled(ZyuvDemux* demux) {
  DemuxState& state = *demux->state;
  gint64 length = 0;
  if (!gst_pad_peer_query_duration(demux->sinkPad, GST_FORMAT_BYTES, &length) || length <= 0) {
    GST_ELEMENT_ERROR(demux, STREAM, DEMUX, ("The size of the file cannot be found."), (nullptr));
    return false;
  }
  state.source = std::make_unique<PadByteSource>(demux->sinkPad, static_cast<uint64_t>(length), "the file");
  try {
    state.contents = ReadAviContents(*state.source);
  } catch (const FormatError& error) {
    state.readError = error.what();
  } catch (const ToolError& error) {
    // A flush while the pad is activated is the pipeline going down.
    if (state.source->LastFlow() == GST_FLOW_FLUSHING) return false;
    GST_ELEMENT_ERROR(demux, RESOURCE, READ, ("%s", error.what()), (nullptr));
    return false;
  }
  return true;
}

namespace {

// The stream whose next chunk begins first, or null when all are done.
Output* NextOutput(DemuxState& state) {
  Output* next = nullptr;
  GstClockTime nextTime = GST_CLOCK_TIME_NONE;
  for (const auto& output : state.outputs) {
    if (output->track.done || output->track.next >= output->track.chunks.size()) continue;
    const GstClockTime time = ChunkTime(output->track, output->track.next);
    if (next == nullptr || time < nextTime) {
      next = output.get();
      nextTime = time;
    }
  }
  return next;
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
  // Lost sound is a gap of its length, where the index gives one.
  if (!track.video && track.chunks[index].lost) return PushChunk(demux, *output, index, nullptr);
  if (!track.video && track.chunks[index].size == 0) return GST_FLOW_OK;
  // A dropped frame shows the picture before it again.
  const std::optional<size_t> picture = track.video ? track.pictures.Of(index) : index;
  GstBuffer* buffer = nullptr;
  if (picture) {
    const TrackChunk& chunk = track.chunks[*picture];
    GstFlowReturn flow = GST_FLOW_OK;
    buffer = state.source->PullBuffer(chunk.offset, chunk.size, flow,
                                      output->chunks ? output->chunks->For(chunk.size) : nullptr);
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
  // An error has been posted by whoever returned it.
  if (flow != GST_FLOW_EOS && flow != GST_FLOW_ERROR) GST_ELEMENT_FLOW_ERROR(demux, flow);
  if (state.outputs.empty()) return;
  GstEvent* eos = gst_event_new_eos();
  if (state.seqnum != GST_SEQNUM_INVALID) gst_event_set_seqnum(eos, state.seqnum);
  PushToAll(state, eos);
}

// A frame number of the video stream as a time, for seeks by frame.
gint64 FrameTime(DemuxState& state, gint64 frame) {
  const Output* video = state.Video();
  if (frame < 0 || video == nullptr) return frame;
  const FrameRate rate = video->track.rate;
  return static_cast<gint64>(
      gst_util_uint64_scale(static_cast<guint64>(frame), uint64_t{rate.scale} * GST_SECOND, rate.rate));
}

}  // namespace

void PullLoop(gpointer data) {
  ZyuvDemux* demux = static_cast<ZyuvDemux*>(data);
  DemuxState& state = *demux->state;
  if (!state.headerRead && !state.readError.empty()) {
    AwaitPlugging(demux);
    GST_ELEMENT_ERROR(demux, STREAM, WRONG_TYPE, ("%s", state.readError.c_str()), (nullptr));
    Pause(demux, GST_FLOW_ERROR);
    return;
  }
  if (!state.headerRead && !SetUpStreams(demux, state.contents.problems)) {
    Pause(demux, GST_FLOW_ERROR);
    return;
  }
  const GstFlowReturn flow = PushNextPulled(demux);
  if (flow != GST_FLOW_OK) Pause(demux, flow);
}

gboolean SeekPulled(ZyuvDemux* demux, GstEvent* event) {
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
  if ((flags & GST_SEEK_FLAG_KEY_UNIT) != 0) {
    segment.start = segment.position = segment.time = keyTime;
  } else if (!video.track.chunks.empty() && segment.start < ChunkTime(video.track, video.track.chunks.size())) {
    // The segment begins with the frame showing at the position sought, so
    // that the first picture carries that frame's own time (a decoder
    // clips what begins before the segment to its start).
    segment.start = segment.time = ChunkTime(video.track, ChunkAtTime(video.track, segment.start));
  }
  for (const auto& output : state.outputs) {
    output->track.next = output->track.video ? key : ChunkAtTime(output->track, keyTime);
    output->track.done = false;
    output->needSegment = true;
    output->discont = true;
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
