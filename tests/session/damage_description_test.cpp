// The damage of an AVI file in one line: the facts the session words alike
// for every front end, and the pointers a front end adds only where it
// gives them (the page names no command line).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/avi_damage.h"

namespace {

AviFrameChunk Chunk(unsigned stream, uint64_t offset, bool lost) {
  AviFrameChunk chunk;
  chunk.stream = stream;
  chunk.offset = offset;
  chunk.size = lost ? 0 : 100;
  chunk.lost = lost;
  return chunk;
}

// Video in stream 0 (`frames` of it, the headers announcing `announced`),
// sound in stream 1.
AviContents Contents(std::vector<AviProblem> problems, std::vector<AviFrameChunk> frames, uint32_t announced,
                     std::vector<AviFrameChunk> otherChunks = {}) {
  AviContents contents;
  contents.streams.resize(2);
  contents.streams[0].header.length = announced;
  contents.videoStream = 0;
  contents.problems = std::move(problems);
  contents.frames = frames;
  contents.chunks = frames;
  contents.chunks.insert(contents.chunks.end(), otherChunks.begin(), otherChunks.end());
  return contents;
}

TEST(DescribeDamage, TheFactsInOneLineWithTheFrontEndsPointers) {
  const std::vector<AviFrameChunk> intact = {Chunk(0, 8, false), Chunk(0, 116, false)};
  const AviProblem bad{300, "chunk runs past the end"};
  const AviProblem worse{900, "'idx1' entry points outside 'movi'"};
  AviContents unlisted = Contents({bad}, intact, 2);
  unlisted.unlistedFrames = 3;
  AviContents taken = unlisted;
  taken.unlistedTaken = true;
  const struct {
    const char* name;
    AviContents contents;
    std::string plain;  // with no pointers
    std::string extra;  // what the pointers add, after `plain`'s first clause
  } cases[] = {
      {"intact", Contents({}, intact, 2), "", ""},
      {"one problem", Contents({bad}, intact, 2), "offset 300: chunk runs past the end", ""},
      {"three problems", Contents({bad, worse, worse}, intact, 2), "offset 300: chunk runs past the end (and 2 more)",
       "offset 300: chunk runs past the end (and 2 more; LISTED)"},
      {"lost frames",
       Contents({bad}, {Chunk(0, 8, false), Chunk(0, 500, true), Chunk(0, 0, true), Chunk(0, 116, false)}, 4),
       "offset 300: chunk runs past the end; 2 of 4 frames lost, the first at frame 1 (offset 500), each shown as "
       "the frame before it",
       ""},
      {"lost sound, a lost frame not counted again",
       Contents({bad}, {Chunk(0, 8, false), Chunk(0, 500, true)}, 2, {Chunk(1, 600, true), Chunk(1, 700, false)}),
       "offset 300: chunk runs past the end; 1 of 2 frames lost, the first at frame 1 (offset 500), each shown as "
       "the frame before it; 1 chunk of other streams lost (PCM sound as silence of its length)",
       ""},
      {"frames missing at the end", Contents({bad}, intact, 10),
       "offset 300: chunk runs past the end; the last 8 of the 10 frames the headers announce are missing", ""},
      {"frame chunks no index lists", unlisted, "offset 300: chunk runs past the end",
       "offset 300: chunk runs past the end; TAKE THEM"},
      {"frame chunks no index lists, taken", taken, "offset 300: chunk runs past the end", ""},
  };
  const DamagePointers pointers{"LISTED", "TAKE THEM"};
  for (const auto& c : cases) {
    const AviDamage damage = FindDamage(c.contents);
    EXPECT_EQ(DescribeDamage(damage), c.plain) << c.name;
    EXPECT_EQ(DescribeDamage(damage, pointers), c.extra.empty() ? c.plain : c.extra) << c.name;
  }
}

}  // namespace
