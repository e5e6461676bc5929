/*
 * Checks that a named group or system version is the one the current document lists, and builds
 * new system versions from a request. Building first settles the group, then the equations, then
 * the unknowns against the group's context, and last the system to continue, if one is named. The
 * first check that fails decides the error. The workspace is only read, and the new version is
 * returned by value.
 */
#include "app/foundation/connected/systems.h"

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/ids.h"
#include "app/group_links/references.h"
#include "app/scalar_items/review_helpers.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {
namespace {

// Serves both for an equation named twice and for a member that is not an equation.
constexpr std::string_view kRepeatedEquation = "Choose each equation once from this group.";
constexpr std::string_view kNotFreeUnknown =
    "Unknowns must be distinct free scalars without supplied values or definitions.";

// Both ids must match, so an older version of a listed system does not count. Without a document
// nothing is listed.
bool document_lists_system(const MathDocumentState& workspace, const System& system) {
  if (!workspace.document) return false;
  return std::ranges::any_of(workspace.document->connected_systems, [&](const SystemRef& listed) {
    return listed.system_id == system.system_id && listed.version_id == system.id;
  });
}

// The equations in request order, each a distinct equation member.
Result<std::vector<ItemRef>> read_system_equations(const MathDocumentState& workspace, const Scope& group,
                                                   const std::vector<ItemRef>& equations) {
  // Serves as the duplicate check and as the result, which keeps the request's order. For e1, e2,
  // e1 the third entry is refused before its item is looked up.
  std::vector<ItemRef> seen;
  for (const ItemRef& equation : equations) {
    if (std::ranges::find(seen, equation) != seen.end()) return std::unexpected(invalid_request_error(kRepeatedEquation));
    auto item = find_connected_group_member(workspace, group, equation);
    if (!item) return std::unexpected(item.error());
    auto meaning = read_connected_item_meaning(**item);
    if (!meaning) return std::unexpected(meaning.error());
    // Gives null when the meaning is of another kind, so the null test has to come before op is
    // read. A relation with any operator but "eq" is refused too.
    const auto* relation = std::get_if<core::item::Relation>(&*meaning);
    if (relation == nullptr || relation->op != "eq") return std::unexpected(invalid_request_error(kRepeatedEquation));
    seen.push_back(equation);
  }
  return seen;
}

// The unknowns as symbol ids, in request order.
Result<std::vector<std::string>> read_system_unknowns(const Scope& group, const Context& context,
                                                      const std::vector<std::string>& unknowns) {
  std::vector<std::string> ids;
  for (const std::string& unknown : unknowns) {
    // Takes the first symbol whose id or name matches the text.
    const auto symbol = std::ranges::find_if(
        context.symbols, [&](const ContextSymbol& entry) { return entry.id == unknown || entry.name == unknown; });
    if (symbol == context.symbols.end()) return std::unexpected(invalid_request_error("Choose a shared scalar unknown."));
    // Duplicates are compared by the id found, not by the text given: if S:x is the id of x,
    // asking for "x" and "S:x" finds the same symbol twice and is refused.
    if (symbol->role != "scalar" || std::ranges::find(ids, symbol->id) != ids.end() ||
        context_gives_value_for(context, symbol->id) || list_contains_name(group.bindings, symbol->id)) {
      return std::unexpected(invalid_request_error(kNotFreeUnknown));
    }
    ids.push_back(symbol->id);
  }
  return ids;
}

}  // namespace

Result<const Scope*> require_current_connected_group(const MathDocumentState& workspace,
                                                   const ConnectedGroupNaming& naming) {
  auto group = resolve_connected_group_ref(workspace, naming);
  if (!group) return std::unexpected(group.error());
  // Resolving alone is not enough, since the workspace can hold several versions of one group.
  // Only the listed one counts as current.
  const bool listed =
      workspace.document && std::ranges::any_of(workspace.document->connected_scopes, [&](const ScopeRef& ref) {
        return ref.scope_id == (*group)->scope_id && ref.version_id == (*group)->id;
      });
  if (!listed) return std::unexpected(new_app_error("stale_scope", "The group changed. Review its current version."));
  return *group;
}

Result<const System*> find_current_connected_system(const MathDocumentState& workspace,
                                                  const nlohmann::json& reference) {
  auto ref = core::read_json_value<SystemRef>(reference);
  if (!ref) return std::unexpected(invalid_data_error());
  for (const System& system : workspace.systems) {
    // The version must be both loaded and listed. The pointer returned leads into
    // workspace.systems, so it holds only while that vector is left unchanged.
    if (system.system_id == ref->system_id && system.id == ref->version_id && document_lists_system(workspace, system)) {
      return &system;
    }
  }
  return std::unexpected(invalid_request_error("Choose the current system version."));
}

Result<System> build_connected_system_version(const MathDocumentState& workspace,
                                              const ConnectedGroupRequest& request) {
  auto group = require_current_connected_group(workspace, request);
  if (!group) return std::unexpected(group.error());
  auto equation_refs = core::read_json_value<std::vector<ItemRef>>(request.equations);
  auto unknown_names = core::read_json_value<std::vector<std::string>>(request.unknowns);
  if (!equation_refs || !unknown_names) return std::unexpected(invalid_data_error());
  // Equations and unknowns are each held to one through eight, and their numbers are not compared:
  // two equations with three unknowns pass this check.
  const auto size_fits = [](std::size_t size) { return size >= 1 && size <= kConnectedSystemSizeLimit; };
  if (!size_fits(equation_refs->size()) || !size_fits(unknown_names->size())) {
    return std::unexpected(invalid_request_error("Choose one to eight equations and unknowns."));
  }
  auto equations = read_system_equations(workspace, **group, *equation_refs);
  if (!equations) return std::unexpected(equations.error());
  auto context = find_connected_group_context(workspace, **group);
  if (!context) return std::unexpected(context.error());
  auto unknowns = read_system_unknowns(**group, **context, *unknown_names);
  if (!unknowns) return std::unexpected(unknowns.error());

  const System* continued = nullptr;
  // A null system starts a new one; anything else must name the current version, or the request is
  // refused rather than treated as new.
  if (!core::json_is_null(*request.system)) {
    auto current = find_current_connected_system(workspace, request.system);
    if (!current) return std::unexpected(current.error());
    continued = *current;
  }
  System version;
  version.id = new_uuid_text();
  // A continued system keeps its system_id and gets only a new version id, with parent_id pointing
  // to the version it follows. Continuing T@1 gives another version of T whose parent is T@1.
  version.system_id = continued != nullptr ? continued->system_id : new_uuid_text();
  version.notebook_id = workspace.notebook_id;
  if (continued != nullptr) version.parent_id = continued->id;
  // Taken from the resolved group, so it is filled in even when the request names its group
  // through a system.
  version.scope = ScopeRef{(*group)->scope_id, (*group)->id};
  version.equations = std::move(*equations);
  version.unknowns = std::move(*unknowns);
  return version;
}

}  // namespace kelvra::app
