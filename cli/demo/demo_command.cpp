// "demo": the built-in clip through all three variants and back, every
// frame through the driver, with the files written out and a table of what
// each variant costs and how fast it goes.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "cli/command.h"
#include "cli/decode/decode_frames.h"
#include "cli/demo/test_picture.h"
#include "cli/encode/encode_frames.h"
#include "cli/encode/frame_sources.h"
#include "cli/play/screen_playback.h"
#include "cli/play/screenshots.h"
#include "cli/quality/picture_quality.h"
#include "cli/settings/variant_setting.h"
#include "media/avi/avi_writer.h"
#include "media/avi/riff_ids.h"
#include "media/common/counted.h"
#include "media/common/tool_error.h"
#include "media/image/picture_files.h"
#include "session/avi_input.h"
#include "session/variant_names.h"

namespace {

// 45 frames at 15/1 per second make 3 seconds. RunVariant also takes the sample count for its PSNR
// from these sizes.
constexpr uint16_t kClipWidth = 320;
constexpr uint16_t kClipHeight = 240;
constexpr uint32_t kClipFrames = 45;
constexpr FrameRate kClipRate{15, 1};
// The first, middle and last of the 45 frames. They index the clip and the decoded frames
// directly, so each must stay below kClipFrames.
constexpr std::array<size_t, 3> kShownFrames = {0, 22, 44};

// The speed run: a larger picture, its frames going round a shorter clip
// so that making them costs little.
constexpr uint16_t kSpeedWidth = 640;
constexpr uint16_t kSpeedHeight = 480;
// 600 frames go round these 15 pictures 40 times.
constexpr uint32_t kSpeedPictures = 15;
constexpr uint32_t kSpeedFrames = 600;
constexpr uint32_t kMaxSpeedFrames = 100000;

std::vector<Bitmap> MakeClip(uint16_t width, uint16_t height, uint32_t frames) {
  std::vector<Bitmap> clip;
  for (uint32_t t = 0; t < frames; ++t) clip.push_back(MakeTestPicture(width, height, t));
  return clip;
}

// Joins two 24-bit pictures row by row. The height comes from the left one, so the right one must
// be as tall, and the two widths together must fit in 16 bits. Both sources and the result store
// their rows in the same order, so no row is flipped.
Bitmap SideBySide(const Bitmap& left, const Bitmap& right) {
  Bitmap both = MakeBitmap(static_cast<uint16_t>(left.width + right.width), left.height, 24);
  const uint64_t leftStride = DibRowBytes(left.width, 24);
  const uint64_t rightStride = DibRowBytes(right.width, 24);
  const uint64_t bothStride = DibRowBytes(both.width, 24);
  for (uint64_t row = 0; row < both.height; ++row) {
    // Only the 3 * width bytes of pixels are copied, not the padding that may end a DIB row; that
    // is why each picture has its own stride. With two 320-pixel pictures the right one starts at
    // byte 960 of a 1920-byte row.
    std::copy_n(left.pixels.begin() + static_cast<ptrdiff_t>(row * leftStride), 3 * left.width,
                both.pixels.begin() + static_cast<ptrdiff_t>(row * bothStride));
    std::copy_n(right.pixels.begin() + static_cast<ptrdiff_t>(row * rightStride), 3 * right.width,
                both.pixels.begin() + static_cast<ptrdiff_t>(row * bothStride + 3 * left.width));
  }
  return both;
}

// Takes size and bytes per picture from the first one, so the clip must not be empty and its
// pictures must all have the same dimensions.
void WriteUncompressedAvi(const std::string& path, const std::vector<Bitmap>& clip, FrameRate rate) {
  AviWriterSettings settings;
  settings.format.header.biWidth = clip.front().width;
  settings.format.header.biHeight = clip.front().height;
  settings.format.header.biBitCount = 24;
  settings.format.header.biSizeImage = static_cast<uint32_t>(clip.front().pixels.size());
  settings.rate = rate.rate;
  settings.scale = rate.scale;
  AviWriter writer(path, settings);
  // The chunk id is 00db, the AVI name for an uncompressed picture of stream 0.
  for (const Bitmap& picture : clip) writer.WriteFrame(picture.pixels, StreamChunkId(0, 'd', 'b'), true);
  writer.Finish();
}

struct DecodedClip {
  std::vector<Bitmap> frames;  // 24-bit
  double seconds = 0;
};

// The file's frames through the driver, widened to 24 bits as decode writes them.
DecodedClip DecodeClip(const std::string& path, unsigned threads) {
  const AviInput input(path);
  DecodedClip clip;
  // Sized beforehand because the callback below stores each picture by its frame number instead of
  // appending it.
  clip.frames.resize(input.FrameCount());
  ProgressLine silent;
  clip.seconds = DecodeFrames(
                     input, threads, 0, input.FrameCount(), DecodedPicture::Widened24, [](size_t, DecodeSlot&) {},
                     [&](size_t frame, DecodeSlot& slot) { clip.frames[frame] = slot.widened; }, silent)
                     .seconds;
  return clip;
}

double FramesPerSecond(size_t frames, double seconds) { return static_cast<double>(frames) / seconds; }

// One line of the demo's table. Bits per pixel is not kept here; RunDemo works it out from
// bytesPerFrame.
struct VariantRow {
  FormatVariant variant;
  double bytesPerFrame;
  double psnr;
  double encodeFps;
  double decodeFps;
};

// Encodes the clip to a file, decodes that same file and compares the result with the clip frame
// by frame. The clip must have the demo's size and reach the last of kShownFrames.
VariantRow RunVariant(const std::string& folder, FormatVariant variant, const std::vector<Bitmap>& clip,
                      unsigned threads) {
  const std::string name(VariantName(variant));
  const std::string path = folder + "/" + name + ".avi";
  // Set before the encoding starts and held until the function returns, so that the whole round
  // trip runs under this variant.
  const VariantForThisRun setting(variant);
  ProgressLine silent;
  const PictureList source(clip, clip.size(), kClipRate);
  const EncodeRun encoded = EncodeToAvi(source, path, kClipRate, threads, silent);
  const DecodedClip decoded = DecodeClip(path, threads);

  // Squared errors are summed over the whole clip and turned into one PSNR at the end, which is
  // not the mean of the frames' PSNRs. The sum needs 64 bits: at worst 255 * 255 for each of
  // 10,368,000 samples, about 6.7e11.
  uint64_t squares = 0;
  for (size_t i = 0; i < clip.size(); ++i) squares += SquaredErrorRgb24(clip[i], decoded.frames[i]);
  for (size_t frame : kShownFrames) {
    // Holds seven digits and the terminator; frame 22 becomes 022.
    char number[8];
    std::snprintf(number, sizeof number, "%03zu", frame);
    WritePicture(folder + "/" + name + "-frame-" + number + ".png", SideBySide(clip[frame], decoded.frames[frame]));
  }
  // The sample count is 3 * 320 * 240 * 45 = 10,368,000, and the 3ull keeps the whole product in
  // 64 bits.
  return {variant, static_cast<double>(encoded.frameBytes) / static_cast<double>(encoded.frames),
          PsnrOfSquares(squares, 3ull * kClipWidth * kClipHeight * clip.size()),
          FramesPerSecond(encoded.frames, encoded.seconds), FramesPerSecond(decoded.frames.size(), decoded.seconds)};
}

struct SpeedRow {
  double encode[2];  // one thread, all
  double decode[2];
};

// Memory to memory, so that the disk does not set the pace: the frames go
// round a short clip, and decoding takes the frames encoding made.
SpeedRow MeasureSpeed(FormatVariant variant, const std::vector<Bitmap>& pictures, unsigned threads, size_t count) {
  // Covers the encoding and decoding runs below, so all four figures of the row belong to the same
  // variant.
  const VariantForThisRun setting(variant);
  ProgressLine silent;
  const PictureList source(pictures, count, kClipRate);
  BitmapInfoHeader format;
  // Room for one round of the pictures only: 15 entries for 600 frames, or fewer when count is
  // smaller.
  std::vector<std::vector<uint8_t>> frames(std::min(pictures.size(), count));
  SpeedRow row{};
  const unsigned counts[2] = {1, threads};
  for (int i = 0; i < 2; ++i) {
    // Both runs deliver the format and the frames, and the second overwrites what the first
    // stored. Frames past the first round are timed but dropped, so memory use does not grow with
    // count.
    const EncodeRun run = EncodeFrames(
        source, counts[i], [&](const BitmapInfoHeader& proposed) { format = proposed; },
        [&](size_t frame, std::span<const uint8_t> bytes, const CodedFrameInfo&) {
          if (frame < frames.size()) frames[frame].assign(bytes.begin(), bytes.end());
        },
        silent);
    row.encode[i] = FramesPerSecond(run.frames, run.seconds);
  }
  // Built only after the encoding runs, which fill in the format and the frames it is given.
  const EncodedFrameList encoded(format, frames, count);
  for (int i = 0; i < 2; ++i) {
    // Both callbacks are empty, so nothing is done with the pictures beyond decoding and widening
    // them.
    const DecodeRun run = DecodeFrames(
        encoded, counts[i], 0, count, DecodedPicture::Widened24, [](size_t, DecodeSlot&) {}, [](size_t, DecodeSlot&) {},
        silent);
    row.decode[i] = FramesPerSecond(run.frames, run.seconds);
  }
  return row;
}

// Expects at least one frame; RunDemo leaves the call out for 0. The pictures are made once,
// outside the timed runs, and shared by the variants. With --speed-frames 10 only 10 are made.
void PrintSpeed(std::ostream& out, unsigned threads, uint32_t frames) {
  const std::vector<Bitmap> pictures = MakeClip(kSpeedWidth, kSpeedHeight, std::min(kSpeedPictures, frames));
  out << "\nSpeed at " << kSpeedWidth << "x" << kSpeedHeight << " (" << frames
      << " frames, memory to memory, decoding widened to 24 bits), frames per second:\n\n"
      << std::left << std::setw(12) << "variant" << std::right << std::setw(14) << "encode 1" << std::setw(14)
      << ("encode " + std::to_string(threads)) << std::setw(14) << "decode 1" << std::setw(14)
      << ("decode " + std::to_string(threads)) << "\n";
  for (FormatVariant variant : kAllVariants) {
    const SpeedRow row = MeasureSpeed(variant, pictures, threads, frames);
    out << std::left << std::setw(12) << VariantName(variant) << std::right << std::fixed << std::setprecision(0)
        << std::setw(14) << row.encode[0] << std::setw(14) << row.encode[1] << std::setw(14) << row.decode[0]
        << std::setw(14) << row.decode[1] << "\n";
  }
}

// The compressed clip played to its end on the simulated PC, through the
// overlay and through the VGA: both screenshots written, and how closely the
// keyed window shows what the VGA path shows.
void PrintPlayback(std::ostream& out, const std::string& folder) {
  // Opens the file RunVariant wrote for the compressed variant, so this must run after the table's
  // loop.
  const AviInput clip(folder + "/" + std::string(VariantName(FormatVariant::Compressed)) + ".avi");
  PlaybackSettings settings;
  // The last frame counts from 0, so 45 frames end at 44; an empty clip would have no last frame
  // to name.
  settings.lastFrame = clip.FrameCount() - 1;
  settings.rate = kClipRate;
  // The line is left open here. Either the overlay's error message or the description of the
  // screen completes it.
  out << "\nPlayback of " << VariantName(FormatVariant::Compressed) << ".avi to frame " << settings.lastFrame
      << " on the simulated PC: ";
  PlaybackScreen overlay;
  // An overlay that cannot play the clip does not end the demo: the reason is printed, the VGA run
  // is skipped and RunDemo carries on. A ToolError from the VGA run below is not caught here and
  // does end the command.
  try {
    overlay = PlayOnScreen(clip, settings);
  } catch (const ToolError& error) {
    out << "the overlay cannot show it (" << error.what() << ")\n";
    return;
  }
  // Everything but the path stays as it was for the overlay, so the two screens differ only by how
  // the picture reached them.
  settings.path = PlaybackPath::Vga;
  const PlaybackScreen vga = PlayOnScreen(clip, settings);
  WriteScreenshot(folder + "/overlay-screenshot.png", overlay.screen);
  WriteScreenshot(folder + "/vga-screenshot.png", vga.screen);
  // The window comes from the overlay run and marks the same area on both screens; the rest of the
  // screen does not enter the PSNR.
  out << DisplayText(overlay.screen, settings.display) << " screen, overlay board with colour key.\n"
      << "The keyed window against the VGA path (ICDecompress, 16-bit): PSNR " << std::fixed << std::setprecision(2)
      << AreaPsnr(overlay.screen, vga.screen, overlay.window) << " dB\n";
}

// Makes the clip once, sends it through each variant, then plays the compressed file and measures
// speed. The options are read before the folder is created, so a bad value leaves nothing on disk.
void RunDemo(const CommandLine& line, ToolStreams& streams) {
  ExpectOperands(line, 0);
  const std::string folder = line.Option("output").value_or("demo-out");
  const unsigned threads = ThreadsOption(line);
  const std::optional<std::string> speedOption = line.Option("speed-frames");
  const uint32_t speedFrames =
      speedOption ? ParseNumberOption("speed-frames", *speedOption, 0, kMaxSpeedFrames) : kSpeedFrames;
  // The error code is tested rather than the returned bool, which is false also when the folder
  // already exists. A second run into the same folder therefore works.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw ToolError(folder, "cannot create the folder: " + error.message());
  std::ostream& out = streams.out;

  const std::vector<Bitmap> clip = MakeClip(kClipWidth, kClipHeight, kClipFrames);
  WriteUncompressedAvi(folder + "/original.avi", clip, kClipRate);
  out << "Built-in clip: " << kClipWidth << "x" << kClipHeight << ", " << kClipFrames << " frames at "
      << FrameRateText(kClipRate) << " frames/s, 24-bit, through each variant and back with "
      << Counted(threads, "thread") << "\n(every frame through the driver; each variant set in a "
      << "private copy of system.ini, yours is not written):\n\n";
  out << std::left << std::setw(12) << "variant" << std::right << std::setw(12) << "bytes/frame" << std::setw(12)
      << "bits/pixel" << std::setw(12) << "PSNR (dB)" << std::setw(13) << "encode fps" << std::setw(13) << "decode fps"
      << "\n";
  for (FormatVariant variant : kAllVariants) {
    const VariantRow row = RunVariant(folder, variant, clip, threads);
    // setw holds for the next item only, while fixed and setprecision stay in force. That is why
    // the precision is switched to 2 for bits per pixel and PSNR and back to 0 for the speeds.
    out << std::left << std::setw(12) << VariantName(variant) << std::right << std::fixed << std::setprecision(0)
        << std::setw(12) << row.bytesPerFrame << std::setprecision(2) << std::setw(12)
        << 8.0 * row.bytesPerFrame / (kClipWidth * kClipHeight) << std::setw(12) << row.psnr << std::setprecision(0)
        << std::setw(13) << row.encodeFps << std::setw(13) << row.decodeFps << "\n";
  }

  // Needs compressed.avi, which the loop above has just written.
  PrintPlayback(out, folder);
  if (speedFrames > 0) PrintSpeed(out, threads, speedFrames);
  // The file names and frame numbers are typed out here, so a change to kShownFrames must be
  // repeated in this text.
  out << "\nWritten to " << folder << "/: original.avi (the clip, uncompressed), truncated.avi, packed.avi and\n"
      << "compressed.avi (zyuv; try 'vavirave info' and 'vavirave decode' on them), and for frames 0, 22\n"
      << "and 44 of each variant <variant>-frame-NNN.png: the original left, the decoded frame right;\n"
      << "overlay-screenshot.png and vga-screenshot.png: the monitor after playing compressed.avi.\n";
}

constexpr std::array<std::string_view, 3> kDemoOptions = {"output", "threads", "speed-frames"};

}  // namespace

