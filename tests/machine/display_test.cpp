// The display, its windows and the GDI calls of the draw code.
#include <gtest/gtest.h>

#include <vector>

#include "tests/machine/machine_test_support.h"

namespace {

using namespace machine_test;

// Drives the simulated display through its window and GDI calls, then reads the screen buffer, the
// fault list and the live counts directly to see what the calls did. A fresh Machine serves each
// test, or each case of a table, so nothing carries over. Drawing follows a fixed order: get a
// context, select a brush, paint, select the old brush back, release the context, delete the
// brush. Kept in that order it ends with no faults and nothing live, and one test breaks it on
// purpose to pin down what is recorded. Expected pixels are raw values in the mode's own format,
// or RGB after ShownColour has translated them.
constexpr uint32_t kMagenta = Colour(255, 0, 255);

// Screen size and board keep their defaults. The flag matters for 5-5-5, where ColorInfo then
// answers 0xFC1F for magenta instead of 0x7C1F.
Machine WithDisplay(DisplayMode mode, bool colourInfoSetsBit15 = false) {
  MachineDescription description;
  description.display.mode = mode;
  description.display.colourInfoSetsBit15 = colourInfoSetsBit15;
  return Machine(description);
}

TEST(Display, CapabilitiesAndPhysicalMagentaOfEveryMode) {
  struct Case {
    const char* name;
    DisplayMode mode;
    bool bit15;
    int16_t bitsPixel;
    int16_t planes;
    bool palette;
    int16_t sizePalette;
    uint32_t magenta;  // what ColorInfo gives for RGB(255, 0, 255)
  };
  // The palette modes give an index, the others packed channels. In 565, full red is 31 << 11 =
  // 0xF800 and full blue 0x1F, together 0xF81F; in 664, red is 63 << 10 = 0xFC00 and blue only
  // 0x0F. The 4-bit mode reports one bit on each of four planes, so its depth is the product of
  // both capabilities.
  const Case cases[] = {
      {"4-bit", DisplayMode::Palette4, false, 1, 4, false, 0, 13},
      {"8-bit", DisplayMode::Palette8, false, 8, 1, true, 256, 253},
      {"555", DisplayMode::Rgb555, false, 16, 1, false, 0, 0x7C1F},
      {"555 with bit 15", DisplayMode::Rgb555, true, 16, 1, false, 0, 0xFC1F},
      {"565", DisplayMode::Rgb565, false, 16, 1, false, 0, 0xF81F},
      {"664", DisplayMode::Rgb664, false, 16, 1, false, 0, 0xFC0F},
      {"24-bit", DisplayMode::Rgb24, false, 24, 1, false, 0, 0xFF00FF},
      {"32-bit", DisplayMode::Rgb32, false, 32, 1, false, 0, 0xFF00FF},
  };
  for (const Case& c : cases) {
    Machine m = WithDisplay(c.mode, c.bit15);
    const uint16_t hdc = GetDC(m, GetDesktopWindow(m));
    EXPECT_EQ(GetDeviceCaps(m, hdc, BITSPIXEL), c.bitsPixel) << c.name;
    EXPECT_EQ(GetDeviceCaps(m, hdc, PLANES), c.planes) << c.name;
    EXPECT_EQ((GetDeviceCaps(m, hdc, RASTERCAPS) & RC_PALETTE) != 0, c.palette) << c.name;
    EXPECT_EQ(GetDeviceCaps(m, hdc, SIZEPALETTE), c.sizePalette) << c.name;
    ReleaseDC(m, GetDesktopWindow(m), hdc);

    // Preset to a value that no case expects, so a ColorInfo that left the output untouched would
    // fail the second check.
    uint32_t physical = 0x88888888;
    EXPECT_EQ(ColorInfo(m, kMagenta, &physical), c.magenta) << c.name;
    EXPECT_EQ(physical, c.magenta) << c.name;
    // A magenta brush paints the pixel value that the board's key must match.
    const uint16_t brush = CreateSolidBrush(m, kMagenta);
    // Window 0 gives a context for the whole screen, so the blit at (0, 0) lands on screen pixel
    // (0, 0).
    const uint16_t screen = GetDC(m, 0);
    const uint16_t old = SelectObject(m, screen, brush);
    BitBlt(m, screen, 0, 0, 1, 1, 0, 0, 0, PATCOPY);
    // The old brush must go back before the release and the delete: releasing with a brush
    // selected, or deleting a selected one, records a fault and would fail the empty-list check
    // below.
    SelectObject(m, screen, old);
    ReleaseDC(m, 0, screen);
    DeleteObject(m, brush);
    // ColorInfo may report a bit that the mode doesn't use, as in the bit 15 case, so the mask is
    // applied before comparing with the stored pixel.
    EXPECT_EQ(PixelAt(m.display, 0, 0), c.magenta & PixelMask(c.mode)) << c.name;
    EXPECT_EQ(ShownColour(m.display, PixelAt(m.display, 0, 0)), (Rgb8{255, 0, 255})) << c.name;
    EXPECT_EQ(CountLive(m), LiveCounts{}) << c.name;
    EXPECT_TRUE(m.faults.faults.empty()) << c.name;
  }
}

TEST(Display, ScreenSizeComesFromTheDescription) {
  MachineDescription description;
  description.display.width = 800;
  description.display.height = 600;
  Machine m(description);
  EXPECT_EQ(GetSystemMetrics(m, SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(m, SM_CYSCREEN), 600);
  // The buffer holds one element per pixel without row padding, which is why other tests index it
  // as y * width + x.
  EXPECT_EQ(m.display.screen.size(), 800u * 600u);
}

TEST(Windows, ClientAreaPositionAndVisibility) {
  Machine m;
  // The rectangle is the client area in screen coordinates, as x, y, width, height. Without the
  // third argument the window starts hidden.
  const uint16_t window = AddWindow(m, {100, 50, 320, 240});
  Point corner{10, 20};
  ClientToScreen(m, window, corner);
  EXPECT_EQ(corner, (Point{110, 70}));
  const Rgb8 desktop = ShownColour(m.display, PixelAt(m.display, 150, 100));

  // The result tells whether the window was visible before the call, not whether the call worked.
  EXPECT_EQ(ShowWindow(m, window, SW_SHOW), 0) << "was hidden";
  EXPECT_EQ(ShownColour(m.display, PixelAt(m.display, 100, 50)), (Rgb8{255, 255, 255})) << "client";
  // Caption and frame lie outside the client rectangle: row 49 is just above it and column 99 just
  // left of it.
  EXPECT_EQ(ShownColour(m.display, PixelAt(m.display, 100, 49)), (Rgb8{0, 0, 128})) << "caption";
  EXPECT_EQ(ShownColour(m.display, PixelAt(m.display, 99, 50)), (Rgb8{192, 192, 192})) << "frame";
  EXPECT_EQ(ShowWindow(m, window, SW_SHOW), 1) << "was visible";
  EXPECT_EQ(ShowWindow(m, window, SW_HIDE), 1);
  EXPECT_EQ(ShownColour(m.display, PixelAt(m.display, 150, 100)), desktop);

  MoveWindow(m, window, {0, 30, 10, 10});
  // ClientToScreen adds the window's origin in place, so the point has to be reset or the earlier
  // (110, 70) would be added again.
  corner = {};
  ClientToScreen(m, window, corner);
  EXPECT_EQ(corner, (Point{0, 30}));
  // An unknown window leaves the point as it was and records the handle.
  ClientToScreen(m, 0x7777, corner);
  EXPECT_EQ(corner, (Point{0, 30}));
  EXPECT_EQ(m.faults.faults, (std::vector<MachineFault>{{FaultKind::WindowUnknown, 0x7777}}));
}

// Each change repaints only what the window covered and covers now: the
// screen then equals a whole repaint, except that drawing elsewhere (here a
// mark far from the window) stays.
TEST(Windows, AChangeRepaintsOnlyTheAreaItTouches) {
  const struct Case {
    const char* what;
    void (*change)(Machine& m, uint16_t window);
  } cases[] = {
      {"shown", [](Machine& m, uint16_t w) { ShowWindow(m, w, SW_SHOW); }},
      {"hidden", [](Machine& m, uint16_t w) { ShowWindow(m, w, SW_SHOW), ShowWindow(m, w, SW_HIDE); }},
      {"moved",
       [](Machine& m, uint16_t w) {
         ShowWindow(m, w, SW_SHOW), MoveWindow(m, w, {60, 70, 50, 40});
       }},
      {"moved off the screen edge",
       [](Machine& m, uint16_t w) {
         // Only client columns 0-29 and rows 0-9 stay on the screen (-20 + 50 = 30, -30 + 40 =
         // 10), so the repaint has to clip at the left and top edges.
         ShowWindow(m, w, SW_SHOW), MoveWindow(m, w, {-20, -30, 50, 40});
       }},
      {"moved while hidden",
       [](Machine& m, uint16_t w) {
         MoveWindow(m, w, {60, 70, 50, 40});
       }},
  };
  for (const Case& c : cases) {
    Machine m;
    // This window covers 40-139 in both directions and overlaps the changing one at 30-79, 50-89.
    // Hiding or moving the upper window must therefore bring back this one, not bare desktop.
    AddWindow(m, {40, 40, 100, 100}, true);  // under the one that changes
    const uint16_t window = AddWindow(m, {30, 50, 50, 40});
    constexpr size_t kMark = 450 * 640 + 600;  // bottom right, far from both
    m.display.screen[kMark] = 7;
    c.change(m, window);
    // Copied before RepaintScreen, which redraws everything and wipes the mark. The mark's pixel
    // is then taken over from the repaint so that it doesn't count as a difference.
    std::vector<uint32_t> shown = m.display.screen;
    EXPECT_EQ(shown[kMark], 7u) << c.what << ": drawing outside the change was lost";
    RepaintScreen(m);
    shown[kMark] = m.display.screen[kMark];
    EXPECT_EQ(shown, m.display.screen) << c.what;
  }
}

TEST(Gdi, PatcopyFillsTheClippedRectangleInClientCoordinates) {
  MachineDescription description;
  description.display.mode = DisplayMode::Rgb565;
  Machine m(description);
  const uint16_t window = AddWindow(m, {100, 50, 40, 30}, true);
  // Taken once the window is visible, so the comparison covers its caption and frame as well as
  // the desktop.
  const std::vector<uint32_t> before = m.display.screen;
  const uint16_t brush = CreateSolidBrush(m, kMagenta);
  const uint16_t hdc = GetDC(m, window);
  const uint16_t old = SelectObject(m, hdc, brush);
  EXPECT_EQ(old, kStockWhiteBrush);
  // Reaches past the client's right and bottom edges.
  EXPECT_TRUE(BitBlt(m, hdc, 30, 20, 100, 100, 0, 0, 0, PATCOPY));
  for (int32_t y = 0; y < m.display.height; ++y) {
    for (int32_t x = 0; x < m.display.width; ++x) {
      // Client (30, 20) is screen (130, 70). The blit asks for 100 by 100 pixels, but the client
      // ends before x = 100 + 40 = 140 and y = 50 + 30 = 80, which leaves 10 by 10.
      const bool inside = x >= 130 && x < 140 && y >= 70 && y < 80;
      const uint32_t expected = inside ? 0xF81F : before[size_t(y) * size_t(m.display.width) + size_t(x)];
      ASSERT_EQ(PixelAt(m.display, x, y), expected) << "at " << x << "," << y;
    }
  }
  EXPECT_FALSE(BitBlt(m, hdc, 0, 0, 1, 1, 0, 0, 0, 0x00CC0020)) << "SRCCOPY is not supported";
  ShowWindow(m, window, SW_HIDE);
  const std::vector<uint32_t> hidden = m.display.screen;
  // Painting into a hidden window still reports success and records no fault, so the result
  // doesn't tell whether a pixel changed.
  EXPECT_TRUE(BitBlt(m, hdc, 0, 0, 40, 30, 0, 0, 0, PATCOPY));
  EXPECT_EQ(m.display.screen, hidden) << "a hidden window draws nothing";
  SelectObject(m, hdc, old);
  ReleaseDC(m, window, hdc);
  DeleteObject(m, brush);
  EXPECT_EQ(m.faults.faults, (std::vector<MachineFault>{{FaultKind::UnsupportedRasterOperation, 0x00CC0020}}));
  EXPECT_EQ(CountLive(m), LiveCounts{});
}

TEST(Gdi, LeaksAndMisuseAreVisible) {
  Machine m;
  const uint16_t window = AddWindow(m, {0, 20, 50, 50}, true);
  const uint16_t brush = CreateSolidBrush(m, kMagenta);
  const uint16_t hdc = GetDC(m, window);
  SelectObject(m, hdc, brush);
  EXPECT_FALSE(DeleteObject(m, brush)) << "still selected";
  // A context can only be released with the window it was taken for. The refused call leaves it
  // live, as the counts on the next line show.
  EXPECT_EQ(ReleaseDC(m, 0, hdc), 0) << "not the desktop's context";
  EXPECT_EQ(CountLive(m), (LiveCounts{0, 1, 1, 0}));
  // This release succeeds although the brush is still selected. It records a fault, but it also
  // ends the selection, and that lets the later DeleteObject succeed.
  EXPECT_EQ(ReleaseDC(m, window, hdc), 1);
  EXPECT_EQ(ReleaseDC(m, window, hdc), 0) << "released twice";
  EXPECT_EQ(SelectObject(m, 0x4444, brush), 0);
  EXPECT_EQ(GetDC(m, 0x5555), 0);
  EXPECT_EQ(CountLive(m), (LiveCounts{0, 1, 0, 0})) << "the brush was never deleted";
  EXPECT_TRUE(DeleteObject(m, brush));
  EXPECT_FALSE(DeleteObject(m, brush));
  // Faults appear in call order, each with the handle concerned. For the release with an object
  // selected that is the brush, not the context.
  EXPECT_EQ(m.faults.faults, (std::vector<MachineFault>{{FaultKind::DeleteSelectedObject, brush},
                                                        {FaultKind::DeviceContextUnknown, hdc},
                                                        {FaultKind::ReleaseWithObjectSelected, brush},
                                                        {FaultKind::DeviceContextUnknown, hdc},
                                                        {FaultKind::DeviceContextUnknown, 0x4444},
                                                        {FaultKind::WindowUnknown, 0x5555},
                                                        {FaultKind::ObjectUnknown, brush}}));

  // A count of 0 makes the very next call of that service fail. Both calls would otherwise
  // succeed, and a failed one must leave nothing live.
  FailAfter(m.failures, Service::GetDC, 0);
  FailAfter(m.failures, Service::CreateSolidBrush, 0);
  EXPECT_EQ(GetDC(m, 0), 0);
  EXPECT_EQ(CreateSolidBrush(m, kMagenta), 0);
  EXPECT_EQ(CountLive(m), LiveCounts{});
}

TEST(Gdi, DrawImageMapsColoursToTheDisplay) {
  Machine m;  // 8-bit palette: colours go to the nearest static entry
  const uint16_t window = AddWindow(m, {10, 30, 4, 1}, true);
  // Six pixels go into a client area four wide, so the last two must be clipped.
  Image picture = MakeImage(6, 1);
  picture.pixels = {{255, 0, 255}, {250, 5, 250}, {0, 0, 0}, {255, 255, 255}, {1, 2, 3}, {4, 5, 6}};
  const uint16_t hdc = GetDC(m, window);
  DrawImage(m, hdc, 0, 0, picture);
  ReleaseDC(m, window, hdc);
  // (250, 5, 250) isn't a palette colour and shares entry 253 with pure magenta as its nearest
  // match.
  const uint32_t expected[] = {253, 253, 0, 255};
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(m.display, 10 + x, 30), expected[x]) << "pixel " << x;
  // Column 14 is the first one right of the client area (10-13). The fifth picture pixel, (1, 2,
  // 3), would come out there as black, entry 0, if it weren't clipped.
  EXPECT_NE(PixelAt(m.display, 14, 30), 0u) << "clipped to the client area";
}

}  // namespace
