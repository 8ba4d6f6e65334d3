// Pushed data (a pipe, or anything that cannot be read at random), read as
// it comes, without seeking: the headers once the 'movi' list begins, then
// each chunk as soon as all of it is there.
#include <algorithm>

#include "gstreamer/demux/demux_state.h"
#include "media/avi/header_walk.h"
#include "media/avi/movi_walk.h"
#include "media/common/little_endian.h"
#include "media/common/tool_error.h"

namespace {

// Pushed data: the reader reads the headers once the 'movi' list begins,
// found by the reader's own walk of them. The walk starts over as more
// bytes arrive, each time on at least twice as many (the headers are
// small), and a last time at the end of the stream (`final`).
GstFlowReturn ReadHeaderPushed(ZyuvDemux* demux, bool final) {
  DemuxState& state = *demux->state;
  const gsize available = gst_adapter_available(state.adapter);
  if (available < kListHeaderBytes) return GST_FLOW_OK;
  const auto* head = static_cast<const uint8_t*>(gst_adapter_map(state.adapter, kListHeaderBytes));
  const bool avi = LoadLe32(head) == kRiffId && LoadLe32(head + kChunkHeaderBytes) == kAviForm;
  gst_adapter_unmap(state.adapter);
  if (!avi) {
    AwaitPlugging(demux);
    GST_ELEMENT_ERROR(demux, STREAM, WRONG_TYPE, ("not an AVI file (no RIFF 'AVI ' header)"), (nullptr));
    return GST_FLOW_ERROR;
  }
  const gsize walked = std::min<gsize>(available, kLargestPushedHeader);
  const bool moreMayCome = !final && walked < kLargestPushedHeader;
  if (moreMayCome && walked < 2 * state.headerWalked) return GST_FLOW_OK;
  state.headerWalked = walked;
  const auto* bytes = static_cast<const uint8_t*>(gst_adapter_map(state.adapter, walked));
  const HeaderWalk walk = WalkHeader(MemorySource({bytes, walked}), kListHeaderBytes, walked, moreMayCome);
  if (!walk.movi) {
    gst_adapter_unmap(state.adapter);
    if (walk.outOfBytes) return GST_FLOW_OK;
    AwaitPlugging(demux);
    GST_ELEMENT_ERROR(demux, STREAM, DEMUX,
                      ("No 'movi' list in the first %u MB of the stream.", static_cast<unsigned>(walked >> 20)),
                      ("%s", walk.problems.empty() ? "" : DescribeProblem(walk.problems.back()).c_str()));
    return GST_FLOW_ERROR;
  }
  const uint64_t headerEnd = *walk.movi + kListHeaderBytes;
  try {
    state.contents = ReadAviHeaders(MemorySource({bytes, static_cast<size_t>(headerEnd)}));
  } catch (const FormatError& error) {
    gst_adapter_unmap(state.adapter);
    AwaitPlugging(demux);
    GST_ELEMENT_ERROR(demux, STREAM, WRONG_TYPE, ("%s", error.what()), (nullptr));
    return GST_FLOW_ERROR;
  }
  gst_adapter_unmap(state.adapter);
  gst_adapter_flush(state.adapter, headerEnd);
  state.position = headerEnd;
  state.phase = PushPhase::Chunks;
  if (!SetUpStreams(demux, state.contents.problems)) return GST_FLOW_ERROR;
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
    // The reader's own walk of 'movi', on the bytes that have come: the
    // sizes of the lists are not trusted (a capture that died leaves them
    // as they were at its start), their chunks are walked into.
    if (available == 0) return GST_FLOW_OK;
    const auto peek = static_cast<gsize>(std::min<gsize>(available, kListHeaderBytes));
    const auto* bytes = static_cast<const uint8_t*>(gst_adapter_map(state.adapter, peek));
    const MoviStep step = LookAtMoviChunk(state.position, {bytes, peek}, MoviLevel{UINT64_MAX, false, true, false});
    gst_adapter_unmap(state.adapter);
    const uint32_t id = step.id;
    const uint32_t size = step.size;
    const uint64_t whole = kChunkHeaderBytes + uint64_t{size} + (size & 1);
    if (step.kind == MoviStepKind::More) return GST_FLOW_OK;
    if (step.kind == MoviStepKind::Damage) {
      StopPushed(demux, step.reason);
      return GST_FLOW_OK;
    }
    // The frames of OpenDML parts and interleaved records lie inside these.
    if (step.kind == MoviStepKind::EnterList || (step.kind == MoviStepKind::NextPart && step.listType == kAvixForm)) {
      gst_adapter_flush(state.adapter, kListHeaderBytes);
      state.position += kListHeaderBytes;
      continue;
    }
    Output* output = step.kind == MoviStepKind::Chunk ? OutputOfChunk(state, id) : nullptr;
    if (output == nullptr) {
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
    state.pushedAny = state.pushedAny || buffer != nullptr;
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
    const GstFlowReturn flow = ReadHeaderPushed(demux, false);
    if (flow != GST_FLOW_OK || state.phase == PushPhase::Header) return flow;
  }
  return PushChunksPushed(demux);
}

gboolean DemuxSinkEvent(GstPad* pad, GstObject* parent, GstEvent* event) {
  ZyuvDemux* demux = DemuxOf(parent);
  DemuxState& state = *demux->state;
  switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_EOS: {
      // The headers may lie in the bytes that came since the last walk.
      const bool failed = state.phase == PushPhase::Header && ReadHeaderPushed(demux, true) != GST_FLOW_OK;
      if (state.phase == PushPhase::Chunks) PushChunksPushed(demux);
      if (state.phase == PushPhase::Header && !failed) {
        AwaitPlugging(demux);
        GST_ELEMENT_ERROR(demux, STREAM, DEMUX, ("The stream ends before the frames of an AVI file begin."), (nullptr));
      } else if (state.phase != PushPhase::Header && !state.pushedAny) {
        AwaitPlugging(demux);
        GST_ELEMENT_ERROR(demux, STREAM, DEMUX, ("%s.", NothingToPlay(state).c_str()), (nullptr));
      } else if (state.phase == PushPhase::Chunks && gst_adapter_available(state.adapter) > state.skip) {
        WarnOfDamage(demux, {{state.position, "the stream ends inside a chunk (truncated)"}});
      }
      gst_adapter_clear(state.adapter);
      PushToAll(state, event);
      return TRUE;
    }
    case GST_EVENT_SEGMENT:
    case GST_EVENT_CAPS:
      // Times come from the stream headers, in segments of our own.
      gst_event_unref(event);
      return TRUE;
    case GST_EVENT_FLUSH_STOP: gst_adapter_clear(state.adapter); return gst_pad_event_default(pad, parent, event);
    default: return gst_pad_event_default(pad, parent, event);
  }
}
