#include "cli/shared/variant_names.h"

#include "common/tool_error.h"

std::string_view VariantName(FormatVariant variant) {
  switch (variant) {
    case FormatVariant::Truncated: return "truncated";
    case FormatVariant::Packed: return "packed";
    case FormatVariant::Compressed: return "compressed";
  }
  return "unknown";
}

std::string_view VariantNameOfBitCount(uint16_t bitCount) {
  FormatVariant variant = FormatVariant::Compressed;
  VariantOfBitCount(bitCount, variant);
  return VariantName(variant);
}

std::optional<FormatVariant> VariantFromName(std::string_view name) {
  for (FormatVariant variant : kAllVariants) {
    if (VariantName(variant) == name) return variant;
  }
  return std::nullopt;
}

std::optional<FormatVariant> VariantOption(const CommandLine& line) {
  const std::optional<std::string> name = line.Option("variant");
  if (!name) return std::nullopt;
  const auto variant = VariantFromName(*name);
  if (!variant) throw UsageError("--variant takes truncated, packed or compressed, not '" + *name + "'");
  return variant;
}
