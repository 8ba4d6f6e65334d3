#include "gstreamer/decode/zyuv_dec.h"

#include <gst/video/gstvideodecoder.h>

#include <memory>
#include <span>
#include <string>

#include "session/frame_codec.h"
#include "media/common/tool_error.h"
#include "gstreamer/decode/picture_rows.h"
#include "gstreamer/caps/zyuv_caps.h"

GST_DEBUG_CATEGORY_STATIC(zyuv_dec_debug);
#define GST_CAT_DEFAULT zyuv_dec_debug

namespace {

GstStaticPadTemplate sinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(kZyuvCapsTemplate));
// The driver's own output first: what a sink that takes anything gets.
GstStaticPadTemplate sourceTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE("{ RGB15, BGR, RGB }")));

struct DecoderState {
  std::unique_ptr<CodecSession> session;
  BitmapInfoHeader format;
  Bitmap picture;  // the driver's output, kept from frame to frame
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

gboolean Start(GstVideoDecoder* decoder) {
  try {
    StateOf(decoder).session = std::make_unique<CodecSession>();
  } catch (const ToolError& error) {
    GST_ELEMENT_ERROR(decoder, LIBRARY, INIT, ("%s", error.what()), (nullptr));
    return FALSE;
  }
  return TRUE;
}

gboolean Stop(GstVideoDecoder* decoder) {
  // Ends the decompression sequence and closes the driver.
  StateOf(decoder).session.reset();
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

gboolean SetFormat(GstVideoDecoder* decoder, GstVideoCodecState* input) {
  DecoderState& state = StateOf(decoder);
  std::string why;
  if (!ZyuvFormatFromCaps(input->caps, state.format, why)) {
    GST_ELEMENT_ERROR(decoder, STREAM, FORMAT, ("%s", why.c_str()), (nullptr));
    return FALSE;
  }
  try {
    state.session->BeginDecompression(state.format);
  } catch (const FormatError& error) {
    GST_ELEMENT_ERROR(decoder, STREAM, FORMAT, ("%s", error.what()), (nullptr));
    return FALSE;
  }
  GstVideoCodecState* output =
      gst_video_decoder_set_output_state(decoder, OutputFormat(decoder), static_cast<guint>(state.format.biWidth),
                                         static_cast<guint>(state.format.biHeight), input);
  gst_video_codec_state_unref(output);
  return gst_video_decoder_negotiate(decoder);
}

GstFlowReturn HandleFrame(GstVideoDecoder* decoder, GstVideoCodecFrame* frame) {
  DecoderState& state = StateOf(decoder);
  // The demuxer numbers video buffers by frame.
  const guint64 number = GST_BUFFER_OFFSET_IS_VALID(frame->input_buffer) ? GST_BUFFER_OFFSET(frame->input_buffer)
                                                                          : frame->system_frame_number;
  GstMapInfo input;
  if (!gst_buffer_map(frame->input_buffer, &input, GST_MAP_READ)) {
    gst_video_decoder_release_frame(decoder, frame);
    GST_ELEMENT_ERROR(decoder, STREAM, DECODE, ("Frame %" G_GUINT64_FORMAT " cannot be read.", number), (nullptr));
    return GST_FLOW_ERROR;
  }
  try {
    state.session->Decompress(state.format, std::span<const uint8_t>(input.data, input.size), state.picture);
  } catch (const FormatError& error) {
    gst_buffer_unmap(frame->input_buffer, &input);
    gst_video_decoder_release_frame(decoder, frame);
    GST_ELEMENT_ERROR(decoder, STREAM, DECODE, ("Frame %" G_GUINT64_FORMAT ": %s", number, error.what()), (nullptr));
    return GST_FLOW_ERROR;
  }
  gst_buffer_unmap(frame->input_buffer, &input);
  const GstFlowReturn flow = gst_video_decoder_allocate_output_frame(decoder, frame);
  if (flow != GST_FLOW_OK) {
    gst_video_decoder_release_frame(decoder, frame);
    return flow;
  }
  GstVideoCodecState* output = gst_video_decoder_get_output_state(decoder);
  GstVideoFrame video;
  const bool mapped = gst_video_frame_map(&video, &output->info, frame->output_buffer, GST_MAP_WRITE);
  gst_video_codec_state_unref(output);
  if (!mapped) {
    gst_video_decoder_release_frame(decoder, frame);
    GST_ELEMENT_ERROR(decoder, STREAM, DECODE, ("Frame %" G_GUINT64_FORMAT " cannot be written.", number), (nullptr));
    return GST_FLOW_ERROR;
  }
  StorePicture(state.picture, video);
  gst_video_frame_unmap(&video);
  return gst_video_decoder_finish_frame(decoder, frame);
}

void Finalize(GObject* object) {
  delete reinterpret_cast<ZyuvDec*>(object)->state;
  G_OBJECT_CLASS(zyuv_dec_parent_class)->finalize(object);
}

}  // namespace

static void zyuv_dec_class_init(ZyuvDecClass* klass) {
  GST_DEBUG_CATEGORY_INIT(zyuv_dec_debug, kDecoderName, 0, "zyuv decoder through the driver");
  G_OBJECT_CLASS(klass)->finalize = Finalize;
  GstElementClass* element = GST_ELEMENT_CLASS(klass);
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
  video->handle_frame = HandleFrame;
  // Every frame comes out as it goes in: nothing is held back to drain.
  video->drain = [](GstVideoDecoder*) { return GST_FLOW_OK; };
}

static void zyuv_dec_init(ZyuvDec* decoder) {
  decoder->state = new DecoderState();
  gst_video_decoder_set_packetized(GST_VIDEO_DECODER(decoder), TRUE);
}
