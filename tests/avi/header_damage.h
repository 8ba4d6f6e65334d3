// Header damage as capture programs that died, or careless writers, leave
// it: each edit is made on the structure of an intact file (found by walking
// it), so that a zyuv file and its uncompressed twin get the same one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "media/avi/riff_ids.h"
#include "media/common/little_endian.h"

// Where the chunks of an intact file lie (positions of chunk headers).
struct AviLayout {
  std::vector<size_t> parts;  // 'RIFF' headers
  std::vector<size_t> movis;  // 'LIST movi' headers, one per part
  size_t hdrl = 0;
  size_t avih = 0;
  std::vector<size_t> strls, strhs, strfs;  // one per stream
  size_t hdrlJunk = 0;                      // the first JUNK inside 'hdrl', 0 when none
  size_t odml = 0;                          // 'LIST odml', 0 when none
  size_t idx1 = 0;                          // 0 when none
  std::vector<size_t> chunks;               // the stream chunks of every 'movi', in order
};

inline AviLayout LayoutOf(const std::vector<uint8_t>& file) {
  AviLayout layout;
  const auto walk = [&](auto&& self, size_t start, size_t end, uint32_t listType) -> void {
    for (size_t at = start; at + kChunkHeaderBytes <= end;) {
      const uint32_t id = LoadLe32(file.data() + at);
      const uint32_t size = LoadLe32(file.data() + at + 4);
      const size_t next = at + kChunkHeaderBytes + size + (size & 1);
      if (id == kRiffId || id == kListId) {
        const uint32_t type = LoadLe32(file.data() + at + kChunkHeaderBytes);
        if (id == kRiffId) layout.parts.push_back(at);
        if (type == kMoviList) layout.movis.push_back(at);
        if (type == kHdrlList) layout.hdrl = at;
        if (type == kStrlList) layout.strls.push_back(at);
        if (type == kOdmlList) layout.odml = at;
        self(self, at + kListHeaderBytes, std::min(next, end), type);
      } else if (listType == kMoviList) {
        layout.chunks.push_back(at);
      } else {
        if (id == kAvihId) layout.avih = at;
        if (id == kStrhId) layout.strhs.push_back(at);
        if (id == kStrfId) layout.strfs.push_back(at);
        if (id == kJunkId && listType == kHdrlList && layout.hdrlJunk == 0) layout.hdrlJunk = at;
        if (id == kIdx1Id) layout.idx1 = at;
      }
      at = next;
    }
  };
  walk(walk, 0, file.size(), 0);
  return layout;
}

struct HeaderDamage {
  std::string name;
  std::function<void(std::vector<uint8_t>&)> edit;
  bool openDml = false;  // for OpenDML files; the rest for AVI 1.0 files
  // The edit cuts the file: the chunks past the cut are gone.
  bool cuts = false;
  // The reader reports it as damage (counts it does not rely on are not).
  bool reported = true;
};

