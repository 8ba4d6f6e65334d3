/*
 * Translates between variants and their names; the lookup goes through VariantName, so only the
 * exact lower-case spellings match.
 */
#include "cli/variant_names.h"

std::string_view VariantName(FormatVariant variant) {
  switch (variant) {
    case Truncated: return "truncated";
    case Packed: return "packed";
    case Compressed: return "compressed";
  }
  return "unknown";
}

std::optional<FormatVariant> VariantFromName(std::string_view name) {
  for (FormatVariant variant : kAllVariants) {
    if (VariantName(variant) == name) return variant;
  }
  return std::nullopt;
}
