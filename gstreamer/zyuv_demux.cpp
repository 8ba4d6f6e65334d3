/*
 * Splits an AVI file into timed buffers on one video pad and a pad for each sound stream it can
 * describe. With random access, the headers and index are read during activation, and PullLoop
 * then sends the earliest waiting chunk on each pass. With pushed data, SinkChain collects bytes
 * in an adapter, reads the headers once 'movi' appears and sends chunks as they complete. Both
 * ways meet in SetUpStreams and PushChunk. A seek works in pull mode only, and changes the shared
 * tracks and segment under the sink pad's stream lock.
 */
#include "gstreamer/zyuv_demux.h"

#include <gst/base/gstadapter.h>
#include <gst/base/gstflowcombiner.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "avi/avi_reader.h"
#include "avi/riff_ids.h"
#include "common/little_endian.h"
#include "cli/variant_names.h"
#include "common/tool_error.h"
#include "compress/zyuv_formats.h"
#include "gstreamer/demux_tracks.h"
#include "gstreamer/pad_byte_source.h"
#include "gstreamer/sound_caps.h"
#include "gstreamer/zyuv_caps.h"

GST_DEBUG_CATEGORY_STATIC(zyuv_demux_debug);
#define GST_CAT_DEFAULT zyuv_demux_debug

namespace {

GstStaticPadTemplate sinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(kZyuvAviMediaType));
// The pads appear only when the headers have shown which streams there are, hence "sometimes".
GstStaticPadTemplate videoTemplate =
    GST_STATIC_PAD_TEMPLATE("video_%u", GST_PAD_SRC, GST_PAD_SOMETIMES, GST_STATIC_CAPS(kZyuvCapsTemplate));
// Whatever GStreamer's RIFF helpers make of the sound format.
GstStaticPadTemplate audioTemplate =
    GST_STATIC_PAD_TEMPLATE("audio_%u", GST_PAD_SRC, GST_PAD_SOMETIMES, GST_STATIC_CAPS_ANY);

// Pushed data: the header list must lie within this many bytes, and a
// chunk within this many; anything larger is taken for damage.
constexpr uint64_t kLargestPushedHeader = 16 << 20;
// Checked before waiting for a chunk's bytes, so that a damaged size field cannot make the adapter
// collect data up to 4 GB.
constexpr uint32_t kLargestPushedChunk = 256 << 20;

// A stream on its pad.
struct Output {
  DemuxTrack track;
  GstPad* pad = nullptr;
  // Set at the start and by each seek; PushChunk sends the segment ahead of the next chunk and
  // clears it.
  bool needSegment = true;
  bool discont = true;
  // Holds a reference of its own, which the destructor drops; this is why an Output cannot be
  // copied.
  GstBuffer* lastPicture = nullptr;  // pushed data: what a dropped frame shows
  ~Output() { gst_clear_buffer(&lastPicture); }
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
};

// Where the reading of pushed data stands.
enum class PushPhase { Header, Chunks, Stopped };

// Made with the element and deleted in Finalize. The combiner and the adapter last as long as it
// does, while Reset empties or renews the rest between runs.
struct DemuxState {
  bool pullMode = false;
  bool headerRead = false;
  std::unique_ptr<PadByteSource> source;
  AviContents contents;
  std::vector<std::unique_ptr<Output>> outputs;
  GstFlowCombiner* combiner = gst_flow_combiner_new();
  GstSegment segment{};
  guint32 seqnum = GST_SEQNUM_INVALID;

  // Pushed data, read as it comes.
  GstAdapter* adapter = gst_adapter_new();
  PushPhase phase = PushPhase::Header;
  uint64_t position = 0;  // of the adapter's first byte in the stream
  // May exceed what the adapter holds; PushChunksPushed then works it off over several incoming
  // buffers.
  uint64_t skip = 0;      // bytes still to pass over
  // Kept between calls, so that the search for 'movi' goes on where it ran out of bytes.
  uint64_t headerScan = kListHeaderBytes;  // the next top-level chunk before 'movi'

  DemuxState() { gst_segment_init(&segment, GST_FORMAT_TIME); }
  ~DemuxState() {
    gst_flow_combiner_free(combiner);
    g_object_unref(adapter);
  }
  // Null until SetUpStreams has made the outputs, and again after Reset; callers test for it
  // before they answer a query or seek.
  Output* Video() {
    for (const auto& output : outputs) {
      if (output->track.video) return output.get();
    }
    return nullptr;
  }
};

}  // namespace

// GObject allocates this as plain memory and runs no constructors, so the C++ members sit behind
// `state`. `parent` must stay first, because the casts between the element and this type rely on
// it.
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

// Takes over `event`. Each push consumes a reference, so one is added per pad and the caller's own
// is dropped at the end, which also covers the case of no pads.
void PushToAll(DemuxState& state, GstEvent* event) {
  for (const auto& output : state.outputs) gst_pad_push_event(output->pad, gst_event_ref(event));
  gst_event_unref(event);
}

