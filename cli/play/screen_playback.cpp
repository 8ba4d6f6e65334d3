/*
 * Plays a clip on a simulated PC up to a chosen frame and returns what the monitor then shows. The
 * format is checked first, then a screen is chosen, the machine built and a window added, before
 * one of two paths runs. One path passes encoded frames to the driver's draw handler; the other
 * decompresses them and draws bitmaps into the window. Both fill the same result: a failed setup
 * throws, while a damaged or refused frame ends the loop with its reason recorded and the screen
 * still captured.
 */
#include "cli/play/screen_playback.h"

#include <array>
#include <vector>

#include "cli/settings/variant_setting.h"
#include "cli/simulated_pc/attached_machine.h"
#include "driver/module/module_image.h"
#include "media/avi/avi_reader.h"
#include "media/common/tool_error.h"
#include "media/image/rgb555_widening.h"
#include "session/driver_header.h"
#include "session/frame_codec.h"
#include "vfw/icm.h"

namespace {

constexpr DWORD kDrawHandlerType = mmioFOURCC('v', 'i', 'd', 's');

struct ScreenSize {
  int16_t width, height;
};
// Kept from smallest to largest: ScreenFor takes the first that fits and names the last one as the
// largest in its error.
constexpr std::array<ScreenSize, 5> kScreenSizes = {{{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}}};

// The driver opened as the draw handler, with its sequence ended and the
// open closed however playback ends.
struct DrawHandler {
  vfw::DriverManager manager;
  vfw::Compressor* ic = nullptr;
  bool drawing = false;
  // The sequence is ended before the handle is closed. Members are destroyed after this body, so
  // the manager still exists during both calls; a null handle means the open was never reached or
  // failed.
  ~DrawHandler() {
    if (drawing) vfw::ICDrawEnd(ic);
    if (ic != nullptr) vfw::ICClose(ic);
  }
};

// Throws ToolError unless the input is a zyuv stream of a size that can be shown.
void CheckZyuv(const EncodedFrameSource& input) {
  const BitmapInfoHeader& format = input.Format();
  FormatVariant variant = FormatVariant::Compressed;
  // The variant itself is not used afterwards; the call serves to tell whether the bit count is a
  // known one.
  if (!IsZyuvFourcc(format.biCompression) || !VariantOfBitCount(format.biBitCount, variant)) {
    const std::string kind = format.biCompression == kBiRgb ? std::string("uncompressed")
                                                            : FourCCText(format.biCompression).insert(0, 1, '\'') + "'";
    throw ToolError(input.Name(), "the video stream is not zyuv (" + kind + ", " + std::to_string(format.biBitCount) +
                                      "-bit); play shows zyuv and ZUDA files");
  }
  // Later steps rely on this: the window and the image take these sizes as positive numbers. A
  // negative height, which marks a top-down bitmap, is refused too.
  if (format.biWidth < static_cast<int32_t>(kPixelsPerGroup) || format.biHeight < 1) {
    throw ToolError(input.Name(), "frame size " + std::to_string(format.biWidth) + "x" +
                                      std::to_string(format.biHeight) + " cannot be shown");
  }
}

// The screen and the window's client area in its middle, below the caption.
machine::MachineDescription ScreenFor(const EncodedFrameSource& input, machine::DisplayMode mode,
                                      machine::Rect& client) {
  const int32_t width = input.Format().biWidth;
  const int32_t height = input.Format().biHeight;
  for (const ScreenSize size : kScreenSizes) {
    // What is left of the screen once the frame, both borders and the caption are taken off. Zero
    // still fits; a negative value moves on to the next size.
    const int32_t spareX = size.width - width - 2 * machine::kWindowBorder;
    const int32_t spareY = size.height - height - 2 * machine::kWindowBorder - machine::kWindowCaption;
    if (spareX < 0 || spareY < 0) continue;
    machine::MachineDescription description;
    description.display.mode = mode;
    description.display.width = size.width;
    description.display.height = size.height;
    // Half the spare room goes to the left and top, so an odd pixel falls to the right or bottom:
    // spareX of 101 puts 50 on the left and 51 on the right. The casts lose nothing, since a frame
    // that fits is no larger than the screen.
    client = {static_cast<int16_t>(machine::kWindowBorder + spareX / 2),
              static_cast<int16_t>(machine::kWindowBorder + machine::kWindowCaption + spareY / 2),
              static_cast<int16_t>(width), static_cast<int16_t>(height)};
    return description;
  }
  throw ToolError(input.Name(), "frames of " + std::to_string(width) + "x" + std::to_string(height) +
                                    " do not fit the largest simulated screen (" +
                                    std::to_string(kScreenSizes.back().width) + "x" +
                                    std::to_string(kScreenSizes.back().height) + ")");
}

void PlayThroughOverlay(const EncodedFrameSource& input, const PlaybackSettings& settings, machine::Machine& pc,
                        uint16_t window, PlaybackScreen& result) {
  // Declared before the handler and so destroyed after it: the handler's ICDrawEnd and ICClose run
  // while this object still exists.
  const AttachedMachine attached(pc);
  DrawHandler handler;
  if (!handler.manager.Install(kVaviraveModule)) {
    throw ToolError(kVaviraveModule.fileName, "the driver cannot be installed");
  }
  handler.ic = vfw::ICOpen(handler.manager, kDrawHandlerType, kFourccZyuv, ICMODE_DRAW);
  if (handler.ic == nullptr) throw ToolError(kVaviraveModule.fileName, "the draw handler cannot be opened");

  // A local copy, because biSizeImage is rewritten for each frame below.
  BITMAPINFOHEADER format = ToDriver(input.Format());
  format.biSize = sizeof(BITMAPINFOHEADER);
  if (vfw::ICDrawQuery(handler.ic, &format) != ICERR_OK) {
    // A refused query has two likely causes. A missing draw flag points to the Playback setting,
    // which the user can change; otherwise the format itself is at fault.
    ICINFO info{};
    vfw::ICGetInfo(handler.ic, &info, sizeof info);
    if ((info.dwFlags & VIDCF_DRAW) == 0) {
      throw ToolError(input.Name(), "the driver's Playback setting in " + DriverSettingsFile() +
                                        " plays through the VGA only; use --vga, or choose the overlay with "
                                        "'vavirave setup'");
    }
    throw ToolError(input.Name(), "the draw handler does not take this format");
  }
  const machine::Rect& client = result.window;
  // Source and destination rectangles are the same size and both start at 0,0, so the picture is
  // shown unscaled over the whole client area.
  const LRESULT begun = vfw::ICDrawBegin(handler.ic, 0, 0, window, 0, 0, 0, client.width, client.height, &format, 0, 0,
                                         client.width, client.height, settings.rate.rate, settings.rate.scale);
  if (begun != ICERR_OK) {
    vfw::ICDrawEnd(handler.ic);  // a failed Begin may still hold the arbiter
    throw ToolError(input.Name(), "the draw handler cannot begin playback on the overlay board (result " +
                                      std::to_string(begun) + ")");
  }
  // Set after a successful begin, so the destructor does not repeat the ICDrawEnd of the failure
  // path above.
  handler.drawing = true;

  std::vector<uint8_t> bytes;
  for (size_t frame = 0; frame <= settings.lastFrame; ++frame) {
    try {
      // A frame without data is passed over: nothing is drawn, the count stays, and playback goes
      // on with the next.
      if (!input.ReadFrame(frame, bytes)) continue;
    } catch (const DamagedFrame& damage) {
      result.stoppedBy = damage.reason;
      break;
    }
    format.biSizeImage = static_cast<DWORD>(bytes.size());
    const LRESULT drawn =
        vfw::ICDraw(handler.ic, 0, &format, bytes.data(), format.biSizeImage, static_cast<LONG>(frame));
    if (drawn != ICERR_OK) {
      // The driver refuses a frame shorter than its format, among others.
      result.stoppedBy =
          input.Where(frame) + ": the draw handler refused the frame (result " + std::to_string(drawn) + ")";
      break;
    }
    ++result.framesDrawn;
  }
  // The monitor while the overlay still shows: DrawEnd takes it away.
  result.screen = machine::Screenshot(pc);
}

// The driver's bottom-up 5-5-5 picture as the monitor's rows.
void ToScreenImage(const Bitmap& picture, machine::Image& image) {
  // DIB rows are padded to a multiple of four bytes: 3 pixels of 16 bits take 8 bytes, not 6.
  const uint64_t stride = DibRowBytes(picture.width, 16);
  for (int32_t y = 0; y < image.height; ++y) {
    // The lowest row is stored first, so for a height of 240, y = 0 reads stored row 239. The
    // loops follow the image's size, so the picture must be at least as large.
    const uint8_t* row = picture.pixels.data() + static_cast<uint64_t>(image.height - 1 - y) * stride;
    for (int32_t x = 0; x < image.width; ++x) {
      // The low byte comes first: bytes 00 7C make 0x7C00, which is red 31, green 0 and blue 0.
      const uint32_t word = static_cast<uint32_t>(row[2 * x] | row[2 * x + 1] << 8);
      image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)] = {
          Widen5(word >> 10 & 31), Widen5(word >> 5 & 31), Widen5(word & 31)};
    }
  }
}

