// The module's resource script (.rc) as plain records: the version resource
// and the dialog templates, read from the same text that the Windows build
// compiles. The reader takes the subset of the script language that our
// scripts use and refuses anything else with the line and the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VersionString {
  std::string key;
  std::string text;
};

// One language and code page block of "StringFileInfo", e.g. "040904E4".
struct VersionStringTable {
  std::string language;
  std::vector<VersionString> strings;
};

struct VersionTranslation {
  uint16_t language;
  uint16_t codePage;
};

struct VersionResource {
  uint16_t id = 0;
  uint32_t fileVersionMS = 0;
  uint32_t fileVersionLS = 0;
  uint32_t productVersionMS = 0;
  uint32_t productVersionLS = 0;
  uint32_t fileFlagsMask = 0;
  uint32_t fileFlags = 0;
  uint32_t fileOS = 0;
  uint32_t fileType = 0;
  uint32_t fileSubtype = 0;
  std::vector<VersionStringTable> stringTables;  // "StringFileInfo"
  std::vector<VersionTranslation> translations;  // "VarFileInfo"
};

struct DialogControl {
  std::string text;       // for an icon, the icon's name
  uint16_t id = 0;        // -1 is 0xFFFF
  std::string className;  // "BUTTON", "STATIC", ... or as the script spells it
  uint32_t style = 0;     // with the defaults of the statement applied
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
  uint16_t id = 0;
  std::string name;       // a named dialog; empty when it has the number `id`
  bool extended = false;  // DIALOGEX
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  std::string caption;
  uint16_t fontSize = 0;
  std::string fontName;  // empty without FONT
  uint16_t fontWeight = 0;
  bool fontItalic = false;
  uint8_t fontCharset = 0;
  std::vector<DialogControl> controls;  // in template order, the tab order
};

struct ResourceScript {
  std::optional<VersionResource> version;
  std::vector<DialogTemplate> dialogs;
};

struct ResourceScriptResult {
  std::optional<ResourceScript> script;  // empty when the text has a fault
  int errorLine = 0;
  std::string error;  // "line 12: expected ',' after the control id"
};

ResourceScriptResult ParseResourceScript(std::string_view text);

const DialogTemplate* FindDialog(const ResourceScript& script, uint16_t id);
