// The named constants that resource scripts use, with the values of the
// system's headers: window, dialog, button and static styles, and the
// version resource's flags, systems and file types.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/hosted/win16_api.h"

std::optional<uint32_t> ResourceConstant(std::string_view name);

// Styles that the resource compiler adds by itself and the driver never
// names (the others come from the system's interface header).
constexpr DWORD kWsChild = 0x40000000;
constexpr DWORD kWsVisible = 0x10000000;
constexpr DWORD kWsPopup = 0x80000000;
constexpr DWORD kWsBorder = 0x00800000;
constexpr DWORD kWsCaption = 0x00C00000;
constexpr DWORD kWsSysMenu = 0x00080000;
constexpr DWORD kDsSetFont = 0x40;
constexpr DWORD kSsIcon = 0x03;
