#include "gstreamer/decode/zyuv_dec.h"

#include <gst/video/gstvideodecoder.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gstreamer/caps/zyuv_caps.h"
#include "gstreamer/decode/frame_workers.h"
#include "media/common/tool_error.h"
#include "session/frame_codec.h"
#include "session/worker_shape.h"

GST_DEBUG_CATEGORY_STATIC(zyuv_dec_debug);
#define GST_CAT_DEFAULT zyuv_dec_debug

namespace {

GstStaticPadTemplate sinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(kZyuvCapsTemplate));
// The driver's own output first: what a sink that takes anything gets.
GstStaticPadTemplate sourceTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE("{ RGB15, BGR, RGB }")));

// How many bytes a pixel takes in each of the decoder's buffers, for the
// memory budget the tool's workers keep to as well: a worker's driver copy
// holds a 16-bit buffer of the frame (its session's band is small); a slot
// holds the frame's input (at most 2 bytes a pixel, a Truncated frame) and
// its output buffer (BGR or RGB, the largest); and the frames around the
// slots take about another input's worth for each: the frames queued
// upstream (decodebin's multiqueue, the demuxer's pool) and the output
// buffers downstream is writing and the pool keeps.
constexpr uint64_t kWorkerBytesPerPixel = 2;
constexpr uint64_t kInputBytesPerPixel = 2;
constexpr uint64_t kOutputBytesPerPixel = 3;
constexpr uint64_t kAroundBytesPerPixel = 2;
constexpr guint kMaxThreads = 256;

enum { kPropThreads = 1 };

struct DecoderState {
  std::atomic<guint> threads = 1;                       // the property; read when the caps arrive
  std::vector<std::unique_ptr<CodecSession>> sessions;  // the first made at start
  // Shared with the push task while it waits for a frame, so that new
  // caps can replace them under it.
  std::shared_ptr<FrameWorkers> workers;
  // What the push task's last push answered; the streaming thread hands it
  // upstream (guarded by the stream lock).
  GstFlowReturn pushFlow = GST_FLOW_OK;
  BitmapInfoHeader format;
  // The base class's chain function, which Chain wraps.
  GstPadChainFunction baseChain = nullptr;
  // A frame the driver refused ended the stream: the frames after it are
  // dropped, at the end of the stream too, until a flush.
  bool failed = false;
};

}  // namespace

struct ZyuvDec {
  GstVideoDecoder parent;
  DecoderState* state;
};

struct ZyuvDecClass {
  GstVideoDecoderClass parentClass;
};

G_DEFINE_TYPE(ZyuvDec, zyuv_dec, GST_TYPE_VIDEO_DECODER)

GType ZyuvDecGetType() { return zyuv_dec_get_type(); }