void RemovePads(ZyuvDemux* demux) {
  DemuxState& state = *demux->state;
  // The pads leave the combiner and the element while the outputs still hold their pointers; only
  // then are the outputs destroyed.
  for (const auto& output : state.outputs) {
    gst_flow_combiner_remove_pad(state.combiner, output->pad);
    gst_element_remove_pad(GST_ELEMENT(demux), output->pad);
  }
  state.outputs.clear();
}

void Reset(ZyuvDemux* demux) {
  // The pads go first, while the outputs that name them still exist. What follows puts the fields
  // back to the values a new DemuxState has, so that the element can play another file.
  RemovePads(demux);
  DemuxState& state = *demux->state;
  state.headerRead = false;
  state.source.reset();
  state.contents = AviContents{};
  gst_adapter_clear(state.adapter);
  state.phase = PushPhase::Header;
  state.position = 0;
  state.skip = 0;
  state.headerScan = kListHeaderBytes;
  gst_segment_init(&state.segment, GST_FORMAT_TIME);
  state.seqnum = GST_SEQNUM_INVALID;
}

gboolean SourceQuery(GstPad* pad, GstObject* parent, GstQuery* query);
gboolean SourceEvent(GstPad* pad, GstObject* parent, GstEvent* event);

// The damage the reader found, as one warning on the bus: the file plays as
// far as it is intact.
void WarnOfDamage(ZyuvDemux* demux, const std::vector<AviProblem>& problems) {
  // The first problem goes into the message itself, and the full list into its debug details.
  if (problems.empty()) return;
  std::string details;
  for (const AviProblem& problem : problems) details += DescribeProblem(problem) + "\n";
  GST_ELEMENT_WARNING(demux, STREAM, DEMUX,
                      ("The file is damaged and plays as far as it is intact (%s).",
                       DescribeProblem(problems.front()).c_str()),
                      ("%s", details.c_str()));
}

// The stream's pad, with its caps and the codec's name as a tag.
void AddOutputPad(ZyuvDemux* demux, Output& output, GstStaticPadTemplate* padTemplate, const std::string& name,
                  GstCaps* caps, const char* codecTag, const std::string& codec) {
  // Takes over `caps`. The pad is made ready in full before the element shows it: handlers,
  // activation, then stream-start, caps and tag in the order GStreamer demands. These events stick
  // to the pad, so a peer linked later still receives them.
  GstPad* pad = gst_pad_new_from_static_template(padTemplate, name.c_str());
  gst_pad_set_query_function(pad, SourceQuery);
  gst_pad_set_event_function(pad, SourceEvent);
  gst_pad_use_fixed_caps(pad);
  gst_pad_set_active(pad, TRUE);
  gchar* streamId = gst_pad_create_stream_id_printf(pad, GST_ELEMENT(demux), "%02u", output.track.stream);
  gst_pad_push_event(pad, gst_event_new_stream_start(streamId));
  g_free(streamId);
  gst_pad_push_event(pad, gst_event_new_caps(caps));
  gst_caps_unref(caps);
  if (!codec.empty()) gst_pad_push_event(pad, gst_event_new_tag(gst_tag_list_new(codecTag, codec.c_str(), nullptr)));
  // Set before the pad is added, because adding it signals the application at once, and a query
  // made from there has SourceQuery compare this pointer.
  output.pad = pad;
  gst_element_add_pad(GST_ELEMENT(demux), pad);
  // From here on the pad counts in the combined flow, so that one unlinked or finished pad does
  // not end the others.
  gst_flow_combiner_add_pad(demux->state->combiner, pad);
}

// A sound stream onto a pad of its own, or a warning saying why it is left out.
void AddSoundStream(ZyuvDemux* demux, unsigned stream, unsigned pad) {
  DemuxState& state = *demux->state;
  const AviStream& sound = state.contents.streams[stream];
  SoundStreamCaps caps = MakeSoundStreamCaps(GST_ELEMENT(demux), sound);
  const AviStreamHeader& header = sound.header;
  // Constant-rate sound is timed by its bytes; blocks of varying size
  // (sample size 0) each take one scale / rate.
  StreamRate rate{header.rate, header.scale};
  uint32_t sampleSize = header.sampleSize;
  // With 176400 bytes per second the rate becomes 176400 / 1 and each byte is a unit, so a chunk
  // of 17640 bytes lasts 0.1 s. When the format states no byte rate, the header's own rate and
  // sample size stay in use.
  if (sampleSize != 0 && caps.bytesPerSecond != 0) {
    rate = {caps.bytesPerSecond, 1};
    sampleSize = 1;
  }
  // A zero rate would be the divisor in ChunkTime, and a zero scale would put every chunk at time
  // 0, so such a stream gets no pad. Its caps, if any, are released here because AddOutputPad will
  // not take them.
  if (caps.caps == nullptr || rate.rate == 0 || rate.scale == 0) {
    if (caps.caps != nullptr) gst_caps_unref(caps.caps);
    GST_ELEMENT_WARNING(demux, STREAM, CODEC_NOT_FOUND,
                        ("Sound stream %u is left out: %s.", stream,
                         caps.caps == nullptr ? "GStreamer knows no decoder for its format" : "its header has no rate"),
                        (nullptr));
    return;
  }
  Output& output = *state.outputs.emplace_back(std::make_unique<Output>());
  output.track.stream = stream;
  output.track.rate = rate;
  output.track.sampleSize = sampleSize;
  for (const AviFrameChunk& chunk : state.contents.chunks) {
    // The reader's list mixes the streams; only this one's chunks enter its track, in the order of
    // the list.
    if (chunk.stream == stream) AddChunk(output.track, {chunk.offset, chunk.size, chunk.keyframe});
  }
  AddOutputPad(demux, output, &audioTemplate, "audio_" + std::to_string(pad), caps.caps, GST_TAG_AUDIO_CODEC,
               caps.codec);
}

