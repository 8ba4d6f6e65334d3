// "play": a zyuv AVI file played on the simulated PC, through the overlay
// board or the VGA, and a screenshot of what the monitor shows.
#include <array>
#include <string>

#include "cli/command.h"
#include "cli/damage/damage_summary.h"
#include "cli/files/output_rules.h"
#include "cli/play/screen_playback.h"
#include "cli/play/screenshots.h"
#include "media/common/counted.h"
#include "media/common/tool_error.h"
#include "session/avi_input.h"

namespace {

// The displays people had beside the board: 256 colours, high colour of
// either layout, true colour.
machine::DisplayMode DisplayOption(const CommandLine& line) {
  // The value is compared as text, so "024" or "16" is refused like any unknown word.
  const std::string value = line.Option("display").value_or("24");
  if (value == "8") return machine::DisplayMode::Palette8;
  if (value == "555") return machine::DisplayMode::Rgb555;
  if (value == "565") return machine::DisplayMode::Rgb565;
  if (value == "24") return machine::DisplayMode::Rgb24;
  throw UsageError("--display takes 8, 555, 565 or 24, not '" + value + "'");
}

// Checks the options and the output path before it opens the input, so a usage mistake costs no
// playback. The screenshot is written before damage is reported, so a damaged clip can leave a
// picture and still end in an error.
void RunPlay(const CommandLine& line, ToolStreams& streams) {
  ExpectOperands(line, 1);
  const std::string& inputPath = line.operands[0];
  const std::string& output = line.RequiredOption("screenshot");
  PlaybackSettings settings;
  settings.display = DisplayOption(line);
  settings.path = line.Flag("vga") ? PlaybackPath::Vga : PlaybackPath::Overlay;
  CheckOutput(output, {inputPath}, line.Flag("force"));

  const AviInput input(inputPath);
  const size_t frames = input.FrameCount();
  // An empty stream has to stop here, since frames - 1 below would wrap round to the largest
  // size_t. The message names the damage when the reader listed problems.
  if (frames == 0) {
    throw ToolError(inputPath, input.Contents().problems.empty() ? "the video stream has no frames"
                                                                 : DamageSummary(input.Contents()));
  }
  const std::optional<std::string> frameOption = line.Option("frame");
  settings.lastFrame = frames - 1;
  if (frameOption) {
    // The parser's upper bound is just a wide limit; the clip's own length is tested next. With 24
    // frames, --frame 23 passes and --frame 24 is refused with the range 0 to 23.
    settings.lastFrame = ParseNumberOption("frame", *frameOption, 0, UINT32_MAX);
    if (settings.lastFrame >= frames) {
      // What the file holds is no fault of the command line: bad input, as decode has it.
      throw ToolError(inputPath, "has " + Counted(frames, "frame") + "; --frame takes " +
                                     (frames == 1 ? "0 only" : "0 to " + std::to_string(frames - 1)));
    }
  }
  // The overlay path hands this rate to ICDrawBegin; the VGA path does not read it.
  settings.rate = input.Rate();

  const PlaybackScreen played = PlayOnScreen(input, settings);
  WriteScreenshot(output, played.screen);
  const machine::Rect& w = played.window;
  // The count printed here can be below lastFrame + 1, because frames for which the reader returns
  // nothing are skipped and not counted.
  streams.out << output << ": " << (settings.path == PlaybackPath::Vga ? "VGA" : "overlay") << " playback of "
              << inputPath << ", " << Counted(played.framesDrawn, "frame") << " drawn, on a "
              << DisplayText(played.screen, settings.display) << " screen, window at " << w.x << "," << w.y << " size "
              << w.width << "x" << w.height << "\n";
  // Playback ended before lastFrame. The count separates a window that never received a picture
  // from one still holding the last good frame.
  if (!played.stoppedBy.empty()) {
    throw ToolError(inputPath,
                    played.stoppedBy + (played.framesDrawn == 0 ? "; the screenshot shows no frame"
                                                                : "; the screenshot shows the frame before"));
  }
  // Playback reached lastFrame, yet the file may have damage elsewhere. That is still an error,
  // but the message says which frame the screenshot shows, numbered among the frames that were
  // read intact.
  const std::string damage = DamageSummary(input.Contents());
  if (!damage.empty()) {
    throw ToolError(inputPath, damage + "; the screenshot shows frame " + std::to_string(settings.lastFrame) +
                                   " of the frames read intact");
  }
}

// Options take a value and flags take none. The spellings must match those that RunPlay and
// DisplayOption ask for, without the dashes.
constexpr std::array<std::string_view, 3> kOptions = {"screenshot", "frame", "display"};
constexpr std::array<std::string_view, 2> kFlags = {"vga", "force"};

}  // namespace

// The usage line and the help repeat by hand what the code above accepts, including the default
// display of 24. A new option or display value has to be added to these texts as well as to the
// arrays and the parsing.
const Command kPlayCommand = {
    "play",
    "play IN.avi --screenshot OUT.png [--frame N] [--display 8|555|565|24] [--vga] [--force]",
    "Play a zyuv AVI file on the simulated PC and save what the monitor shows.",
    "The simulated PC has the overlay board and a display of --display: 8 (256\n"
    "colours), 555 or 565 (high colour) or 24 (true colour, the default); its screen\n"
    "is 640x480, or the next usual size that holds the clip. The playback window's\n"
    "client area, as large as the frames, sits in the middle of the screen.\n"
    "Frames 0 to N are drawn in order (--frame N, from 0; by default the last, so the\n"
    "clip plays to its end), and OUT.png (.bmp for a BMP file) receives the monitor\n"
    "after frame N:\n"
    "  without --vga  through the driver's draw handler: the board shows the video\n"
    "                 where the driver painted the window in the colour key\n"
    "  --vga          each frame decompressed by the driver to 16-bit RGB and drawn\n"
    "                 into the window as a bitmap\n"
    "The overlay needs the driver's Playback setting (system.ini) to allow it; the\n"
    "default does. A damaged file plays as far as it is intact: a damaged frame ends\n"
    "playback, the screenshot shows the frame before it, and the exit status is 1\n"
    "with the damage named. --force replaces OUT if it exists.\n",
    kOptions,
    kFlags,
    RunPlay,
};
