// Pushed data (a pipe, or anything that cannot be read at random), read as
// it comes, without seeking: the headers once the 'movi' list begins, then
// each chunk as soon as all of it is there.
#include <algorithm>

#include "media/common/little_endian.h"
#include "media/common/tool_error.h"
#include "gstreamer/demux/demux_state.h"

namespace {

// Pushed data: the reader reads the headers once the 'movi' list begins.
GstFlowReturn ReadHeaderPushed(ZyuvDemux* demux) {
  DemuxState& state = *demux->state;
  const gsize available = gst_adapter_available(state.adapter);
  if (available < kListHeaderBytes) return GST_FLOW_OK;
  const auto* head = static_cast<const uint8_t*>(gst_adapter_map(state.adapter, kListHeaderBytes));
  const bool avi = LoadLe32(head) == kRiffId && LoadLe32(head + kChunkHeaderBytes) == kAviForm;
  gst_adapter_unmap(state.adapter);
  if (!avi) {
    GST_ELEMENT_ERROR(demux, STREAM, WRONG_TYPE, ("not an AVI file (no RIFF 'AVI ' header)"), (nullptr));
    return GST_FLOW_ERROR;
  }
  uint64_t movi = 0;
  while (movi == 0) {
    if (state.headerScan > kLargestPushedHeader) {
      GST_ELEMENT_ERROR(demux, STREAM, DEMUX, ("No 'movi' list in the first %u MB of the stream.",
                                               static_cast<unsigned>(kLargestPushedHeader >> 20)), (nullptr));
      return GST_FLOW_ERROR;
    }
    if (available < state.headerScan + kListHeaderBytes) return GST_FLOW_OK;
    const auto* bytes =
        static_cast<const uint8_t*>(gst_adapter_map(state.adapter, state.headerScan + kListHeaderBytes));
    const uint8_t* chunk = bytes + state.headerScan;
    const uint32_t size = LoadLe32(chunk + 4);
    if (LoadLe32(chunk) == kListId && LoadLe32(chunk + kChunkHeaderBytes) == kMoviList) movi = state.headerScan;
    gst_adapter_unmap(state.adapter);
    if (movi == 0) state.headerScan += kChunkHeaderBytes + uint64_t{size} + (size & 1);
  }
  const uint64_t headerEnd = movi + kListHeaderBytes;
  const auto* bytes = static_cast<const uint8_t*>(gst_adapter_map(state.adapter, headerEnd));
  std::vector<AviProblem> problems;
  try {
    state.contents = ReadAviContents(MemorySource({bytes, static_cast<size_t>(headerEnd)}));
    // The reader sees the stream end where the frames begin; only what it
    // found before them counts.
    for (const AviProblem& problem : state.contents.problems) {
      if (problem.offset < movi) problems.push_back(problem);
    }
  } catch (const FormatError& error) {
    gst_adapter_unmap(state.adapter);
    GST_ELEMENT_ERROR(demux, STREAM, WRONG_TYPE, ("%s", error.what()), (nullptr));
    return GST_FLOW_ERROR;
  }
  gst_adapter_unmap(state.adapter);
  gst_adapter_flush(state.adapter, headerEnd);
  state.position = headerEnd;
  state.phase = PushPhase::Chunks;
  if (!CheckContents(demux, problems)) return GST_FLOW_ERROR;
  SetUpStreams(demux, problems);
  return GST_FLOW_OK;
}

// The stream a chunk id names ("00dc" is stream 0), among those on pads.
Output* OutputOfChunk(DemuxState& state, uint32_t id) {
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
  WarnOfDamage(demux, {{state.position, std::move(reason)}});
  state.phase = PushPhase::Stopped;
  gst_adapter_clear(state.adapter);
}

GstFlowReturn PushChunksPushed(ZyuvDemux* demux) {
  DemuxState& state = *demux->state;
  while (state.phase == PushPhase::Chunks) {
    gsize available = gst_adapter_available(state.adapter);
    if (state.skip > 0) {
      const uint64_t passed = std::min<uint64_t>(available, state.skip);
      gst_adapter_flush(state.adapter, passed);
      state.position += passed;
      state.skip -= passed;
      if (state.skip > 0) return GST_FLOW_OK;
      available -= passed;
    }
    if (available < kChunkHeaderBytes) return GST_FLOW_OK;
    const auto* bytes = static_cast<const uint8_t*>(gst_adapter_map(state.adapter, kChunkHeaderBytes));
    const uint32_t id = LoadLe32(bytes);
    const uint32_t size = LoadLe32(bytes + 4);
    gst_adapter_unmap(state.adapter);
    const uint64_t whole = kChunkHeaderBytes + uint64_t{size} + (size & 1);
    const bool list = id == kRiffId || id == kListId;
    if (list && available < kListHeaderBytes) return GST_FLOW_OK;
    uint32_t type = 0;
    if (list) {
      const auto* header = static_cast<const uint8_t*>(gst_adapter_map(state.adapter, kListHeaderBytes));
      type = LoadLe32(header + kChunkHeaderBytes);
      gst_adapter_unmap(state.adapter);
    }
    // The frames of OpenDML parts and interleaved records lie inside these.
    if ((id == kRiffId && type == kAvixForm) || (id == kListId && (type == kMoviList || type == kRecList))) {
      gst_adapter_flush(state.adapter, kListHeaderBytes);
      state.position += kListHeaderBytes;
      continue;
    }
    Output* output = OutputOfChunk(state, id);
    if (output == nullptr) {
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
      return GST_FLOW_OK;
    }
    if (available < kChunkHeaderBytes + uint64_t{size}) return GST_FLOW_OK;
    gst_adapter_flush(state.adapter, kChunkHeaderBytes);
    GstBuffer* buffer = size == 0 ? nullptr : gst_adapter_take_buffer(state.adapter, size);
    const uint64_t data = state.position + kChunkHeaderBytes;
    state.position = data + size;
    state.skip = size & 1;
    DemuxTrack& track = output->track;
    AddChunk(track, {data, size, true});
    if (track.video) {
      // A dropped frame shows the picture before it again.
      if (buffer != nullptr) {
        gst_buffer_replace(&output->lastPicture, buffer);
      } else if (output->lastPicture != nullptr) {
        buffer = gst_buffer_copy(output->lastPicture);
      }
    } else if (buffer == nullptr) {
      continue;
    }
    const GstFlowReturn flow = PushChunk(demux, *output, track.chunks.size() - 1, buffer);
    if (flow != GST_FLOW_OK) return flow;
  }
  if (state.phase == PushPhase::Stopped) gst_adapter_clear(state.adapter);
  return GST_FLOW_OK;
}

}  // namespace

GstFlowReturn DemuxSinkChain(GstPad*, GstObject* parent, GstBuffer* buffer) {
  ZyuvDemux* demux = DemuxOf(parent);
  DemuxState& state = *demux->state;
  gst_adapter_push(state.adapter, buffer);
  if (state.phase == PushPhase::Header) {
    const GstFlowReturn flow = ReadHeaderPushed(demux);
    if (flow != GST_FLOW_OK || state.phase == PushPhase::Header) return flow;
  }
  return PushChunksPushed(demux);
}

gboolean DemuxSinkEvent(GstPad* pad, GstObject* parent, GstEvent* event) {
  ZyuvDemux* demux = DemuxOf(parent);
  DemuxState& state = *demux->state;
  switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_EOS:
      if (state.phase == PushPhase::Header) {
        GST_ELEMENT_ERROR(demux, STREAM, DEMUX, ("The stream ends before the frames of an AVI file begin."),
                          (nullptr));
      } else if (state.phase == PushPhase::Chunks && gst_adapter_available(state.adapter) > state.skip) {
        WarnOfDamage(demux, {{state.position, "the stream ends inside a chunk (truncated)"}});
      }
      gst_adapter_clear(state.adapter);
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
