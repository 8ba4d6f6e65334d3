/*
 * Splits settings text into lines that keep their own endings, and answers lookups and makes edits
 * directly on that list. No index is kept: a lookup classifies the lines afresh, takes the first
 * header that matches and stops at the next header. Parsing and then serializing without an edit
 * gives back the same bytes. SetIniValue does not check its arguments, so a caller asks
 * IsWritableIniEntry first.
 */
#include "platform/hosted/ini_document.h"

#include <algorithm>

#include "platform/hosted/same_name.h"

namespace {

// There is no '\n' here because the parser cuts lines at it; a '\r' can stay in a line's text when
// no '\n' follows it.
constexpr std::string_view kBlanks = " \t\r\f\v";

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

enum class LineKind { kOther, kSection, kKey };

// What a line means to the reader: "[name]", "name=value", or anything else
// (comments starting with ';', blank lines, text without '=').
struct LineMeaning {
  LineKind kind = LineKind::kOther;
  std::string_view name;
  std::string_view value;
  size_t valueStart = 0;  // offset of the value in the line
};

// The name and value are views into `text` and must not be used once that string changes.
// valueStart counts from the start of the untrimmed line: "  Rate = 8 " gives the name "Rate", the
// value "8" and valueStart 9.
LineMeaning Classify(std::string_view text) {
  const std::string_view body = Trim(text);
  if (body.empty() || body.front() == ';') return {};
  if (body.front() == '[') {
    const size_t close = body.find(']');
    // A line that opens with '[' but has no ']' is never taken for a key, even if it holds an '='.
    if (close == std::string_view::npos) return {};
    return {LineKind::kSection, Trim(body.substr(1, close - 1)), {}, 0};
  }
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  // With only blanks after '=' the search returns npos, and the minimum turns that into the line's
  // length: "a=  " gives 4, so a new value goes after the blanks.
  const size_t valueStart = std::min(text.find_first_not_of(kBlanks, equals + 1), text.size());
  return {LineKind::kKey, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1)), valueStart};
}

bool IsSection(const IniLine& line) { return Classify(line.text).kind == LineKind::kSection; }

// Stops at the first matching header, so a later section of the same name stays out of reach of
// lookups and key edits.
std::optional<size_t> FindSection(const IniDocument& document, std::string_view section) {
  for (size_t i = 0; i < document.lines.size(); ++i) {
    const LineMeaning meaning = Classify(document.lines[i].text);
    if (meaning.kind == LineKind::kSection && SameNameIgnoringCase(meaning.name, section)) return i;
  }
  return std::nullopt;
}

// One past the last line of the section whose header is at `header`.
size_t SectionEnd(const IniDocument& document, size_t header) {
  size_t end = header + 1;
  while (end < document.lines.size() && !IsSection(document.lines[end])) ++end;
  return end;
}

bool IsKey(const IniLine& line, std::string_view key) {
  const LineMeaning meaning = Classify(line.text);
  return meaning.kind == LineKind::kKey && SameNameIgnoringCase(meaning.name, key);
}

// New lines take the file's own line ending; a new file gets the system's.
std::string NewlineOf(const IniDocument& document) {
  for (const IniLine& line : document.lines)
    if (!line.ending.empty()) return line.ending;
  return "\r\n";
}

void InsertLine(IniDocument& document, size_t at, std::string text) {
  const std::string newline = NewlineOf(document);
  // A last line without an ending must get one before anything follows it, or "a=1" and "b=2"
  // would be written as "a=1b=2".
  if (at == document.lines.size() && at > 0 && document.lines.back().ending.empty())
    document.lines.back().ending = newline;
  document.lines.insert(document.lines.begin() + static_cast<std::ptrdiff_t>(at), IniLine{std::move(text), newline});
}

std::string KeyLine(std::string_view key, std::string_view value) {
  std::string text(key);
  text += '=';
  text += value;
  return text;
}

}  // namespace

IniDocument ParseIniDocument(std::string_view bytes) {
  IniDocument document;
  // Text that ends in '\n' leaves nothing over, so "a\n" gives one line and not a second, empty
  // one.
  while (!bytes.empty()) {
    const size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos) {
      document.lines.push_back({std::string(bytes), ""});
      break;
    }
    // Only the '\r' right before the '\n' belongs to the ending; an earlier one stays in the text,
    // so it is written back.
    const bool crlf = newline > 0 && bytes[newline - 1] == '\r';
    const size_t textLength = crlf ? newline - 1 : newline;
    document.lines.push_back({std::string(bytes.substr(0, textLength)), crlf ? "\r\n" : "\n"});
    bytes.remove_prefix(newline + 1);
  }
  return document;
}

std::string SerializeIniDocument(const IniDocument& document) {
  std::string bytes;
  for (const IniLine& line : document.lines) {
    bytes += line.text;
    bytes += line.ending;
  }
  return bytes;
}

