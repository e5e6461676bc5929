/*
 * Turns selected items or the prepared batch, with one choice per line, into a proposed new
 * version of a connected group, its context and its items. The steps share one ReviewDraft: the
 * group version comes first, then its context, then the lines in order, whose symbols, given
 * values, bindings and members later lines are checked against. The finished draft is added to a
 * copy of the workspace, where relations and the dependency graph are checked. The workspace is
 * const and the first error ends the review, so a refusal leaves it unchanged. The answer
 * functions wrap the results for the caller.
 */
#include "app/foundation/connected/group_review.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/document/ids.h"
#include "app/foundation/connected/connected_helpers.h"
#include "app/foundation/connected/context_inputs.h"
#include "app/foundation/connected/group_graph.h"
#include "app/foundation/connected/systems.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/group_links/group_workspace.h"
#include "app/group_links/references.h"
#include "app/json/command_arguments.h"
#include "app/scalar_items/review_helpers.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/meaning.h"
#include "core/parser/item_reader.h"
#include "core/text/trim.h"
#include "core/text/utf8.h"
#include "core/weigh.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// A choice without a text mode counts as acceptMeaning. keepText is listed although review_line
// refuses it, so that it gets its own message rather than the one for an unknown mode.
constexpr std::string_view kReviewModes[] = {"acceptMeaning", "definition", "given", "retainDraft", "keepText"};

// The group being extended and the new versions the review builds.
struct ReviewDraft {
  const Scope* current = nullptr;  // null for a new group
  std::string namespace_id;        // S, the group's scopeId
  Scope group;
  Context context;
  GroupReview review;
  std::set<std::string, std::less<>> given_by_lines;  // symbols a given line of this review set
  std::vector<ConnectedReviewLine> lines;
};

// Must run before the other steps, which read current and namespace_id. Extending copies the
// current group, so its members, bindings and title carry over; the scopeId stays the same while
// the version gets a new id and points to the old one as its parent.
Result<void> start_group_version(const MathDocumentState& workspace, const ConnectedGroupRequest& request,
                                 ReviewDraft& draft) {
  if (!request.scope->is_null()) {
    auto current = require_current_connected_group(workspace, request);
    if (!current) return std::unexpected(std::move(current.error()));
    draft.current = *current;
    draft.namespace_id = (*current)->scope_id;
    draft.group = **current;
    draft.group.id = new_uuid_text();
    draft.group.parent_id = (*current)->id;
    return {};
  }
  draft.namespace_id = new_uuid_text();
  draft.group = Scope{};
  draft.group.id = new_uuid_text();
  draft.group.scope_id = draft.namespace_id;
  draft.group.notebook_id = workspace.notebook_id;
  draft.group.title = "Connected algebra";
  return {};
}

// No title leaves the copied or default one in place. A title of nothing but spaces is refused
// because it is empty once trimmed; the length is counted on the text as it came, before trimming.
Result<void> apply_group_title(const std::optional<std::string>& title, Scope& group) {
  if (!title) return {};
  std::string trimmed = core::trimmed_utf8(*title);
  if (trimmed.empty() || core::count_scalars(*title) > kGroupTitleMax) {
    return std::unexpected(invalid_request_error("Give the group a title of 1–120 characters."));
  }
  group.title = std::move(trimmed);
  return {};
}

// Copies the context the current group points to, or starts an empty one, and links the group to
// the new version. Starting from a copy is what makes earlier roles and given values take part in
// the conflict checks of the new lines.
Result<void> start_context_version(const MathDocumentState& workspace, ReviewDraft& draft) {
  if (draft.current != nullptr) {
    const auto old = std::ranges::find_if(workspace.contexts, [&](const Context& context) {
      return context.id == draft.current->context_version_id && context.scope_id == draft.namespace_id;
    });
    if (old == workspace.contexts.end()) {
      return std::unexpected(invalid_request_error("The group context is unavailable."));
    }
    draft.context = *old;
    draft.context.id = new_uuid_text();
    draft.context.parent_id = old->id;
  } else {
    draft.context = Context{};
    draft.context.id = new_uuid_text();
    draft.context.notebook_id = workspace.notebook_id;
    draft.context.scope_id = draft.namespace_id;
  }
  draft.group.context_version_id = draft.context.id;
  return {};
}

