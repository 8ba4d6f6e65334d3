/*
 * Composes the monitor's picture in two passes without changing the machine. The first turns every
 * screen pixel into its shown colour; the second, when the board is present and its overlay is
 * shown, replaces pixels in the overlay's rectangle with scaled video.
 */
#include "machine/screenshot.h"

#include "machine/board_picture.h"
#include "machine/machine.h"
#include "machine/png_file.h"

namespace machine {
namespace {

// The source pixel shown at screen pixel (x, y) of the overlay's rectangle.
Rgb8 VideoAt(const Image& picture, const Rect& source, const Rect& screen, int32_t x, int32_t y) {
  if (source.width <= 0 || source.height <= 0) return {};
  // Multiplying before dividing keeps the scale exact: source width 320 on screen width 640 maps
  // offset 5 to 1600 / 640 = 2. The divisor is above 0, as the caller's loops are empty for an
  // empty rectangle.
  const int64_t sx = source.x + int64_t{x - screen.x} * source.width / screen.width;
  const int64_t sy = source.y + int64_t{y - screen.y} * source.height / screen.height;
  if (sx < 0 || sy < 0 || sx >= picture.width || sy >= picture.height) return {};
  return picture.At(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
}

}  // namespace

Image Screenshot(const Machine& machine) {
  const Display& display = machine.display;
  Image shot = MakeImage(display.width, display.height);
  for (int32_t y = 0; y < display.height; ++y) {
    for (int32_t x = 0; x < display.width; ++x)
      shot.pixels[size_t(y) * size_t(display.width) + size_t(x)] = ShownColour(display, PixelAt(display, x, y));
  }
  const Board& board = machine.board;
  const OverlayState& overlay = board.overlay;
  if (!machine.description.board.present || !OverlayShown(board)) return shot;
  if (!overlay.fullScreen && !overlay.keySet) return shot;
  const Image picture = BoardPicture(board);
  const Rect& screen = overlay.screenRect;
  const uint32_t mask = PixelMask(display.mode);
  const Span columns = ClipSpan(screen.x, screen.width, 0, display.width);
  // Clipping only limits the loops. VideoAt still gets the whole rectangle, so an overlay starting
  // at x = -20 shows at column 0 the video for offset 20.
  const Span rows = ClipSpan(screen.y, screen.height, 0, display.height);
  for (int32_t y = rows.first; y < rows.last; ++y) {
    for (int32_t x = columns.first; x < columns.last; ++x) {
      // Both sides are masked so that unused bits cannot spoil a match: under a mask of 0x7FFF,
      // 0xFC1F equals 0x7C1F.
      const bool keyed = (PixelAt(display, x, y) & mask) == (overlay.key & mask);
      if (overlay.fullScreen || keyed)
        shot.pixels[size_t(y) * size_t(display.width) + size_t(x)] = VideoAt(picture, overlay.sourceRect, screen, x, y);
    }
  }
  return shot;
}

bool SaveScreenshot(const Machine& machine, const std::string& path, std::string& error) {
  return WritePng(Screenshot(machine), path, error);
}

}  // namespace machine
