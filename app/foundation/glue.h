#pragma once

// Small pieces the item commands of every family share: which version an
// answer worked on, and whether a request's item belongs to the integer or
// the sequence foundation, which take their own commands. (Replacing one
// symbol throughout an expression is `core::expr_substitute_symbol`.)

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"

namespace kelvra::app {

// The reference {itemId, versionId} of one item version; the version id is
// the version's own `id`, not the `itemId` all its versions share.
ItemRef item_ref_of_version(const Item& item);

// Whether the list (a document's `items`) holds the version's reference:
// its `itemId` and its own `id` as `versionId`.
bool refs_contain(const Item& item, const std::vector<ItemRef>& references);

// True when the lookup (`find_document_item`) found an item whose meaning's
// family id is "sequence-v1", byte for byte; the family version is not
// looked at. A failed lookup is no, and its error is dropped.
bool is_sequence_family_item(Result<const Item*> lookup);

// True when the `version` inside the meaning's `family` is the JSON integer
// 2; 2.0, the text "2" or a missing member are not.
bool json_family_version_is_two(const nlohmann::json& meaning);

// A request's group reference {scopeId, versionId}; invalid_data when it
// does not read as one.
Result<ScopeRef> read_scope_ref_value(const nlohmann::json& value);

// The first binding whose identity (`identity`: the input's or the
// parameter's id member) is `id`, or null.
template <typename Binding>
const Binding* find_binding_by_id(std::string_view id, const std::vector<Binding>& bindings,
                                  std::string Binding::*identity) {
  const auto found = std::ranges::find(bindings, id, identity);
  return found == bindings.end() ? nullptr : &*found;
}

}  // namespace kelvra::app