// An array of items selects document items; anything else falls back to the prepared batch. The
// batch has to match the request's id, the current document and, when it names one, the current
// draft, so that a review is not built on a source that has changed since.
Result<std::vector<json>> review_lines(const MathDocumentState& workspace, const ConnectedGroupRequest& request) {
  if (const json* items = &*request.items; items->is_array()) {
    if (items->empty() || items->size() > kGroupReviewItemsMax) {
      return std::unexpected(invalid_request_error("Select between one and 32 items."));
    }
    return proposals_from_item_refs(items->get<std::vector<json>>(), workspace);
  }
  const std::optional<std::string>& batch_id = request.batch_id;
  if (!workspace.batch || !batch_id || *batch_id != workspace.batch->id) {
    return std::unexpected(invalid_request_error("Prepare the source for review first."));
  }
  // Both sides are optional, so a batch prepared when there was no document still matches as long
  // as there is none now.
  const std::optional<std::string> document_id =
      workspace.document ? std::optional<std::string>(workspace.document->id) : std::nullopt;
  if (workspace.batch->base_document_id != document_id) {
    return std::unexpected(new_app_error("stale_document", "Review this source against the current document."));
  }
  if (workspace.batch->draft_version_id && *workspace.batch->draft_version_id != workspace.current_draft.id) {
    return std::unexpected(new_app_error("stale_draft", "The source text changed. Review its current version."));
  }
  if (workspace.batch->items.empty()) {
    return std::unexpected(invalid_request_error("Add mathematical content before connecting it."));
  }
  return workspace.batch->items;
}

// The choice's map from the line's names to the group's letters.
Result<core::SymbolRenames> read_symbol_mapping(const json& choice, std::string_view namespace_id) {
  // Without a symbols object the map stays empty and the line keeps its own letters. In namespace
  // N, mapping x to y gives N:x → N:y; the prefix is needed because the line is read with ids of
  // that form.
  core::SymbolRenames renames;
  const json* symbols = core::json_member(choice, "symbols");
  if (symbols == nullptr || !symbols->is_object()) return renames;
  const std::string prefix = std::string(namespace_id) + ":";
  for (const auto& [name, letter] : symbols->items()) {
    const std::string* text = letter.is_string() ? &letter.get_ref<const std::string&>() : nullptr;
    // The size is in bytes, so a letter outside ASCII is refused here as well as a longer name.
    const bool one_letter = text != nullptr && text->size() == 1 &&
                            (((*text)[0] >= 'A' && (*text)[0] <= 'Z') || ((*text)[0] >= 'a' && (*text)[0] <= 'z'));
    if (!one_letter) return std::unexpected(invalid_request_error("Map symbols to one Latin letter."));
    renames[prefix + std::string(core::symbol_display_name(name))] = prefix + *text;
  }
  return renames;
}

// Adds symbols the context does not know yet and refuses a known one in another role. Since the
// context is shared by the lines and copied from the earlier version, this catches conflicts with
// both.
Result<void> record_symbol_roles(const core::SymbolKinds& keys, Context& context) {
  for (const auto& [id, role] : keys) {
    // A function's argument belongs to its definition, not to the group, so it gets no role in the
    // context.
    if (role == "boundArgument") continue;
    const auto known = std::ranges::find(context.symbols, id, &ContextSymbol::id);
    if (known == context.symbols.end()) {
      context.symbols.push_back(ContextSymbol{id, std::string(core::symbol_display_name(id)), role});
    } else if (known->role != role) {
      return std::unexpected(new_app_error_with_message(
          "symbol_role_conflict", "Choose one role for " + std::string(core::symbol_display_name(id)) + "."));
    }
  }
  return {};
}

