// The streams of a zyuv AVI file onto the demuxer's pads: the video with
// the caps the decoder needs, each sound stream with the caps of GStreamer's
// RIFF helpers, and the chunks sent on them with their times and flags.
#include <algorithm>
#include <cctype>

#include "codec/zyuv_formats.h"
#include "gstreamer/demux/demux_state.h"
#include "gstreamer/demux/sound_caps.h"
#include "session/sound_streams.h"
#include "session/variant_names.h"

void PushToAll(DemuxState& state, GstEvent* event) {
  for (const auto& output : state.outputs) gst_pad_push_event(output->pad, gst_event_ref(event));
  gst_event_unref(event);
}

// The damage the reader found, as one warning on the bus: the file plays as
// far as it is intact.
void WarnOfDamage(ZyuvDemux* demux, const std::vector<AviProblem>& problems) {
  if (problems.empty()) return;
  std::string details;
  for (const AviProblem& problem : problems) details += DescribeProblem(problem) + "\n";
  GST_ELEMENT_WARNING(
      demux, STREAM, DEMUX,
      ("The file is damaged and plays as far as it is intact (%s).", DescribeProblem(problems.front()).c_str()),
      ("%s", details.c_str()));
}

namespace {

// The stream's pad, with its caps and its tags (taken; may be null).
void AddOutputPad(ZyuvDemux* demux, Output& output, GstStaticPadTemplate* padTemplate, const std::string& name,
                  GstCaps* caps, GstTagList* tags) {
  GstPad* pad = gst_pad_new_from_static_template(padTemplate, name.c_str());
  gst_pad_set_query_function(pad, DemuxSourceQuery);
  gst_pad_set_event_function(pad, DemuxSourceEvent);
  gst_pad_use_fixed_caps(pad);
  gst_pad_set_active(pad, TRUE);
  gchar* streamId = gst_pad_create_stream_id_printf(pad, GST_ELEMENT(demux), "%02u", output.track.stream);
  gst_pad_push_event(pad, gst_event_new_stream_start(streamId));
  g_free(streamId);
  gst_pad_push_event(pad, gst_event_new_caps(caps));
  gst_caps_unref(caps);
  if (tags != nullptr) gst_pad_push_event(pad, gst_event_new_tag(tags));
  output.pad = pad;
  gst_element_add_pad(GST_ELEMENT(demux), pad);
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
  FrameRate rate{header.rate, header.scale};
  uint32_t sampleSize = header.sampleSize;
  if (sampleSize != 0 && caps.bytesPerSecond != 0) {
    rate = {caps.bytesPerSecond, 1};
    sampleSize = 1;
  }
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
    if (chunk.stream == stream) {
      AddChunk(output.track, {chunk.offset, SoundChunkBytes(chunk), chunk.keyframe, chunk.lost});
    }
  }
  AddOutputPad(demux, output, &kDemuxAudioTemplate, "audio_" + std::to_string(pad), caps.caps,
               caps.codec.empty() ? nullptr : gst_tag_list_new(GST_TAG_AUDIO_CODEC, caps.codec.c_str(), nullptr));
}

// The video's bits per second: its bytes over its duration or, while its
// frames are not known yet (a file from a pipe), the main header's rate of
// the whole file; 0 when neither is known.
guint VideoBitrate(const DemuxTrack& track, const AviMainHeader& mainHeader) {
  uint64_t bytes = 0;
  for (const TrackChunk& chunk : track.chunks) bytes += chunk.lost ? 0 : chunk.size;
  const GstClockTime duration = ChunkTime(track, track.chunks.size());
  const uint64_t bitrate = bytes != 0 && duration != 0 && GST_CLOCK_TIME_IS_VALID(duration)
                               ? gst_util_uint64_scale(bytes, 8 * GST_SECOND, duration)
                               : uint64_t{mainHeader.maxBytesPerSec} * 8;
  return static_cast<guint>(std::min<uint64_t>(bitrate, G_MAXUINT));
}

// The video's tags: the codec with its variant ("zyuv Packed") and the bitrate.
GstTagList* VideoTags(const VideoStreamFormat& format, const DemuxTrack& track, const AviMainHeader& mainHeader) {
  std::string codec = FourCCText(format.header.biCompression);
  FormatVariant variant = FormatVariant::Compressed;
  if (VariantOfBitCount(format.header.biBitCount, variant)) {
    std::string name(VariantName(variant));
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    codec += " " + name;
  }
  GstTagList* tags = gst_tag_list_new(GST_TAG_VIDEO_CODEC, codec.c_str(), nullptr);
  const guint bitrate = VideoBitrate(track, mainHeader);
  if (bitrate != 0) gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_BITRATE, bitrate, nullptr);
  return tags;
}