// Whether the headers describe a file the demuxer plays; an error on the
// bus when they do not.
bool CheckContents(ZyuvDemux* demux, const std::vector<AviProblem>& problems) {
  // Must succeed before SetUpStreams runs, which uses the video stream's number without testing
  // it.
  const AviContents& contents = demux->state->contents;
  if (!contents.videoStream) {
    GST_ELEMENT_ERROR(demux, STREAM, DEMUX, ("The AVI file has no video stream."),
                      ("%s", problems.empty() ? "" : DescribeProblem(problems.front()).c_str()));
    return false;
  }
  const uint32_t fourcc = contents.videoFormat.header.biCompression;
  if (!IsZyuvFourcc(fourcc)) {
    GST_ELEMENT_ERROR(demux, STREAM, WRONG_TYPE,
                      ("The video stream is '%s', neither zyuv nor ZUDA.", FourCCText(fourcc).c_str()), (nullptr));
    return false;
  }
  return true;
}

// The streams of the file onto pads, once its headers are read and checked.
void SetUpStreams(ZyuvDemux* demux, const std::vector<AviProblem>& problems) {
  // Runs on the streaming thread in both modes: from the first pass of PullLoop, or from
  // ReadHeaderPushed once the headers are complete.
  DemuxState& state = *demux->state;
  const AviContents& contents = state.contents;
  const VideoStreamFormat& format = contents.videoFormat;
  WarnOfDamage(demux, problems);
  const AviStreamHeader& header = contents.streams[*contents.videoStream].header;
  // Video is the first output, which also gives it precedence in NextOutput when a sound chunk
  // begins at the same time.
  Output& video = *state.outputs.emplace_back(std::make_unique<Output>());
  video.track.stream = *contents.videoStream;
  video.track.video = true;
  video.track.rate = VideoRate(header, contents.mainHeader);
  for (const AviFrameChunk& frame : contents.frames) AddChunk(video.track, {frame.offset, frame.size, frame.keyframe});
  FormatVariant variant = Compressed;
  const std::string codec =
      VariantOfBitCount(format.header.biBitCount, variant)
          ? FourCCText(format.header.biCompression) + " " + std::string(VariantName(variant))
          : FourCCText(format.header.biCompression);
  AddOutputPad(demux, video, &videoTemplate, "video_0", ZyuvStreamCaps(format, video.track.rate), GST_TAG_VIDEO_CODEC,
               codec);
  unsigned soundPads = 0;
  for (unsigned stream = 0; stream < contents.streams.size(); ++stream) {
    // The pad number advances for a sound stream that is left out too: if the first of two is
    // refused, the second is still "audio_1".
    if (contents.streams[stream].header.fccType == kAudioStreamType) AddSoundStream(demux, stream, soundPads++);
  }
  // Tells elements such as decodebin that the set of streams is complete and they need not wait
  // for another pad.
  gst_element_no_more_pads(GST_ELEMENT(demux));
  // As long as the longest stream.
  GstClockTime duration = 0;
  // The index one past the last chunk gives a stream's end; video of 10 s with sound of 10.5 s
  // makes 10.5 s.
  for (const auto& output : state.outputs) {
    duration = std::max(duration, ChunkTime(output->track, output->track.chunks.size()));
  }
  // Pushed data has no index read in advance, so its length stays unknown.
  state.segment.duration = state.pullMode ? duration : GST_CLOCK_TIME_NONE;
  state.headerRead = true;
}

// Pulled data: the headers and the index are read while the pad is
// activated, so that a file that cannot be played fails the state change
// (an error posted later, from the streaming thread, could be lost while
// decodebin is still trying this element).
bool ReadHeaderPulled(ZyuvDemux* demux) {
  DemuxState& state = *demux->state;
  gint64 length = 0;
  // The size bounds every read of PadByteSource, so nothing can be read without it.
  if (!gst_pad_peer_query_duration(demux->sinkPad, GST_FORMAT_BYTES, &length) || length <= 0) {
    GST_ELEMENT_ERROR(demux, STREAM, DEMUX, ("The size of the file cannot be found."), (nullptr));
    return false;
  }
  state.source = std::make_unique<PadByteSource>(demux->sinkPad, static_cast<uint64_t>(length), "the file");
  try {
    // Contents that are no usable AVI file and bytes that could not be read are reported as
    // different errors: wrong type for the first, a read failure for the second.
    state.contents = ReadAviContents(*state.source);
  } catch (const FormatError& error) {
    GST_ELEMENT_ERROR(demux, STREAM, WRONG_TYPE, ("%s", error.what()), (nullptr));
    return false;
  } catch (const ToolError& error) {
    GST_ELEMENT_ERROR(demux, RESOURCE, READ, ("%s", error.what()), (nullptr));
    return false;
  }
  // Only the check happens here. The pads are added later by PullLoop, on the streaming thread.
  return CheckContents(demux, state.contents.problems);
}

