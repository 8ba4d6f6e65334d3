// The named constants that resource scripts use, with the values of the
// system's headers: window, dialog, button and static styles, and the
// version resource's flags, systems and file types.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

std::optional<uint32_t> ResourceConstant(std::string_view name);

// Styles the control statements give without being asked.
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsPopup = 0x80000000;
constexpr uint32_t kWsBorder = 0x00800000;
constexpr uint32_t kWsCaption = 0x00C00000;
constexpr uint32_t kWsSysMenu = 0x00080000;
constexpr uint32_t kWsGroup = 0x00020000;
constexpr uint32_t kWsTabStop = 0x00010000;
constexpr uint32_t kDsSetFont = 0x40;