// Accepts an equality with a bare symbol on the left and a right side that can be evaluated
// exactly, as in a = 2. It changes the context and adds a review line, but creates no item,
// binding or member.
Result<void> review_given_line(const core::Meaning& item, const json& choice, const json& sources, std::size_t index,
                               const std::string& text, ReviewDraft& draft) {
  const auto* relation = std::get_if<core::item::Relation>(&item);
  const auto* symbol = relation != nullptr ? relation->left.as<core::expr::Symbol>() : nullptr;
  if (symbol == nullptr) {
    return std::unexpected(invalid_request_error("Use an equality such as a = 2 for a given value."));
  }
  if (relation->op != "eq") return std::unexpected(invalid_request_error("Use an equality for a given value."));
  auto value = core::evaluate_expr_exactly(relation->right);
  if (!value) return std::unexpected(math_error_to_app_error(value.error()));
  std::vector<json>& given = draft.context.given_values;
  if (context_gives_value_for(draft.context, symbol->id)) {
    const json* replace = core::json_member(choice, "replaceGiven");
    // replaceGiven can override a value from the earlier context or one carried in by a previous
    // line, but not one set by another given line of this review: with a = 2 and then a = 3, the
    // second is refused even when confirmed.
    if (replace == nullptr || *replace != true || draft.given_by_lines.contains(symbol->id)) {
      return std::unexpected(new_app_error(
          "conflicting_given", "This symbol already has a given value. Confirm replacement in this line's review."));
    }
    remove_given_values_for(draft.context, symbol->id);
  }
  draft.given_by_lines.insert(symbol->id);
  ConnectedGivenLine line{.index = index,
                          .text = text,
                          .sources = sources.get<std::vector<json>>(),
                          .symbol_id = symbol->id,
                          .value = std::move(*value),
                          .context_version = draft.context.version};
  // The context entry is written from the line, so this has to come before the line is moved away.
  given.push_back(wire_write_connected_given_entry_value(line));
  draft.lines.push_back(std::move(line));
  return {};
}

// The given values a line's earlier context held, moved onto the group's
// letters; an equal exact value merges, a different one is refused.
Result<void> carry_previous_givens(const json& line, const core::SymbolRenames& renames, ReviewDraft& draft) {
  // A line without a previous context, or whose context has no list of given values, has nothing
  // to carry.
  const json* previous = core::json_member(line, "previousContext");
  if (previous == nullptr || !previous->is_object()) return {};
  const json* carried = core::json_member(*previous, "givenValues");
  if (carried == nullptr || !carried->is_array()) return {};
  std::vector<json>& given = draft.context.given_values;
  for (const json& entry : *carried) {
    auto symbol_id = require_text_field(entry, "symbolId");
    if (!symbol_id) return std::unexpected(std::move(symbol_id.error()));
    // The old namespace is dropped and the group's is put in front, then the line's mapping is
    // applied. An entry for P:x in a group with namespace N becomes N:x, or N:y when the line maps
    // x to y.
    const std::string name(core::symbol_display_name(*symbol_id));
    const std::string own = draft.namespace_id + ":" + name;
    const auto mapped = renames.find(own);
    const std::string target = mapped != renames.end() ? mapped->second : own;
    const auto held = std::ranges::find_if(given, [&](const json& value) {
      const std::string* id = core::json_text_member(value, "symbolId");
      return id != nullptr && *id == target;
    });
    if (held != given.end()) {
      if (same_given_value(core::json_member_or_null(*held, "value"), core::json_member_or_null(entry, "value"))) {
        continue;
      }
      return std::unexpected(new_app_error_with_message(
          "conflicting_given", "The selected items give different values to " + name + "."));
    }
    // Copying the entry keeps its other fields; just the symbol is rewritten. It joins the shared
    // list at once, so a later line carrying a different value for the same symbol is refused.
    json moved = entry;
    moved["symbolId"] = target;
    given.push_back(std::move(moved));
  }
  return {};
}

// Records the item as provider of the symbol or function it defines; other meanings define nothing
// and leave the bindings alone. Erasing the equal binding first keeps a replaced item from being
// bound twice to the same symbol.
void bind_definition(const core::Meaning& item, const std::string& item_id, Scope& group) {
  std::optional<std::string> defined;
  if (const auto* scalar = std::get_if<core::item::ScalarDefinition>(&item)) defined = scalar->symbol;
  if (const auto* function = std::get_if<core::item::FunctionDefinition>(&item)) defined = function->function;
  if (!defined) return;
  const ScopeBinding binding{*defined, item_id};
  std::erase(group.bindings, binding);
  group.bindings.push_back(binding);
}

// A new version of an item takes the place of the old one, so the group holds one version per item
// id and the member order stays as it was.
void place_member(const ItemRef& reference, Scope& group) {
  const auto same = std::ranges::find(group.members, reference.item_id, &ItemRef::item_id);
  if (same != group.members.end()) {
    *same = reference;
  } else {
    group.members.push_back(reference);
  }
}