// The stream whose next chunk begins first, or null when all are done.
Output* NextOutput(DemuxState& state) {
  Output* next = nullptr;
  GstClockTime nextTime = GST_CLOCK_TIME_NONE;
  for (const auto& output : state.outputs) {
    // A stream drops out when its chunks are used up or when it was marked done, at the segment's
    // stop or by an EOS from downstream.
    if (output->track.done || output->track.next >= output->track.chunks.size()) continue;
    const GstClockTime time = ChunkTime(output->track, output->track.next);
    // The strict comparison keeps the earlier output on a tie. With video waiting at 40 ms and
    // sound at 26 ms, the sound goes first, which keeps the streams interleaved by time whatever
    // their order in the file.
    if (next == nullptr || time < nextTime) {
      next = output.get();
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
  // Taken as the difference of two rounded times, so that each chunk ends exactly where the next
  // begins. At 30 frames per second the first three last 33333333, 33333333 and 33333334 ns, and
  // no rounding error adds up.
  const GstClockTime duration = ChunkTime(track, index + 1) - time;
  // Sent with the first chunk after a start or a seek, so that it follows the caps and any flush.
  // The seek's sequence number lets the application match the segment to its request.
  if (output.needSegment) {
    GstEvent* segment = gst_event_new_segment(&state.segment);
    if (state.seqnum != GST_SEQNUM_INVALID) gst_event_set_seqnum(segment, state.seqnum);
    gst_pad_push_event(output.pad, segment);
    output.needSegment = false;
  }
  if (buffer == nullptr) {
    // A gap tells downstream that time passes without data, so that it does not wait for a picture
    // that will not come.
    gst_pad_push_event(output.pad, gst_event_new_gap(time, duration));
    return GST_FLOW_OK;
  }
  // Copies the buffer's metadata only when someone else holds a reference, as `lastPicture` does
  // for pushed video; the times set below then do not reach the kept picture.
  buffer = gst_buffer_make_writable(buffer);
  GST_BUFFER_PTS(buffer) = time;
  GST_BUFFER_DTS(buffer) = time;
  GST_BUFFER_DURATION(buffer) = duration;
  // Counted in the track's units: frames for video, and bytes, samples or blocks for sound.
  GST_BUFFER_OFFSET(buffer) = track.unitsBefore[index];
  GST_BUFFER_OFFSET_END(buffer) = track.unitsBefore[index + 1];
  if (!track.chunks[index].keyframe) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
  if (output.discont) {
    GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
    output.discont = false;
  }
  const GstFlowReturn flow = gst_pad_push(output.pad, buffer);
  // EOS from one pad ends that stream alone; the combiner reports EOS for the element only when
  // its pads have all reached it.
  if (flow == GST_FLOW_EOS) track.done = true;
  return gst_flow_combiner_update_pad_flow(state.combiner, output.pad, flow);
}

GstFlowReturn PushNextPulled(ZyuvDemux* demux) {
  DemuxState& state = *demux->state;
  Output* output = NextOutput(state);
  if (output == nullptr) return GST_FLOW_EOS;
  DemuxTrack& track = output->track;
  // Advanced before anything can return, so that a chunk that is skipped is not chosen again on
  // the next pass.
  const size_t index = track.next++;
  // A chunk that begins at or after the stop ends its own stream, and OK lets the loop go on with
  // the others. When they are all done, NextOutput finds nothing and EOS follows.
  if (GST_CLOCK_TIME_IS_VALID(state.segment.stop) && ChunkTime(track, index) >= state.segment.stop) {
    track.done = true;
    return GST_FLOW_OK;
  }
  // Sound that is lost has no bytes to send.
  if (!track.video && track.chunks[index].size == 0) return GST_FLOW_OK;
  // A dropped frame shows the picture before it again.
  const int64_t picture = track.video ? track.pictureOf[index] : static_cast<int64_t>(index);
  GstBuffer* buffer = nullptr;
  // A negative value means that no picture has come yet; the buffer stays null and PushChunk sends
  // a gap for the frame's time.
  if (picture >= 0) {
    const TrackChunk& chunk = track.chunks[static_cast<size_t>(picture)];
    GstFlowReturn flow = GST_FLOW_OK;
    buffer = state.source->PullBuffer(chunk.offset, chunk.size, flow);
    // The flow result says why there is no buffer, and PullLoop passes it to Pause.
    if (buffer == nullptr) return flow;
  }
  return PushChunk(demux, *output, index, buffer);
}

// The end of the data, of the segment, or of the pipeline's interest.
void Pause(ZyuvDemux* demux, GstFlowReturn flow) {
  DemuxState& state = *demux->state;
  GST_DEBUG_OBJECT(demux, "pausing: %s", gst_flow_get_name(flow));
  // Called from within the task itself: the current pass still finishes, and no other begins until
  // the task is started again.
  gst_pad_pause_task(demux->sinkPad);
  // A flush comes from a seek or a shutdown, which takes care of what follows; neither an error
  // nor EOS belongs here.
  if (flow == GST_FLOW_FLUSHING) return;
  // After a segment seek the end is announced as segment-done instead of EOS, so that the
  // application can follow with another seek, for instance to loop. Without a stop the position
  // reported is the duration.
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
  // With no pads there is nobody to tell.
  if (state.outputs.empty()) return;
  GstEvent* eos = gst_event_new_eos();
  if (state.seqnum != GST_SEQNUM_INVALID) gst_event_set_seqnum(eos, state.seqnum);
  PushToAll(state, eos);
}

void PullLoop(gpointer data) {
  ZyuvDemux* demux = static_cast<ZyuvDemux*>(data);
  // The first pass adds the pads from what ReadHeaderPulled left in `contents`; SetUpStreams sets
  // `headerRead`, so later passes go straight to the chunks.
  if (!demux->state->headerRead) SetUpStreams(demux, demux->state->contents.problems);
  // One chunk per pass: the task gives up the stream lock between passes, which is where a seek
  // waiting for it gets in.
  const GstFlowReturn flow = PushNextPulled(demux);
  if (flow != GST_FLOW_OK) Pause(demux, flow);
}

// A frame number of the video stream as a time, for seeks by frame.
gint64 FrameTime(DemuxState& state, gint64 frame) {
  const Output* video = state.Video();
  // Negative values such as a stop of -1 for "none" pass through unchanged.
  if (frame < 0 || video == nullptr) return frame;
  const StreamRate rate = video->track.rate;
  // The same scaling as ChunkTime with one unit per frame, so frame 50 at 25 / 1 gives exactly 2
  // s, the time at which chunk 50 begins.
  return static_cast<gint64>(
      gst_util_uint64_scale(static_cast<guint64>(frame), uint64_t{rate.scale} * GST_SECOND, rate.rate));
}

// Works out the new segment, moves every track to its starting chunk and restarts the task. The
// order matters: the streaming thread must be out of the loop before the tracks change, and
// flush-stop must go out before new data. Refused requests return before anything has been
// stopped.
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
    // A type of "none" means that the value is not to be used, so it is not converted either.
    if (startType != GST_SEEK_TYPE_NONE) start = FrameTime(state, start);
    if (stopType != GST_SEEK_TYPE_NONE) stop = FrameTime(state, stop);
  } else if (format != GST_FORMAT_TIME) {
    return FALSE;
  }
  const guint32 seqnum = gst_event_get_seqnum(event);
  const bool flush = (flags & GST_SEEK_FLAG_FLUSH) != 0;
  // Flush-start makes a push that is blocked downstream return, so that the lock below is free
  // soon. Without a flush the task is only paused, and the chunk on its way is played out first.
  if (flush) {
    GstEvent* flushStart = gst_event_new_flush_start();
    gst_event_set_seqnum(flushStart, seqnum);
    PushToAll(state, flushStart);
  } else {
    gst_pad_pause_task(demux->sinkPad);
  }
  // Waits for the running pass of PullLoop to end; until the unlock no chunk can be sent with
  // half-changed tracks.
  GST_PAD_STREAM_LOCK(demux->sinkPad);
  // The change is made on a copy, which replaces the shared segment once the tracks are set.
  GstSegment segment = state.segment;
  gboolean update = FALSE;
  gst_segment_do_seek(&segment, rate, GST_FORMAT_TIME, flags, startType, static_cast<guint64>(start), stopType,
                      static_cast<guint64>(stop), &update);
  // Every stream starts at the key frame that the picture at the new
  // position needs; the decoder drops what comes before the position.
  Output& video = *state.Video();
  const size_t key = KeyChunkAtOrBefore(video.track, ChunkAtTime(video.track, segment.position));
  const GstClockTime keyTime = video.track.chunks.empty() ? 0 : ChunkTime(video.track, key);
  // With key frames at 0 s and 2 s, a seek to 2.7 s sends data from 2 s either way. The segment
  // normally starts at 2.7 s, so the frames before it are only decoded; with this flag it starts
  // at 2 s and they are shown.
  if ((flags & GST_SEEK_FLAG_KEY_UNIT) != 0) segment.start = segment.position = segment.time = keyTime;
  for (const auto& output : state.outputs) {
    // Sound starts at the chunk playing at the key frame's time, so that it covers the same
    // stretch as the video.
    output->track.next = output->track.video ? key : ChunkAtTime(output->track, keyTime);
    output->track.done = false;
    output->needSegment = true;
    output->discont = true;
  }
  if (flush) {
    // TRUE resets the running time, so that playback counts from zero again after the flush.
    GstEvent* flushStop = gst_event_new_flush_stop(TRUE);
    gst_event_set_seqnum(flushStop, seqnum);
    PushToAll(state, flushStop);
  }
  state.segment = segment;
  state.seqnum = seqnum;
  // Forgets an EOS or error that the pads reported before the seek, which would otherwise count
  // towards the next combined result.
  gst_flow_combiner_reset(state.combiner);
  // The counterpart of the segment-done message that Pause posts at the end of such a segment.
  if ((flags & GST_SEEK_FLAG_SEGMENT) != 0) {
    gst_element_post_message(GST_ELEMENT(demux), gst_message_new_segment_start(GST_OBJECT(demux), GST_FORMAT_TIME,
                                                                               static_cast<gint64>(segment.start)));
  }
  // Also needed when the task had paused itself at the end of the file, so that a seek after EOS
  // plays again.
  gst_pad_start_task(demux->sinkPad, PullLoop, demux, nullptr);
  GST_PAD_STREAM_UNLOCK(demux->sinkPad);
  return TRUE;
}

