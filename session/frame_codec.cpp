// The boundary between the tool and the driver: the tool's records become
// the driver's here and nowhere else.
#include "session/frame_codec.h"
#include "media/common/counted.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "driver/module/module_image.h"
#include "media/avi/avi_reader.h"
#include "media/common/tool_error.h"
#include "media/image/widen_rows.h"
#include "session/driver_header.h"
#include "session/variant_names.h"
#include "vfw/icm.h"

namespace {

constexpr DWORD kCompressorType = mmioFOURCC('v', 'i', 'd', 'c');
constexpr uint32_t kMaxSide = 65535;
// The 16-bit rows DecompressRows has the driver decode at a time: small
// enough to be in the first-level cache still when they are stored.
constexpr uint64_t kBandBytes = 32 * 1024;

bool SameHeader(const BITMAPINFOHEADER& a, const BITMAPINFOHEADER& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Size(int64_t width, int64_t height) { return std::to_string(width) + "x" + std::to_string(height); }

std::string ErrorName(LRESULT result) {
  switch (result) {
    case ICERR_BADFORMAT: return "ICERR_BADFORMAT";
    case ICERR_MEMORY: return "ICERR_MEMORY";
    case ICERR_ERROR: return "ICERR_ERROR";
    default: return "error " + std::to_string(result);
  }
}

// "uncompressed 24-bit" or "'cvid'", for messages.
std::string FormatName(const BitmapInfoHeader& format) {
  if (format.biCompression == kBiRgb) return "uncompressed " + std::to_string(format.biBitCount) + "-bit";
  return "'" + FourCCText(format.biCompression) + "'";
}

uint16_t GroupWidth(uint16_t width) { return static_cast<uint16_t>(width & ~(kPixelsPerGroup - 1)); }

// Room for a frame of any variant, whichever the driver's setting names.
uint64_t LargestFrame(uint16_t width, uint16_t height, LRESULT statedSize) {
  uint64_t largest = static_cast<uint64_t>(std::max<LRESULT>(statedSize, 0));
  for (FormatVariant variant : kAllVariants) largest = std::max(largest, FrameBytesOccupied(variant, width, height));
  return largest;
}

}  // namespace

// The header the driver reads a colour table behind: always 256 entries, so
// that no pixel index leads the driver past the record.
struct DriverInput {
  BITMAPINFOHEADER header;
  uint8_t colours[kColourTableBytes];
};

struct CodecSession::Driver {
  vfw::DriverManager manager;
  vfw::Compressor* compressor = nullptr;
  vfw::Compressor* decompressor = nullptr;

  bool compressing = false;
  DriverInput compressInput{};
  BITMAPINFOHEADER compressOutput{};
  uint16_t pictureWidth = 0;  // before cropping
  uint64_t frameCapacity = 0;

  bool decompressing = false;
  BITMAPINFOHEADER decompressInput{};
  BITMAPINFOHEADER decompressOutput{};
  FormatVariant decompressVariant = FormatVariant::Compressed;

