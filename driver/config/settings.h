// The two settings in the system initialisation file.
#pragma once

void AR_LoadConfig();
void AR_SaveConfig();

inline constexpr char kSystemIni[] = "system.ini";
inline constexpr char kSettingsSection[] = "VAVIRAVE.DRV";
inline constexpr char kCompressionKey[] = "Compression";
inline constexpr char kPlaybackKey[] = "Playback";
