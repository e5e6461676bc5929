/*
 * Turns connected members, assumptions, item references and branch maps into the values that the
 * group review, the connected operations and the branches work on. The list functions run a
 * one-element step over their input in order and hand on its error, so the rules sit in the
 * one-element steps. Forms are computed against a budget object the caller owns and passes down by
 * reference. Nothing is kept between calls, and the workspace is only read.
 */
#include "app/foundation/connected/connected_helpers.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "app/foundation/request_readers.h"
#include "app/json/math_document_json.h"
#include "core/errors.h"
#include "core/json/member.h"
#include "core/rational_forms/expr_rational_form.h"

namespace kelvra::app {

namespace {

// The expression a member's form is taken of.
core::Expr analysed_expression(const core::Meaning& member) {
  // Only the two kinds named below are special. Every other kind held by a Meaning must have a
  // `value` that converts to an expression, or this does not compile.
  return std::visit(
      [](const auto& read) -> core::Expr {
        using Kind = std::decay_t<decltype(read)>;
        if constexpr (std::is_same_v<Kind, core::item::Relation>) {
          // The operator is dropped here: x = 2 and x < 2 both give x - 2. A caller that needs the
          // operator must keep it itself.
          return core::expr_difference(read.left, read.right);
        } else if constexpr (std::is_same_v<Kind, core::item::FunctionDefinition>) {
          return read.body;
        } else {
          return read.value;
        }
      },
      member);
}

// The result has the length and order of the old references, and an old reference listed twice is
// answered twice. With a mapped to a2, an old reference to a yields the first new reference whose
// item is a2, with the version that one carries.
Result<std::vector<ItemRef>> branch_resolve_refs(const std::vector<ItemRef>& old_references,
                                                 const BranchItemMap& branch,
                                                 const std::vector<ItemRef>& new_references, std::string_view refusal) {
  std::vector<ItemRef> resolved;
  resolved.reserve(old_references.size());
  for (const ItemRef& old_reference : old_references) {
    const auto mapped = branch.find(old_reference.item_id);
    // An unmapped item takes the end iterator as its answer, so `mapped` is not dereferenced at
    // its end and one test below covers both ways to fail.
    const auto found = mapped == branch.end()
                           ? new_references.end()
                           : std::find_if(new_references.begin(), new_references.end(), [&](const ItemRef& reference) {
                               return reference.item_id == mapped->second;
                             });
    if (found == new_references.end()) return std::unexpected(invalid_request_error(refusal));
    resolved.push_back(*found);
  }
  return resolved;
}

}  // namespace

Result<nlohmann::json> build_group_review_line(const nlohmann::json& reference, const MathDocumentState& workspace) {
  // The lookup comes first, so an unknown item gets the lookup's error and not the group refusal.
  auto item = find_document_item(workspace, item_naming_of(reference));
  if (!item) return std::unexpected(std::move(item.error()));
  // Without a current document there are no groups to compare with, and an item of any scope is
  // accepted.
  if (workspace.document) {
    for (const ScopeRef& group : workspace.document->connected_scopes) {
      if (group.scope_id == (*item)->scope_id) {
        return std::unexpected(
            invalid_request_error("This item already belongs to a group. Edit it inside that group."));
      }
    }
  }
  // Stays null unless a context matches: an id that no context carries does not fail the line.
  nlohmann::json previous_context = nullptr;
  if (const auto& context_id = (*item)->context_version_id) {
    for (const Context& context : workspace.contexts) {
      if (context.id == *context_id) {
        previous_context = wire_write_context_value(context);
        break;
      }
    }
  }
  // Keys and values alternate in this call, so a new member takes two arguments. The received
  // reference goes in unchanged under both "item" and "replaceItem".
  return core::json_object_of("item", reference, "previousContext", std::move(previous_context), "replaceItem",
                              reference, "scopeId", (*item)->scope_id, "sources", (*item)->sources, "text",
                              (*item)->authored_text);
}

Result<std::vector<nlohmann::json>> proposals_from_item_refs(const std::vector<nlohmann::json>& references,
                                                             const MathDocumentState& workspace) {
  std::vector<nlohmann::json> proposals;
  proposals.reserve(references.size());
  for (const nlohmann::json& reference : references) {
    auto line = build_group_review_line(reference, workspace);
    if (!line) return std::unexpected(std::move(line.error()));
    proposals.push_back(std::move(*line));
  }
  return proposals;
}

Result<core::RationalForm> build_connected_item_form(const core::Meaning& member, core::ComputationBudget& budget,
                                                     const std::vector<core::Polynomial>& conditions) {
  auto form = core::expr_to_rational_form(analysed_expression(member), budget);
  if (!form) return std::unexpected(math_error_to_app_error(form.error()));
  // The form may already carry conditions from the expression itself; the given ones join them.
  // Each addition can fail, for instance when there are too many, and the half-extended form is
  // then dropped.
  for (const core::Polynomial& condition : conditions) {
    auto added = core::add_definedness_condition(form->conditions, condition);
    if (!added) return std::unexpected(math_error_to_app_error(added.error()));
  }
  // The engine's result has another error type than the app's, so the form is moved out and
  // wrapped anew.
  return std::move(*form);
}

Result<std::vector<core::RationalForm>> connected_member_rational_forms(
    const std::vector<core::Meaning>& members, core::ComputationBudget& budget,
    const std::vector<core::Polynomial>& conditions) {
  std::vector<core::RationalForm> forms;
  forms.reserve(members.size());
  for (const core::Meaning& member : members) {
    // The members draw on the same budget object; nothing here renews it between them.
    auto form = build_connected_item_form(member, budget, conditions);
    if (!form) return std::unexpected(std::move(form.error()));
    forms.push_back(std::move(*form));
  }
  return forms;
}

Result<core::AssumptionForm> build_connected_assumption_form(const core::Meaning& assumption,
                                                       core::ComputationBudget& budget) {
  // Any other kind gives a null pointer and is refused before the budget is touched.
  const auto* relation = std::get_if<core::item::Relation>(&assumption);
  if (relation == nullptr) return std::unexpected(invalid_request_error("Assumptions must be relations."));
  auto form = core::expr_to_rational_form(core::expr_difference(relation->left, relation->right), budget);
  if (!form) return std::unexpected(math_error_to_app_error(form.error()));
  // The operator travels beside the form because the difference alone cannot tell x > 1 from x ≠
  // 1: both are x - 1.
  return core::AssumptionForm{std::move(*form), relation->op};
}

Result<std::vector<core::AssumptionForm>> connected_assumption_forms(const std::vector<core::Meaning>& assumptions,
                                                               core::ComputationBudget& budget) {
  std::vector<core::AssumptionForm> forms;
  forms.reserve(assumptions.size());
  for (const core::Meaning& assumption : assumptions) {
    auto form = build_connected_assumption_form(assumption, budget);
    if (!form) return std::unexpected(std::move(form.error()));
    forms.push_back(std::move(*form));
  }
  return forms;
}

bool has_order_relation(const std::vector<core::Meaning>& first, const std::vector<core::Meaning>& second) {
  const auto is_order = [](const core::Meaning& meaning) {
    const auto* relation = std::get_if<core::item::Relation>(&meaning);
    // Order is decided by exclusion: any code other than "eq" and "ne" counts, so a newly added
    // operator would count as well. Members that are not relations do not.
    return relation != nullptr && relation->op != "eq" && relation->op != "ne";
  };
  return std::any_of(first.begin(), first.end(), is_order) || std::any_of(second.begin(), second.end(), is_order);
}

Result<std::vector<ItemRef>> branch_resolve_system_refs(const std::vector<ItemRef>& old_references,
                                                        const BranchItemMap& branch,
                                                        const std::vector<ItemRef>& new_references) {
  return branch_resolve_refs(old_references, branch, new_references, "Review the incomplete system before branching.");
}

Result<std::vector<ItemRef>> branch_resolve_assumption_refs(const std::vector<ItemRef>& old_references,
                                                            const BranchItemMap& branch,
                                                            const std::vector<ItemRef>& new_references) {
  return branch_resolve_refs(old_references, branch, new_references, "The branch assumption is unavailable.");
}

std::vector<std::string> map_texts_through(const std::vector<std::string>& texts, const BranchItemMap& map) {
  std::vector<std::string> mapped;
  mapped.reserve(texts.size());
  for (const std::string& text : texts) {
    const auto found = map.find(text);
    if (found == map.end()) {
      // The line after this block dereferences `found`, so this call must not return. Unlike the
      // reference lookups above, a missing entry is not reported to the caller as an error.
      core::broken_invariant("a branch's map of items", "no entry found for key");
    }
    mapped.push_back(found->second);
  }
  return mapped;
}

std::vector<ContextSymbol> symbols_from_role_map(const std::map<std::string, std::string, std::less<>>& roles) {
  std::vector<ContextSymbol> symbols;
  symbols.reserve(roles.size());
  for (const auto& [id, role] : roles) {
    // The map key stays whole as the id and only the name is shortened: "S:x" with role "scalar"
    // becomes the symbol S:x, named x. Keys are unique, so no id appears twice.
    symbols.push_back(ContextSymbol{id, std::string(core::symbol_display_name(id)), role});
  }
  return symbols;
}

}  // namespace kelvra::app