// Decompresses each frame in a session of its own and draws it at the window's origin. A format
// the session rejects at the start is thrown as an error of the input, before anything is drawn.
void PlayThroughVga(const EncodedFrameSource& input, const PlaybackSettings& settings, machine::Machine& pc,
                    uint16_t window, PlaybackScreen& result) {
  CodecSession session;
  try {
    session.BeginDecompression(input.Format());
  } catch (const FormatError& error) {
    throw ToolError(input.Name(), error.what());
  }
  const uint16_t dc = machine::GetDC(pc, window);
  std::vector<uint8_t> bytes;
  Bitmap picture;
  machine::Image image = machine::MakeImage(result.window.width, result.window.height);
  for (size_t frame = 0; frame <= settings.lastFrame; ++frame) {
    try {
      if (!input.ReadFrame(frame, bytes)) continue;
      // If this or the read throws, drawing is not reached and the window keeps the previous
      // frame. A FormatError gets the frame's place added below, while a DamagedFrame's reason is
      // used as it is.
      session.Decompress(input.Format(), bytes, picture);
    } catch (const DamagedFrame& damage) {
      result.stoppedBy = damage.reason;
      break;
    } catch (const FormatError& error) {
      result.stoppedBy = input.Where(frame) + ": " + error.what();
      break;
    }
    ToScreenImage(picture, image);
    machine::DrawImage(pc, dc, 0, 0, image);
    ++result.framesDrawn;
  }
  machine::ReleaseDC(pc, window, dc);
  result.screen = machine::Screenshot(pc);
}

}  // namespace

