#pragma once

// The resolved counting model: a counting specification with every size
// read as a number, every draw joined to its pool and every member of a
// condition turned into a value index. Every counting operation walks this
// tree and never looks at the specification again. It is built for one call
// and dropped at its end.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/counting/predicate.h"
#include "core/counting/specification.h"
#include "core/errors.h"
#include "core/expr.h"

namespace kelvra::core {

// Parameter id -> its value record ({"status": "exact", "value": decimal
// text} or a failed record with its diagnostic), as the counting context
// writes them. Named apart from the sequences engine's map of exact values,
// which shares the namespace.
using CountingParameterValues = nlohmann::json;

// The leaf of the resolved tree. A position takes a value index below
// `value_count`; an outcome is `length` value indices.
struct ResolvedArrangement {
  // The written form of each value index, in index order: {memberId, poolId}
  // per member of a named pool, {typeId} per type of a multiset arrangement;
  // absent for an indexed pool, whose forms are made on demand.
  std::optional<std::vector<nlohmann::json>> members;
  // The pool of a draw from an indexed pool.
  std::optional<std::string> indexed_pool_id;
  // Multiset arrangements only: the copies of each type, in type order.
  std::optional<std::vector<std::uint64_t>> multiplicities;
  std::uint64_t value_count = 0;
  // The draw length, or the sum of the multiplicities.
  std::uint64_t length = 0;
  // A multiset arrangement is ordered with repetition.
  bool ordered = false;
  bool repetition = false;
  friend bool operator==(const ResolvedArrangement&, const ResolvedArrangement&) = default;
};

struct ResolvedPredicate;

namespace resolved_predicate {

// How many positions hold `member`, compared by "eq", "ge" or "le" with
// `bound`.
struct Occurrences {
  std::uint64_t member = 0;
  std::string comparison;
  std::uint64_t bound = 0;
  friend bool operator==(const Occurrences&, const Occurrences&) = default;
};
struct PositionIs {
  std::uint32_t position = 0;
  std::uint64_t member = 0;
  friend bool operator==(const PositionIs&, const PositionIs&) = default;
};
struct All {
  std::vector<ResolvedPredicate> terms;
  friend bool operator==(const All&, const All&) = default;
};
struct Any {
  std::vector<ResolvedPredicate> terms;
  friend bool operator==(const Any&, const Any&) = default;
};
struct Not {
  Box<ResolvedPredicate> term;
  friend bool operator==(const Not&, const Not&) = default;
};

}  // namespace resolved_predicate

struct ResolvedPredicate
    : std::variant<resolved_predicate::Occurrences, resolved_predicate::PositionIs, resolved_predicate::All,
                   resolved_predicate::Any, resolved_predicate::Not> {
  using variant::variant;
};

template <typename U>
struct BoxAccepts<ResolvedPredicate, U>
    : std::bool_constant<std::is_same_v<U, resolved_predicate::Occurrences> ||
                         std::is_same_v<U, resolved_predicate::PositionIs> ||
                         std::is_same_v<U, resolved_predicate::All> || std::is_same_v<U, resolved_predicate::Any> ||
                         std::is_same_v<U, resolved_predicate::Not>> {};

struct ResolvedChoice;
struct ResolvedPart;

namespace resolved_choice {

// A draw or a multiset arrangement.
struct Arrangement {
  std::string id;
  ResolvedArrangement arrangement;
  friend bool operator==(const Arrangement&, const Arrangement&) = default;
};
struct Product {
  std::string id;
  std::vector<ResolvedPart> parts;
  friend bool operator==(const Product&, const Product&) = default;
};
struct TaggedUnion {
  std::string id;
  std::vector<ResolvedPart> alternatives;
  friend bool operator==(const TaggedUnion&, const TaggedUnion&) = default;
};
// `base` is always an Arrangement node; `predicate` speaks of its positions.
struct Constrained {
  std::string id;
  Box<ResolvedChoice> base;
  ResolvedPredicate predicate;
  friend bool operator==(const Constrained&, const Constrained&) = default;
};

}  // namespace resolved_choice

struct ResolvedChoice : std::variant<resolved_choice::Arrangement, resolved_choice::Product,
                                     resolved_choice::TaggedUnion, resolved_choice::Constrained> {
  using variant::variant;
};

template <typename U>
struct BoxAccepts<ResolvedChoice, U>
    : std::bool_constant<std::is_same_v<U, resolved_choice::Arrangement> ||
                         std::is_same_v<U, resolved_choice::Product> ||
                         std::is_same_v<U, resolved_choice::TaggedUnion> ||
                         std::is_same_v<U, resolved_choice::Constrained>> {};

// A part of a product or an alternative of a tagged union: its id (labels are
// not carried) beside the node of its choice.
struct ResolvedPart {
  std::string id;
  ResolvedChoice choice;
  friend bool operator==(const ResolvedPart&, const ResolvedPart&) = default;
};

// The choice id every node carries.
inline const std::string& counting_resolved_choice_id(const ResolvedChoice& node) {
  return std::visit([](const auto& variant) -> const std::string& { return variant.id; }, node);
}

// The arrangement under a constrained node.
const ResolvedArrangement& counting_constrained_base(const resolved_choice::Constrained& node);

// Resolves `choice` (the root, or any choice of `specification`) with the
// parameter values; the first failure stops and nothing partial is kept.
MathOutcome<ResolvedChoice> counting_resolve_choice(const CountingSpecification& specification,
                                                    const Choice& choice, const CountingParameterValues& values);

// The specification check, then the resolution of the root.
MathOutcome<ResolvedChoice> counting_validate_and_resolve(const CountingSpecification& specification,
                                                          const CountingParameterValues& values);

// One size, literal or by parameter, as a number not above `maximum`.
MathOutcome<std::uint64_t> counting_resolve_size(const SizeRef& size, const CountingParameterValues& values,
                                                 std::uint64_t maximum);

// A condition against its already resolved base.
MathOutcome<ResolvedPredicate> counting_resolve_predicate(const Predicate& predicate,
                                                          const ResolvedArrangement& base,
                                                          const CountingParameterValues& values);

// The value index of a member reference: equal (keys in any order) to one of
// the written forms, or {index, poolId} for an indexed pool.
MathOutcome<std::uint64_t> counting_member_index(const ResolvedArrangement& arrangement,
                                                 const nlohmann::json& reference);

// The written form of a value index below `value_count`.
nlohmann::json counting_member_value(const ResolvedArrangement& arrangement, std::uint64_t index);

// The first node, depth first, whose own choice id is `id` (part and
// alternative ids are not compared); null when none.
const ResolvedChoice* counting_find_node(const ResolvedChoice& root, std::string_view id);

// A parameter reference must name a declared parameter; a literal must read
// as a counting integer. The value is not kept.
MathOutcome<void> counting_check_size_argument(const CountingSpecification& specification, const SizeRef& size);

// The same check with the specification bound, for walks that test every
// bound they meet. The specification must outlive the callback.
using CountingSizeArgumentCheck = std::function<MathOutcome<void>(const SizeRef&)>;
CountingSizeArgumentCheck counting_size_argument_check(const CountingSpecification& specification);

// {alternativeId, outcome}: an outcome of one alternative of a tagged union.
nlohmann::json counting_tagged_outcome_value(std::string_view alternative_id, nlohmann::json outcome);

// invalid_counting "Use an exact parameter value.": an exact parameter
// record without a value text.
MathError counting_inexact_parameter_error();
// invalid_counting "This outcome rank is unavailable.".
MathError counting_rank_unavailable_error();
// invalid_counting "A component outcome is unavailable.".
MathError counting_component_unavailable_error();

}  // namespace kelvra::core
