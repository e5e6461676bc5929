/*
 * Overloaded operators and small factories build expression trees instead of computing values. E
 * wraps one tree, and each operator moves its operands' trees into a new node, so a C++ formula
 * becomes a tree of the same shape, following C++ precedence. The finished tree is then handed to
 * a specification builder, which sets the index range and moves the tree into the definition.
 */
#pragma once

// Short builders of sequence expressions and specifications, so that a test
// of the formula proofs states the rule it means in one line:
// 3 * pow(2, idx() - 1).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/rational.h"
#include "core/sequences/sequence_expr.h"
#include "core/sequences/sequence_specification.h"

namespace kelvra::test_support::seq {

struct E {
  // Implicit, so one E operand is enough to lift a plain integer beside it: 3 * pow(2, idx())
  // works. Two plain integers still follow C++ arithmetic, so 1 / 2 would be 0 before any tree
  // exists; write E(1) / 2.
  E(std::int64_t value) : x(core::sequence_expr::Rational{core::rational_from_integer(value)}) {}  // NOLINT
  E(core::SequenceExpr expression) : x(std::move(expression)) {}                                    // NOLINT
  core::SequenceExpr x;
};

// A single constant node, already divided, where E(1) / 2 keeps a Divide node. The denominator
// must not be zero, as value() has no fallback.
inline E frac(std::int64_t numerator, std::int64_t denominator) {
  return core::SequenceExpr(core::sequence_expr::Rational{
      core::rational_divide(core::rational_from_integer(numerator), core::rational_from_integer(denominator)).value()});
}
inline E idx(std::string id = "n") { return core::SequenceExpr(core::sequence_expr::Index{std::move(id)}); }
inline E par(std::string id) { return core::SequenceExpr(core::sequence_expr::Parameter{std::move(id)}); }
inline E prev(std::uint64_t offset) { return core::SequenceExpr(core::sequence_expr::Previous{offset}); }
inline E operator-(E value) { return core::SequenceExpr(core::sequence_expr::Negate{std::move(value.x)}); }
inline E operator+(E left, E right) {
  return core::SequenceExpr(core::sequence_expr::Add{std::move(left.x), std::move(right.x)});
}
// Subtraction has no node of its own: idx() - 1 becomes Add{n, Negate{1}}.
inline E operator-(E left, E right) { return std::move(left) + -std::move(right); }
inline E operator*(E left, E right) {
  return core::SequenceExpr(core::sequence_expr::Multiply{std::move(left.x), std::move(right.x)});
}
inline E operator/(E left, E right) {
  return core::SequenceExpr(core::sequence_expr::Divide{std::move(left.x), std::move(right.x)});
}
inline E pow(E base, E exponent) {
  return core::SequenceExpr(core::sequence_expr::IntegerPower{std::move(base.x), std::move(exponent.x)});
}

// Without `last` the domain has no end.
inline core::SequenceSpecification spec_of(core::SequenceDefinition definition, std::int64_t first,
                                           std::optional<std::int64_t> last = std::nullopt) {
  core::SequenceSpecification spec;
  spec.kind = "sequence";
  spec.name = "a";
  spec.index = "n";
  spec.first = first;
  spec.last = last;
  spec.definition = std::move(definition);
  return spec;
}
inline core::SequenceSpecification explicit_spec(E body, std::int64_t first = 0,
                                                 std::optional<std::int64_t> last = std::nullopt) {
  return spec_of(core::sequence_definition::Explicit{std::move(body.x)}, first, last);
}
// Seeds fill the positions from `first` on, and prev(1) is the term just before the current one.
// Seeds 3, 2 from index 1 with body 1/(prev(1) − 1) give 1 at index 3.
inline core::SequenceSpecification recurrence_spec(std::vector<E> seeds, E body, std::int64_t first = 0,
                                                   std::optional<std::int64_t> last = std::nullopt) {
  core::sequence_definition::Recurrence recurrence;
  for (E& seed : seeds) recurrence.seeds.push_back(std::move(seed.x));
  recurrence.body = std::move(body.x);
  return spec_of(std::move(recurrence), first, last);
}
inline core::SequenceSpecification terms_spec(std::vector<E> values, std::int64_t first = 0) {
  core::sequence_definition::Terms terms;
  for (E& value : values) terms.values.push_back(std::move(value.x));
  // Counted before the move below empties the list. Three values from 5 end at 7; no values give
  // last = first − 1, an empty domain.
  const auto count = static_cast<std::int64_t>(terms.values.size());
  return spec_of(std::move(terms), first, first + count - 1);
}

}  // namespace kelvra::test_support::seq
