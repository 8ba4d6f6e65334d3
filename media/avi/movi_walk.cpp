/*
 * Judges what lies at one position of a 'movi' list from its first bytes, and works out where the
 * walk goes on. A caller passes a position and up to twelve bytes, acts on the kind it gets back,
 * then asks that step for the next position. Nothing is kept between steps, so the caller carries
 * the list's end and whether it is inside a 'rec ' list.
 */
#include "media/avi/movi_walk.h"

#include "media/avi/chunk_ids.h"
#include "media/avi/riff_ids.h"
#include "media/common/counted.h"
#include "media/common/little_endian.h"

uint64_t MoviStep::Next() const {
  if (kind == MoviStepKind::EnterList || kind == MoviStepKind::NextPart) return position + kListHeaderBytes;
  // Odd sizes are followed by a pad byte: 5 data bytes at 108 put the next header at 114.
  return DataStart() + size + (size & 1);
}

std::string ChunkCutReason(uint32_t id, uint32_t size, bool endIsFileEnd) {
  return QuotedFourCC(id) + " chunk of " + Counted(size, "byte") + " runs past " +
         (endIsFileEnd ? "the end of the file (truncated)" : "the end of its list");
}

MoviStep LookAtMoviChunk(uint64_t position, std::span<const uint8_t> head, const MoviLevel& level) {
  MoviStep step;
  step.position = position;
  // Leaves the kind at End, and keeps the subtraction below from wrapping.
  if (position >= level.end) return step;
  const uint64_t remaining = level.end - position;
  if (level.pushed && head.size() < kChunkHeaderBytes) {
    step.kind = MoviStepKind::More;
    return step;
  }
  // Damage stands until a later test changes the kind, so the early returns below only add a
  // reason.
  step.kind = MoviStepKind::Damage;
  if (remaining < kChunkHeaderBytes || head.size() < kChunkHeaderBytes) {
    step.reason = level.endIsFileEnd ? "file ends inside a chunk header (truncated)"
                                     : "chunk header cut short by the end of its list";
    return step;
  }
  step.hasHeader = true;
  step.id = LoadLe32(head.data());
  step.size = LoadLe32(head.data() + 4);
  const bool list = step.id == kListId || step.id == kRiffId;
  // Pushed data holding 8 to 11 bytes of a list waits, because the type decides whether the list
  // is entered.
  if (list && head.size() < kListHeaderBytes && remaining >= kListHeaderBytes) {
    if (level.pushed) step.kind = MoviStepKind::More;
    // Otherwise the list has no room for its type: judged below.
  } else if (list && head.size() >= kListHeaderBytes) {
    step.listType = LoadLe32(head.data() + kChunkHeaderBytes);
  }
  if (step.kind == MoviStepKind::More) return step;
  // A 'movi' list whose size runs on over the end of its part ends where
  // the next part begins.
  if (step.id == kRiffId && !level.insideRec) {
    step.kind = MoviStepKind::NextPart;
    return step;
  }
  // Pushed data enters its lists whatever their sizes say.
  if (level.pushed && step.id == kListId && (step.listType == kRecList || step.listType == kMoviList)) {
    step.kind = MoviStepKind::EnterList;
    return step;
  }
  // Summed in 64 bits, so a huge size cannot wrap. The pad byte is not counted: an odd last chunk
  // may lack it, and Next() then lands one past the end, which reads as End.
  if (step.DataStart() + step.size > level.end) {
    step.reason = ChunkCutReason(step.id, step.size, level.endIsFileEnd);
    return step;
  }
  if (step.id == kListId && step.size < 4) {
    step.reason = "LIST of " + Counted(step.size, "byte") + " has no list type";
    return step;
  }
  if (!IsPrintableFourCC(step.id)) {
    step.reason = "unreadable chunk id inside 'movi'";
    return step;
  }
  step.kind = MoviStepKind::Skip;
  if (step.id == kListId) {
    // Interleaved files group one frame's chunks in 'rec ' lists.
    if (step.listType == kRecList && !level.insideRec) step.kind = MoviStepKind::EnterList;
  } else if (step.id == kIdx1Id && !level.insideRec) {
    step.kind = MoviStepKind::Index;
  } else if (StreamOfChunk(step.id) >= 0) {
    step.kind = MoviStepKind::Chunk;
    step.stream = StreamOfChunk(step.id);
  }
  return step;
}
