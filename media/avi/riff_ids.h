// The chunk ids, list types and flags of RIFF AVI files (AVI 1.0 and the
// OpenDML extension), each defined once for the reader and the writer.
#pragma once

#include <cstdint>

#include "codec/zyuv_formats.h"

constexpr uint32_t kRiffId = MakeFourCC('R', 'I', 'F', 'F');
constexpr uint32_t kListId = MakeFourCC('L', 'I', 'S', 'T');
constexpr uint32_t kJunkId = MakeFourCC('J', 'U', 'N', 'K');

constexpr uint32_t kAviForm = MakeFourCC('A', 'V', 'I', ' ');
constexpr uint32_t kAvixForm = MakeFourCC('A', 'V', 'I', 'X');

constexpr uint32_t kHdrlList = MakeFourCC('h', 'd', 'r', 'l');
constexpr uint32_t kStrlList = MakeFourCC('s', 't', 'r', 'l');
constexpr uint32_t kOdmlList = MakeFourCC('o', 'd', 'm', 'l');
constexpr uint32_t kMoviList = MakeFourCC('m', 'o', 'v', 'i');
constexpr uint32_t kRecList = MakeFourCC('r', 'e', 'c', ' ');

constexpr uint32_t kAvihId = MakeFourCC('a', 'v', 'i', 'h');
constexpr uint32_t kStrhId = MakeFourCC('s', 't', 'r', 'h');
constexpr uint32_t kStrfId = MakeFourCC('s', 't', 'r', 'f');
constexpr uint32_t kStrnId = MakeFourCC('s', 't', 'r', 'n');
constexpr uint32_t kStrdId = MakeFourCC('s', 't', 'r', 'd');
constexpr uint32_t kIndxId = MakeFourCC('i', 'n', 'd', 'x');
constexpr uint32_t kDmlhId = MakeFourCC('d', 'm', 'l', 'h');
constexpr uint32_t kIdx1Id = MakeFourCC('i', 'd', 'x', '1');
constexpr uint32_t kVprpId = MakeFourCC('v', 'p', 'r', 'p');
constexpr uint32_t kInfoList = MakeFourCC('I', 'N', 'F', 'O');

constexpr uint32_t kVideoStreamType = MakeFourCC('v', 'i', 'd', 's');
constexpr uint32_t kAudioStreamType = MakeFourCC('a', 'u', 'd', 's');
constexpr uint32_t kTextStreamType = MakeFourCC('t', 'x', 't', 's');

constexpr uint32_t kChunkHeaderBytes = 8;
constexpr uint32_t kListHeaderBytes = 12;

// avih dwFlags.
constexpr uint32_t kAvifHasIndex = 0x10;
constexpr uint32_t kAvifIsInterleaved = 0x100;
// idx1 dwFlags.
constexpr uint32_t kAviifList = 0x01;
constexpr uint32_t kAviifKeyframe = 0x10;
constexpr uint32_t kIdx1EntryBytes = 16;

// OpenDML indexes: a super index ('indx' in the stream list) pointing at
// standard indexes ('ix00' chunks) that list the chunks of one RIFF.
constexpr uint8_t kIndexOfIndexes = 0x00;
constexpr uint8_t kIndexOfChunks = 0x01;
constexpr uint32_t kIndexHeaderBytes = 24;
constexpr uint32_t kSuperIndexEntryBytes = 16;
constexpr uint32_t kStandardIndexEntryBytes = 8;
constexpr uint32_t kStandardIndexNotKeyframe = 0x80000000u;
constexpr uint32_t kDmlhBytes = 248;

constexpr char kHexDigits[] = "0123456789abcdef";
// The streams the two hex digits of a chunk id can name.
constexpr unsigned kMaxNamedStreams = 256;

// "00uv": stream number in two hex digits, then the chunk's own two
// characters ('dc', 'db', 'uv', ...).
constexpr uint32_t StreamChunkId(unsigned stream, char first, char second) {
  return MakeFourCC(kHexDigits[stream >> 4 & 15], kHexDigits[stream & 15], first, second);
}

// "01pc": a palette change for a stream, not one of its frames.
constexpr bool IsPaletteChangeChunk(uint32_t id) { return (id >> 16) == (uint32_t{'p'} | uint32_t{'c'} << 8); }

// "ix00": the OpenDML standard index of a stream.
constexpr uint32_t StandardIndexId(unsigned stream) {
  return MakeFourCC('i', 'x', kHexDigits[stream >> 4 & 15], kHexDigits[stream & 15]);
}

// Chunk ids and list types are four printable ASCII characters.
constexpr bool IsPrintableFourCC(uint32_t fourcc) {
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<uint8_t>(fourcc >> (8 * i));
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}