// Why the video stream cannot be played, or "" when it can.
std::string VideoProblem(const AviContents& contents, const std::vector<AviProblem>& problems) {
  if (!contents.videoStream) {
    std::string reason = "The AVI file has no video stream that can be read";
    if (!problems.empty()) reason += " (" + DescribeProblem(problems.front()) + ")";
    return reason;
  }
  const uint32_t fourcc = contents.videoFormat.header.biCompression;
  if (!IsZyuvFourcc(fourcc)) return "The video stream is '" + FourCCText(fourcc) + "', neither zyuv nor ZUDA";
  return "";
}

void AddVideoStream(ZyuvDemux* demux) {
  DemuxState& state = *demux->state;
  const AviContents& contents = state.contents;
  const VideoStreamFormat& format = contents.videoFormat;
  const AviStreamHeader& header = contents.streams[*contents.videoStream].header;
  Output& video = *state.outputs.emplace_back(std::make_unique<Output>());
  video.track.stream = *contents.videoStream;
  video.track.video = true;
  video.track.rate = VideoRate(header, contents.mainHeader);
  for (const AviFrameChunk& frame : contents.frames) {
    AddChunk(video.track, {frame.offset, frame.size, frame.keyframe, frame.lost});
  }
  if (state.pullMode) video.chunks = std::make_unique<ChunkPool>(video.track.chunks);
  AddOutputPad(demux, video, &kDemuxVideoTemplate, "video_0", ZyuvStreamCaps(format, video.track.rate),
               VideoTags(format, video.track, contents.mainHeader));
}

}  // namespace

// The streams of the file onto pads, once its headers are read. A video
// stream that cannot be played leaves the sound to play, with a warning; a
// file with nothing to play is an error that says why (never a file that
// GStreamer without this plugin would have played more of).
bool SetUpStreams(ZyuvDemux* demux, const std::vector<AviProblem>& problems) {
  DemuxState& state = *demux->state;
  const AviContents& contents = state.contents;
  const std::string videoProblem = VideoProblem(contents, problems);
  if (videoProblem.empty()) {
    WarnOfDamage(demux, problems);
    AddVideoStream(demux);
  } else {
    GST_ELEMENT_WARNING(demux, STREAM, DEMUX, ("%s; only the sound plays.", videoProblem.c_str()), (nullptr));
  }
  unsigned soundPads = 0;
  for (const unsigned stream : SoundStreams(contents)) AddSoundStream(demux, stream, soundPads++);
  // Pulled data: every chunk is known now. Pushed data is judged at its end.
  const bool nothing =
      state.outputs.empty() ||
      (state.pullMode && std::none_of(state.outputs.begin(), state.outputs.end(), [](const auto& output) {
         return std::any_of(output->track.chunks.begin(), output->track.chunks.end(),
                            [](const TrackChunk& chunk) { return !chunk.lost && chunk.size != 0; });
       }));
  gst_element_no_more_pads(GST_ELEMENT(demux));
  if (nothing) {
    AwaitPlugging(demux);
    GST_ELEMENT_ERROR(demux, STREAM, DEMUX, ("%s.", NothingToPlay(state).c_str()), (nullptr));
    return false;
  }
  // What the file is, for every stream: players show it as the container.
  GstTagList* fileTags = gst_tag_list_new(GST_TAG_CONTAINER_FORMAT, "AVI", nullptr);
  gst_tag_list_set_scope(fileTags, GST_TAG_SCOPE_GLOBAL);
  PushToAll(state, gst_event_new_tag(fileTags));
  // As long as the longest stream.
  GstClockTime duration = 0;
  for (const auto& output : state.outputs) {
    duration = std::max(duration, ChunkTime(output->track, output->track.chunks.size()));
  }
  state.segment.duration = state.pullMode ? duration : GST_CLOCK_TIME_NONE;
  state.headerRead = true;
  return true;
}

void AwaitPlugging(ZyuvDemux* demux) {
  constexpr int kWaits = 2000;
  for (int i = 0; i < kWaits && gst_element_is_locked_state(GST_ELEMENT(demux)); ++i) g_usleep(1000);
}

std::string NothingToPlay(const DemuxState& state) {
  const AviContents& contents = state.contents;
  std::string reason = VideoProblem(contents, contents.problems);
  if (reason.empty()) reason = "No frame of the file can be read";
  if (reason.find(" (") == std::string::npos && !contents.problems.empty()) {
    reason += " (" + DescribeProblem(contents.problems.front()) + ")";
  }
  return reason + ", and no sound";
}

// Sends one chunk on its pad, with its times and flags; `buffer` holds its
// bytes, or is null for a gap: a dropped frame with no picture before it,
// or lost sound.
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
