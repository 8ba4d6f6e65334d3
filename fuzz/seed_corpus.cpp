// Writes the fuzzers' seed corpus: a few small, well-formed inputs per
// target, made by the project's own writers and encoders so that each seed
// reaches deep on its first run. Usage: fuzz_seed_corpus <corpus folder>.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codec/compressed_encoder.h"
#include "codec/zyuv_formats.h"
#include "driver/resources/vavirave_resources.h"
#include "fuzz/frame_case.h"
#include "media/avi/avi_reader.h"
#include "media/avi/avi_writer.h"
#include "media/common/file_io.h"
#include "media/common/little_endian.h"
#include "media/image/bmp_file.h"
#include "media/image/dib_layout.h"
#include "media/image/png_file.h"

namespace {

namespace fs = std::filesystem;

// The Y4M headers spell this shape out as "W8 H4", and the 96 in DecompressSeeds is 8 x 4 pixels
// of 3 bytes, so a change here must be made there too.
constexpr uint16_t kWidth = 8;
constexpr uint16_t kHeight = 4;

// Creates the folder if needed and replaces a file of the same name, so a second run refreshes the
// seeds and leaves other files in the folder alone.
void Save(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(folder);
  // The stream is a temporary: it is flushed and closed at the end of this statement.
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// The content is computed, not random, so each run gives the same seeds. Values wrap at 256: pixel
// byte 7 is 7 * 37 + 1 = 260, stored as 4.
Bitmap Picture(uint16_t bitCount) {
  Bitmap bitmap = MakeBitmap(kWidth, kHeight, bitCount);
  for (size_t i = 0; i < bitmap.pixels.size(); ++i) bitmap.pixels[i] = static_cast<uint8_t>(i * 37 + (i >> 2));
  for (size_t i = 0; i < bitmap.colourTable.size(); ++i) bitmap.colourTable[i] = static_cast<uint8_t>(i * 5);
  return bitmap;
}

std::vector<uint8_t> CompressedFrame() {
  const Bitmap picture = Picture(24);
  // The encoder gets only a pointer to its output, so the buffer must have its full length before
  // the call.
  std::vector<uint8_t> frame(FrameBytesOccupied(FormatVariant::Compressed, kWidth, kHeight));
  EncodeCompressed(picture.pixels.data(), 24, kWidth, kHeight, nullptr, frame.data());
  return frame;
}

// Fills a frame of the variant's exact size with a byte pattern instead of encoding a picture. As
// 29 is odd, 256 bytes in a row are all different: 7, 36, 65 and so on, wrapping at 256.
std::vector<uint8_t> PatternFrame(FormatVariant variant) {
  std::vector<uint8_t> frame(FrameBytesOccupied(variant, kWidth, kHeight));
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 29 + 7);
  return frame;
}

// The values are matched to FuzzedHeader's fields by position, so their order must follow that
// struct.
FuzzedHeader Header(uint16_t bitCount, uint32_t compression, uint32_t sizeImage) {
  return {sizeof(BITMAPINFOHEADER), kWidth, kHeight, bitCount, compression, sizeImage, 0};
}

void DecompressSeeds(const fs::path& folder) {
  const std::vector<uint8_t> compressed = CompressedFrame();
  const std::vector<uint8_t> truncated = PatternFrame(FormatVariant::Truncated);
  const std::vector<uint8_t> packed = PatternFrame(FormatVariant::Packed);
  const auto size = [](const std::vector<uint8_t>& frame) { return static_cast<uint32_t>(frame.size()); };
  // The first three seeds pair a header with a frame of its own variant. The last two disagree on
  // purpose: "short-frame" states 20 bytes but carries the whole compressed frame, and
  // "unknown-depth" joins the zyuv code to 24 bits, with a frame of the truncated variant behind
  // it.
  const struct {
    const char* name;
    FrameCase c;
  } seeds[] = {
      {"compressed",
       {Header(kBitCountCompressed, kFourccZyuv, size(compressed)), 2, kBeginExplicitly | kEndExplicitly, 1,
        compressed}},
      {"truncated", {Header(kBitCountTruncated, kFourccZyuv, size(truncated)), 2, kQueryBothFormats, 2, truncated}},
      {"packed-zuda", {Header(kBitCountPacked, kFourccZuda, 0), 2, kBeginExplicitly | kHurryFirstFrame, 2, packed}},
      {"short-frame", {Header(kBitCountCompressed, kFourccZyuv, 20), 2, 0, 1, compressed}},
      {"unknown-depth", {Header(24, kFourccZyuv, 96), 2, kEndExplicitly, 1, truncated}},
  };
  // The seed's name becomes its file name, so names must differ within a folder.
  for (const auto& seed : seeds) Save(folder, seed.name, WriteFrameCase(seed.c));
}

void CompressSeeds(const fs::path& folder) {
  const struct {
    const char* name;
    uint16_t bitCount;
    uint8_t setting;
    uint8_t flags;
  } seeds[] = {
      {"rgb8-truncated", 8, 0, kBeginExplicitly | kEndExplicitly},
      {"rgb16-packed", 16, 1, kQueryBothFormats},
      {"rgb24-compressed", 24, 2, kBeginExplicitly},
      {"rgb24-hand-edited-setting", 24, 3, 0},
  };
  for (const auto& seed : seeds) {
    const Bitmap picture = Picture(seed.bitCount);
    // The payload is the colour table, if the depth has one, directly followed by the pixels, as
    // in a packed DIB. No length separates them, so a reader has to derive the split from the
    // header.
    std::vector<uint8_t> payload = picture.colourTable;
    payload.insert(payload.end(), picture.pixels.begin(), picture.pixels.end());
    // A size of 0 is allowed for BI_RGB, where the shape alone gives the number of bytes.
    const FrameCase c{Header(seed.bitCount, BI_RGB, 0), seed.setting, seed.flags, 2, payload};
    Save(folder, seed.name, WriteFrameCase(c));
  }
}

// Operation codes: slot + 4 x kind (see kOps); on an empty slot the code opens it.
void MessageSequenceSeeds(const fs::path& folder) {
  // The position in this list is the number written into the seeds, so an entry added in the
  // middle changes the meaning of all codes after it.
  enum : uint8_t {
    kClose,
    kCompressBegin,
    kCompressFrame,
    kCompressEnd,
    kDecompressBegin,
    kDecompressFrame,
    kDecompressEnd,
    kConfigure,
    kStateAndInfo,
    kFailAllocation,
    kDrawQuery,
    kDrawBegin,
    kDraw,
    kDrawEnd,
    kDrawWindow,
    kDrawRealize,
    kDrawSuggestFormat,
    kPlaybackSetup
  };
  // The same number as kCompressBegin: op(1, 0) is 4 either way, and whether the slot is empty
  // decides which of the two it means.
  constexpr uint8_t kOpenVids = 1;
  // Bit 2, above the two low bits that hold the compression choice: the last seed starts with 4 |
  // 1 = 5.
  constexpr uint8_t kPlaybackThroughOverlay = 1 << 2;  // in the first byte, beside the compression choice
  // Slots run from 0 to 3, so that slot and kind stay separable: op(kDecompressFrame, 1) is 5 * 4
  // + 1 = 21. The highest kind gives at most 17 * 4 + 3 = 71, well within a byte.
  const auto op = [](uint8_t kind, uint8_t slot) { return static_cast<uint8_t>(kind * 4 + slot); };
  // A program is one settings byte, then operation codes, each followed by its argument bytes with
  // nothing to mark them. "compress-sequence" is 0, 0, 4, 12, 8, 2, 9, 8, 12, 0: the first 12 and
  // 8 are arguments, the later 8 and 12 are kCompressFrame and kCompressEnd. One argument too many
  // or too few therefore shifts the meaning of everything after it.
  const struct {
    const char* name;
    std::vector<uint8_t> program;
  } seeds[] = {
      {"compress-sequence",
       {0, op(0, 0), op(kCompressBegin, 0), 12, 8, 2, 9, op(kCompressFrame, 0), op(kCompressEnd, 0), op(kClose, 0)}},
      {"two-decoders-one-ends",
       {2,
        op(0, 0),
        op(0, 1),
        op(kDecompressBegin, 0),
        4,
        4,
        0,
        3,
        op(kDecompressBegin, 1),
        60,
        20,
        2,
        5,
        op(kDecompressEnd, 0),
        op(kDecompressFrame, 1),
        op(kDecompressFrame, 0),
        8,
        2,
        5,
        1}},
      {"variant-changed-mid-sequence",
       {0, op(0, 0), op(0, 1), op(kCompressBegin, 0), 8, 4, 2, 1, op(kConfigure, 1), 1 | 4 | (2 << 3),
        op(kCompressFrame, 0), op(kStateAndInfo, 1), 0x21, op(kCompressFrame, 0), op(kClose, 0)}},
      {"failed-allocations",
       {1, op(0, 2), op(kFailAllocation, 2), 0, op(kDecompressBegin, 2), 4, 4, 1, 3, op(kDecompressFrame, 2),
        op(kFailAllocation, 2), 1, op(kCompressFrame, 2), 8, 8, 0, 1}},
      {"draw-sequence",
       {kPlaybackThroughOverlay,
        op(kOpenVids, 0),
        op(kDrawQuery, 0),
        16,
        8,
        2,
        1,
        op(kDrawBegin, 0),
        16,
        8,
        2,
        5,
        0,
        10,
        10,
        64,
        32,
        op(kDraw, 0),
        0,
        op(kDraw, 0),
        0,
        op(kDrawWindow, 0),
        9,
        5,
        5,
        op(kDrawWindow, 0),
        0,
        0,
        0,
        op(kDrawRealize, 0),
        0,
        op(kDrawEnd, 0),
        op(kClose, 0)}},
      {"two-drawers-full-screen-and-setup",
       {kPlaybackThroughOverlay | 1,
        op(kOpenVids, 0),
        op(kOpenVids, 1),
        op(kDrawBegin, 0),
        20,
        6,
        5,
        3,
        2,
        0,
        0,
        80,
        40,
        op(kDraw, 0),
        1,
        op(kDrawBegin, 1),
        8,
        4,
        3,
        7,
        1,
        4,
        4,
        30,
        20,
        op(kDraw, 0),
        0,
        op(kPlaybackSetup, 1),
        1 | 4 | (2 << 3),
        op(kDraw, 0),
        0,
        op(kDrawSuggestFormat, 1),
        4,
        4,
        0x80,
        2,
        op(kClose, 0),
        op(kDrawEnd, 1),
        op(kClose, 1)}},
  };
  for (const auto& seed : seeds) Save(folder, seed.name, seed.program);
}

// The position of the first `id` in `file`.
size_t Find(const std::vector<uint8_t>& file, uint32_t id) {
  // Written as i + 4 <= size because size - 4 would wrap around for a file shorter than four
  // bytes.
  for (size_t i = 0; i + 4 <= file.size(); ++i) {
    // Tests every byte offset, not only chunk starts, so equal bytes inside chunk data would match
    // as well.
    if (LoadLe32(file.data() + i) == id) return i;
  }
  // Also the answer for a match at the very start, so a caller should ask only for an id it knows
  // to be in the file.
  return 0;
}

// zyuv files (AVI 1.0 and OpenDML), one with sound, an uncompressed 5-6-5
// one; and damaged ones that reach the recovery: through the index, and
// through the search for the next chunk where there is none.
void AviSeeds(const fs::path& folder) {
  const std::vector<uint8_t> frame = CompressedFrame();
  // The low limit of 1024, with six frames, is what sets the OpenDML seeds apart from the others.
  // The damaged seeds need at least two frames, as two are overwritten.
  const struct {
    const char* name;
    uint64_t riffLimit;
    int frames;
    bool sound;
    bool bitfields;
    bool damaged;
    bool noIndex;
  } seeds[] = {{"avi-1.0", kDefaultRiffLimit, 2, false, false, false, false},
               {"open-dml", 1024, 6, false, false, false, false},
               {"with-sound", kDefaultRiffLimit, 3, true, false, false, false},
               {"bitfields-565", kDefaultRiffLimit, 2, false, true, false, false},
               {"damaged-with-index", kDefaultRiffLimit, 4, true, false, true, false},
               {"damaged-without-index", kDefaultRiffLimit, 4, true, false, true, true},
               {"damaged-open-dml", 1024, 6, false, false, true, false}};
  for (const auto& seed : seeds) {
    AviWriterSettings settings;
    settings.format.header.biWidth = kWidth;
    settings.format.header.biHeight = kHeight;
    settings.format.header.biBitCount = seed.bitfields ? 16 : kBitCountCompressed;
    settings.format.header.biCompression = seed.bitfields ? kBiBitfields : kFourccZyuv;
    if (seed.bitfields) {
      // With a 40-byte header the BI_BITFIELDS masks stand where a colour table would, so they go
      // in as its bytes: red 5 bits, green 6, blue 5.
      for (const uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) AppendLe32(settings.format.colourTable, mask);
    }
    settings.fccHandler = settings.format.header.biCompression;
    settings.riffLimit = seed.riffLimit;
    if (seed.sound) {
      AviStream sound;
      sound.header.fccType = MakeFourCC('a', 'u', 'd', 's');
      sound.header.rate = 8000;
      sound.header.sampleSize = 1;
      // A 16-byte little-endian PCM format: tag 1, one channel, 0x1F40 = 8000 samples and 8000
      // bytes a second, 1 byte per block, 8 bits. It has to agree with the rate and sample size
      // set above.
      sound.format = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0};
      settings.otherStreams = {sound};
    }
    // The writer works on a path, so the file is made in the temporary folder and read back, to be
    // altered in memory before it is saved.
    const fs::path path = fs::temp_directory_path() / (std::string("vavirave-seed-") + seed.name + ".avi");
    AviWriter writer(path.string(), settings);
    const std::vector<uint8_t> pixels = Picture(16).pixels;
    for (int i = 0; i < seed.frames; ++i) {
      // Sound goes before each picture as 40 bytes of the frame's number, under stream 01 because
      // the video is stream 00.
      if (seed.sound)
        writer.WriteChunk(std::vector<uint8_t>(40, static_cast<uint8_t>(i)), MakeFourCC('0', '1', 'w', 'b'), true);
      writer.WriteFrame(seed.bitfields ? pixels : frame,
                        MakeFourCC('0', '0', seed.bitfields ? 'd' : 'u', seed.bitfields ? 'b' : 'v'), true);
    }
    // Must come before the file is read back, so that the seed holds the completed file.
    writer.Finish();
    std::vector<uint8_t> file = ReadFileBytes(path.string());
    fs::remove(path);
    if (seed.damaged) {
      // The header of the second frame from the end zeroed, the id of the last destroyed.
      const std::vector<AviFrameChunk> frames = ReadAviContents(MemorySource(file)).frames;
      // A frame's offset points at its data, and the chunk header is the 8 bytes before it: id,
      // then size. Both are cleared here, while the next line replaces only the id and leaves the
      // last frame's size readable. The offsets were taken from the file while it was still
      // intact.
      std::fill_n(file.begin() + static_cast<ptrdiff_t>(frames[frames.size() - 2].offset - 8), 8, 0);
      StoreLe32(file.data() + frames.back().offset - 8, 0x01020304);
    }
    // Only the id changes. The chunk keeps its size, so a walk over the chunks still steps across
    // it correctly.
    if (seed.noIndex)
      StoreLe32(file.data() + Find(file, MakeFourCC('i', 'd', 'x', '1')), MakeFourCC('J', 'U', 'N', 'K'));
    Save(folder, seed.name, file);
  }
}