namespace {

DecoderState& StateOf(GstVideoDecoder* decoder) { return *reinterpret_cast<ZyuvDec*>(decoder)->state; }

// The oldest frame in flight once decoded, its buffers unmapped; `error`
// says why the driver refused it (empty when it did not). Its slot stays
// taken until Pop, so that a negotiation while it is pushed keeps its format.
GstVideoCodecFrame* TakeOldest(FrameWorkers& workers, std::string& error, guint64& number) {
  FrameJob& job = workers.Oldest();
  gst_video_frame_unmap(&job.output);
  gst_buffer_unmap(job.frame->input_buffer, &job.input);
  GstVideoCodecFrame* frame = job.frame;
  job.frame = nullptr;
  error.swap(job.error);
  number = job.number;
  return frame;
}

// Gives the oldest frame in flight back to the base class: pushed, or, when
// the driver refused it, the error.
GstFlowReturn FinishOldest(GstVideoDecoder* decoder, FrameWorkers& workers) {
  std::string error;
  guint64 number = 0;
  GstVideoCodecFrame* frame = TakeOldest(workers, error, number);
  DecoderState& state = StateOf(decoder);
  GstFlowReturn flow = GST_FLOW_ERROR;
  if (state.failed) {
    gst_video_decoder_release_frame(decoder, frame);
  } else if (error.empty()) {
    flow = gst_video_decoder_finish_frame(decoder, frame);
  } else {
    state.failed = true;
    gst_video_decoder_release_frame(decoder, frame);
    GST_ELEMENT_ERROR(decoder, STREAM, DECODE, ("Frame %" G_GUINT64_FORMAT ": %s", number, error.c_str()), (nullptr));
  }
  workers.Pop();
  return flow;
}

void DropOldest(GstVideoDecoder* decoder, FrameWorkers& workers) {
  std::string error;
  guint64 number = 0;
  gst_video_decoder_release_frame(decoder, TakeOldest(workers, error, number));
  workers.Pop();
}

// Every frame in flight, in order; after a failure, which is answered, the
// rest are dropped.
GstFlowReturn FinishAll(GstVideoDecoder* decoder) {
  FrameWorkers* workers = StateOf(decoder).workers.get();
  GstFlowReturn flow = StateOf(decoder).pushFlow;
  while (workers != nullptr && workers->InFlight() > 0) {
    if (flow == GST_FLOW_OK) {
      flow = FinishOldest(decoder, *workers);
    } else {
      DropOldest(decoder, *workers);
    }
  }
  return flow;
}

// The frames in flight are not wanted (a flush, a stop): each is waited
// for, so that no worker writes into a buffer given back, and dropped.
void DiscardAll(GstVideoDecoder* decoder) {
  FrameWorkers* workers = StateOf(decoder).workers.get();
  while (workers != nullptr && workers->InFlight() > 0) DropOldest(decoder, *workers);
}

gboolean Start(GstVideoDecoder* decoder) {
  DecoderState& state = StateOf(decoder);
  try {
    if (state.sessions.empty()) state.sessions.push_back(std::make_unique<CodecSession>());
  } catch (const ToolError& error) {
    GST_ELEMENT_ERROR(decoder, LIBRARY, INIT, ("%s", error.what()), (nullptr));
    return FALSE;
  }
  return TRUE;
}

// Ends the push task, which may wait for a frame (the pads stop only the
// frames it pushes).
void StopPushing(GstVideoDecoder* decoder) {
  GST_VIDEO_DECODER_STREAM_LOCK(decoder);
  const std::shared_ptr<FrameWorkers> workers = StateOf(decoder).workers;
  GST_VIDEO_DECODER_STREAM_UNLOCK(decoder);
  if (workers) workers->Interrupt();
  gst_pad_stop_task(GST_VIDEO_DECODER_SRC_PAD(decoder));
}

gboolean Stop(GstVideoDecoder* decoder) {
  StopPushing(decoder);
  DiscardAll(decoder);
  DecoderState& state = StateOf(decoder);
  state.failed = false;
  state.pushFlow = GST_FLOW_OK;
  // Ends the decompression sequences and closes the driver copies.
  state.workers.reset();
  state.sessions.clear();
  return TRUE;
}

gboolean Flush(GstVideoDecoder* decoder) {
  DiscardAll(decoder);
  StateOf(decoder).failed = false;
  // The push task paused at the flush; the next frame starts it again.
  StateOf(decoder).pushFlow = GST_FLOW_OK;
  return TRUE;
}

// The output format downstream takes, in the order of the template.
GstVideoFormat OutputFormat(GstVideoDecoder* decoder) {
  GstCaps* allowed = gst_pad_get_allowed_caps(GST_VIDEO_DECODER_SRC_PAD(decoder));
  GstVideoFormat format = GST_VIDEO_FORMAT_RGB15;
  if (allowed != nullptr && !gst_caps_is_empty(allowed) && !gst_caps_is_any(allowed)) {
    allowed = gst_caps_fixate(allowed);
    const gchar* name = gst_structure_get_string(gst_caps_get_structure(allowed, 0), "format");
    if (name != nullptr) {
      const GstVideoFormat wanted = gst_video_format_from_string(name);
      if (wanted == GST_VIDEO_FORMAT_BGR || wanted == GST_VIDEO_FORMAT_RGB) format = wanted;
    }
  }
  if (allowed != nullptr) gst_caps_unref(allowed);
  return format;
}

// The workers for frames of this format, within the tool's memory budget:
// fewer of them, and fewer frames in flight, for large frames. The output
// is counted at 24 bits whatever it is, so that a new format downstream
// needs no new shape. Throws ToolError when a driver copy cannot be opened.
void ShapeWorkers(DecoderState& state) {
  const uint64_t pixels =
      uint64_t{static_cast<uint32_t>(state.format.biWidth)} * static_cast<uint32_t>(state.format.biHeight);
  // The stream's length is not known: as the tool shapes a long run.
  const guint threads = state.threads;
  const PipelineShape shape = ShapeFor(threads, SIZE_MAX, kWorkerBytesPerPixel * pixels,
                                       (kInputBytesPerPixel + kOutputBytesPerPixel + kAroundBytesPerPixel) * pixels);
  const size_t slots = shape.workers == 1 && threads == 1 ? 1 : shape.slots;
  if (state.workers && state.workers->Workers() == shape.workers && state.workers->Slots() == slots) return;
  // The push task lets go of the old ones when it wakes.
  if (state.workers) state.workers->Interrupt();
  state.workers.reset();
  while (state.sessions.size() < shape.workers) state.sessions.push_back(std::make_unique<CodecSession>());
  state.workers = std::make_shared<FrameWorkers>(state.sessions, shape.workers, slots);
}

gboolean SetFormat(GstVideoDecoder* decoder, GstVideoCodecState* input) {
  DecoderState& state = StateOf(decoder);
  // The frames of the old format go first.
  if (FinishAll(decoder) != GST_FLOW_OK) return FALSE;
  std::string why;
  if (!ZyuvFormatFromCaps(input->caps, state.format, why)) {
    GST_ELEMENT_ERROR(decoder, STREAM, FORMAT, ("%s", why.c_str()), (nullptr));
    return FALSE;
  }
  try {
    state.sessions.front()->BeginDecompression(state.format);
  } catch (const FormatError& error) {
    GST_ELEMENT_ERROR(decoder, STREAM, FORMAT, ("%s", error.what()), (nullptr));
    return FALSE;
  }
  const GstVideoFormat format = OutputFormat(decoder);
  try {
    ShapeWorkers(state);
  } catch (const ToolError& error) {
    GST_ELEMENT_ERROR(decoder, LIBRARY, INIT, ("%s", error.what()), (nullptr));
    return FALSE;
  }
  GstVideoCodecState* output = gst_video_decoder_set_output_state(
      decoder, format, static_cast<guint>(state.format.biWidth), static_cast<guint>(state.format.biHeight), input);
  gst_video_codec_state_unref(output);
  return gst_video_decoder_negotiate(decoder);
}

// Downstream may take another format than when the caps came (decodebin
// links its pad only once the caps are out): the output follows, once no
// frame is in flight in the old one; until then it is asked again.
gboolean Negotiate(GstVideoDecoder* decoder) {
  DecoderState& state = StateOf(decoder);
  GstVideoCodecState* current = gst_video_decoder_get_output_state(decoder);
  if (current != nullptr) {
    const GstVideoFormat wanted = OutputFormat(decoder);
    if (wanted != GST_VIDEO_INFO_FORMAT(&current->info)) {
      if (state.workers && state.workers->InFlight() > 0) {
        gst_pad_mark_reconfigure(GST_VIDEO_DECODER_SRC_PAD(decoder));
      } else {
        gst_video_codec_state_unref(gst_video_decoder_set_output_state(
            decoder, wanted, GST_VIDEO_INFO_WIDTH(&current->info), GST_VIDEO_INFO_HEIGHT(&current->info), current));
      }
    }
    gst_video_codec_state_unref(current);
  }
  return GST_VIDEO_DECODER_CLASS(zyuv_dec_parent_class)->negotiate(decoder);
}

// Room in the buffer pool for every frame in flight besides what
// downstream keeps.
gboolean DecideAllocation(GstVideoDecoder* decoder, GstQuery* query) {
  const FrameWorkers* workers = StateOf(decoder).workers.get();
  if (workers != nullptr && gst_query_get_n_allocation_pools(query) > 0) {
    GstBufferPool* pool = nullptr;
    guint size = 0;
    guint min = 0;
    guint max = 0;
    gst_query_parse_nth_allocation_pool(query, 0, &pool, &size, &min, &max);
    min += static_cast<guint>(workers->Slots());
    if (max != 0) max = std::max(max, min);
    gst_query_set_nth_allocation_pool(query, 0, pool, size, min, max);
    if (pool != nullptr) gst_object_unref(pool);
  }
  return GST_VIDEO_DECODER_CLASS(zyuv_dec_parent_class)->decide_allocation(decoder, query);
}

// The push task: each frame once decoded, pushed downstream while the
// streaming thread reads the next ones upstream. The streaming thread pushes
// too when every slot is taken, and at the end of the stream; whoever holds
// the stream lock pushes the oldest.
void PushLoop(gpointer data) {
  auto* decoder = static_cast<GstVideoDecoder*>(data);
  DecoderState& state = StateOf(decoder);
  GST_VIDEO_DECODER_STREAM_LOCK(decoder);
  const std::shared_ptr<FrameWorkers> workers = state.workers;
  GST_VIDEO_DECODER_STREAM_UNLOCK(decoder);
  if (!workers || !workers->WaitForOldest()) {
    gst_pad_pause_task(GST_VIDEO_DECODER_SRC_PAD(decoder));
    return;
  }
  GST_VIDEO_DECODER_STREAM_LOCK(decoder);
  GstFlowReturn flow = GST_FLOW_OK;
  // The streaming thread may have pushed it meanwhile, or a flush dropped it.
  if (state.workers == workers && state.pushFlow == GST_FLOW_OK && workers->OldestDone()) {
    flow = FinishOldest(decoder, *workers);
    state.pushFlow = flow;
  }
  GST_VIDEO_DECODER_STREAM_UNLOCK(decoder);
  if (flow != GST_FLOW_OK) gst_pad_pause_task(GST_VIDEO_DECODER_SRC_PAD(decoder));
}

void StartPushing(GstVideoDecoder* decoder) {
  GstPad* pad = GST_VIDEO_DECODER_SRC_PAD(decoder);
  if (gst_pad_get_task_state(pad) != GST_TASK_STARTED && !GST_PAD_IS_FLUSHING(pad)) {
    gst_pad_start_task(pad, PushLoop, decoder, nullptr);
  }
}

GstFlowReturn HandleFrame(GstVideoDecoder* decoder, GstVideoCodecFrame* frame) {
  DecoderState& state = StateOf(decoder);
  if (!state.workers) {
    gst_video_decoder_release_frame(decoder, frame);
    return GST_FLOW_NOT_NEGOTIATED;
  }
  if (state.failed || state.pushFlow != GST_FLOW_OK) {
    gst_video_decoder_release_frame(decoder, frame);
    return state.failed ? GST_FLOW_ERROR : state.pushFlow;
  }
  // The workers stay while frames are in flight: only new caps reshape them.
  FrameWorkers& workers = *state.workers;
  // The demuxer numbers video buffers by frame.
  const guint64 number = GST_BUFFER_OFFSET_IS_VALID(frame->input_buffer) ? GST_BUFFER_OFFSET(frame->input_buffer)
                                                                         : frame->system_frame_number;
  // A new format downstream waits for the frames in flight (Negotiate).
  GstFlowReturn flow = GST_PAD_NEEDS_RECONFIGURE(GST_VIDEO_DECODER_SRC_PAD(decoder)) ? FinishAll(decoder) : GST_FLOW_OK;
  // A slot for it: the oldest frame goes first when all are in flight.
  while (flow == GST_FLOW_OK && workers.InFlight() >= workers.Slots()) flow = FinishOldest(decoder, workers);
  if (flow != GST_FLOW_OK) {
    gst_video_decoder_release_frame(decoder, frame);
    return flow;
  }
  flow = gst_video_decoder_allocate_output_frame(decoder, frame);
  if (flow != GST_FLOW_OK) {
    gst_video_decoder_release_frame(decoder, frame);
    return flow;
  }
  FrameJob& job = workers.Next();
  if (!gst_buffer_map(frame->input_buffer, &job.input, GST_MAP_READ)) {
    gst_video_decoder_release_frame(decoder, frame);
    GST_ELEMENT_ERROR(decoder, STREAM, DECODE, ("Frame %" G_GUINT64_FORMAT " cannot be read.", number), (nullptr));
    return GST_FLOW_ERROR;
  }
  GstVideoCodecState* output = gst_video_decoder_get_output_state(decoder);
  const bool mapped = gst_video_frame_map(&job.output, &output->info, frame->output_buffer, GST_MAP_WRITE);
  gst_video_codec_state_unref(output);
  if (!mapped) {
    gst_buffer_unmap(frame->input_buffer, &job.input);
    gst_video_decoder_release_frame(decoder, frame);
    GST_ELEMENT_ERROR(decoder, STREAM, DECODE, ("Frame %" G_GUINT64_FORMAT " cannot be written.", number), (nullptr));
    return GST_FLOW_ERROR;
  }
  job.frame = frame;
  job.number = number;
  job.format = state.format;
  workers.Submit();
  if (workers.Threaded()) {
    StartPushing(decoder);
  } else {
    flow = FinishOldest(decoder, workers);
  }
  return flow;
}

GstFlowReturn Drain(GstVideoDecoder* decoder) { return FinishAll(decoder); }

// Every buffer from upstream: the push task waits while it comes in (only
// the streaming thread replaces the workers, on new caps).
GstFlowReturn Chain(GstPad* pad, GstObject* parent, GstBuffer* buffer) {
  DecoderState& state = StateOf(GST_VIDEO_DECODER(parent));
  const std::shared_ptr<FrameWorkers> workers = state.workers;
  if (workers) workers->SetArriving(true);
  const GstFlowReturn flow = state.baseChain(pad, parent, buffer);
  if (workers) workers->SetArriving(false);
  return flow;
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
  if (id != kPropThreads) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    return;
  }
  reinterpret_cast<ZyuvDec*>(object)->state->threads = g_value_get_uint(value);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* spec) {
  if (id != kPropThreads) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    return;
  }
  g_value_set_uint(value, reinterpret_cast<ZyuvDec*>(object)->state->threads);
}

