#pragma once

// Resolved counting models built by hand for the engine's tests, so a walk
// is tested without a specification to resolve, and an answer or error as
// one line of text, so a table row shows it whole.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/counting/model.h"
#include "core/errors.h"
#include "core/json/format.h"

namespace kelvra::test_support {

// A draw of `length` from the named pool "p" whose members are "m0", "m1", ...
inline core::ResolvedChoice counting_named_draw(std::string id, std::uint64_t members, std::uint64_t length,
                                                bool ordered, bool repetition) {
  core::ResolvedArrangement arrangement;
  arrangement.members.emplace();
  for (std::uint64_t index = 0; index < members; ++index) {
    arrangement.members->push_back({{"memberId", "m" + std::to_string(index)}, {"poolId", "p"}});
  }
  arrangement.value_count = members;
  arrangement.length = length;
  arrangement.ordered = ordered;
  arrangement.repetition = repetition;
  return core::resolved_choice::Arrangement{std::move(id), std::move(arrangement)};
}

// A draw of `length` from the indexed pool "ix" of `size` values.
inline core::ResolvedChoice counting_indexed_draw(std::string id, std::uint64_t size, std::uint64_t length,
                                                  bool ordered, bool repetition) {
  core::ResolvedArrangement arrangement;
  arrangement.indexed_pool_id = "ix";
  arrangement.value_count = size;
  arrangement.length = length;
  arrangement.ordered = ordered;
  arrangement.repetition = repetition;
  return core::resolved_choice::Arrangement{std::move(id), std::move(arrangement)};
}

// A multiset arrangement of the types "t0", "t1", ... with these copies.
inline core::ResolvedChoice counting_multiset(std::string id, std::vector<std::uint64_t> multiplicities) {
  core::ResolvedArrangement arrangement;
  arrangement.members.emplace();
  for (std::size_t index = 0; index < multiplicities.size(); ++index) {
    arrangement.members->push_back({{"typeId", "t" + std::to_string(index)}});
    arrangement.length += multiplicities[index];
  }
  arrangement.value_count = multiplicities.size();
  arrangement.multiplicities = std::move(multiplicities);
  arrangement.ordered = true;
  arrangement.repetition = true;
  return core::resolved_choice::Arrangement{std::move(id), std::move(arrangement)};
}

inline core::ResolvedChoice counting_product(std::string id, std::vector<core::ResolvedPart> parts) {
  return core::resolved_choice::Product{std::move(id), std::move(parts)};
}

inline core::ResolvedChoice counting_union(std::string id, std::vector<core::ResolvedPart> alternatives) {
  return core::resolved_choice::TaggedUnion{std::move(id), std::move(alternatives)};
}

inline core::ResolvedChoice counting_constrained(std::string id, core::ResolvedChoice base,
                                                 core::ResolvedPredicate predicate) {
  return core::resolved_choice::Constrained{std::move(id), std::move(base), std::move(predicate)};
}

// The answer as compact sorted JSON, or "code: message".
template <class T>
std::string counting_outcome_text(const core::MathOutcome<T>& outcome) {
  if (!outcome) return outcome.error().code + ": " + outcome.error().message;
  if constexpr (std::is_same_v<T, bool>) {
    return *outcome ? "true" : "false";
  } else if constexpr (std::is_same_v<T, std::optional<nlohmann::json>>) {
    return *outcome ? core::print_json_value(**outcome) : "none";
  } else {
    return core::print_json_value(*outcome);
  }
}

}  // namespace kelvra::test_support
