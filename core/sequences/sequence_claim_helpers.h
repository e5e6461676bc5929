#pragma once

// Small decisions the claim check and the definition reader share: which
// scope texts a claim may name, which exact values to keep, and the error of
// a definition without a term rule.

#include <optional>
#include <string>

#include "core/errors.h"
#include "core/rational.h"

namespace kelvra::core {

// The text itself when it is exactly "finiteRange" or "declaredDomain"
// (byte for byte: no other case, no surrounding space), otherwise none.
std::optional<std::string> sequences_claim_scope_text(const std::optional<std::string>& text);

// The value when both are present and equal as exact numbers (2/4 and 1/2
// are equal); none otherwise, in particular when no expected value is given.
std::optional<BoundedRational> keep_if_equal_rational(const std::optional<BoundedRational>& value,
                                                      const std::optional<BoundedRational>& expected);

// The value when it is a whole number that is not negative (0 included),
// otherwise none.
std::optional<BoundedRational> keep_if_nonnegative_integer(const std::optional<BoundedRational>& value);

// interpretation_needed "Supply the sequence's term rule.": a definition was
// typed without the rule that gives its terms.
MathError sequence_rule_missing_error();

}  // namespace kelvra::core