// A BMP of a form SerializeBmp does not write: `bitCount` bits per pixel,
// BI_BITFIELDS when masks are given (in a 56-byte header when there is an
// alpha mask), a colour table for 1 and 4 bits.
std::vector<uint8_t> BmpOfForm(uint16_t bitCount, std::vector<uint32_t> masks) {
  // 56 is the 40-byte header plus four masks of 4 bytes, which then count as part of the header.
  const uint32_t headerSize = masks.size() == 4 ? 56 : 40;
  // Bytes between header and pixels: 12 for three masks, or 4 per palette entry, so 4 << 1 = 8 for
  // 1 bit and 4 << 4 = 64 for 4 bits. Four masks add nothing, being counted in the header already.
  const uint32_t extra = masks.size() == 3 ? 12 : bitCount <= 8 ? 4u << bitCount : 0;
  const auto rows = static_cast<uint32_t>(DibRowBytes(kWidth, bitCount) * kHeight);
  // 14 is the size of the BMP file header. For 4 bits the pixels start at 14 + 40 + 64 = 118, and
  // with 4 rows of 4 bytes the file is 134 bytes long.
  const uint32_t offset = 14 + headerSize + extra;
  std::vector<uint8_t> file = {'B', 'M'};
  // The file header's size, reserved and pixel offset fields, then the first three of the info
  // header. The positive height means that rows are stored bottom-up.
  for (const uint32_t field : {offset + rows, 0u, offset, headerSize, uint32_t{kWidth}, uint32_t{kHeight}}) {
    AppendLe32(file, field);
  }
  AppendLe16(file, 1);
  AppendLe16(file, bitCount);
  AppendLe32(file, masks.empty() ? 0 : kBiBitfields);
  // Image size, two resolutions and two colour counts. A count of 0 means a full palette, which is
  // why a table of 2 to the power of bitCount entries follows.
  for (int i = 0; i < 5; ++i) AppendLe32(file, 0);
  // Either way the masks begin at byte 54: inside the longer header, or right after the short one.
  if (headerSize == 56 || masks.size() == 3) {
    for (const uint32_t mask : masks) AppendLe32(file, mask);
  }
  // Skipped when there are masks, since those have already filled the extra bytes.
  for (uint32_t i = 0; i < extra && masks.empty(); ++i) file.push_back(static_cast<uint8_t>(i * 7));
  for (uint32_t i = 0; i < rows; ++i) file.push_back(static_cast<uint8_t>(i * 37 + 11));
  return file;
}