std::optional<std::string> FindIniValue(const IniDocument& document, std::string_view section, std::string_view key) {
  const std::optional<size_t> header = FindSection(document, section);
  if (!header) return std::nullopt;
  const size_t end = SectionEnd(document, *header);
  for (size_t i = *header + 1; i < end; ++i) {
    const LineMeaning meaning = Classify(document.lines[i].text);
    // The value is copied out because the view points into the document, which may be a temporary
    // of the caller's.
    if (meaning.kind == LineKind::kKey && SameNameIgnoringCase(meaning.name, key)) return std::string(meaning.value);
  }
  return std::nullopt;
}

std::vector<std::string> IniKeyNames(const IniDocument& document, std::string_view section) {
  std::vector<std::string> names;
  const std::optional<size_t> header = FindSection(document, section);
  if (!header) return names;
  const size_t end = SectionEnd(document, *header);
  for (size_t i = *header + 1; i < end; ++i) {
    const LineMeaning meaning = Classify(document.lines[i].text);
    // A key that is repeated in the section is listed each time it occurs.
    if (meaning.kind == LineKind::kKey) names.emplace_back(meaning.name);
  }
  return names;
}

std::vector<std::string> IniSectionNames(const IniDocument& document) {
  std::vector<std::string> names;
  for (const IniLine& line : document.lines) {
    const LineMeaning meaning = Classify(line.text);
    if (meaning.kind == LineKind::kSection) names.emplace_back(meaning.name);
  }
  return names;
}

bool IsWritableIniEntry(std::string_view section, std::string_view key, std::string_view value) {
  const auto hasLineBreak = [](std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; };
  if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
  // A ']' would close the header early, and blanks at the ends would be trimmed on reading, so the
  // name would no longer match.
  if (section.find(']') != std::string_view::npos || Trim(section) != section) return false;
  if (key.find('=') != std::string_view::npos || Trim(key) != key) return false;
  // A key starting with ';' or '[' would read back as a comment or a header. An empty key passes,
  // which lets a caller check a section name alone.
  return key.empty() || (key.front() != ';' && key.front() != '[');
}

bool SetIniValue(IniDocument& document, std::string_view section, std::string_view key, std::string_view value) {
  const std::optional<size_t> header = FindSection(document, section);
  if (!header) {
    // A blank line sets the new section off, unless the document is empty or already ends in one.
    const bool separate = !document.lines.empty() && !Trim(document.lines.back().text).empty();
    if (separate) InsertLine(document, document.lines.size(), "");
    std::string headerLine = "[";
    headerLine.append(section).append("]");
    InsertLine(document, document.lines.size(), std::move(headerLine));
    InsertLine(document, document.lines.size(), KeyLine(key, value));
    return true;
  }
  const size_t end = SectionEnd(document, *header);
  // Starting at the header puts the first key of an empty section right below it. Otherwise a new
  // key follows the last one: with keys at 4 and 5 and a blank line at 6, it is inserted at 6,
  // ahead of the blank.
  size_t lastKey = *header;
  for (size_t i = *header + 1; i < end; ++i) {
    std::string& text = document.lines[i].text;
    const LineMeaning meaning = Classify(text);
    if (meaning.kind != LineKind::kKey) continue;
    if (SameNameIgnoringCase(meaning.name, key)) {
      // The key keeps its spelling and the spacing around '='.
      std::string replaced = text.substr(0, meaning.valueStart);
      replaced += value;
      // An unchanged line reports false, so the caller can skip writing the file.
      if (replaced == text) return false;
      text = std::move(replaced);
      return true;
    }
    lastKey = i;
  }
  InsertLine(document, lastKey + 1, KeyLine(key, value));
  return true;
}

bool DeleteIniKey(IniDocument& document, std::string_view section, std::string_view key) {
  const std::optional<size_t> header = FindSection(document, section);
  if (!header) return false;
  const auto first = document.lines.begin() + static_cast<std::ptrdiff_t>(*header + 1);
  const auto last = document.lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(document, *header));
  // Takes out every match in the section, since a repeated key left behind would become the value
  // that lookups find. remove_if only moves the kept lines forward; the erase below shortens the
  // list.
  const auto kept = std::remove_if(first, last, [key](const IniLine& line) { return IsKey(line, key); });
  if (kept == last) return false;
  document.lines.erase(kept, last);
  return true;
}

bool DeleteIniSection(IniDocument& document, std::string_view section) {
  bool changed = false;
  // Searches again after each erase because the positions have shifted, and goes on until no
  // section of that name is left. Comments and blank lines up to the next header go with it.
  while (const std::optional<size_t> header = FindSection(document, section)) {
    const auto lines = document.lines.begin();
    document.lines.erase(lines + static_cast<std::ptrdiff_t>(*header),
                         lines + static_cast<std::ptrdiff_t>(SectionEnd(document, *header)));
    changed = true;
  }
  return changed;
}
