// What the monitor shows: the screen, with the board's video exactly where
// the key colour lies inside the overlay's screen rectangle.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "machine/board_picture.h"
#include "machine/png_file.h"
#include "machine/screenshot.h"
#include "tests/machine/machine_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace machine_test;

constexpr uint32_t kMagenta = Colour(255, 0, 255);
constexpr int16_t kFrameWidth = 16;
constexpr int16_t kFrameHeight = 8;

// Every pixel of the test frame has its own colour.
uint16_t FrameWord(int32_t x, int32_t y) { return static_cast<uint16_t>(x << 8 | y << 4 | 0x5); }

// A window with its client area at (100, 50), a frame on the board, and the
// overlay covering client (10, 20, 160, 80): the source scaled ten times.
struct OverlayScene {
  Machine m;
  uint16_t window = 0;
  uint32_t handle = 0;

  explicit OverlayScene(DisplayMode mode, uint32_t key = 0, bool colourInfoSetsBit15 = false)
      : m(Described(mode, colourInfoSetsBit15)) {
    window = AddWindow(m, {100, 50, 320, 240}, true);
    handle = OpenBoard(m);
    const uint16_t selector = MapWindow(m);
    ProgramFrame(m, kFormatRgb, false, kFrameWidth, kFrameHeight);
    std::vector<uint16_t> words;
    for (int32_t y = 0; y < kFrameHeight; ++y) {
      for (int32_t x = 0; x < kFrameWidth; ++x) words.push_back(FrameWord(x, y));
    }
    Stream(m, selector, words);
    Point corner{10, 20};
    ClientToScreen(m, window, corner);
    ShowOverlay(m, handle, {0, 0, kFrameWidth, kFrameHeight}, {corner.x, corner.y, 160, 80},
                key != 0 ? key : ColorInfo(m, kMagenta, nullptr));
  }

  static MachineDescription Described(DisplayMode mode, bool colourInfoSetsBit15) {
    MachineDescription description;
    description.display.mode = mode;
    description.display.colourInfoSetsBit15 = colourInfoSetsBit15;
    return description;
  }

  // Paints the key the way the draw code does, into (x, y, w, h) of a context.
  void PaintKey(uint16_t target, int16_t x, int16_t y, int16_t width, int16_t height) {
    const uint16_t brush = CreateSolidBrush(m, kMagenta);
    const uint16_t hdc = GetDC(m, target);
    const uint16_t old = SelectObject(m, hdc, brush);
    BitBlt(m, hdc, x, y, width, height, 0, 0, 0, PATCOPY);
    SelectObject(m, hdc, old);
    ReleaseDC(m, target, hdc);
    DeleteObject(m, brush);
  }

  Rgb8 Video(int32_t x, int32_t y) const { return BoardRgbColour(FrameWord((x - 110) / 10, (y - 70) / 10)); }
};

// Compares every pixel of a screenshot with the screen, or with the video
// where inVideo says so; returns the first difference.
template <typename InVideo>
std::string FirstDifference(const OverlayScene& scene, const Image& shot, InVideo inVideo) {
  for (int32_t y = 0; y < shot.height; ++y) {
    for (int32_t x = 0; x < shot.width; ++x) {
      const Rgb8 expected =
          inVideo(x, y) ? scene.Video(x, y) : ShownColour(scene.m.display, PixelAt(scene.m.display, x, y));
      if (shot.At(x, y) != expected) return "at " + std::to_string(x) + "," + std::to_string(y);
    }
  }
  return "";
}