// The checksums stop a fuzzer from changing a PNG's header itself: this
// seed's header announces a picture far larger than its data.
std::vector<uint8_t> PngAnnouncingHugePicture() {
  std::vector<uint8_t> file = SerializePng(Picture(24));
  // The 8-byte signature and the 4-byte chunk length come before the type. Width follows at 16,
  // height at 20, and the checksum at 29 after 13 bytes of data.
  constexpr size_t kIhdrType = 12;
  const auto storeBe32 = [&](size_t at, uint32_t value) {
    // PNG numbers are big-endian: 65535 is stored as 00 00 FF FF.
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  };
  storeBe32(kIhdrType + 4, 65535);
  storeBe32(kIhdrType + 8, 65535);
  // The checksum covers the type and the data but not the length, and must be computed after both
  // sizes are changed. With it correct, a reader gets past the check to a picture of almost 13 GB.
  storeBe32(kIhdrType + 4 + 13, static_cast<uint32_t>(crc32(0, file.data() + kIhdrType, 4 + 13)));
  return file;
}

void PictureSeeds(const fs::path& bmpFolder, const fs::path& pngFolder) {
  for (const uint16_t bitCount : {uint16_t{8}, uint16_t{16}, uint16_t{24}})
    Save(bmpFolder, "rgb" + std::to_string(bitCount), SerializeBmp(Picture(bitCount)));
  Save(bmpFolder, "palette1", BmpOfForm(1, {}));
  Save(bmpFolder, "palette4", BmpOfForm(4, {}));
  Save(bmpFolder, "rgb32", BmpOfForm(32, {}));
  Save(bmpFolder, "bitfields565", BmpOfForm(16, {0xF800, 0x07E0, 0x001F}));
  // Masks are in the order red, green, blue, alpha; the fourth selects the 56-byte header.
  Save(bmpFolder, "bitfields8888-alpha", BmpOfForm(32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}));
  Save(pngFolder, "rgb24", SerializePng(Picture(24)));
  Save(pngFolder, "rgb8", SerializePng(Picture(8)));
  Save(pngFolder, "announces-huge", PngAnnouncingHugePicture());
}

