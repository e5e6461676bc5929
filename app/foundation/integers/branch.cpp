#include "app/foundation/integers/branch.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "app/foundation/connected/group_commands.h"
#include "app/foundation/connected/linked_inputs.h"
#include "app/foundation/connected/references.h"
#include "app/foundation/glue.h"
#include "app/foundation/integers/investigations.h"
#include "app/foundation/request_readers.h"
#include "app/store/ids.h"
#include "app/store/limits.h"
#include "core/json/codec.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The group command's branch of the item's group, with the two contexts
// its letters are matched across.
Result<void> link_integer_branch_to_group_branch(const MathDocumentState& workspace, const json& payload,
                                                 IntegerContext& context, IntegerDocumentEdit& edit) {
  const ScopeRef linked = *context.scalar_scope;
  const std::string* title = core::json_text_member(payload, "title");
  const json command = {
      {"payload",
       core::json_object_of("baseDocumentId", workspace.document ? json(workspace.document->id) : json(nullptr),
                            "scope", core::write_json_value(linked), "title",
                            title != nullptr ? *title : std::string(kDefaultIntegerBranchTitle))}};
  auto branched = apply_algebra_group_command(workspace, "branch_algebra_scope", command);
  if (!branched) return std::unexpected(std::move(branched.error()));
  const auto branch = std::ranges::find(branched->scopes, std::optional<ScopeRef>(linked), &Scope::branch_of);
  if (branch == branched->scopes.end()) {
    return std::unexpected(invalid_request_error("The shared group branch was not created."));
  }
  auto group = resolve_algebra_group_ref(workspace, json{{"scope", core::write_json_value(linked)}});
  if (!group) return std::unexpected(std::move(group.error()));
  auto original = find_algebra_group_context(workspace, **group);
  if (!original) return std::unexpected(std::move(original.error()));
  const auto renamed = std::ranges::find(branched->contexts, branch->context_version_id, &Context::id);
  if (renamed == branched->contexts.end()) {
    return std::unexpected(invalid_request_error("The branched context is unavailable."));
  }

  for (InputBinding& bound : context.bindings) {
    auto* scalar = std::get_if<binding::Scalar>(&bound.binding);
    if (scalar == nullptr) continue;
    const auto& symbols = (*original)->symbols;
    const auto symbol = std::ranges::find(symbols, scalar->symbol_id, &ContextSymbol::id);
    if (symbol == symbols.end()) return std::unexpected(invalid_request_error("The original binding is unavailable."));
    const auto same_name = std::ranges::find(renamed->symbols, symbol->name, &ContextSymbol::name);
    if (same_name == renamed->symbols.end()) {
      return std::unexpected(invalid_request_error("The branch binding is unavailable."));
    }
    scalar->symbol_id = same_name->id;
  }
  context.scalar_scope = ScopeRef{branch->scope_id, branch->id};
  if (!branched->document) return std::unexpected(invalid_request_error("The shared group branch was not created."));
  edit.document = std::move(*branched->document);
  edit.change = std::move(*branched);
  edit.change.document.reset();
  return {};
}

}  // namespace

Result<void> branch_integer_item(const MathDocumentState& workspace, const nlohmann::json& payload,
                                 IntegerDocumentEdit& edit) {
  auto found = find_document_item(workspace, payload);
  if (!found) return std::unexpected(std::move(found.error()));
  if (!refs_contain(**found, edit.document.items)) {
    return std::unexpected(invalid_request_error("Branch the current Numbers item."));
  }
  auto recorded = find_integer_item_context(workspace, **found);
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  IntegerContext context = **recorded;
  Item item = **found;
  if (context.scalar_scope) {
    if (auto linked = link_integer_branch_to_group_branch(workspace, payload, context, edit); !linked) {
      return std::unexpected(std::move(linked.error()));
    }
  }

  context.parent_id.reset();
  context.id = new_uuid_text();
  context.scope_id = new_uuid_text();
  if (auto added = add_branched_item(std::move(item), context.id, context.scope_id, edit.document, edit.change);
      !added) {
    return added;
  }
  edit.change.integer_contexts.push_back(std::move(context));
  return {};
}

}  // namespace kelvra::app
