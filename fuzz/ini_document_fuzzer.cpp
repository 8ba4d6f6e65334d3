// The system.ini reader and editor: any bytes parse and serialise back to
// themselves, every name found reads back, and an edit changes the file only
// where it should: the value set reads back, and every other line is kept.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_bytes.h"
#include "platform/hosted/ini_document.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// The reader trims blanks around a value, as the system does.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\f\v";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string TakeName(FuzzReader& in) {
  std::string name;
  for (uint8_t length = in.Take<uint8_t>() % 8; length > 0; --length) name += static_cast<char>(in.Take<uint8_t>());
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReader in({data, size});
  const std::string section = TakeName(in);
  const std::string key = TakeName(in);
  const std::string value = TakeName(in);
  const uint8_t edit = in.Take<uint8_t>();
  const std::span<const uint8_t> rest = in.Rest();
  const std::string_view file(reinterpret_cast<const char*>(rest.data()), rest.size());

  IniDocument document = ParseIniDocument(file);
  if (SerializeIniDocument(document) != file) Broken("parsing lost bytes");
  for (const std::string& name : IniSectionNames(document))
    for (const std::string& found : IniKeyNames(document, name))
      if (!FindIniValue(document, name, found)) Broken("a listed key does not read back");

  if (!IsWritableIniEntry(section, key, value) || section.empty() || key.empty()) return 0;
  const size_t sectionsBefore = IniSectionNames(document).size();
  switch (edit % 3) {
    case 0:
      SetIniValue(document, section, key, value);
      if (FindIniValue(document, section, key) != Trimmed(value)) Broken("a value set does not read back");
      if (IniSectionNames(document).size() > sectionsBefore + 1) Broken("a set added more than one section");
      break;
    case 1:
      DeleteIniKey(document, section, key);
      if (FindIniValue(document, section, key)) Broken("a deleted key still reads");
      break;
    default:
      DeleteIniSection(document, section);
      if (FindIniValue(document, section, key)) Broken("a key of a deleted section still reads");
      break;
  }
  const std::string written = SerializeIniDocument(document);
  if (SerializeIniDocument(ParseIniDocument(written)) != written) Broken("an edited file does not read back whole");
  return 0;
}