// The help repeats the clip's size, rate and length, the shown frames and the speed run's defaults
// as plain text. None of it follows the constants above, so both have to be changed together.
const Command kDemoCommand = {
    "demo",
    "demo [--output DIR] [--threads N] [--speed-frames N]",
    "Run the built-in example: a generated clip through all three variants and back.",
    "Generates a 3-second 320x240 clip at 15 frames/s (moving colour bars, turning\n"
    "hues, a grey ramp, pulsing rings, a checkerboard, one-pixel lines and scrolling\n"
    "digits), encodes it through the driver in the truncated, packed and compressed\n"
    "variants into AVI files and decodes them again. Writes into DIR (default\n"
    "demo-out) original.avi, one zyuv AVI file per variant, and frames 0, 22 and 44 of\n"
    "each beside the original as PNG pictures, and prints each variant's bytes per\n"
    "frame, bits per pixel, PSNR against the original (over RGB, 5-bit channels widened\n"
    "as v<<3 | v>>2) and encode and decode frames per second. Plays compressed.avi on\n"
    "the simulated PC through the overlay board and through the VGA, writes both\n"
    "screenshots and prints the PSNR of the keyed window against the VGA picture;\n"
    "then the speed at 640x480 with one thread and with --threads (default: the\n"
    "processor cores), over --speed-frames frames (default 600; 0 leaves it out).\n",
    kDemoOptions,
    {},
    RunDemo,
};