// Pushed data: the reader reads the headers once the 'movi' list begins.
GstFlowReturn ReadHeaderPushed(ZyuvDemux* demux) {
  DemuxState& state = *demux->state;
  const gsize available = gst_adapter_available(state.adapter);
  // OK with the phase still at Header means that more bytes are needed; SinkChain looks at the
  // phase to tell this from success.
  if (available < kListHeaderBytes) return GST_FLOW_OK;
  const auto* head = static_cast<const uint8_t*>(gst_adapter_map(state.adapter, kListHeaderBytes));
  const bool avi = LoadLe32(head) == kRiffId && LoadLe32(head + kChunkHeaderBytes) == kAviForm;
  gst_adapter_unmap(state.adapter);
  if (!avi) {
    GST_ELEMENT_ERROR(demux, STREAM, WRONG_TYPE, ("not an AVI file (no RIFF 'AVI ' header)"), (nullptr));
    return GST_FLOW_ERROR;
  }
  uint64_t movi = 0;
  // Zero can stand for "not found" because the scan begins after the RIFF header.
  while (movi == 0) {
    if (state.headerScan > kLargestPushedHeader) {
      GST_ELEMENT_ERROR(demux, STREAM, DEMUX, ("No 'movi' list in the first %u MB of the stream.",
                                               static_cast<unsigned>(kLargestPushedHeader >> 20)), (nullptr));
      return GST_FLOW_ERROR;
    }
    // The next chunk's header has not arrived in full; `headerScan` stays, and the next buffer
    // resumes the search here.
    if (available < state.headerScan + kListHeaderBytes) return GST_FLOW_OK;
    const auto* bytes = static_cast<const uint8_t*>(gst_adapter_map(state.adapter, state.headerScan + kListHeaderBytes));
    const uint8_t* chunk = bytes + state.headerScan;
    const uint32_t size = LoadLe32(chunk + 4);
    if (LoadLe32(chunk) == kListId && LoadLe32(chunk + kChunkHeaderBytes) == kMoviList) movi = state.headerScan;
    gst_adapter_unmap(state.adapter);
    // Chunks are padded to an even length: a size of 7 moves the scan by 8 + 7 + 1 = 16 bytes. The
    // sum is made in 64 bits, so a size near 4 GB does not wrap round and is caught by the limit
    // above.
    if (movi == 0) state.headerScan += kChunkHeaderBytes + uint64_t{size} + (size & 1);
  }
  const uint64_t headerEnd = movi + kListHeaderBytes;
  // The reader works directly on the mapped bytes, so they stay mapped until it has finished, and
  // both ways out unmap them before the adapter is used again.
  const auto* bytes = static_cast<const uint8_t*>(gst_adapter_map(state.adapter, headerEnd));
  std::vector<AviProblem> problems;
  try {
    state.contents = ReadAviContents(MemorySource({bytes, static_cast<size_t>(headerEnd)}));
    // The reader sees the stream end where the frames begin; only what it
    // found before them counts.
    for (const AviProblem& problem : state.contents.problems) {
      // A problem at or beyond 'movi' comes from the cut made here, not from the file.
      if (problem.offset < movi) problems.push_back(problem);
    }
  } catch (const FormatError& error) {
    gst_adapter_unmap(state.adapter);
    GST_ELEMENT_ERROR(demux, STREAM, WRONG_TYPE, ("%s", error.what()), (nullptr));
    return GST_FLOW_ERROR;
  }
  gst_adapter_unmap(state.adapter);
  // Drops the headers together with the 'movi' list header, so that the adapter now begins with
  // the first chunk inside the list, and `position` says where that is.
  gst_adapter_flush(state.adapter, headerEnd);
  state.position = headerEnd;
  state.phase = PushPhase::Chunks;
  if (!CheckContents(demux, problems)) return GST_FLOW_ERROR;
  SetUpStreams(demux, problems);
  return GST_FLOW_OK;
}

