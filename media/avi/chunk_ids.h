// What a chunk id says: its characters, for messages, and the stream it
// names. The reader, the index, the walkers and every front end read ids
// with these.
#pragma once

#include <cstdint>
#include <string>

// The four characters of a chunk id, unprintable bytes as '?'.
std::string FourCCText(uint32_t fourcc);
// The same in single quotes: 'movi'.
std::string QuotedFourCC(uint32_t fourcc);
// The stream a chunk id names ("01wb" is stream 1), or -1.
int StreamOfChunk(uint32_t id);
