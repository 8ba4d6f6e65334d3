/*
 * Maps format variants to their names and back, with VariantName's switch as the single table for
 * both directions.
 */
#include "session/variant_names.h"

std::string_view VariantName(FormatVariant variant) {
  switch (variant) {
    case FormatVariant::Truncated: return "truncated";
    case FormatVariant::Packed: return "packed";
    case FormatVariant::Compressed: return "compressed";
  }
  return "unknown";
}

std::string_view VariantNameOfBitCount(uint16_t bitCount) {
  // Stays in force when VariantOfBitCount does not recognise the count.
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
