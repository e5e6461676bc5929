#pragma once

// The single entry through which every engine reads a typed mathematical
// item: an expression, a relation, relations joined by "and" or "or", a
// function definition, a set in set-builder form, or a value followed by
// "≈" and its rounded decimal.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/expr.h"

namespace kelvra::core {

// Symbols one item may use: more is not a line a student checks by hand.
inline constexpr std::size_t kScalarSymbolLimit = 16;

struct ScalarSymbol {
  std::string id;
  std::string name;
  // "function", "boundArgument" or "scalar".
  std::string role;
  friend bool operator==(const ScalarSymbol&, const ScalarSymbol&) = default;
};

struct ScalarReading {
  // Byte-wise order of the ids, without duplicates.
  std::vector<ScalarSymbol> symbols;
  // Each the LaTeX of an expression followed by " \ne 0", in reading order.
  std::vector<std::string> conditions;
  ScalarItem item;
};

// Reads `text` with its letters named under `prefix` ("s" for most callers).
MathOutcome<ScalarReading> read_scalar_item(std::string_view text, std::string_view prefix);

// The reading of `text` under the empty prefix, as read_scalar_item gives it,
// shared with every other reader of the same text rather than copied: for a
// caller that only looks at a statement's shape and numbers.
MathOutcome<std::shared_ptr<const ScalarReading>> share_scalar_reading(std::string_view text);

// Reads the text of a connected-algebra item into its stored meaning: ":="
// (or \coloneqq) marks a scalar definition, and a function definition's
// argument is renamed into `bound_prefix` so it never meets a free letter.
MathOutcome<Meaning> read_scalar_definition(std::string_view text, std::string_view prefix,
                                            std::string_view bound_prefix, bool definition_required);

}  // namespace kelvra::core
