// One picture of frame_cases.h through one compressor, as a program codes
// it: propose the zyuv format, size the buffer, compress, propose the RGB
// format, decompress. The reference program (hosted driver) and the Wine
// test (the DLL under msvfw32) both run this, so their bytes compare one to
// one.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "win32/tests/frame_cases.h"

struct CodedFrame {
  std::vector<uint8_t> compressedHeader;
  std::vector<uint8_t> compressed;
  std::vector<uint8_t> decompressedHeader;
  std::vector<uint8_t> decompressed;
  // The first call that failed, with its result; empty when none did.
  std::string failure;
};

// The picture of a case with its header and a full palette after it, as a
// program hands them to ICCompress.
template <typename Header>
struct FrameInput {
  struct Format {
    Header header;
    uint32_t colours[kPaletteEntries];
  } format{};
  std::vector<uint8_t> pixels;
};

template <typename Header>
FrameInput<Header> MakeFrameInput(const FrameCase& c) {
  FrameInput<Header> frame;
  Header& header = frame.format.header;
  header.biSize = kHeaderBytes;
  header.biWidth = c.width;
  header.biHeight = c.height;
  header.biPlanes = 1;
  header.biBitCount = c.bitCount;
  for (int i = 0; i < kPaletteEntries; ++i) frame.format.colours[i] = PaletteEntry(i);
  frame.pixels.resize(DibBytes(c));
  for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = PictureByte(i, DibStride(c.width, c.bitCount));
  return frame;
}

// `Codec` offers the ICM calls over one open compressor, on the platform's
// own BITMAPINFOHEADER (`Header`).
template <typename Header, typename Codec>
CodedFrame CodeFrame(Codec& codec, const FrameCase& c) {
  FrameInput<Header> frame = MakeFrameInput<Header>(c);
  auto& input = frame.format;
  std::vector<uint8_t>& pixels = frame.pixels;

  CodedFrame coded;
  auto failed = [&](const char* call, long result) {
    coded.failure = std::string(call) + " answered " + std::to_string(result);
    return coded;
  };
  auto bytesOf = [](const Header& header) {
    std::vector<uint8_t> bytes(kHeaderBytes);
    std::memcpy(bytes.data(), &header, kHeaderBytes);
    return bytes;
  };

  Header zyuv{};
  if (long r = codec.CompressGetFormat(&input.header, &zyuv); r != 0) return failed("ICCompressGetFormat", r);
  const long size = codec.CompressGetSize(&input.header, &zyuv);
  if (size <= 0) return failed("ICCompressGetSize", size);
  if (long r = codec.CompressBegin(&input.header, &zyuv); r != 0) return failed("ICCompressBegin", r);
  coded.compressed.assign(static_cast<size_t>(size) + kSlackBytes, kSentinel);
  if (long r = codec.Compress(&zyuv, coded.compressed.data(), &input.header, pixels.data()); r != 0)
    return failed("ICCompress", r);
  if (long r = codec.CompressEnd(); r != 0) return failed("ICCompressEnd", r);
  coded.compressedHeader = bytesOf(zyuv);

  Header rgb{};
  if (long r = codec.DecompressGetFormat(&zyuv, &rgb); r != 0) return failed("ICDecompressGetFormat", r);
  if (long r = codec.DecompressBegin(&zyuv, &rgb); r != 0) return failed("ICDecompressBegin", r);
  const uint32_t rgbBytes = DibStride(rgb.biWidth, rgb.biBitCount) * static_cast<uint32_t>(rgb.biHeight);
  coded.decompressed.assign(rgbBytes + kSlackBytes, kSentinel);
  if (long r = codec.Decompress(&zyuv, coded.compressed.data(), &rgb, coded.decompressed.data()); r != 0)
    return failed("ICDecompress", r);
  if (long r = codec.DecompressEnd(); r != 0) return failed("ICDecompressEnd", r);
  coded.decompressedHeader = bytesOf(rgb);
  return coded;
}
