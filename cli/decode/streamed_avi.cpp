/*
 * Reads an AVI stream strictly forward. The constructor gathers the bytes up to the 'movi' list in
 * memory and lets the AVI reader parse them; NextFrame then walks the chunks that follow, stepping
 * over those that hold no video frame. The read helpers advance `position_`, which NextFrame
 * copies to `chunkStart_` so that Damage can report where the failing chunk began.
 */
#include "cli/decode/streamed_avi.h"

#include <algorithm>
#include <array>

#include "media/avi/byte_source.h"
#include "media/avi/riff_ids.h"
#include "media/common/little_endian.h"
#include "media/common/tool_error.h"

namespace {

// The headers must begin the frames within this many bytes, as a player
// reading a stream expects; the rest of a larger header is no header.
constexpr uint64_t kLargestHeader = uint64_t{16} << 20;
// A frame's chunk may take this many bytes at most.
constexpr uint32_t kLargestChunk = uint32_t{256} << 20;
constexpr size_t kReadPiece = size_t{1} << 20;

}  // namespace

// A short read still advances `position_` by what arrived and leaves those bytes in `into`.
bool StreamedAvi::ReadExactly(std::span<uint8_t> into) {
  in_.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
  position_ += static_cast<uint64_t>(in_.gcount());
  return static_cast<size_t>(in_.gcount()) == into.size();
}

// Clearing keeps the capacity for the next frame. A count of 0 succeeds with `bytes` empty, which
// is how a dropped frame comes out.
bool StreamedAvi::ReadInto(std::vector<uint8_t>& bytes, uint32_t count) {
  bytes.clear();
  while (bytes.size() < count) {
    const size_t had = bytes.size();
    // Grows by one piece at a time: 2.5 MiB takes steps of 1, 1 and 0.5 MiB, so a stream that ends
    // early costs at most one unfilled piece.
    bytes.resize(had + std::min<size_t>(kReadPiece, count - had));
    if (!ReadExactly(std::span(bytes).subspan(had))) return false;
  }
  return true;
}

// Reads and discards, since the stream is never sought: 10000 bytes go as 4096, 4096 and 1808.
bool StreamedAvi::Skip(uint64_t count) {
  std::array<char, 4096> sink;
  while (count > 0) {
    const auto piece = static_cast<std::streamsize>(std::min<uint64_t>(count, sink.size()));
    in_.read(sink.data(), piece);
    position_ += static_cast<uint64_t>(in_.gcount());
    if (in_.gcount() != piece) return false;
    count -= static_cast<uint64_t>(piece);
  }
  return true;
}

void StreamedAvi::Damage(const std::string& reason) const {
  throw DamagedFrame(name_, "offset " + std::to_string(chunkStart_) + ": " + reason +
                                "; a pipe is read once, so no index or search can find what follows");
}