// The table: every size in the header as a claim that is wrong in one of
// the ways crashed captures show, and the counts and indexes they leave.
inline std::vector<HeaderDamage> HeaderDamages() {
  using File = std::vector<uint8_t>;
  const auto setSize = [](File& b, size_t at, uint32_t value) { StoreLe32(b.data() + at + 4, value); };
  const auto half = [](const File& b) { return static_cast<uint32_t>(b.size() / 2) & ~1u; };
  // What a capture program that died leaves: the file ends after its last
  // whole frame chunk... or inside one.
  const auto cutBeforeIndex = [](File& b, const AviLayout& l) {
    if (l.idx1 != 0) b.resize(l.idx1);
  };
  std::vector<HeaderDamage> d;
  const auto add = [&](std::string name, std::function<void(File&, const AviLayout&)> edit, bool openDml = false,
                       bool cuts = false) {
    d.push_back({std::move(name), [edit](File& b) { edit(b, LayoutOf(b)); }, openDml, cuts});
  };
  add("RIFF size 0", [&](File& b, const AviLayout& l) { setSize(b, l.parts[0], 0); });
  add("RIFF size half the file", [&](File& b, const AviLayout& l) { setSize(b, l.parts[0], half(b)); });
  add("RIFF size past the end", [&](File& b, const AviLayout& l) { setSize(b, l.parts[0], 0xFFFFFFF0u); });
  add("movi size 0", [&](File& b, const AviLayout& l) { setSize(b, l.movis[0], 0); });
  add("movi size 4 (its type only)", [&](File& b, const AviLayout& l) { setSize(b, l.movis[0], 4); });
  add("movi size half the file", [&](File& b, const AviLayout& l) { setSize(b, l.movis[0], half(b)); });
  add("movi size huge", [&](File& b, const AviLayout& l) { setSize(b, l.movis[0], 0x7FFFFFF0u); });
  add(
      "RIFF and movi sizes half the file, no idx1",
      [&](File& b, const AviLayout& l) {
        cutBeforeIndex(b, l);
        setSize(b, l.parts[0], half(b));
        setSize(b, l.movis[0], half(b));
      },
      false, true);
  add(
      "never closed: RIFF and movi sizes 0, counts 0, no idx1",
      [&](File& b, const AviLayout& l) {
        cutBeforeIndex(b, l);
        setSize(b, l.parts[0], 0);
        setSize(b, l.movis[0], 0);
        StoreLe32(b.data() + l.avih + 8 + 16, 0);
        for (size_t strh : l.strhs) StoreLe32(b.data() + strh + 8 + 32, 0);
      },
      false, true);
  add("hdrl JUNK size 0xFFFFFFFF", [&](File& b, const AviLayout& l) { setSize(b, l.hdrlJunk, 0xFFFFFFFFu); });
  add("hdrl JUNK size 0", [&](File& b, const AviLayout& l) { setSize(b, l.hdrlJunk, 0); });
  add("hdrl size 0", [&](File& b, const AviLayout& l) { setSize(b, l.hdrl, 0); });
  add("hdrl size short (avih only)", [&](File& b, const AviLayout& l) { setSize(b, l.hdrl, 4 + 8 + 56); });
  add("hdrl size huge", [&](File& b, const AviLayout& l) { setSize(b, l.hdrl, 0x7FFFFFF0u); });
  add("video strl size 0", [&](File& b, const AviLayout& l) { setSize(b, l.strls[0], 0); });
  add("sound strl size huge", [&](File& b, const AviLayout& l) { setSize(b, l.strls.back(), 0x7FFFFFF0u); });
  add("video strh size 0", [&](File& b, const AviLayout& l) { setSize(b, l.strhs[0], 0); });
  add("sound strh size 1000", [&](File& b, const AviLayout& l) { setSize(b, l.strhs.back(), 1000); });
  add("video strf size 0", [&](File& b, const AviLayout& l) { setSize(b, l.strfs[0], 0); });
  add("video strf size 2 bytes long",
      [&](File& b, const AviLayout& l) { setSize(b, l.strfs[0], LoadLe32(b.data() + l.strfs[0] + 4) + 2); });
  add("sound strf size huge", [&](File& b, const AviLayout& l) { setSize(b, l.strfs.back(), 0x7FFFFFF0u); });
  add("avih frame count 0, strh lengths 0", [&](File& b, const AviLayout& l) {
    StoreLe32(b.data() + l.avih + 8 + 16, 0);
    for (size_t strh : l.strhs) StoreLe32(b.data() + strh + 8 + 32, 0);
  });
  d.back().reported = false;
  add("avih frame count and strh lengths doubled", [&](File& b, const AviLayout& l) {
    StoreLe32(b.data() + l.avih + 8 + 16, 2 * LoadLe32(b.data() + l.avih + 8 + 16));
    for (size_t strh : l.strhs) StoreLe32(b.data() + strh + 8 + 32, 2 * LoadLe32(b.data() + strh + 8 + 32));
  });
  d.back().reported = false;
  add("avih stream count 0", [&](File& b, const AviLayout& l) { StoreLe32(b.data() + l.avih + 8 + 24, 0); });
  d.back().reported = false;
  add("idx1 offsets from the file start", [&](File& b, const AviLayout& l) {
    const uint32_t base = static_cast<uint32_t>(l.movis[0] + kChunkHeaderBytes);
    const uint32_t entries = LoadLe32(b.data() + l.idx1 + 4) / kIdx1EntryBytes;
    for (uint32_t i = 0; i < entries; ++i) {
      uint8_t* offset = b.data() + l.idx1 + kChunkHeaderBytes + i * kIdx1EntryBytes + 8;
      StoreLe32(offset, LoadLe32(offset) + base);
    }
  });
  // Both conventions are in use; the second lists only what was written.
  d.back().reported = false;
  add("idx1 stops half-way", [&](File& b, const AviLayout& l) {
    const uint32_t entries = LoadLe32(b.data() + l.idx1 + 4) / kIdx1EntryBytes;
    setSize(b, l.idx1, entries / 2 * kIdx1EntryBytes);
    b.resize(l.idx1 + kChunkHeaderBytes + entries / 2 * kIdx1EntryBytes);
    setSize(b, l.parts[0], static_cast<uint32_t>(b.size() - kChunkHeaderBytes));
  });
  d.back().reported = false;
  add(
      "unfinished last chunk, sizes as at the start",
      [&](File& b, const AviLayout& l) {
        const size_t last = l.chunks.back();
        b.resize(last + kChunkHeaderBytes + LoadLe32(b.data() + last + 4) / 2);
        setSize(b, l.parts[0], 0);
        setSize(b, l.movis[0], 4);
      },
      false, true);
  // OpenDML files: the same claims in every part.
  add(
      "OpenDML: first RIFF size 0", [&](File& b, const AviLayout& l) { setSize(b, l.parts[0], 0); }, true);
  add(
      "OpenDML: first RIFF size past the next part",
      [&](File& b, const AviLayout& l) { setSize(b, l.parts[0], static_cast<uint32_t>(l.parts[1] + 1000)); }, true);
  add(
      "OpenDML: last AVIX size 0", [&](File& b, const AviLayout& l) { setSize(b, l.parts.back(), 0); }, true);
  add(
      "OpenDML: last AVIX size past the end",
      [&](File& b, const AviLayout& l) { setSize(b, l.parts.back(), 0x7FFFFFF0u); }, true);
  add(
      "OpenDML: movi of the last AVIX size 0", [&](File& b, const AviLayout& l) { setSize(b, l.movis.back(), 0); },
      true);
  add(
      "OpenDML: odml size 0", [&](File& b, const AviLayout& l) { setSize(b, l.odml, 0); }, true);
  add(
      "OpenDML: last AVIX never closed",
      [&](File& b, const AviLayout& l) {
        // Cut inside its frames, before its standard indexes; its sizes as at
        // its start, and the headers' counts as they were before it.
        const size_t last = l.chunks.back();
        b.resize(last + kChunkHeaderBytes + LoadLe32(b.data() + last + 4) / 2);
        setSize(b, l.parts.back(), 0);
        setSize(b, l.movis.back(), 4);
      },
      true, true);
  return d;
}
