/*
 * Copies the current version of a group into a new group with its own ids, letters, members,
 * context and systems, optionally narrowed by conditions and carrying an adopted operation result.
 * The steps share one BranchBuild, whose two maps from old to new ids are filled by
 * map_branch_members and read by the steps after it, so that step must run first. Conditions from
 * the request and from the adopted result meet in one list, which must be complete before it is
 * turned into assumptions. Records are appended to the change and the document as the steps go, so
 * after an error both may hold part of a branch.
 */
#include "app/foundation/connected/branches.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/document/ids.h"
#include "app/foundation/connected/connected_helpers.h"
#include "app/foundation/connected/connected_runner.h"
#include "app/foundation/connected/context_inputs.h"
#include "app/foundation/connected/group_graph.h"
#include "app/foundation/connected/group_review.h"
#include "app/foundation/connected/systems.h"
#include "app/foundation/item_refs.h"
#include "app/group_links/group_workspace.h"
#include "app/group_links/references.h"
#include "app/identity/connected.h"
#include "app/json/command_arguments.h"
#include "core/budget.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/latex.h"
#include "core/meaning.h"
#include "core/text/trim.h"
#include "core/text/utf8.h"
#include "core/value_json/expr_json.h"
#include "core/value_json/meaning_json.h"

namespace kelvra::app {
namespace {

// Stands in when the request has no title, and passes through the same trimming and length check
// as a given one.
constexpr std::string_view kDefaultBranchTitle = "A new branch";

// An operation result turned into a branch: its conditions join the
// branch's case conditions, and its value, when it carries one, is
// published into the branch once the members are copied.
struct AdoptedResult {
  // Empty when the result holds no payload object; the branch then takes the conditions alone.
  std::optional<core::Meaning> meaning;
  std::vector<ItemRef> closure;  // the members the operation used
};

// Links an item to its draft by id, so the same draft_id must also go to typed_draft, or the
// source names a draft that is not in the change.
nlohmann::json typed_draft_source(const std::string& draft_id) {
  return core::json_object_of("draftVersionId", draft_id, "kind", "typed");
}

DraftVersion typed_draft(const std::string& draft_id, std::string_view notebook_id, std::string text) {
  return DraftVersion{draft_id, std::string(notebook_id), std::nullopt, std::move(text), input_origin::Typed{}};
}

// The function's body made undefined where a "ne" condition on its argument
// fails: body · (d / d) for d = left − right. Folded conditions leave the
// list; the others stay in order.
Result<void> fold_argument_exclusions(core::item::FunctionDefinition& definition,
                                      std::vector<nlohmann::json>& conditions) {
  // Collected apart and swapped in at the end, since the loop moves conditions out of the list it
  // walks.
  std::vector<nlohmann::json> kept;
  for (nlohmann::json& condition : conditions) {
    auto left = core::wire_read_expr_value(core::json_member_or_null(condition, "left"));
    auto right = core::wire_read_expr_value(core::json_member_or_null(condition, "right"));
    // Both sides are read even for a condition that will only be kept, so one unreadable operand
    // refuses the whole adoption.
    if (!left || !right) return std::unexpected(invalid_data_error());
    core::Expr difference = core::expr_difference(*left, *right);
    std::set<std::string> symbols;
    core::collect_expr_symbols(difference, symbols);
    const nlohmann::json& op = core::json_member_or_null(condition, "operator");
    // The argument is bound to the function and is no letter of the group, so
    // add_branch_conditions would refuse a condition on it. For f(t), t ≠ 1 is folded, while x ≠ 0
    // and t > 0 stay in the list.
    if (symbols.contains(definition.argument) && op.is_string() && op.get_ref<const std::string&>() == "ne") {
      // d / d is 1 where d is not zero and undefined where it is, so for t ≠ 1 the factor (t −
      // 1)/(t − 1) changes nothing except at t = 1. A second exclusion wraps the product once
      // more, giving (body · q1) · q2.
      core::Expr quotient{core::expr::Divide{difference, difference}};
      definition.body = core::Expr{core::expr::Multiply{{std::move(definition.body), std::move(quotient)}}};
    } else {
      kept.push_back(std::move(condition));
    }
  }
  conditions = std::move(kept);
  return {};
}

// Adds copies behind what the list already holds; a source without a condition array adds nothing.
void append_condition_array(std::vector<nlohmann::json>& conditions, const nlohmann::json& source) {
  const nlohmann::json* list = core::json_member(source, "conditions");
  if (list == nullptr || !list->is_array()) return;
  for (const nlohmann::json& condition : *list) conditions.push_back(condition);
}

// The operation runs again on the current group version; only an
// established result is adopted.
Result<AdoptedResult> adopt_operation_result(const MathDocumentState& workspace, const Scope& group,
                                             const nlohmann::json& adopt, std::vector<nlohmann::json>& conditions) {
  // The scope is overwritten with the version being branched, so the operation runs on that group
  // whatever scope the request names.
  ConnectedOperationRequest request = read_connected_operation_request(adopt);
  request.scope = core::write_json_value(ScopeRef{group.scope_id, group.id});
  core::ComputationBudget budget = core::start_computation_budget();
  auto answered = run_connected_operation(workspace, request, budget);
  if (!answered) return std::unexpected(std::move(answered.error()));
  // Any other outcome is refused here, before its conditions or value can reach the branch.
  if (answered->outcome != ConnectedOutcome::established) {
    return std::unexpected(invalid_request_error("Recalculate an established result before adopting it."));
  }
  nlohmann::json result = answered->result ? **answered->result : nlohmann::json();
  // The conditions of the whole result go in first and those of the chosen case follow, so a case
  // inherits what holds for all cases.
  append_condition_array(conditions, result);
  // An index that does not read as unsigned, such as −1, 0.5 or "1", counts as no choice and
  // leaves the whole result in use. With two cases, 0 and 1 choose one and 2 is refused.
  if (auto index = core::json_as_unsigned(core::json_member_or_null(adopt, "caseIndex"))) {
    const nlohmann::json* cases = core::json_member(result, "cases");
    if (cases == nullptr || !cases->is_array() || cases->size() <= *index) {
      return std::unexpected(invalid_request_error("Choose a case from this result."));
    }
    // A copy, because result, which holds the case, is overwritten below. From there on the case's
    // own result is the one whose meaning is adopted.
    const nlohmann::json chosen = (*cases)[static_cast<std::size_t>(*index)];
    append_condition_array(conditions, chosen);
    result = core::json_member_or_null(chosen, "result");
  }

  AdoptedResult adopted;
  adopted.closure = std::move(answered->inputs.closure);
  const nlohmann::json& payload = core::json_member_or_null(core::json_member_or_null(result, "meaning"), "payload");
  // Not an error: a result can consist of conditions alone, and those are already in the list.
  if (!payload.is_object()) return adopted;
  auto meaning = core::wire_read_meaning_value(payload);
  if (!meaning) return std::unexpected(invalid_data_error());
  if (auto* definition = std::get_if<core::item::FunctionDefinition>(&*meaning)) {
    // The list now holds the request's conditions as well as the operation's, so an exclusion of
    // the argument folds whichever of them it came from.
    if (auto folded = fold_argument_exclusions(*definition, conditions); !folded) {
      return std::unexpected(std::move(folded.error()));
    }
  }
  adopted.meaning = std::move(*meaning);
  return adopted;
}

// The name a definition defines; none for expressions and relations.
std::optional<std::string> adopted_defined_name(const core::Meaning& meaning) {
  // The name is a symbol id with its group prefix, so two names compare equal only when both are
  // written in the letters of the same group.
  if (const auto* function = std::get_if<core::item::FunctionDefinition>(&meaning)) return function->function;
  if (const auto* scalar = std::get_if<core::item::ScalarDefinition>(&meaning)) return scalar->symbol;
  return std::nullopt;
}

// Everything a branch is built from and into, shared by its steps.
struct BranchBuild {
  // The state before the branch. Members of the base and their sources are looked up here, not in
  // the change.
  const MathDocumentState& workspace;
  const Scope& base;
  MathDocumentChange& change;
  Document& document;
  // Starts as a copy of the base group. It must have its new scope id before map_branch_members,
  // which builds the new letters from it.
  Scope group;
  Context context;
  core::SymbolRenames symbols;  // old symbol id → its id in the branch
  BranchItemMap items;          // old item id → the branch's item id
};

// Makes the record without adding it to the branch; add_branch_member does that. The meaning is
// stored as given, so its symbols must be renamed beforehand.
Item new_branch_item(const BranchBuild& build, const core::Meaning& meaning, std::string latex,
                     std::vector<nlohmann::json> sources) {
  Item item;
  item.id = new_uuid_text();
  item.notebook_id = build.workspace.notebook_id;
  item.item_id = new_uuid_text();
  item.authored_text = std::move(latex);
  item.sources = std::move(sources);
  item.scope_id = build.group.scope_id;
  item.meaning = write_connected_item_meaning(meaning);
  return item;
}

void add_branch_member(BranchBuild& build, Item item) {
  // Taken before the item is moved away. The group, the document and the change must all receive
  // the item, or a reference would have no record behind it.
  const ItemRef reference = item_ref_of_version(item);
  build.group.members.push_back(reference);
  build.document.items.push_back(reference);
  build.change.items.push_back(std::move(item));
}

// Each member gets a new item id, and each function argument a symbol of its
// new item; the group's own letters move to the branch's group id.
Result<std::vector<std::pair<const Item*, core::Meaning>>> map_branch_members(BranchBuild& build) {
  // The letter's name is kept and only the prefix changes: "S:x" becomes the new scope id followed
  // by ":x".
  for (const ContextSymbol& symbol : build.context.symbols) {
    build.symbols[symbol.id] = build.group.scope_id + ":" + symbol.name;
  }
  std::vector<std::pair<const Item*, core::Meaning>> members;
  // This pass only reads and maps. Rewriting waits for copy_branch_members, when the renames of
  // all members are known.
  for (const ItemRef& reference : build.base.members) {
    auto item = find_connected_group_member(build.workspace, build.base, reference);
    if (!item) return std::unexpected(std::move(item.error()));
    auto meaning = read_connected_item_meaning(**item);
    if (!meaning) return std::unexpected(std::move(meaning.error()));
    // Chosen here and not while copying, because a function's argument is named after the item
    // that holds it: "f:bound:t" becomes the new item id followed by ":bound:t".
    const std::string new_item_id = new_uuid_text();
    build.items[reference.item_id] = new_item_id;
    if (const auto* function = std::get_if<core::item::FunctionDefinition>(&*meaning)) {
      build.symbols[function->argument] =
          new_item_id + ":bound:" + std::string(core::symbol_display_name(function->argument));
    }
    // Keeps a pointer to the stored item, so the workspace must stay unchanged until the copies
    // are made.
    members.emplace_back(*item, std::move(*meaning));
  }
  return members;
}

void copy_branch_members(BranchBuild& build, const std::vector<std::pair<const Item*, core::Meaning>>& members) {
  // The list still holds the base's members, copied along with the group. It is refilled in the
  // same order, and later additions go to the end.
  build.group.members.clear();
  for (const auto& [member, meaning] : members) {
    // The authored text and the sources carry over from the member; the ids, the scope and the
    // meaning's symbols are replaced below.
    Item copy = *member;
    copy.id = new_uuid_text();
    copy.item_id = build.items.at(member->item_id);
    // The copy starts its own line of versions and does not count as a later version of the base's
    // item.
    copy.parent_version_id.reset();
    copy.scope_id = build.group.scope_id;
    copy.meaning = write_connected_item_meaning(core::scalar_item_substitute_symbols(meaning, build.symbols));
    copy.created_at.clear();
    add_branch_member(build, std::move(copy));
  }
}

void rewrite_branch_bindings(BranchBuild& build) {
  for (ScopeBinding& binding : build.group.bindings) {
    const auto symbol = build.symbols.find(binding.symbol_id);
    // A bound letter that the context does not list keeps its display name under the branch's
    // prefix, so "S:g" would become the new scope id followed by ":g".
    binding.symbol_id = symbol != build.symbols.end()
                            ? symbol->second
                            : build.group.scope_id + ":" + std::string(core::symbol_display_name(binding.symbol_id));
    const auto provider = build.items.find(binding.provider_item_id);
    // A provider that is not among the copied members gets a fresh id that no item bears, so the
    // binding does not lead back into the base group.
    binding.provider_item_id = provider != build.items.end() ? provider->second : new_uuid_text();
  }
}

// Stored given values and unknowns only name the group's own letters; one
// that does not is a damaged record.
Result<std::string> branch_symbol_of(const BranchBuild& build, const std::string& old_id) {
  const auto found = build.symbols.find(old_id);
  if (found == build.symbols.end()) return std::unexpected(invalid_data_error());
  return found->second;
}

Result<void> rewrite_branch_context(BranchBuild& build) {
  // A plain lookup is enough, since map_branch_members entered each of these ids from this same
  // context.
  for (ContextSymbol& symbol : build.context.symbols) symbol.id = build.symbols.at(symbol.id);
  // Only the symbol id is rewritten; the value beside it stays as stored.
  for (nlohmann::json& given : build.context.given_values) {
    auto old_id = require_text_field(given, "symbolId");
    if (!old_id) return std::unexpected(std::move(old_id.error()));
    auto new_id = branch_symbol_of(build, *old_id);
    if (!new_id) return std::unexpected(std::move(new_id.error()));
    given["symbolId"] = std::move(*new_id);
  }
  // Needs the copied members in place, since the assumptions are resolved against them. An
  // assumption that has no copy in the branch is refused.
  auto assumptions = branch_resolve_assumption_refs(build.context.assumptions, build.items, build.group.members);
  if (!assumptions) return std::unexpected(std::move(assumptions.error()));
  build.context.assumptions = std::move(*assumptions);
  return {};
}

// Each case condition becomes a new relation item, typed by the student in
// effect, that the branch context holds as an assumption.
Result<void> add_branch_conditions(BranchBuild& build, const std::vector<nlohmann::json>& conditions) {
  if (conditions.empty()) return {};
  // Counts the copied assumptions together with the new ones before adding any: twelve and four
  // make sixteen and pass, twelve and five are refused.
  if (build.context.assumptions.size() + conditions.size() > kGroupAssumptionsMax) {
    return std::unexpected(invalid_request_error("This branch exceeds sixteen assumptions."));
  }
  // Read after rewrite_branch_context, so the set holds the branch's own ids, the form that the
  // renamed relations below use.
  std::set<std::string, std::less<>> branch_symbols;
  for (const ContextSymbol& symbol : build.context.symbols) branch_symbols.insert(symbol.id);
  for (const nlohmann::json& condition : conditions) {
    // Rebuilt from these fields alone, so other fields of the condition are not passed on. A
    // missing operator becomes null, which the reader refuses.
    const nlohmann::json written = core::json_object_of(
        "kind", "relation", "left", core::json_member_or_null(condition, "left"), "operator",
        core::json_member_or_null(condition, "operator"), "right", core::json_member_or_null(condition, "right"));
    auto read = core::wire_read_meaning_value(written);
    if (!read) return std::unexpected(invalid_data_error());
    // Conditions arrive in the base group's letters. "S:x" is mapped to the branch's x, while an
    // id such as "R:x" has no entry, keeps its form and fails the symbol check below.
    const core::Meaning relation = core::scalar_item_substitute_symbols(*read, build.symbols);
    if (auto checked = check_scalar_item_roundtrip(relation); !checked) return std::unexpected(std::move(checked.error()));
    for (const auto& [key, role] : core::definition_dependency_keys(relation)) {
      if (!branch_symbols.contains(key)) {
        return std::unexpected(invalid_request_error("A case refers to a symbol outside the group."));
      }
    }
    const std::string draft_id = new_uuid_text();
    std::string latex = core::scalar_item_latex(relation);
    // The text is copied here and moved into the draft below, so the item and the draft it cites
    // carry the same words.
    Item item = new_branch_item(build, relation, latex, {typed_draft_source(draft_id)});
    // The reference must be taken before the item is moved into the change on the next line.
    build.context.assumptions.push_back(item_ref_of_version(item));
    add_branch_member(build, std::move(item));
    build.change.draft_versions.push_back(typed_draft(draft_id, build.workspace.notebook_id, std::move(latex)));
  }
  return {};
}

// The typed draft first, then every source of the members the operation
// used, each once.
Result<std::vector<nlohmann::json>> published_sources(const BranchBuild& build, const std::string& draft_id,
                                                      const std::vector<ItemRef>& closure) {
  std::vector<nlohmann::json> sources{typed_draft_source(draft_id)};
  for (const ItemRef& reference : closure) {
    // Looked up in the base group, because the operation ran on the base and its closure names the
    // base's item versions.
    auto member = find_connected_group_member(build.workspace, build.base, reference);
    if (!member) return std::unexpected(std::move(member.error()));
    for (const nlohmann::json& source : (*member)->sources) {
      // Compares whole source values, so a source shared by several members stays at its first
      // place and appears once.
      if (std::ranges::find(sources, source) == sources.end()) sources.push_back(source);
    }
  }
  return sources;
}

// An adopted expression or relation joins the branch as a new member; an
// adopted definition takes the place of the copied member defining the same
// name. Answers the published item's id.
Result<std::string> publish_adopted_meaning(BranchBuild& build, const core::Meaning& adopted,
                                            const std::vector<ItemRef>& closure) {
  // The result is written in the base's letters. Renaming also turns a function's argument into
  // the symbol of the copied item, which is the item the definition replaces below.
  const core::Meaning meaning = core::scalar_item_substitute_symbols(adopted, build.symbols);
  if (auto checked = check_scalar_item_roundtrip(meaning); !checked) return std::unexpected(std::move(checked.error()));
  const std::string draft_id = new_uuid_text();
  std::string latex = core::scalar_item_latex(meaning);
  auto sources = published_sources(build, draft_id, closure);
  if (!sources) return std::unexpected(std::move(sources.error()));

  std::string published;
  if (const std::optional<std::string> name = adopted_defined_name(meaning)) {
    // Both names are in the branch's letters by now. Expressions and relations, including the
    // conditions just added, define no name and cannot match.
    const auto publisher = std::ranges::find_if(build.change.items, [&](const Item& item) {
      auto read = read_connected_item_meaning(item);
      return read && adopted_defined_name(*read) == name;
    });
    if (publisher == build.change.items.end()) {
      return std::unexpected(invalid_request_error("The result publisher is missing from the branch."));
    }
    // Only the content changes. The item keeps both its ids, so the member list, the document and
    // the bindings that refer to it still hold.
    publisher->meaning = write_connected_item_meaning(meaning);
    publisher->authored_text = latex;
    publisher->sources = std::move(*sources);
    published = publisher->item_id;
  } else {
    Item item = new_branch_item(build, meaning, latex, std::move(*sources));
    // Read before the item is moved; the caller uses this id for the selection.
    published = item.item_id;
    add_branch_member(build, std::move(item));
  }
  build.change.draft_versions.push_back(typed_draft(draft_id, build.workspace.notebook_id, std::move(latex)));
  return published;
}

// The group's current systems follow it into the branch, over the copied
// members and the branch's letters.
Result<void> copy_branch_systems(BranchBuild& build) {
  const ScopeRef base_ref{build.base.scope_id, build.base.id};
  for (const System& system : build.workspace.systems) {
    const SystemRef listed{system.system_id, system.id};
    // A system must belong to exactly this group version and be listed in the document, so an
    // earlier version such as T@0 beside a listed T@1 is passed over.
    if (system.scope != base_ref || std::ranges::find(build.document.connected_systems, listed) ==
                                        build.document.connected_systems.end()) {
      continue;
    }
    // Each equation is pointed at its copy. One that names an item outside the group's members
    // refuses the branch.
    auto equations = branch_resolve_system_refs(system.equations, build.items, build.group.members);
    if (!equations) return std::unexpected(std::move(equations.error()));
    System copy;
    copy.id = new_uuid_text();
    copy.system_id = new_uuid_text();
    copy.notebook_id = build.workspace.notebook_id;
    copy.scope = ScopeRef{build.group.scope_id, build.group.id};
    copy.equations = std::move(*equations);
    for (const std::string& unknown : system.unknowns) {
      auto renamed = branch_symbol_of(build, unknown);
      if (!renamed) return std::unexpected(std::move(renamed.error()));
      copy.unknowns.push_back(std::move(*renamed));
    }
    // Added beside the base's entry, which stays listed.
    build.document.connected_systems.push_back(SystemRef{copy.system_id, copy.id});
    build.change.systems.push_back(std::move(copy));
  }
  return {};
}

Result<std::string> branch_title(const std::optional<std::string>& title) {
  std::string trimmed = core::trimmed_utf8(title ? std::string_view(*title) : kDefaultBranchTitle);
  // Counts characters after trimming, not bytes: 120 letters "é" take 240 bytes and pass, while a
  // title of spaces alone has length 0 and is refused.
  const std::size_t length = core::count_scalars(trimmed);
  if (length < 1 || length > kGroupTitleMax) {
    return std::unexpected(invalid_request_error("Give the branch a title of 1–120 characters."));
  }
  return trimmed;
}

}  // namespace

Result<void> branch_connected_group(const MathDocumentState& workspace, const ConnectedGroupRequest& request,
                                  MathDocumentChange& change, Document& new_document) {
  // A request made against an older version of the group stops here, before the operation is run
  // or a record is added.
  auto base = require_current_connected_group(workspace, request);
  if (!base) return std::unexpected(std::move(base.error()));
  const Scope& base_group = **base;

  std::vector<nlohmann::json> conditions;
  // Conditions that are not a list count as none.
  if (request.conditions->is_array()) conditions.assign(request.conditions->begin(), request.conditions->end());
  std::optional<AdoptedResult> adopted;
  if (request.adopt_result->is_object()) {
    // May both append to the conditions and fold some of them away, so it has to run before they
    // become assumptions.
    auto result = adopt_operation_result(workspace, base_group, request.adopt_result, conditions);
    if (!result) return std::unexpected(std::move(result.error()));
    adopted = std::move(*result);
  }

  // The base group is passed twice: once as the reference that stays as it is, once as the copy
  // that is turned into the branch.
  BranchBuild build{workspace, base_group, change, new_document, base_group, {}, {}, {}};
  build.group.scope_id = new_uuid_text();
  build.group.id = new_uuid_text();
  build.group.parent_id.reset();
  // Names the exact version branched from, while the parent is cleared because the branch is no
  // later version of the base.
  build.group.branch_of = ScopeRef{base_group.scope_id, base_group.id};
  build.group.created_at.clear();
  auto title = branch_title(request.title);
  if (!title) return std::unexpected(std::move(title.error()));
  build.group.title = std::move(*title);

  auto base_context = find_connected_group_context(workspace, base_group);
  if (!base_context) return std::unexpected(std::move(base_context.error()));
  build.context = **base_context;
  build.context.id = new_uuid_text();
  build.context.parent_id.reset();
  build.context.scope_id = build.group.scope_id;
  // The context's new id must be set first, or the group would point to the base's context.
  build.group.context_version_id = build.context.id;

  // The order is fixed: the maps first, then the copies that use them, then the bindings and the
  // context, whose assumptions refer to the copies.
  auto members = map_branch_members(build);
  if (!members) return std::unexpected(std::move(members.error()));
  copy_branch_members(build, *members);
  rewrite_branch_bindings(build);
  if (auto rewritten = rewrite_branch_context(build); !rewritten) return rewritten;
  // Replaces the given values copied from the base; without the field they are kept. It follows
  // the renaming, so the new values are read against the branch's letters.
  if (request.given_values) {
    GroupContextInputs given;
    given.given_values = request.given_values;
    if (auto applied = apply_group_context_inputs(build.context, given); !applied) return applied;
  }
  if (auto added = add_branch_conditions(build, conditions); !added) return added;

  std::optional<std::string> published;
  // Comes after the copies, since an adopted definition looks for the copied member it replaces.
  if (adopted && adopted->meaning) {
    auto item_id = publish_adopted_meaning(build, *adopted->meaning, adopted->closure);
    if (!item_id) return std::unexpected(std::move(item_id.error()));
    published = std::move(*item_id);
  }

  // The checks see the workspace with the branch already in it, so its new items and context can
  // be found.
  const MathDocumentState proposed = add_proposed_connected_group(workspace, change, build.group, build.context);
  if (auto checked = check_group_context_relations(proposed, build.group, build.context); !checked) return checked;
  // The graph itself is not used; building it shows whether the members and bindings fit together,
  // and a failure refuses the branch.
  if (auto graph = build_connected_group_graph(proposed, build.group); !graph) {
    return std::unexpected(std::move(graph.error()));
  }
  if (auto copied = copy_branch_systems(build); !copied) return copied;

  // The adopted item is selected if there is one, otherwise the first member, and nothing when the
  // group is empty.
  if (published) {
    change.selected_item_id = std::move(published);
  } else if (!build.group.members.empty()) {
    change.selected_item_id = build.group.members.front().item_id;
  } else {
    change.selected_item_id.reset();
  }
  // The group and the context are handed over last, as the steps above still change them.
  commit_connected_group_version(workspace, change, new_document, build.group, build.context);
  return {};
}

}  // namespace kelvra::app