StreamedAvi::StreamedAvi(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {
  // The top-level chunks before 'movi', kept whole for the reader.
  std::vector<uint8_t> header(kListHeaderBytes);
  if (!ReadExactly(header) || LoadLe32(header.data()) != kRiffId || LoadLe32(header.data() + 8) != kAviForm) {
    throw ToolError(name_, "not an AVI file (no RIFF 'AVI ' header)");
  }
  for (;;) {
    // An offset, not a pointer, because each resize may move the storage.
    const size_t at = header.size();
    header.resize(at + kChunkHeaderBytes);
    if (!ReadExactly(std::span(header).subspan(at))) throw ToolError(name_, "ends before the frames begin");
    const uint32_t id = LoadLe32(header.data() + at);
    const uint32_t size = LoadLe32(header.data() + at + 4);
    if (id == kListId) {
      header.resize(at + kListHeaderBytes);
      if (!ReadExactly(std::span(header).subspan(at + kChunkHeaderBytes))) {
        throw ToolError(name_, "ends before the frames begin");
      }
      // Stops with the stream at the first byte inside 'movi', where NextFrame takes over.
      if (LoadLe32(header.data() + at + kChunkHeaderBytes) == kMoviList) break;
    }
    // Chunks are padded to even length, so size 5 occupies 6 bytes. The 64-bit sum keeps the
    // largest size from wrapping.
    const uint64_t whole = uint64_t{size} + (size & 1);
    // What is already in after the chunk header: 0 for a plain chunk, the list type's 4 bytes for
    // a list.
    const uint64_t read = header.size() - at - kChunkHeaderBytes;
    if (whole < read)
      throw ToolError(name_, "offset " + std::to_string(at) + ": list of " + std::to_string(size) + " bytes");
    const uint64_t rest = whole - read;
    // Tested before the resize, so a huge claimed size is refused without allocating it.
    if (header.size() + rest > kLargestHeader) {
      throw ToolError(name_, "no 'movi' list in the first " + std::to_string(kLargestHeader >> 20) + " MB");
    }
    const size_t data = header.size();
    header.resize(data + rest);
    if (!ReadExactly(std::span(header).subspan(data))) throw ToolError(name_, "ends before the frames begin");
  }
  try {
    headers_ = ReadAviContents(MemorySource(header, name_));
  } catch (const FormatError& error) {
    throw ToolError(name_, error.what());
  }
  // The reader sees the stream end where the frames begin: what it found of
  // the frames means nothing yet.
  headers_.chunks.clear();
  headers_.frames.clear();
  // NextFrame dereferences `videoStream` without testing it.
  if (!headers_.videoStream) throw ToolError(name_, "no video stream");
}

bool StreamedAvi::NextFrame(std::vector<uint8_t>& bytes) {
  std::array<uint8_t, kListHeaderBytes> head{};
  for (;;) {
    chunkStart_ = position_;
    const auto headBytes = std::span(head).first(kChunkHeaderBytes);
    // Peeking sets the end flag without consuming a byte. An end exactly between chunks is thus a
    // normal finish, while one after part of a header is damage.
    in_.peek();
    if (in_.eof()) return false;
    if (!ReadExactly(headBytes)) Damage("the stream ends inside a chunk header (truncated)");
    const uint32_t id = LoadLe32(head.data());
    const uint32_t size = LoadLe32(head.data() + 4);
    if (id == kRiffId || id == kListId) {
      if (!ReadExactly(std::span(head).subspan(kChunkHeaderBytes))) Damage("the stream ends inside a list header");
      const uint32_t type = LoadLe32(head.data() + kChunkHeaderBytes);
      // The frames of OpenDML parts and interleaved records lie inside these.
      if ((id == kRiffId && type == kAvixForm) || type == kMoviList || type == kRecList) continue;
      // The size counts the type's 4 bytes, already read: a list of 10 has 6 left to skip. Testing
      // for less than 4 first keeps the subtraction from wrapping.
      if (size < 4 || !Skip(uint64_t{size} - 4 + (size & 1))) Damage(QuotedFourCC(type) + " list cut short");
      continue;
    }
    if (FourCCText(id).find('?') != std::string::npos) Damage("unreadable chunk id inside 'movi'");
    // Palette changes can carry the video stream's number too, but hold no picture.
    const bool frame = StreamOfChunk(id) == static_cast<int>(*headers_.videoStream) && !IsPaletteChangeChunk(id);
    if (!frame) {
      if (!Skip(uint64_t{size} + (size & 1)))
        Damage("the stream ends inside a " + QuotedFourCC(id) + " chunk (truncated)");
      continue;
    }
    if (size > kLargestChunk) Damage("'" + FourCCText(id) + "' chunk of " + std::to_string(size) + " bytes");
    // `frames_` is raised only after a whole read, so here it is the zero-based number of the
    // frame being read.
    if (!ReadInto(bytes, size)) Damage("the stream ends inside frame " + std::to_string(frames_) + " (truncated)");
    // The pad byte may be missing at the very end.
    if ((size & 1) != 0) Skip(1);
    ++frames_;
    return true;
  }
}
