/*
 * Filters that hand back their input when it passes a test and an empty optional otherwise, plus
 * one fixed error.
 */
#include "core/sequences/sequence_claim_helpers.h"

namespace kelvra::core {

std::optional<std::string> sequences_claim_scope_text(const std::optional<std::string>& text) {
  if (text && (*text == "finiteRange" || *text == "declaredDomain")) return text;
  return std::nullopt;
}

std::optional<BoundedRational> keep_if_equal_rational(const std::optional<BoundedRational>& value,
                                                      const std::optional<BoundedRational>& expected) {
  if (value && expected && *value == *expected) return value;
  return std::nullopt;
}

std::optional<BoundedRational> keep_if_nonnegative_integer(const std::optional<BoundedRational>& value) {
  // A denominator of 1 marks a whole number: 3/2 stops there, while -1 gets past it and stops at
  // the sign.
  if (value && value->denominator() == 1 && !rational_is_negative(*value)) return value;
  return std::nullopt;
}

MathError sequence_rule_missing_error() { return interpretation_needed_error("Supply the sequence's term rule."); }

}  // namespace kelvra::core