// The edit fields (section, key, value, edit) come first, then the file.
void IniSeeds(const fs::path& folder) {
  // One length byte, then the text without a terminator, so a field can hold at most 255 bytes. An
  // empty one is a single 0.
  const auto name = [](const std::string& text) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
  };
  const struct {
    const char* file;
    std::string section, key, value;
    uint8_t edit;
    std::string text;
  } seeds[] = {
      {"set-existing", "VAVIRAVE.DRV", "Compression", "1", 0,
       "; comment\r\n[boot]\r\nshell=progman.exe\r\n\r\n[VAVIRAVE.DRV]\r\nCompression=2\r\nPlayback = 1\r\n"},
      {"new-section", "drivers", "VIDS.DRAW", "x", 0, "[other]\nkey=value"},
      {"delete-key", "a", "k", "", 1, "[a]\nk=1\nK=2\n[b]\nk=3\n"},
      {"delete-section", "a", "k", "", 2, "[A]\nk=1\n[a]\nj=2\n"},
  };
  for (const auto& seed : seeds) {
    std::vector<uint8_t> bytes = name(seed.section);
    for (const std::string& part : {seed.key, seed.value}) {
      const std::vector<uint8_t> field = name(part);
      bytes.insert(bytes.end(), field.begin(), field.end());
    }
    // The file's text follows the edit byte without a length and runs to the end. "delete-key"
    // thus starts 1, 'a', 1, 'k', 0, 1, and then comes "[a]".
    bytes.push_back(seed.edit);
    bytes.insert(bytes.end(), seed.text.begin(), seed.text.end());
    Save(folder, seed.file, bytes);
  }
}

