// "play" end to end: a zyuv clip of each variant on the simulated PC,
// through the overlay and through the VGA, compared as the monitor shows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "cli/quality/picture_quality.h"
#include "media/image/picture_files.h"
#include "media/image/rgb24.h"
#include "session/variant_names.h"
#include "tests/tools/tool_test.h"

namespace {

constexpr uint16_t kWidth = 98;       // not a multiple of 4: the frames hold
constexpr uint16_t kShownWidth = 96;  // the whole groups of four
constexpr uint16_t kHeight = 64;
constexpr uint32_t kFrames = 4;
// The board shows 8-bit samples of the decoded Y, U and V; the VGA path
// keeps 5 bits of each channel, so the two agree only to that precision.
constexpr double kOverlayAgainstVgaFloor = 28.0;

struct Area {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where play says the window's client area is.
Area WindowOf(const std::string& out) {
  Area area;
  const size_t at = out.find("window at ");
  if (at == std::string::npos ||
      std::sscanf(out.c_str() + at, "window at %d,%d size %dx%d", &area.x, &area.y, &area.width, &area.height) != 4) {
    ADD_FAILURE() << "no window in: " << out;
  }
  return area;
}

// The area of a screenshot (any depth) as a 24-bit bitmap of its own.
Bitmap Cut(const Bitmap& screen, const Area& area) {
  Bitmap cut = MakeBitmap(static_cast<uint16_t>(area.width), static_cast<uint16_t>(area.height), 24);
  const uint64_t from = DibRowBytes(screen.width, 24);
  const uint64_t to = DibRowBytes(cut.width, 24);
  for (int y = 0; y < area.height; ++y) {
    const uint64_t screenRow = static_cast<uint64_t>(screen.height - 1 - (area.y + y));
    const uint64_t cutRow = static_cast<uint64_t>(area.height - 1 - y);
    std::copy_n(screen.pixels.begin() + static_cast<ptrdiff_t>(screenRow * from + 3u * static_cast<uint64_t>(area.x)),
                3 * area.width, cut.pixels.begin() + static_cast<ptrdiff_t>(cutRow * to));
  }
  return cut;
}

// The screen with the area painted black: what lies outside it.
Bitmap Outside(Bitmap screen, const Area& area) {
  const uint64_t stride = DibRowBytes(screen.width, 24);
  for (int y = area.y; y < area.y + area.height; ++y) {
    const uint64_t row = static_cast<uint64_t>(screen.height - 1 - y);
    std::fill_n(screen.pixels.begin() + static_cast<ptrdiff_t>(row * stride + 3u * static_cast<uint64_t>(area.x)),
                3 * area.width, uint8_t{0});
  }
  return screen;
}

class PlayCommandTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    WriteRgbAvi(File("clip.avi"), TestClip(kWidth, kHeight, kFrames));
  }

  // The clip encoded by the tool in `variant`.
  std::string Encoded(const std::string& variant) {
    const std::string path = File(variant + ".avi");
    const ToolRun run = RunWith({"encode", File("clip.avi"), "-o", path, "--variant", variant, "--force", "--quiet"});
    EXPECT_EQ(run.status, 0) << run.err;
    return path;
  }

  struct Shot {
    Bitmap screen;
    Area window;
  };
  Shot Play(const std::vector<std::string>& args) {
    const std::string output = File("shot.png");
    std::vector<std::string> command = {"play", "--screenshot", output, "--force"};
    command.insert(command.end(), args.begin(), args.end());
    const ToolRun run = RunWith(command);
    EXPECT_EQ(run.status, 0) << CommandText(command) << run.err;
    return {ToRgb24(ReadPicture(output)), WindowOf(run.out)};
  }
};

TEST_F(PlayCommandTest, OverlayShowsInTheKeyedWindowWhatTheVgaPathShows) {
  for (const FormatVariant variant : kAllVariants) {
    const std::string name(VariantName(variant));
    const std::string clip = Encoded(name);
    // The VGA path draws exactly what decode makes of the frame.
    ASSERT_EQ(RunWith({"decode", clip, "-o", File("frame.png"), "--frame", "2", "--force"}).status, 0);
    const Bitmap decoded = ToRgb24(ReadPicture(File("frame.png")));
    const Shot vga = Play({clip, "--vga", "--frame", "2"});
    const Area picture{vga.window.x, vga.window.y, kShownWidth, kHeight};
    EXPECT_EQ(vga.window.width, kShownWidth) << name;
    EXPECT_TRUE(Cut(vga.screen, picture).pixels == Cut(decoded, {0, 0, kShownWidth, kHeight}).pixels) << name;

    for (const char* display : {"24", "565", "555", "8"}) {
      const Shot overlay = Play({clip, "--frame", "2", "--display", display});
      const double psnr = PsnrRgb(Cut(overlay.screen, picture), Cut(vga.screen, picture));
      std::printf("[ play     ] %-10s on display %-3s: overlay against VGA %.2f dB\n", name.c_str(), display, psnr);
      // Outside the window the two paths leave the same desktop and frame.
      const Shot vgaHere = Play({clip, "--vga", "--frame", "2", "--display", display});
      EXPECT_TRUE(Outside(overlay.screen, overlay.window).pixels == Outside(vgaHere.screen, vgaHere.window).pixels)
          << name << " on " << display;
      // The video shows through the key on every display: an unkeyed window
      // would stay white, a wrong frame would fall far below the floor.
      EXPECT_GE(psnr, kOverlayAgainstVgaFloor) << name << " on display " << display;
    }
  }
}

