/*
 * Holds the element's GStreamer side: class set-up, activation of the sink pad, state changes, and
 * the seeks and queries arriving on the source pads. Activation chooses between pulling, where the
 * headers are read at once and a task then runs PullLoop, and pushing, where data arrives through
 * DemuxSinkChain. The functions share one DemuxState, made with the instance and freed in
 * Finalize. Reset brings it back to its starting values before streaming begins and again after it
 * has ended.
 */
#include "gstreamer/demux/zyuv_demux.h"

#include "gstreamer/demux/demux_state.h"

GST_DEBUG_CATEGORY(zyuv_demux_debug);
#define GST_CAT_DEFAULT zyuv_demux_debug

struct ZyuvDemuxClass {
  GstElementClass parentClass;
};

G_DEFINE_TYPE(ZyuvDemux, zyuv_demux, GST_TYPE_ELEMENT)

GType ZyuvDemuxGetType() { return zyuv_demux_get_type(); }

// A seek is answered here and goes no further upstream, so its event is released here; the default
// handler takes over the others.
gboolean DemuxSourceEvent(GstPad* pad, GstObject* parent, GstEvent* event) {
  ZyuvDemux* demux = DemuxOf(parent);
  if (GST_EVENT_TYPE(event) == GST_EVENT_SEEK) {
    const gboolean done = SeekPulled(demux, event);
    gst_event_unref(event);
    return done;
  }
  return gst_pad_event_default(pad, parent, event);
}

gboolean DemuxSourceQuery(GstPad* pad, GstObject* parent, GstQuery* query) {
  DemuxState& state = *DemuxOf(parent)->state;
  const Output* video = state.Video();
  switch (GST_QUERY_TYPE(query)) {
    case GST_QUERY_DURATION: {
      GstFormat format = GST_FORMAT_UNDEFINED;
      gst_query_parse_duration(query, &format, nullptr);
      // Without an index there is no length to give, so pushed data leaves the query unanswered.
      if (!state.pullMode || video == nullptr) return FALSE;
      if (format == GST_FORMAT_TIME) {
        gst_query_set_duration(query, format, static_cast<gint64>(state.segment.duration));
        return TRUE;
      }
      // A length in the default format counts frames, which has a meaning on the video pad alone.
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
      // An end of -1 stands for unknown and goes with the answer that seeking is not possible.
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

namespace {

void RemovePads(ZyuvDemux* demux) {
  DemuxState& state = *demux->state;
  for (const auto& output : state.outputs) {
    // The combiner and the element let go of the pad while `output` still holds its pointer; the
    // list is cleared after that.
    gst_flow_combiner_remove_pad(state.combiner, output->pad);
    gst_element_remove_pad(GST_ELEMENT(demux), output->pad);
  }
  state.outputs.clear();
}

void Reset(ZyuvDemux* demux) {
  RemovePads(demux);
  DemuxState& state = *demux->state;
  state.headerRead = false;
  state.source.reset();
  state.contents = AviContents{};
  gst_adapter_clear(state.adapter);
  state.phase = PushPhase::Header;
  state.position = 0;
  state.skip = 0;
  state.headerWalked = 0;
  state.pushedAny = false;
  state.readError.clear();
  gst_segment_init(&state.segment, GST_FORMAT_TIME);
  state.seqnum = GST_SEQNUM_INVALID;
}

gboolean SinkActivate(GstPad* pad, GstObject*) {
  GstQuery* query = gst_query_new_scheduling();
  // Pulling needs an upstream that offers it together with seeking, since the index and the chunks
  // are read at scattered offsets. Anything else is played as pushed data.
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
      if (!active) return gst_pad_stop_task(pad);
      // The task starts only once the headers have been read and accepted; otherwise the
      // activation fails, and the state change with it.
      return ReadHeaderPulled(demux) && gst_pad_start_task(pad, PullLoop, demux, nullptr);
    case GST_PAD_MODE_PUSH: demux->state->pullMode = false; return TRUE;
    default: return FALSE;
  }
}

GstStateChangeReturn ChangeState(GstElement* element, GstStateChange transition) {
  ZyuvDemux* demux = DemuxOf(GST_OBJECT(element));
  // The parent's handler activates the pads, which in pull mode already reads the headers, so the
  // state must be reset before it runs. On the way down the same handler stops the streaming, so
  // the pads and tracks are dropped only after it.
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
  gst_element_class_add_static_pad_template(element, &kDemuxSinkTemplate);
  gst_element_class_add_static_pad_template(element, &kDemuxVideoTemplate);
  gst_element_class_add_static_pad_template(element, &kDemuxAudioTemplate);
  gst_element_class_set_static_metadata(
      element, "zyuv AVI demuxer", "Codec/Demuxer",
      "Splits AVI files whose video is zyuv or ZUDA into their video and sound streams, with seeking by time and "
      "by frame",
      "vavirave");
}

static void zyuv_demux_init(ZyuvDemux* demux) {
  // The instance is plain memory from GObject in which no C++ constructor runs, so the C++ members
  // live in an object of their own.
  demux->state = new DemuxState();
  demux->sinkPad = gst_pad_new_from_static_template(&kDemuxSinkTemplate, "sink");
  gst_pad_set_activate_function(demux->sinkPad, SinkActivate);
  gst_pad_set_activatemode_function(demux->sinkPad, SinkActivateMode);
  gst_pad_set_chain_function(demux->sinkPad, DemuxSinkChain);
  gst_pad_set_event_function(demux->sinkPad, DemuxSinkEvent);
  gst_element_add_pad(GST_ELEMENT(demux), demux->sinkPad);
}