// Handles one line from choice to draft. Depending on the mode it keeps the line as draft text,
// hands it to review_given_line, or builds an item version with its binding, membership and
// carried given values.
Result<void> review_line(const MathDocumentState& workspace, const json& line, const json& choice, std::size_t index,
                         ReviewDraft& draft) {
  const json& mode_value = core::json_member_or_null(choice, "mode");
  const std::string mode = mode_value.is_string() ? mode_value.get<std::string>() : "acceptMeaning";
  if (std::ranges::find(kReviewModes, mode) == std::end(kReviewModes)) {
    return std::unexpected(invalid_request_error("Choose a mathematical role."));
  }
  // Returns before the text is read and before sources are accepted, so a retained line may hold
  // text that does not parse.
  if (mode == "retainDraft") {
    draft.lines.push_back(ConnectedRetainedLine{index, core::json_member_or_null(line, "text")});
    return {};
  }
  // Text edited in the choice wins over the line's own, and so does the choice's replaceItem
  // below.
  const std::string* text = core::json_text_member(choice, "text");
  if (text == nullptr) text = core::json_text_member(line, "text");
  if (text == nullptr) return std::unexpected(invalid_request_error("Supply the reviewed text."));

  const json* chosen_replace = core::json_member(choice, "replaceItem");
  const json& replaced = chosen_replace != nullptr ? *chosen_replace : core::json_member_or_null(line, "replaceItem");
  const Item* previous = nullptr;
  if (!replaced.is_null()) {
    auto found = find_document_item(workspace, item_naming_of(replaced));
    if (!found) return std::unexpected(std::move(found.error()));
    previous = *found;
    if (draft.current != nullptr && previous->scope_id != draft.namespace_id) {
      return std::unexpected(invalid_request_error("Replace an item in the selected group."));
    }
  }
  // A replacement keeps the item id, so existing bindings to it still point at the right item. The
  // id is needed before parsing, because it prefixes the ids of bound arguments and so keeps a
  // function's t apart from the group's t.
  const std::string item_id = previous != nullptr ? previous->item_id : new_uuid_text();

  auto read = core::read_scalar_definition(*text, draft.namespace_id, item_id + ":bound", mode == "definition");
  if (!read) return std::unexpected(math_error_to_app_error(read.error()));
  auto renames = read_symbol_mapping(choice, draft.namespace_id);
  if (!renames) return std::unexpected(std::move(renames.error()));
  // Renaming comes before the roles are collected, so the context records the group's letters, not
  // those the line was written with.
  const core::Meaning item = renames->empty() ? std::move(*read) : core::scalar_item_substitute_symbols(*read, *renames);

  const json* sources = core::json_member(line, "sources");
  if (sources == nullptr || !sources->is_array()) return std::unexpected(invalid_data_error());
  // Given lines reach this point too: their sources count as accepted although they add no item.
  draft.review.change.accepted_source_lists.push_back(sources->get<std::vector<json>>());

  const core::SymbolKinds keys = core::definition_dependency_keys(item);
  if (auto roles = record_symbol_roles(keys, draft.context); !roles) return roles;
  if (mode == "keepText") {
    return std::unexpected(invalid_request_error("Retain this line in the draft or accept it separately as text."));
  }
  if (mode == "given") return review_given_line(item, choice, *sources, index, *text, draft);

  Item version;
  version.id = new_uuid_text();
  version.notebook_id = workspace.notebook_id;
  version.item_id = item_id;
  if (previous != nullptr) version.parent_version_id = previous->id;
  version.authored_text = *text;
  version.sources = sources->get<std::vector<json>>();
  version.scope_id = draft.namespace_id;
  version.meaning = write_connected_item_meaning(item);
  // The binding uses the item id and the member entry the exact version, so a later version of the
  // item needs a new member entry but no new binding.
  bind_definition(item, item_id, draft.group);
  const ItemRef reference = item_ref_of_version(version);
  place_member(reference, draft.group);
  if (auto carried = carry_previous_givens(line, *renames, draft); !carried) return carried;

  // Built before the version is moved into the change, since it copies the meaning from it.
  draft.lines.push_back(ConnectedMeaningLine{.index = index,
                                             .mode = mode,
                                             .text = *text,
                                             .item = reference,
                                             .meaning = *version.meaning,
                                             .notation = core::scalar_item_latex(item),
                                             .symbols = symbols_from_role_map(keys)});
  draft.review.change.items.push_back(std::move(version));
  // Overwritten by each line that yields an item, so the last one ends up selected.
  draft.review.change.selected_item_id = item_id;
  return {};
}

}  // namespace