// CheckZyuv has to come first, as ScreenFor computes with the frame size it vets. ScreenFor also
// fills result.window, which AddWindow and both paths then read.
PlaybackScreen PlayOnScreen(const EncodedFrameSource& input, const PlaybackSettings& settings) {
  CheckZyuv(input);
  PlaybackScreen result;
  machine::Machine pc(ScreenFor(input, settings.display, result.window));
  // A whole clip would fill the trace with every port access and store.
  pc.trace.enabled = false;
  const uint16_t window = machine::AddWindow(pc, result.window, true);
  if (settings.path == PlaybackPath::Overlay) {
    PlayThroughOverlay(input, settings, pc, window, result);
  } else {
    PlayThroughVga(input, settings, pc, window, result);
  }
  return result;
}

// The mode's numeric value is the index, so the names must stay in the order of the enum, and a
// new mode needs its name here. A 640x480 screen with index 1 gives "640x480 256-colour".
std::string DisplayText(const machine::Image& screen, machine::DisplayMode mode) {
  static constexpr std::array<const char*, 7> kNames = {"16-colour", "256-colour", "5-5-5", "5-6-5",
                                                        "6-6-4",     "24-bit",     "32-bit"};
  return std::to_string(screen.width) + "x" + std::to_string(screen.height) + " " + kNames[static_cast<size_t>(mode)];
}
