#pragma once

// The per-element steps shared by the connected operations, the group review
// and the branches: the exact forms of members and assumptions, the lines of
// a group review built from existing items, the translation of references
// through a branch, and the small list walks around them. Every list walk
// stops at its first failing element and answers that error alone.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/foundation/connected/resolution.h"
#include "app/json/question_context_json.h"
#include "core/algebra/relation_sets.h"
#include "core/budget.h"
#include "core/expr.h"
#include "core/json/member_lookups.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::app {

// One line of a group review for an existing item, from its reference as the
// front end sends it ({itemId, versionId}): {item, previousContext,
// replaceItem, scopeId, sources, text}, previousContext null when the item
// names no context version the notebook holds. The item lookup's errors pass
// unchanged; invalid_request "This item already belongs to a group. Edit it
// inside that group." when its scope is a group of the current document.
Result<nlohmann::json> build_group_review_line(const nlohmann::json& reference, const MathDocumentState& workspace);

// The proposals of a group review, one line per reference, in order.
Result<std::vector<nlohmann::json>> proposals_from_item_refs(const std::vector<nlohmann::json>& references,
                                                             const MathDocumentState& workspace);

// The exact form of a resolved member: an expression's value, a relation's
// left side minus its right side, a function's body, a definition's value;
// every given condition added to its definedness conditions. Engine failures
// keep their code and message.
Result<core::RationalForm> build_connected_item_form(const core::Meaning& member, core::ComputationBudget& budget,
                                                     const std::vector<core::Polynomial>& conditions);
Result<std::vector<core::RationalForm>> connected_member_rational_forms(
    const std::vector<core::Meaning>& members, core::ComputationBudget& budget,
    const std::vector<core::Polynomial>& conditions);

// An assumption's operator code and the form of its left side minus its right
// side; invalid_request "Assumptions must be relations." for anything else.
Result<core::AssumptionForm> build_connected_assumption_form(const core::Meaning& assumption,
                                                       core::ComputationBudget& budget);
Result<std::vector<core::AssumptionForm>> connected_assumption_forms(const std::vector<core::Meaning>& assumptions,
                                                               core::ComputationBudget& budget);

// Whether a relation of either list (the first walked first) is an order
// relation: lt, le, gt or ge.
bool has_order_relation(const std::vector<core::Meaning>& first, const std::vector<core::Meaning>& second);

// Every equation converted by `convert` (a callable answering Result<T>), in
// order; the first failure is answered alone.
template <typename T, typename Equation, typename Convert>
Result<std::vector<T>> connected_convert_system_equations(std::span<const Equation> equations, Convert&& convert) {
  std::vector<T> converted;
  converted.reserve(equations.size());
  for (const Equation& equation : equations) {
    Result<T> one = convert(equation);
    if (!one) return std::unexpected(std::move(one.error()));
    converted.push_back(std::move(*one));
  }
  return converted;
}

// The first result `resolve_node` (a callable of a child and its path,
// answering Result<std::optional<T>>) yields for a child, each child at the
// parent's path followed by the counter; the counter advances by one per
// child, whatever the child yielded. None when no child yields.
template <typename T, typename Node, typename ResolveNode>
Result<std::optional<T>> connected_resolve_children(std::span<const Node* const> children, const NodePath& parent_path,
                                                    std::size_t& counter, ResolveNode&& resolve_node) {
  for (const Node* child : children) {
    NodePath path = parent_path;
    path.push_back(counter);
    ++counter;
    Result<std::optional<T>> yielded = resolve_node(*child, path);
    if (!yielded || *yielded) return yielded;
  }
  return std::optional<T>();
}

// The values whose `symbolId` is a key of `keyed`, in list order; a value
// whose `symbolId` is no text is looked up as the empty text.
template <typename Mapped, typename Compare>
std::vector<const nlohmann::json*> select_by_symbol_ids(const std::vector<nlohmann::json>& values,
                                                        const std::map<std::string, Mapped, Compare>& keyed) {
  std::vector<const nlohmann::json*> selected;
  for (const nlohmann::json& value : values) {
    const std::string* id = core::json_text_member(value, "symbolId");
    if (keyed.contains(id != nullptr ? *id : std::string())) selected.push_back(&value);
  }
  return selected;
}

// Old item id → the id of the item the branch made for it.
using BranchItemMap = std::map<std::string, std::string, std::less<>>;

// For every old reference, a copy of the first new reference to the item the
// branch made for it. invalid_request "Review the incomplete system before
// branching." (systems) or "The branch assumption is unavailable."
// (assumptions) when an old item is not in the map or no new reference names
// its new item.
Result<std::vector<ItemRef>> branch_resolve_system_refs(const std::vector<ItemRef>& old_references,
                                                        const BranchItemMap& branch,
                                                        const std::vector<ItemRef>& new_references);
Result<std::vector<ItemRef>> branch_resolve_assumption_refs(const std::vector<ItemRef>& old_references,
                                                            const BranchItemMap& branch,
                                                            const std::vector<ItemRef>& new_references);

// Every text through the map, in order. The caller built the map from the
// same texts, so a text without an entry is a defect: the process stops with
// "no entry found for key".
std::vector<std::string> map_texts_through(const std::vector<std::string>& texts, const BranchItemMap& map);

// One symbol per entry, named by its display name, in key order.
std::vector<ContextSymbol> symbols_from_role_map(const std::map<std::string, std::string, std::less<>>& roles);

}  // namespace kelvra::app