// The stream a chunk id names ("00dc" is stream 0), among those on pads.
Output* OutputOfChunk(DemuxState& state, uint32_t id) {
  // Such a chunk bears a stream's number but is no frame of it; null makes the caller pass over
  // it.
  if (IsPaletteChangeChunk(id)) return nullptr;
  for (const auto& output : state.outputs) {
    if (StreamOfChunk(id) == static_cast<int>(output->track.stream)) return output.get();
  }
  return nullptr;
}

// Damage in pushed data: what came before it has been played; the rest is
// passed over.
void StopPushed(ZyuvDemux* demux, std::string reason) {
  DemuxState& state = *demux->state;
  // The warning goes out first, while `position` still marks the place of the damage.
  WarnOfDamage(demux, {{state.position, std::move(reason)}});
  state.phase = PushPhase::Stopped;
  gst_adapter_clear(state.adapter);
}

GstFlowReturn PushChunksPushed(ZyuvDemux* demux) {
  DemuxState& state = *demux->state;
  while (state.phase == PushPhase::Chunks) {
    gsize available = gst_adapter_available(state.adapter);
    // Bytes to pass over are dropped as they arrive, so that a large foreign chunk never has to be
    // held in memory.
    if (state.skip > 0) {
      const uint64_t passed = std::min<uint64_t>(available, state.skip);
      gst_adapter_flush(state.adapter, passed);
      state.position += passed;
      state.skip -= passed;
      if (state.skip > 0) return GST_FLOW_OK;
      available -= passed;
    }
    // Enough for an id, a size and a list's type, which are read together before it is known
    // whether this is a list.
    if (available < kListHeaderBytes) return GST_FLOW_OK;
    const auto* bytes = static_cast<const uint8_t*>(gst_adapter_map(state.adapter, kListHeaderBytes));
    const uint32_t id = LoadLe32(bytes);
    const uint32_t size = LoadLe32(bytes + 4);
    const uint32_t type = LoadLe32(bytes + kChunkHeaderBytes);
    gst_adapter_unmap(state.adapter);
    const uint64_t whole = kChunkHeaderBytes + uint64_t{size} + (size & 1);
    // The frames of OpenDML parts and interleaved records lie inside these.
    if ((id == kRiffId && type == kAvixForm) || (id == kListId && (type == kMoviList || type == kRecList))) {
      // Only the list's header is passed over, so that the loop then meets the chunks inside it
      // one by one.
      gst_adapter_flush(state.adapter, kListHeaderBytes);
      state.position += kListHeaderBytes;
      continue;
    }
    Output* output = OutputOfChunk(state, id);
    if (output == nullptr) {
      // An id with unprintable characters means that the reading has lost its place, so playing
      // stops there. A readable id of no stream on a pad is passed over whole, padding included.
      if (FourCCText(id).find('?') != std::string::npos) {
        StopPushed(demux, "unreadable chunk id inside 'movi'");
        return GST_FLOW_OK;
      }
      state.skip = whole;
      continue;
    }
    if (size > kLargestPushedChunk) {
      std::string reason(1, '\'');
      reason += FourCCText(id);
      reason += "' chunk of " + std::to_string(size) + " bytes";
      StopPushed(demux, std::move(reason));
      // OK rather than an error: upstream keeps sending, and in the Stopped phase the data is
      // dropped until EOS.
      return GST_FLOW_OK;
    }
    // Nothing has been consumed yet, so the next buffer leads back to this same header with more
    // data behind it.
    if (available < kChunkHeaderBytes + uint64_t{size}) return GST_FLOW_OK;
    gst_adapter_flush(state.adapter, kChunkHeaderBytes);
    GstBuffer* buffer = size == 0 ? nullptr : gst_adapter_take_buffer(state.adapter, size);
    const uint64_t data = state.position + kChunkHeaderBytes;
    state.position = data + size;
    // The padding byte may not have arrived, so it is left to the skip at the top of the loop
    // instead of being waited for.
    state.skip = size & 1;
    DemuxTrack& track = output->track;
    // A chunk header does not tell key frames from others, so each chunk counts as one and none is
    // flagged as a delta unit. `data` is the offset in the whole stream, not in the adapter.
    AddChunk(track, {data, size, true});
    if (track.video) {
      // A dropped frame shows the picture before it again.
      if (buffer != nullptr) {
        // Keeps a second reference to the picture, for frames dropped after it.
        gst_buffer_replace(&output->lastPicture, buffer);
      } else if (output->lastPicture != nullptr) {
        // The copy has its own times and flags but shares the picture's bytes. With no picture yet
        // the buffer stays null, and PushChunk sends a gap.
        buffer = gst_buffer_copy(output->lastPicture);
      }
    } else if (buffer == nullptr) {
      continue;
    }
    // AddChunk has already counted this chunk, so the time of the index after it, and with it the
    // duration, is known.
    const GstFlowReturn flow = PushChunk(demux, *output, track.chunks.size() - 1, buffer);
    if (flow != GST_FLOW_OK) return flow;
  }
  if (state.phase == PushPhase::Stopped) gst_adapter_clear(state.adapter);
  return GST_FLOW_OK;
}