unsigned DefaultThreads() { return std::clamp(UsableProcessors(), 1u, kMaxThreads); }

// The push task ends before the pads stop: it may be waiting for a frame.
GstStateChangeReturn ChangeState(GstElement* element, GstStateChange transition) {
  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) StopPushing(GST_VIDEO_DECODER(element));
  return GST_ELEMENT_CLASS(zyuv_dec_parent_class)->change_state(element, transition);
}

void Finalize(GObject* object) {
  delete reinterpret_cast<ZyuvDec*>(object)->state;
  G_OBJECT_CLASS(zyuv_dec_parent_class)->finalize(object);
}

}  // namespace

static void zyuv_dec_class_init(ZyuvDecClass* klass) {
  GST_DEBUG_CATEGORY_INIT(zyuv_dec_debug, kDecoderName, 0, "zyuv decoder through the driver");
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->finalize = Finalize;
  object->set_property = SetProperty;
  object->get_property = GetProperty;
  g_object_class_install_property(
      object, kPropThreads,
      g_param_spec_uint(
          "threads", "Threads",
          "Frames decoded at once, each by its own copy of the driver (fewer for large frames, "
          "within the memory the tool's workers keep to); by default the processors this process "
          "may run on; 1 decodes on the streaming thread",
          1, kMaxThreads, DefaultThreads(),
          static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY)));
  GstElementClass* element = GST_ELEMENT_CLASS(klass);
  element->change_state = ChangeState;
  gst_element_class_add_static_pad_template(element, &sinkTemplate);
  gst_element_class_add_static_pad_template(element, &sourceTemplate);
  gst_element_class_set_static_metadata(
      element, "zyuv decoder", "Codec/Decoder/Video",
      "Decodes zyuv and ZUDA frames (Truncated, Packed and Compressed) through the driver's DRIVERPROC, to the "
      "driver's 16-bit RGB15 or to BGR or RGB with 5-bit channels widened",
      "vavirave");
  GstVideoDecoderClass* video = GST_VIDEO_DECODER_CLASS(klass);
  video->start = Start;
  video->stop = Stop;
  video->set_format = SetFormat;
  video->flush = Flush;
  video->negotiate = Negotiate;
  video->decide_allocation = DecideAllocation;
  video->handle_frame = HandleFrame;
  // The frames in flight go on at the end of the stream and before a
  // format change; a flush drops them.
  video->drain = Drain;
  video->finish = Drain;
}

static void zyuv_dec_init(ZyuvDec* decoder) {
  decoder->state = new DecoderState();
  decoder->state->threads = DefaultThreads();
  GstPad* sink = GST_VIDEO_DECODER_SINK_PAD(decoder);
  decoder->state->baseChain = GST_PAD_CHAINFUNC(sink);
  gst_pad_set_chain_function(sink, Chain);
  gst_video_decoder_set_packetized(GST_VIDEO_DECODER(decoder), TRUE);
}
