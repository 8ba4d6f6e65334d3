/*
 * Condenses the problems, frames and chunks of parsed AVI contents into counts, then words those
 * counts as one line of text. FindDamage fills the record, and DescribeDamage works from that
 * record and the caller's hints alone. The problem count decides whether there is any text: at
 * zero the description is empty, whatever the other counts say.
 */
#include "session/avi_damage.h"

#include <algorithm>

AviDamage FindDamage(const AviContents& contents) {
  AviDamage damage;
  damage.problems = contents.problems.size();
  if (!contents.problems.empty()) damage.first = DescribeProblem(contents.problems.front());
  const std::vector<AviFrameChunk>& frames = contents.frames;
  damage.frames = frames.size();
  damage.lostFrames = LostFrames(contents);
  const auto firstLost = std::find_if(frames.begin(), frames.end(), [](const AviFrameChunk& f) { return f.lost; });
  if (firstLost != frames.end()) {
    // A zero-based index into the frames. DescribeDamage prints it and the offset only when
    // lostFrames is above zero.
    damage.firstLost = static_cast<size_t>(firstLost - frames.begin());
    damage.firstLostOffset = firstLost->offset;
  }
  // Without a video stream there is nothing to tell other streams from, so their losses are not
  // counted.
  if (contents.videoStream) {
    damage.lostOtherChunks =
        static_cast<size_t>(std::count_if(contents.chunks.begin(), contents.chunks.end(), [&](const AviFrameChunk& c) {
          return c.lost && c.stream != *contents.videoStream;
        }));
  }
  damage.announcedFrames = AnnouncedFrames(contents);
  damage.unlistedLeftOut = contents.unlistedTaken ? 0 : contents.unlistedFrames;
  return damage;
}

std::string DescribeDamage(const AviDamage& damage, const DamagePointers& pointers) {
  if (damage.problems == 0) return "";
  std::string text = damage.first;
  // The first problem is already quoted, so three problems read as "(and 2 more)", with the
  // caller's hint inside the brackets if there is one.
  if (damage.problems > 1) {
    text += " (and " + std::to_string(damage.problems - 1) + " more" +
            (pointers.moreProblems.empty() ? "" : "; " + pointers.moreProblems) + ")";
  }
  if (damage.lostFrames > 0) {
    text += "; " + std::to_string(damage.lostFrames) + " of " + std::to_string(damage.frames) +
            " frames lost, the first at frame " + std::to_string(damage.firstLost) + " (offset " +
            std::to_string(damage.firstLostOffset) + "), each shown as the frame before it";
  }
  if (damage.lostOtherChunks > 0) {
    text += "; " + std::to_string(damage.lostOtherChunks) + (damage.lostOtherChunks == 1 ? " chunk" : " chunks") +
            " of other streams lost (PCM sound as silence of its length)";
  }
  if (damage.MissingFrames() > 0) {
    text += "; the last " + std::to_string(damage.MissingFrames()) + " of the " +
            std::to_string(damage.announcedFrames) + " frames the headers announce are missing";
  }
  if (damage.unlistedLeftOut > 0 && !pointers.unlisted.empty()) text += "; " + pointers.unlisted;
  return text;
}
