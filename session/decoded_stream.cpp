/*
 * Derives the writer's settings for the decoded picture from the input's header and rate.
 */
#include "session/decoded_stream.h"

#include "codec/dib_pixels.h"

AviWriterSettings DecodedStream(const AviInput& input, uint16_t depth) {
  AviWriterSettings settings;
  BitmapInfoHeader& header = settings.format.header;
  header.biWidth = input.Format().biWidth;
  header.biHeight = input.Format().biHeight;
  header.biBitCount = depth;
  // Row bytes include the DIB padding: 5 pixels at 24 bits are 15 bytes, stored as 16.
  header.biSizeImage = static_cast<uint32_t>(DibRowBytes(static_cast<uint32_t>(header.biWidth), depth) *
                                             static_cast<uint32_t>(header.biHeight));
  const FrameRate rate = input.Rate();
  settings.rate = rate.rate;
  settings.scale = rate.scale;
  return settings;
}
