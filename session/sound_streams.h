// The sound streams of an AVI file, as every front end lists them: each
// 'auds' stream in stream order, and the time a lost chunk of one still
// takes (the room an index gives it), so that the sound after it keeps its
// time.
#pragma once

#include <cstdint>
#include <vector>

#include "media/avi/avi_reader.h"

std::vector<unsigned> SoundStreams(const AviContents& contents);

// The bytes a sound chunk stands for: its own, or for a lost chunk the size
// an index gives it (0 when none does).
inline uint32_t SoundChunkBytes(const AviFrameChunk& chunk) { return chunk.lost ? chunk.lostBytes : chunk.size; }
