#pragma once

// Test support: one connected algebra group in an in-memory math document,
// written member by member as a student types them. The group "S" has the
// version "S@1" and the context "S-context"; a member "a" is the item "a"
// in its version "a@1"; the letter x of the group is the symbol "S:x", and
// a function definition's argument t of member "f" is "f:bound:t". Tests
// change `workspace` directly for whatever the builder does not say.

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

#include "app/document/math_document_state.h"
#include "app/group_links/references.h"
#include "core/meaning.h"
#include "core/parser/item_reader.h"
#include "core/rational.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app::testing {

// The stored meaning of a member `item_id` of scope `scope_id` typed as
// `text`, read as the connected workspace reads it (":=" marks a scalar
// definition); a text that does not read fails the test and gives none.
std::optional<nlohmann::json> connected_meaning_of(std::string_view text, const std::string& scope_id,
                                                   const std::string& item_id);

// A given value as a context stores it: {symbolId, value, sources}.
nlohmann::json connected_given_value(std::string symbol_id, nlohmann::json value);

// Eight equations in the eight unknowns below, diagonally dominant, so with
// exactly one solution: p = 1, q = −1/2, r = 2/3, s = 0, u = 5, v = −3/4,
// w = 1/5, z = 2.
inline const std::vector<std::string> kEightFractionEquations = {
    "(2)*p + (1/3)*q + (1/4)*r + (-1/5)*s + (1/6)*u + (1/7)*v + (-1/8)*w + (1/9)*z = 7367/2520",
    "(1/3)*p + (2)*q + (-1/5)*r + (1/6)*s + (1/7)*u + (-1/8)*v + (1/9)*w + (1/10)*z = 2321/10080",
    "(1/4)*p + (-1/5)*q + (2)*r + (1/7)*s + (-1/8)*u + (1/9)*v + (1/10)*w + (-1/11)*z = 1789/2200",
    "(-1/5)*p + (1/6)*q + (1/7)*r + (2)*s + (1/9)*u + (1/10)*v + (-1/11)*w + (1/12)*z = 12223/27720",
    "(1/6)*p + (1/7)*q + (-1/8)*r + (1/9)*s + (2)*u + (-1/11)*v + (1/12)*w + (1/13)*z = 205217/20020",
    "(1/7)*p + (-1/8)*q + (1/9)*r + (1/10)*s + (-1/11)*u + (2)*v + (1/13)*w + (-1/14)*z = -556783/308880",
    "(-1/8)*p + (1/9)*q + (1/10)*r + (-1/11)*s + (1/12)*u + (1/13)*v + (2)*w + (1/15)*z = 3643/4680",
    "(1/9)*p + (1/10)*q + (-1/11)*r + (1/12)*s + (1/13)*u + (-1/14)*v + (1/15)*w + (2)*z = 8021659/1801800",
};
inline constexpr std::string_view kEightFractionUnknowns = "pqrsuvwz";

class ConnectedGroupBuilder {
 public:
  explicit ConnectedGroupBuilder(std::string scope_id = "S");

  // A member read from `text` (":=" marks a scalar definition).
  ConnectedGroupBuilder& member(const std::string& item_id, std::string_view text);

  // A member holding a meaning built in the test (for shapes no student
  // types, such as names of several letters).
  ConnectedGroupBuilder& member(const std::string& item_id, const core::Meaning& meaning);

  // A member version as given (no meaning, a diagnostic, a stored meaning of
  // another family, ...), listed in the group and the document.
  ConnectedGroupBuilder& add(Item item);

  // The letter is bound to the member that defines it.
  ConnectedGroupBuilder& bind(std::string_view letter, std::string provider_item_id);

  // A given value written as stored: {symbolId, value, sources}.
  ConnectedGroupBuilder& given(std::string_view letter, nlohmann::json value);
  ConnectedGroupBuilder& given(std::string_view letter, std::int64_t numerator, std::int64_t denominator = 1);

  // Members e0, e1, … for the equations, saved together as system "T"
  // (version "T@1") of this group in the given unknowns, one letter each.
  ConnectedGroupBuilder& saved_system(const std::vector<std::string>& equations, std::string_view unknowns);

  // The members named, saved together as system "T" (version "T@1") of
  // this group in the given unknowns, one letter each.
  ConnectedGroupBuilder& system_of(const std::vector<std::string>& item_ids, std::string_view unknowns);

  // The context's symbols gain these letters, each in `role`.
  ConnectedGroupBuilder& symbols(std::initializer_list<std::string_view> letters, std::string_view role = "scalar");

  // A version of the item that is not yet a member: of this group's scope,
  // without a meaning.
  Item member_item(const std::string& item_id, std::string_view text) const;

  std::string symbol(std::string_view letter) const;
  static ItemRef ref(const std::string& item_id);
  static nlohmann::json rational_value(std::int64_t numerator, std::int64_t denominator = 1);

  Scope& group();
  Context& context();

  // The request that names this group version.
  nlohmann::json request() const;

  MathDocumentState workspace;

 private:
  std::string scope_id_;
};

}  // namespace kelvra::app::testing