  ~Driver() {
    if (compressing) vfw::ICCompressEnd(compressor);
    if (decompressing) vfw::ICDecompressEnd(decompressor);
    if (compressor != nullptr) vfw::ICClose(compressor);
    if (decompressor != nullptr) vfw::ICClose(decompressor);
  }
};

CodecSession::CodecSession() : driver_(std::make_unique<Driver>()) {
  Driver& d = *driver_;
  if (!d.manager.Install(kVaviraveModule)) throw ToolError(kVaviraveModule.fileName, "the driver cannot be installed");
  d.compressor = vfw::ICOpen(d.manager, kCompressorType, kFourccZyuv, ICMODE_COMPRESS);
  d.decompressor = vfw::ICOpen(d.manager, kCompressorType, kFourccZyuv, ICMODE_DECOMPRESS);
  if (d.compressor == nullptr || d.decompressor == nullptr) {
    throw ToolError(kVaviraveModule.fileName, "the driver cannot be opened");
  }
}

CodecSession::~CodecSession() = default;

void CodecSession::BeginCompression(const PictureShape& picture) {
  Driver& d = *driver_;
  // Another shape, or the same shape at another depth, is a new sequence.
  if (d.compressing && d.pictureWidth == picture.width && d.compressInput.header.biHeight == picture.height &&
      d.compressInput.header.biBitCount == picture.bitCount) {
    return;
  }
  if (d.compressing) vfw::ICCompressEnd(d.compressor);
  d.compressing = false;
  if (picture.width < kPixelsPerGroup) {
    throw FormatError("picture is " + Counted(picture.width, "pixel") + " wide; a zyuv frame needs at least 4");
  }
  // The driver proposes a width rounded down to whole groups and then
  // refuses that format beside the wider input, so it is given the picture
  // cut to whole groups: the columns it would drop anyway.
  const uint16_t width = GroupWidth(picture.width);
  BitmapInfoHeader input;
  input.biWidth = width;
  input.biHeight = picture.height;
  input.biBitCount = picture.bitCount;
  input.biSizeImage = static_cast<uint32_t>(DibRowBytes(width, picture.bitCount) * picture.height);
  input.biClrUsed = picture.bitCount == 8 ? kColourTableEntries : 0;
  d.compressInput.header = ToDriver(input);
  d.pictureWidth = picture.width;

  const LRESULT proposed = vfw::ICCompressGetFormat(d.compressor, &d.compressInput.header, &d.compressOutput);
  if (proposed != ICERR_OK) {
    throw FormatError("the driver does not compress " + Size(picture.width, picture.height) + " " +
                      std::to_string(picture.bitCount) + "-bit pictures (" + ErrorName(proposed) + ")");
  }
  const LRESULT begun = vfw::ICCompressBegin(d.compressor, &d.compressInput.header, &d.compressOutput);
  if (begun != ICERR_OK) {
    vfw::ICCompressEnd(d.compressor);  // a failed Begin may still count
    throw FormatError("the driver cannot begin compressing " + Size(width, picture.height) + " frames (" +
                      ErrorName(begun) + ")");
  }
  d.compressing = true;
  d.frameCapacity = LargestFrame(width, picture.height,
                                 vfw::ICCompressGetSize(d.compressor, &d.compressInput.header, &d.compressOutput));
  if (width != picture.width) cropped_.resize(input.biSizeImage);
}

BitmapInfoHeader CodecSession::ProposedFormat(const PictureShape& picture) {
  BeginCompression(picture);
  return FromDriver(driver_->compressOutput);
}

CodedFrameInfo CodecSession::Compress(const Bitmap& picture, std::vector<uint8_t>& frame, uint32_t frameNumber) {
  if (picture.pixels.size() < DibRowBytes(picture.width, picture.bitCount) * picture.height) {
    throw std::invalid_argument("CodecSession::Compress: the bitmap holds fewer pixels than its size");
  }
  BeginCompression(ShapeOf(picture));
  Driver& d = *driver_;
  const uint8_t* pixels = picture.pixels.data();
  const uint16_t width = GroupWidth(picture.width);
  if (width != picture.width) {
    const uint64_t from = DibRowBytes(picture.width, picture.bitCount);
    const uint64_t to = DibRowBytes(width, picture.bitCount);
    for (uint64_t row = 0; row < picture.height; ++row) {
      std::memcpy(cropped_.data() + row * to, pixels + row * from, static_cast<size_t>(to));
    }
    pixels = cropped_.data();
  }
  if (picture.bitCount == 8) {
    std::copy_n(picture.colourTable.begin(), std::min(picture.colourTable.size(), kColourTableBytes),
                d.compressInput.colours);
  }
  frame.resize(d.frameCapacity);
  DWORD chunkCode = 0;
  DWORD flags = 0;
  const LRESULT result = vfw::ICCompress(d.compressor, 0, &d.compressOutput, frame.data(), &d.compressInput.header,
                                         const_cast<uint8_t*>(pixels), &chunkCode, &flags,
                                         static_cast<LONG>(frameNumber), 0, 0, nullptr, nullptr);
  CodedFrameInfo info;
  if (result != ICERR_OK || !VariantOfBitCount(d.compressOutput.biBitCount, info.variant)) {
    throw FormatError("the driver refused the frame (" + ErrorName(result) + ")");
  }
  frame.resize(FrameBytesOccupied(info.variant, width, picture.height));
  if ((chunkCode & 0xFFFF) != 0) {
    info.chunkCode[0] = static_cast<char>(chunkCode & 0xFF);
    info.chunkCode[1] = static_cast<char>(chunkCode >> 8 & 0xFF);
  }
  info.keyframe = (flags & AVIIF_KEYFRAME) != 0;
  return info;
}

namespace {

// A zyuv format as the driver is given it: the 40-byte header alone. The
// formats carry no colour table, and the driver copies biSize + 4 x
// biClrUsed bytes of whatever header it is handed.
BITMAPINFOHEADER DriverFrameFormat(const BitmapInfoHeader& format) {
  BITMAPINFOHEADER header = ToDriver(format);
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biClrUsed = 0;
  header.biClrImportant = 0;
  header.biSizeImage = 0;
  return header;
}

}  // namespace

std::string SizeRefusal(const BitmapInfoHeader& format) {
  // The driver's 16-bit picture has whole groups of four pixels per row, and
  // its size must fit the 32 bits of biSizeImage.
  const uint64_t pictureBytes = (static_cast<uint64_t>(std::max<int32_t>(format.biWidth, 0)) + 3) / 4 * 4 *
                                static_cast<uint64_t>(std::max<int32_t>(format.biHeight, 0)) * 2;
  if (pictureBytes <= UINT32_MAX) return "";
  return "the driver does not decode frames of " + Size(format.biWidth, format.biHeight) +
         ": their 16-bit picture would take " + std::to_string(pictureBytes) +
         " bytes, more than a bitmap's size can state (4294967295)";
}

bool CodecSession::AcceptsFormat(const BitmapInfoHeader& format) {
  const BITMAPINFOHEADER header = DriverFrameFormat(format);
  return vfw::ICDecompressQuery(driver_->decompressor, &header, nullptr) == ICERR_OK;
}

void CodecSession::BeginDecompression(const BitmapInfoHeader& format) {
  Driver& d = *driver_;
  const BITMAPINFOHEADER input = DriverFrameFormat(format);
  BITMAPINFOHEADER current = d.decompressInput;
  current.biSizeImage = 0;
  if (d.decompressing && SameHeader(current, input)) return;
  if (d.decompressing) vfw::ICDecompressEnd(d.decompressor);
  d.decompressing = false;
  if (format.biWidth < 1 || format.biWidth > static_cast<int32_t>(kMaxSide) || format.biHeight < 1 ||
      format.biHeight > static_cast<int32_t>(kMaxSide)) {
    throw FormatError("frame size " + Size(format.biWidth, format.biHeight) + " is out of range (1 to 65535)");
  }
  d.decompressInput = input;
  if (vfw::ICDecompressQuery(d.decompressor, &d.decompressInput, nullptr) != ICERR_OK) {
    const std::string tooLarge = SizeRefusal(format);
    if (!tooLarge.empty()) throw FormatError(tooLarge);
    throw FormatError("the driver does not decode " + FormatName(format) + " frames");
  }
  // The driver takes any bit count and then decodes nothing for one that
  // names no variant: that would pass for a black picture.
  if (!VariantOfBitCount(format.biBitCount, d.decompressVariant)) {
    throw FormatError("'" + FourCCText(format.biCompression) + "' frames with biBitCount " +
                      std::to_string(format.biBitCount) + " are none of the three variants (16, 17 or 21)");
  }
  const LRESULT proposed = vfw::ICDecompressGetFormat(d.decompressor, &d.decompressInput, &d.decompressOutput);
  const LRESULT begun =
      proposed == ICERR_OK ? vfw::ICDecompressBegin(d.decompressor, &d.decompressInput, &d.decompressOutput) : proposed;
  if (begun != ICERR_OK) {
    if (proposed == ICERR_OK) vfw::ICDecompressEnd(d.decompressor);  // a failed Begin may still count
    throw FormatError("the driver cannot begin decoding " + Size(format.biWidth, format.biHeight) + " frames (" +
                      ErrorName(begun) + ")");
  }
  d.decompressing = true;
}

void CodecSession::BeginFrame(const BitmapInfoHeader& format, std::span<const uint8_t> frame) {
  BeginDecompression(format);
  const Driver& d = *driver_;
  const auto width = static_cast<uint16_t>(format.biWidth);
  const auto height = static_cast<uint16_t>(format.biHeight);
  const uint64_t needed = FrameBytesOccupied(d.decompressVariant, width, height);
  // A size of 0 would tell the driver "as long as the format says".
  if (frame.empty()) throw FormatError("frame is empty");
  if (frame.size() < needed) {
    throw FormatError("frame of " + Counted(frame.size(), "byte") + " is shorter than the " + std::to_string(needed) +
                      " bytes of a " + Size(width, height) + " " + std::string(VariantName(d.decompressVariant)) +
                      " frame");
  }
}

void CodecSession::Decompress(const BitmapInfoHeader& format, std::span<const uint8_t> frame, Bitmap& picture) {
  BeginFrame(format, frame);
  Driver& d = *driver_;
  const auto width = static_cast<uint16_t>(format.biWidth);
  const auto height = static_cast<uint16_t>(format.biHeight);
  if (picture.width != width || picture.height != height || picture.bitCount != 16) {
    picture = MakeBitmap(width, height, 16);
  }
  d.decompressInput.biSizeImage = static_cast<DWORD>(std::min<uint64_t>(frame.size(), UINT32_MAX));
  const LRESULT result = vfw::ICDecompress(d.decompressor, 0, &d.decompressInput, const_cast<uint8_t*>(frame.data()),
                                           &d.decompressOutput, picture.pixels.data());
  if (result != ICERR_OK) throw FormatError("the driver refused the frame (" + ErrorName(result) + ")");
}

void CodecSession::DecompressRows(const BitmapInfoHeader& format, std::span<const uint8_t> frame,
                                  const PictureRows& rows) {
  BeginFrame(format, frame);
  const Driver& d = *driver_;
  const auto width = static_cast<uint16_t>(format.biWidth);
  const auto height = static_cast<uint16_t>(format.biHeight);
  const uint64_t bandStride = DibRowBytes(width, 16);
  const auto bandRows = static_cast<uint16_t>(std::clamp<uint64_t>(kBandBytes / bandStride, 1, height));
  if (band_.width != width || band_.height != bandRows || band_.bitCount != 16) {
    band_ = MakeBitmap(width, bandRows, 16);
  }
  // Stored rows run top-down, each a whole number of groups; a Compressed
  // band is a frame of its own, the frame's header in front of its rows.
  const FormatVariant variant = d.decompressVariant;
  const size_t rowBytes = size_t{GroupBytes(variant)} * (width / kPixelsPerGroup);
  const size_t headerBytes = variant == FormatVariant::Compressed ? kCompressedHeaderBytes : 0;
  if (headerBytes != 0) {
    bandFrame_.resize(headerBytes + size_t{bandRows} * rowBytes);
    std::memcpy(bandFrame_.data(), frame.data(), headerBytes);
  }
  BITMAPINFOHEADER input = d.decompressInput;
  BITMAPINFOHEADER output = d.decompressOutput;
  for (uint32_t top = 0; top < height; top += bandRows) {
    const auto count = static_cast<uint16_t>(std::min<uint32_t>(bandRows, height - top));
    const uint8_t* source = frame.data() + headerBytes + top * rowBytes;
    if (headerBytes != 0) {
      std::memcpy(bandFrame_.data() + headerBytes, source, count * rowBytes);
      source = bandFrame_.data();
    }
    input.biHeight = output.biHeight = count;
    input.biSizeImage = static_cast<DWORD>(headerBytes + count * rowBytes);
    output.biSizeImage = static_cast<DWORD>(bandStride * count);
    const LRESULT result =
        vfw::ICDecompress(d.decompressor, 0, &input, const_cast<uint8_t*>(source), &output, band_.pixels.data());
    if (result != ICERR_OK) throw FormatError("the driver refused the frame (" + ErrorName(result) + ")");
    // The band's bitmap runs bottom-up: its last row is the band's top one.
    for (uint32_t row = 0; row < count; ++row) {
      rows.store(band_.pixels.data() + (count - 1 - row) * bandStride,
                 rows.top + static_cast<ptrdiff_t>(top + row) * rows.stride, width);
    }
  }
}

void CodecSession::DecompressWidened(const BitmapInfoHeader& format, std::span<const uint8_t> frame, Bitmap& picture) {
  // The format and the frame's length are checked before the picture takes memory.
  BeginFrame(format, frame);
  const auto width = static_cast<uint16_t>(format.biWidth);
  const auto height = static_cast<uint16_t>(format.biHeight);
  if (picture.width != width || picture.height != height || picture.bitCount != 24) {
    picture = MakeBitmap(width, height, 24);
  }
  // A bitmap runs bottom-up: its last row is the picture's top one.
  const auto stride = static_cast<ptrdiff_t>(DibRowBytes(width, 24));
  DecompressRows(format, frame, {picture.pixels.data() + (height - 1) * stride, -stride, Widening().widenRgb555Row});
}

BitmapInfoHeader DriverFormatFor(CodecSession& session, const PictureShape& shape, const std::string& file) {
  try {
    return session.ProposedFormat(shape);
  } catch (const FormatError& error) {
    throw ToolError(file, error.what());
  }
}
