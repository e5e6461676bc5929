#pragma once

// The shape limits and reference rules of a sequence definition, checked
// before any term is evaluated: the index only in the term rule, earlier
// terms only as far back as there are initial terms, constants alone in
// initial terms and list values.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/sequences/sequence_expr.h"
#include "core/sequences/sequence_specification.h"

namespace kelvra::core {

// The largest first and last index: far beyond any page, small enough that
// an index plus a window or a sum stays inside signed 64 bits.
inline constexpr std::int64_t kSequenceIndexLimit = 1'000'000'000;
// Initial terms of a recurrence, and so its deepest reference back.
inline constexpr std::size_t kSequenceSeedLimit = 8;
// Values of a finite list.
inline constexpr std::size_t kSequenceListLimit = 256;
// Nodes and depth of one expression: more than any formula written by hand.
inline constexpr std::uint64_t kSequenceExpressionNodeLimit = 128;
inline constexpr std::uint64_t kSequenceExpressionDepthLimit = 64;
// Nodes and distinct parameters of a whole definition.
inline constexpr std::uint64_t kSequenceDefinitionNodeLimit = 4'096;
inline constexpr std::size_t kSequenceParameterLimit = 16;

// Nothing, or the first failure in the order names, definition, size, end.
MathOutcome<void> sequences_validate_definition(const SequenceSpecification& spec);

// One expression at `depth`, its nodes added to `node_count`: the greatest
// offset back it may use, and whether it is an initial term (no index, no
// earlier term).
MathOutcome<void> sequences_check_expression(const SequenceExpr& expression, std::uint64_t depth,
                                             std::uint64_t& node_count, std::string_view index_name,
                                             std::uint64_t largest_offset, bool initial_term);

// A term rule on a fresh counter, the index allowed and earlier terms up to
// `seed_count` back; on success its node count is added to `running_total`.
MathOutcome<void> sequences_check_term_rule(std::string_view index_name, std::uint64_t& running_total,
                                            const SequenceExpr& body, std::size_t seed_count);

// The definition's expressions in order: list values; the body; the seeds,
// then the body.
std::vector<const SequenceExpr*> sequences_definition_expressions(const SequenceDefinition& definition);

// Every parameter id of the definition's expressions, each once, in byte
// order.
std::set<std::string> sequences_definition_parameters(const SequenceSpecification& spec);

}  // namespace kelvra::core