GstFlowReturn SinkChain(GstPad*, GstObject* parent, GstBuffer* buffer) {
  ZyuvDemux* demux = DemuxOf(parent);
  DemuxState& state = *demux->state;
  // The adapter takes over the buffer.
  gst_adapter_push(state.adapter, buffer);
  if (state.phase == PushPhase::Header) {
    const GstFlowReturn flow = ReadHeaderPushed(demux);
    // Once the headers are complete, the same buffer may already hold the first frames, so the
    // reading goes straight on.
    if (flow != GST_FLOW_OK || state.phase == PushPhase::Header) return flow;
  }
  return PushChunksPushed(demux);
}

gboolean SinkEvent(GstPad* pad, GstObject* parent, GstEvent* event) {
  ZyuvDemux* demux = DemuxOf(parent);
  DemuxState& state = *demux->state;
  switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_EOS:
      // Without the headers no pad exists, so EOS alone would leave the pipeline with nothing to
      // play and no reason why.
      if (state.phase == PushPhase::Header) {
        GST_ELEMENT_ERROR(demux, STREAM, DEMUX, ("The stream ends before the frames of an AVI file begin."),
                          (nullptr));
      } else if (state.phase == PushPhase::Chunks && gst_adapter_available(state.adapter) > state.skip) {
        // Bytes beyond those to be skipped belong to a chunk that never became complete. A lone
        // padding byte, or the rest of a chunk being passed over, is no damage.
        WarnOfDamage(demux, {{state.position, "the stream ends inside a chunk (truncated)"}});
      }
      gst_adapter_clear(state.adapter);
      // PushToAll takes over the event, so it must not be released here as well.
      PushToAll(state, event);
      return TRUE;
    case GST_EVENT_SEGMENT:
    case GST_EVENT_CAPS:
      // Times come from the stream headers, in segments of our own.
      gst_event_unref(event);
      return TRUE;
    case GST_EVENT_FLUSH_STOP:
      gst_adapter_clear(state.adapter);
      return gst_pad_event_default(pad, parent, event);
    default: return gst_pad_event_default(pad, parent, event);
  }
}