TEST(Screenshot, VideoShowsExactlyInsideTheKeyedPartOfTheOverlayInEveryMode) {
  // The key each display gets with function 30: only the bits the display
  // uses count (565's key arrives sign-extended, and one 5-5-5 driver's
  // ColorInfo sets the unused bit 15).
  struct Case {
    const char* name;
    DisplayMode mode;
    uint32_t key;
    bool colourInfoSetsBit15;
  };
  const Case cases[] = {
      {"4-bit", DisplayMode::Palette4, 13, false},     {"8-bit", DisplayMode::Palette8, 253, false},
      {"555", DisplayMode::Rgb555, 0x7C1F, false},     {"555 bit 15", DisplayMode::Rgb555, 0xFC1F, true},
      {"565", DisplayMode::Rgb565, 0xFFFFF81F, false}, {"664", DisplayMode::Rgb664, 0xFC0F, false},
      {"24-bit", DisplayMode::Rgb24, 0xFF00FF, false}, {"32-bit", DisplayMode::Rgb32, 0xFF00FF, false},
  };
  for (const Case& c : cases) {
    OverlayScene scene(c.mode, c.key, c.colourInfoSetsBit15);
    // Key over the left part of the overlay and beyond it, inside the client;
    // and on the desktop, far from the overlay.
    scene.PaintKey(scene.window, 0, 30, 60, 100);  // screen x 100-159, y 80-179
    scene.PaintKey(0, 0, 0, 20, 20);
    const Image shot = Screenshot(scene.m);
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    // The keyed part of the overlay rectangle (110-269, 70-149) is x 110-159, y 80-149.
    const auto inVideo = [](int32_t x, int32_t y) { return x >= 110 && x < 160 && y >= 80 && y < 150; };
    EXPECT_EQ(FirstDifference(scene, shot, inVideo), "") << c.name;
    EXPECT_EQ(shot.At(5, 5), (Rgb8{255, 0, 255})) << c.name << ": key outside the overlay stays key";
    EXPECT_EQ(shot.At(105, 100), (Rgb8{255, 0, 255})) << c.name << ": key left of the overlay stays key";
    EXPECT_EQ(shot.At(110, 80), scene.Video(110, 80)) << c.name << ": source row 1, column 0";
    EXPECT_TRUE(scene.m.faults.faults.empty()) << c.name;
    EXPECT_EQ(CountLive(scene.m).brushes + CountLive(scene.m).deviceContexts, 0u) << c.name;
  }
}

TEST(Screenshot, OverlayNeedsTheDisplaySwitchAndTheOverlayRegister) {
  struct Case {
    const char* name;
    uint16_t display;  // function 36 word
    uint8_t mode88;    // register 88 bits 0-1
    bool shown;
  };
  const Case cases[] = {
      {"on", 1, 1, true},
      {"display off", 0, 1, false},
      {"board idle", 1, 0, false},
  };
  for (const Case& c : cases) {
    OverlayScene scene(DisplayMode::Rgb565);
    scene.PaintKey(scene.window, 10, 20, 160, 80);
    CallWord(scene.m, scene.handle, kBoardOverlayDisplay, c.display);
    ChangeRegister(scene.m, 88, 0xFC, c.mode88);
    const Image shot = Screenshot(scene.m);
    const bool shown = c.shown;
    const auto inVideo = [shown](int32_t x, int32_t y) { return shown && x >= 110 && x < 270 && y >= 70 && y < 150; };
    EXPECT_EQ(FirstDifference(scene, shot, inVideo), "") << c.name;
  }
}

TEST(Screenshot, FullScreenVideoNeedsNoKeyAndMovesWithTheScreenRectangle) {
  OverlayScene scene(DisplayMode::Palette8);
  CallWord(scene.m, scene.handle, kBoardFullScreen, 0);
  const Image full = Screenshot(scene.m);
  EXPECT_EQ(
      FirstDifference(scene, full, [](int32_t x, int32_t y) { return x >= 110 && x < 270 && y >= 70 && y < 150; }), "");
  // Back to the keyed window, moved to the screen's corner, half-off screen.
  CallWord(scene.m, scene.handle, kBoardFullScreen, 1);
  OverlayGeometry move{8, {}, {}, {}, {-80, -40, 160, 80}};
  BoardDriverCall(scene.m, scene.handle, kBoardOverlayGeometry, &move);
  scene.PaintKey(0, 0, 0, 640, 480);
  const Image keyed = Screenshot(scene.m);
  const Rgb8 expected = BoardRgbColour(FrameWord(8, 4));
  EXPECT_EQ(keyed.At(0, 0), expected) << "screen (0, 0) is overlay (80, 40), source (8, 4)";
  EXPECT_EQ(keyed.At(80, 40), (Rgb8{255, 0, 255})) << "just past the overlay";
}

Image ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  Image picture = MakeImage(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) return {};
  return picture;
}

TEST(Screenshot, SavedPngHoldsTheSamePixels) {
  OverlayScene scene(DisplayMode::Rgb24);
  scene.PaintKey(scene.window, 10, 20, 160, 80);
  const test_support::TempFolder folder;
  const std::string path = folder.File("screenshot.png");
  std::string error;
  ASSERT_TRUE(SaveScreenshot(scene.m, path, error)) << error;
  const Image read = ReadPng(path);
  const Image shot = Screenshot(scene.m);
  EXPECT_EQ(read.width, shot.width);
  EXPECT_EQ(read.height, shot.height);
  EXPECT_TRUE(read.pixels == shot.pixels);

  EXPECT_FALSE(WritePng(shot, "/nonexistent-directory/shot.png", error));
  EXPECT_NE(error.find("/nonexistent-directory/shot.png"), std::string::npos) << error;
}

}  // namespace
