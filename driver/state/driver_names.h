// The names the driver gives itself: in its information, its about box and
// the [drivers] entries of system.ini.
#pragma once

inline constexpr char kDriverName[] = "VAVIRAVE.DRV";
inline constexpr char kDriverDescription[] = "Arvant Video Compressor";
