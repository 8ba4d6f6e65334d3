#include "driver/config/settings.h"

#include "driver/state/driver_globals.h"

namespace {

constexpr int kDefaultCompression = 2;
constexpr int kDefaultPlayback = 1;
constexpr unsigned kLargestSetting = 2;
constexpr int kTextBytes = 64;

// A value outside 0 to 2 can only come from a hand-edited file; it reads as
// the default so that every operation sees one of the three meanings.
uint8_t ReadSetting(const char* key, int defaultValue) {
  const auto value = static_cast<uint8_t>(GetPrivateProfileInt(kSettingsSection, key, defaultValue, kSystemIni) & 0xFF);
  return value <= kLargestSetting ? value : static_cast<uint8_t>(defaultValue);
}

void WriteSetting(const char* key, int value) {
  char text[kTextBytes];
  wsprintf(text, "%d", value);
  WritePrivateProfileString(kSettingsSection, key, text, kSystemIni);
}

}  // namespace

void AR_LoadConfig() {
  Globals().playbackMode = ReadSetting(kPlaybackKey, kDefaultPlayback);
  Globals().formatVariant = ReadSetting(kCompressionKey, kDefaultCompression);
}

void AR_SaveConfig() {
  WriteSetting(kCompressionKey, Globals().formatVariant);
  WriteSetting(kPlaybackKey, Globals().playbackMode);
}
