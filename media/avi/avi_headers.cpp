#include "media/avi/avi_headers.h"

#include <concepts>
#include <type_traits>

#include "media/common/little_endian.h"

namespace {

// The fields of each header in the order the file holds them, so that
// reading and writing cannot disagree about the layout.
template <typename Header, typename Visit>
requires std::same_as<std::remove_const_t<Header>, AviMainHeader>
void ForEachField(Header& h, Visit visit) {
  for (auto* field : {&h.microSecPerFrame, &h.maxBytesPerSec, &h.paddingGranularity, &h.flags, &h.totalFrames,
                      &h.initialFrames, &h.streams, &h.suggestedBufferSize, &h.width, &h.height}) {
    visit(*field);
  }
}

template <typename Header, typename Visit>
requires std::same_as<std::remove_const_t<Header>, AviStreamHeader>
void ForEachField(Header& h, Visit visit) {
  visit(h.fccType);
  visit(h.fccHandler);
  visit(h.flags);
  visit(h.priority);
  visit(h.language);
  for (auto* field :
       {&h.initialFrames, &h.scale, &h.rate, &h.start, &h.length, &h.suggestedBufferSize, &h.quality, &h.sampleSize}) {
    visit(*field);
  }
  for (auto* edge : {&h.frameLeft, &h.frameTop, &h.frameRight, &h.frameBottom}) visit(*edge);
}

// The fields that lie wholly within the first `size` bytes; the rest keep
// their defaults.
template <typename Header>
Header LoadFields(const uint8_t* bytes, uint32_t size) {
  Header h;
  uint32_t at = 0;
  ForEachField(h, [&](auto& field) {
    using Field = std::remove_reference_t<decltype(field)>;
    if (at + sizeof(Field) <= size) {
      if constexpr (sizeof(Field) == 4) {
        field = static_cast<Field>(LoadLe32(bytes + at));
      } else {
        field = static_cast<Field>(LoadLe16(bytes + at));
      }
    }
    at += sizeof(Field);
  });
  return h;
}

template <typename Header>
void AppendFields(std::vector<uint8_t>& out, const Header& h) {
  ForEachField(h, [&](const auto& field) {
    if constexpr (sizeof field == 4) {
      AppendLe32(out, static_cast<uint32_t>(field));
    } else {
      AppendLe16(out, static_cast<uint16_t>(field));
    }
  });
}

}  // namespace

AviMainHeader LoadAviMainHeader(const uint8_t* bytes) {
  return LoadFields<AviMainHeader>(bytes, kAviMainHeaderBytes);  // bytes 40 to 55 are reserved
}

void AppendAviMainHeader(std::vector<uint8_t>& out, const AviMainHeader& header) {
  AppendFields(out, header);
  for (int reserved = 0; reserved < 4; ++reserved) AppendLe32(out, 0);
}

// The frame rectangle is read whole or not at all.
AviStreamHeader LoadAviStreamHeader(const uint8_t* bytes, uint32_t size) {
  return LoadFields<AviStreamHeader>(bytes,
                                     size >= kAviStreamHeaderBytes ? kAviStreamHeaderBytes : kAviStreamHeaderMinBytes);
}

void AppendAviStreamHeader(std::vector<uint8_t>& out, const AviStreamHeader& header) { AppendFields(out, header); }