gboolean SourceEvent(GstPad* pad, GstObject* parent, GstEvent* event) {
  ZyuvDemux* demux = DemuxOf(parent);
  if (GST_EVENT_TYPE(event) == GST_EVENT_SEEK) {
    // Seeks are answered here from the index and are not passed upstream; Seek only reads the
    // event, so it is released here.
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
      // Only the index read in pull mode gives a length; for pushed data the query fails.
      if (!state.pullMode || video == nullptr) return FALSE;
      if (format == GST_FORMAT_TIME) {
        gst_query_set_duration(query, format, static_cast<gint64>(state.segment.duration));
        return TRUE;
      }
      // The default format counts frames, so only the video pad answers it.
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
      // -1 means that the end is unknown, and goes with "not seekable".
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
  // Reading an index and jumping between chunks needs pull mode and seeking together. An upstream
  // that lacks either is left to push its data.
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
      // Stopping the task waits for its function to return, so PullLoop no longer runs when the
      // pad is inactive.
      if (!active) return gst_pad_stop_task(pad);
      // A header that cannot be read or is refused fails the activation, and no task is started.
      return ReadHeaderPulled(demux) && gst_pad_start_task(pad, PullLoop, demux, nullptr);
    case GST_PAD_MODE_PUSH: demux->state->pullMode = false; return TRUE;
    default: return FALSE;
  }
}

GstStateChangeReturn ChangeState(GstElement* element, GstStateChange transition) {
  ZyuvDemux* demux = DemuxOf(GST_OBJECT(element));
  // Done before the parent's handler, which activates the sink pad and so may already read the
  // headers into the state. On the way down the handler deactivates the pads first, and the state
  // is reset when nothing streams any more.
  if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) Reset(demux);
  const GstStateChangeReturn result = GST_ELEMENT_CLASS(zyuv_demux_parent_class)->change_state(element, transition);
  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) Reset(demux);
  return result;
}

void Finalize(GObject* object) {
  // The state goes before the parent's finalize, after which the instance must not be touched.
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
  gst_element_class_add_static_pad_template(element, &audioTemplate);
  gst_element_class_set_static_metadata(
      element, "zyuv AVI demuxer", "Codec/Demuxer",
      "Splits AVI files whose video is zyuv or ZUDA into their video and sound streams, with seeking by time and "
      "by frame",
      "vavirave");
}

static void zyuv_demux_init(ZyuvDemux* demux) {
  demux->state = new DemuxState();
  demux->sinkPad = gst_pad_new_from_static_template(&sinkTemplate, "sink");
  // The activate function chooses the mode; the mode function then carries it out, starting the
  // task for pull mode, while the chain function serves push mode.
  gst_pad_set_activate_function(demux->sinkPad, SinkActivate);
  gst_pad_set_activatemode_function(demux->sinkPad, SinkActivateMode);
  gst_pad_set_chain_function(demux->sinkPad, SinkChain);
  gst_pad_set_event_function(demux->sinkPad, SinkEvent);
  gst_element_add_pad(GST_ELEMENT(demux), demux->sinkPad);
}