void ResourceScriptSeeds(const fs::path& folder) {
  const std::string script = kVaviraveResourceScript;
  // The script must contain this text: it is where the two seeds are cut, and without it the
  // second substr would throw.
  const size_t dialogs = script.find("100 DIALOG");
  Save(folder, "version", Text(script.substr(0, dialogs)));
  Save(folder, "dialogs", Text(script.substr(dialogs)));
  Save(folder, "dialogex",
       Text("7 DIALOGEX 0, 0, 100, 40\nSTYLE DS_MODALFRAME | WS_CAPTION\nCAPTION \"x\"\n"
            "FONT 8, \"MS Sans Serif\", 400, 0, 1\nBEGIN\n  DEFPUSHBUTTON \"OK\", IDOK, 4, 4, 40, 14\n"
            "  CONTROL \"\", -1, \"STATIC\", SS_BLACKRECT, 0, 20, 100, 1\nEND\n"));
}

// Y4M streams of each sampling, as our writer and other programs write them.
void Y4mSeeds(const fs::path& folder) {
  // 4:4:4 has three full planes, 3 * 32 = 96 bytes. 4:2:0 has one full plane and two of a quarter,
  // 32 + 8 + 8 = 48.
  const std::string planes444(3 * kWidth * kHeight, '\x50'), planes420(kWidth * kHeight * 3 / 2, '\x60');
  Save(folder, "ours-444", Text("YUV4MPEG2 W8 H4 F15:1 Ip A1:1 C444 XCOLORRANGE=LIMITED\nFRAME\n" + planes444));
  Save(folder, "y4menc-420",
       Text("YUV4MPEG2 C420 W8 H4 Ip F30000:1001 A1:1\nFRAME\n" + planes420 + "FRAME\n" + planes420));
  // 4:2:2 halves the chroma width only, 32 + 16 + 16 = 64 bytes. The frame line carries a
  // parameter, so its end has to be searched for and not assumed after "FRAME".
  Save(folder, "full-422",
       Text("YUV4MPEG2 W8 H4 F25:1 C422 XCOLORRANGE=FULL\nFRAME Ixyz\n" + std::string(2 * kWidth * kHeight, '\x70')));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const fs::path corpus = argv[1];
  // Each target gets its own folder because the byte layouts differ: a program for
  // message_sequence means nothing to the frame or file readers.
  DecompressSeeds(corpus / "decompress");
  CompressSeeds(corpus / "compress");
  MessageSequenceSeeds(corpus / "message_sequence");
  AviSeeds(corpus / "avi_reader");
  PictureSeeds(corpus / "bmp_reader", corpus / "png_reader");
  IniSeeds(corpus / "ini_document");
  ResourceScriptSeeds(corpus / "resource_script");
  Y4mSeeds(corpus / "y4m_reader");
  return 0;
}
