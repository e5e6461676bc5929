/*
 * Branches a shared group by running the connected family's own command, then moves an item's
 * scalar bindings to the branch. The command is written as JSON from two small records, read back
 * as a document command and applied to the workspace. The new group version and its context are
 * then searched for in the resulting change. Bindings are edited in place one after another, so
 * after a refusal some may already have moved and the caller must discard them.
 */
#include "app/group_links/linked_branch.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/foundation/family_routes.h"
#include "app/group_links/references.h"
#include "app/json/document_command.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::app {

namespace {

// The connected family's branch command, as the group's own workspace
// sends it: {payload: {baseDocumentId (null without a document), scope, title}}.
struct BranchPayload {
  std::optional<std::string> base_document_id;
  ScopeRef scope;
  std::string title;
};

struct BranchCommand {
  BranchPayload payload;
};

const core::JsonRecord<BranchPayload>& json_record(core::JsonType<BranchPayload>) {
  // Built once, on first use, and kept until the program ends, so the returned reference stays
  // valid.
  static const core::JsonRecord<BranchPayload> record(
      "BranchPayload", core::JsonUnknownKeys::Skip,
      {core::json_field<&BranchPayload::base_document_id>("baseDocumentId"),
       core::json_field<&BranchPayload::scope>("scope"), core::json_field<&BranchPayload::title>("title")});
  return record;
}

const core::JsonRecord<BranchCommand>& json_record(core::JsonType<BranchCommand>) {
  static const core::JsonRecord<BranchCommand> record("BranchCommand", core::JsonUnknownKeys::Skip,
                                                      {core::json_field<&BranchCommand::payload>("payload")});
  return record;
}

}  // namespace

Result<LinkedGroupBranch> branch_linked_group(const MathDocumentState& workspace,
                                              const std::optional<std::string>& title, const ScopeRef& linked,
                                              std::string_view default_title,
                                              const std::vector<ValueBinding*>& bindings) {
  // A title that is present but empty is sent as it is; the default stands in only when there is
  // no title at all.
  const BranchCommand branch_command{
      .payload = {.base_document_id = workspace.document ? std::optional<std::string>(workspace.document->id)
                                                         : std::nullopt,
                  .scope = linked,
                  .title = title ? *title : std::string(default_title)}};
  core::JsonBox command;
  core::json_write_value_into<core::JsonCodec<BranchCommand>>(branch_command, *command);
  auto branched = apply_family_command(DocumentFamily::connected, "branch_algebra_scope",
                                       read_document_command(std::move(*command)), workspace);
  if (!branched) return std::unexpected(std::move(branched.error()));
  // The branch is recognised by its origin, which must equal the linked reference in both group id
  // and version id. The document is checked here too, because it is dereferenced further down.
  const auto branch = std::ranges::find(branched->scopes, std::optional<ScopeRef>(linked), &Scope::branch_of);
  if (branch == branched->scopes.end() || !branched->document) {
    return std::unexpected(invalid_request_error("The shared group branch was not created."));
  }
  // The linked group and its context come from the workspace as it was before the command; they
  // supply the names behind the bindings' present symbol ids.
  auto group = resolve_connected_group_ref(workspace, connected_group_naming_of(linked));
  if (!group) return std::unexpected(std::move(group.error()));
  auto original = find_connected_group_context(workspace, **group);
  if (!original) return std::unexpected(std::move(original.error()));
  // The branch's context is new, so it is looked up in the command's change and not in the
  // workspace.
  const auto renamed = std::ranges::find(branched->contexts, branch->context_version_id, &Context::id);
  if (renamed == branched->contexts.end()) {
    return std::unexpected(invalid_request_error("The branched context is unavailable."));
  }

  for (ValueBinding* bound : bindings) {
    auto* scalar = std::get_if<binding::Scalar>(bound);
    if (scalar == nullptr) continue;
    const auto& symbols = (*original)->symbols;
    // Goes from id to name in the linked group's context, then from name to id in the branch's. A
    // binding to a symbol named x thus takes the id of the first x in the branch.
    const auto symbol = std::ranges::find(symbols, scalar->symbol_id, &ContextSymbol::id);
    if (symbol == symbols.end()) return std::unexpected(invalid_request_error("The original binding is unavailable."));
    const auto same_name = std::ranges::find(renamed->symbols, symbol->name, &ContextSymbol::name);
    if (same_name == renamed->symbols.end()) {
      return std::unexpected(invalid_request_error("The branch binding is unavailable."));
    }
    scalar->symbol_id = same_name->id;
  }
  // Copies the ids now, because the iterator points into the change that is moved away below.
  ScopeRef scope{branch->scope_id, branch->id};
  Document document = std::move(*branched->document);
  // Moving from an optional's value leaves the optional engaged, so it is cleared; otherwise the
  // change would still appear to carry a document.
  branched->document.reset();
  return LinkedGroupBranch{std::move(*branched), std::move(document), std::move(scope)};
}

}  // namespace kelvra::app
