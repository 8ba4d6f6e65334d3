// An initialisation file as its lines, every byte kept: a change rewrites
// only the lines it touches, so other sections, keys, comments, blank lines,
// order and line endings survive as they were.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct IniLine {
  std::string text;    // the line without its ending
  std::string ending;  // "\r\n", "\n", or "" for a last line without one
};

struct IniDocument {
  std::vector<IniLine> lines;
};

IniDocument ParseIniDocument(std::string_view bytes);
std::string SerializeIniDocument(const IniDocument& document);

// Names compare without regard to case. A name repeated in the file is found
// where it first appears, as the system reads it.
std::optional<std::string> FindIniValue(const IniDocument& document, std::string_view section, std::string_view key);
std::vector<std::string> IniKeyNames(const IniDocument& document, std::string_view section);
std::vector<std::string> IniSectionNames(const IniDocument& document);

// Whether the names and value can be written so that they read back as given
// (the value less the blanks at its ends, which the reader trims as the
// system does) without changing the meaning of other lines (no line breaks,
// no '=' in a key, no ']' in a section name).
bool IsWritableIniEntry(std::string_view section, std::string_view key, std::string_view value);

// Each returns whether the document changed.
bool SetIniValue(IniDocument& document, std::string_view section, std::string_view key, std::string_view value);
bool DeleteIniKey(IniDocument& document, std::string_view section, std::string_view key);
bool DeleteIniSection(IniDocument& document, std::string_view section);
