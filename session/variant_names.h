// The variant names of the command line and of the tool's messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "codec/zyuv_formats.h"

std::string_view VariantName(FormatVariant variant);
std::optional<FormatVariant> VariantFromName(std::string_view name);
// The variant a zyuv stream's bit count names; compressed for any other count.
std::string_view VariantNameOfBitCount(uint16_t bitCount);