TEST_F(PlayCommandTest, ByDefaultTheClipPlaysToItsLastFrame) {
  const std::string clip = Encoded("compressed");
  const Shot last = Play({clip, "--frame", std::to_string(kFrames - 1)});
  const Shot first = Play({clip, "--frame", "0"});
  const Shot played = Play({clip});
  EXPECT_TRUE(played.screen.pixels == last.screen.pixels);
  EXPECT_FALSE(played.screen.pixels == first.screen.pixels);
}

TEST_F(PlayCommandTest, WhatCannotBePlayedIsReported) {
  const std::string clip = Encoded("packed");
  // A file cut inside its last frame plays the frames before it.
  std::vector<uint8_t> bytes = ReadFileBytes(clip);
  bytes.resize(bytes.size() - FrameBytesOccupied(FormatVariant::Packed, kWidth, kHeight) / 2 - 200);
  WriteFileAtomically(File("cut.avi"), bytes);
  WriteFileAtomically(File("existing.png"), std::vector<uint8_t>{1, 2, 3});
  // A frame shorter than its format, after a whole one.
  const std::vector<uint8_t> whole(FrameBytesOccupied(FormatVariant::Packed, kShownWidth, kHeight), 0x88);
  WriteAvi(File("short.avi"), ZyuvFormat(FormatVariant::Packed, kShownWidth, kHeight),
           {whole, std::vector<uint8_t>(100, 0x88)});
  const struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"play", File("clip.avi"), "--screenshot", File("a.png")}, 1, "not zyuv"},
      {{"play", clip, "--screenshot", File("a.png"), "--frame", "4"}, 1, "--frame takes 0 to 3"},
      {{"play", clip, "--screenshot", File("a.png"), "--display", "16"}, 2, "--display takes 8, 555, 565 or 24"},
      {{"play", clip}, 2, "--screenshot"},
      {{"play", clip, "--screenshot", File("existing.png")}, 1, "--force"},
      {{"play", clip, "--screenshot", clip, "--force"}, 1, "input"},
      {{"play", File("cut.avi"), "--screenshot", File("cut.png")}, 1, "truncated"},
      {{"play", File("short.avi"), "--screenshot", File("s.png"), "--force"}, 1, "frame 1"},
      {{"play", File("short.avi"), "--screenshot", File("s.png"), "--force", "--vga"}, 1, "frame 1"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunWith(c.args);
    EXPECT_EQ(run.status, c.status) << CommandText(c.args) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << CommandText(c.args) << run.err;
    EXPECT_EQ(Lines(run.err), c.status == 2 ? 2u : 1u) << CommandText(c.args) << run.err;
  }
  EXPECT_EQ(ReadFileBytes(File("existing.png")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(std::filesystem::exists(File("a.png")));
  // The cut file's screenshot is that of the intact file's frame before the cut.
  const Bitmap cut = ToRgb24(ReadPicture(File("cut.png")));
  EXPECT_TRUE(cut.pixels == Play({clip, "--frame", std::to_string(kFrames - 2)}).screen.pixels);
}

TEST_F(PlayCommandTest, TheOverlayFollowsThePlaybackSettingAndTheVgaPathAlwaysPlays) {
  const std::string clip = Encoded("truncated");
  WriteSystemIni("[VAVIRAVE.DRV]\nPlayback=0\n");
  const ToolRun overlay = RunWith({"play", clip, "--screenshot", File("o.png")});
  EXPECT_EQ(overlay.status, 1);
  EXPECT_NE(overlay.err.find("--vga"), std::string::npos) << overlay.err;
  EXPECT_NE(overlay.err.find(File("windows/system.ini")), std::string::npos) << overlay.err;
  EXPECT_FALSE(std::filesystem::exists(File("o.png")));
  EXPECT_EQ(RunWith({"play", clip, "--screenshot", File("v.png"), "--vga"}).status, 0);
}

}  // namespace