Result<GroupReview> review_connected_group(const MathDocumentState& workspace, const ConnectedGroupRequest& request) {
  ReviewDraft draft;
  if (auto started = start_group_version(workspace, request, draft); !started) {
    return std::unexpected(std::move(started.error()));
  }
  if (auto titled = apply_group_title(request.title, draft.group); !titled)
    return std::unexpected(std::move(titled.error()));
  if (auto context = start_context_version(workspace, draft); !context) {
    return std::unexpected(std::move(context.error()));
  }
  auto lines = review_lines(workspace, request);
  if (!lines) return std::unexpected(std::move(lines.error()));
  const std::optional<json>& choices = request.choices;
  // Choices are matched to lines by position, so the counts must agree before the loop indexes
  // both.
  if (!choices || !choices->is_array() || choices->size() != lines->size()) {
    return std::unexpected(invalid_request_error("Confirm the role of every line."));
  }
  for (std::size_t index = 0; index < lines->size(); ++index) {
    if (auto reviewed = review_line(workspace, (*lines)[index], (*choices)[index], index, draft); !reviewed) {
      return std::unexpected(std::move(reviewed.error()));
    }
  }
  // Applied after the lines, so these inputs act on a context that already holds the symbols and
  // given values the lines added.
  if (auto inputs = apply_group_context_inputs(draft.context, request); !inputs) {
    return std::unexpected(std::move(inputs.error()));
  }
  // The checks look up members and context in a workspace, and the new versions exist just in the
  // draft, so a copy with them added is needed.
  const MathDocumentState proposed =
      add_proposed_connected_group(workspace, draft.review.change, draft.group, draft.context);
  if (auto relations = check_group_context_relations(proposed, draft.group, draft.context); !relations) {
    return std::unexpected(std::move(relations.error()));
  }
  auto graph = build_connected_group_graph(proposed, draft.group);
  if (!graph) return std::unexpected(std::move(graph.error()));

  // Group and context are moved out last because both checks above still read them.
  draft.review.group = std::move(draft.group);
  draft.review.context = std::move(draft.context);
  draft.review.graph = std::move(*graph);
  draft.review.lines = std::move(draft.lines);
  // The explicit move is needed: review is a member of a local, which the language does not move
  // on return by itself.
  return std::move(draft.review);
}

namespace {

std::optional<std::string> base_document_id(const MathDocumentState& workspace) {
  return workspace.document ? std::optional<std::string>(workspace.document->id) : std::nullopt;
}

}  // namespace

// Runs the full review again and returns its parts next to the unchanged request. The new item
// versions in the review's change are not part of the answer, and new ids are generated on each
// call.
Result<ConnectedGroupReviewAnswer> answer_connected_group_review(const MathDocumentState& workspace,
                                                                 const ConnectedGroupRequest& request) {
  auto review = review_connected_group(workspace, request);
  if (!review) return std::unexpected(std::move(review.error()));
  return ConnectedGroupReviewAnswer{.graph = std::move(review->graph),
                                    .items = std::move(review->lines),
                                    .base_document_id = base_document_id(workspace),
                                    .context = std::move(review->context),
                                    .proposal = request,
                                    .scope = std::move(review->group)};
}

// The same wrapping for a system: the version is built by build_connected_system_version, and
// base_document_id stays empty when the workspace has no document.
Result<ConnectedSystemReviewAnswer> answer_connected_system_review(const MathDocumentState& workspace,
                                                                   const ConnectedGroupRequest& request) {
  auto system = build_connected_system_version(workspace, request);
  if (!system) return std::unexpected(std::move(system.error()));
  return ConnectedSystemReviewAnswer{
      .base_document_id = base_document_id(workspace), .proposal = request, .system = std::move(*system)};
}

}  // namespace kelvra::app
