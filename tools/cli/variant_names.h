// The variant names of the command line and of the tool's messages.
#pragma once

#include <optional>
#include <string_view>

#include "compress/zyuv_formats.h"

std::string_view VariantName(FormatVariant variant);
std::optional<FormatVariant> VariantFromName(std::string_view name);

constexpr FormatVariant kAllVariants[] = {Truncated, Packed, Compressed};
