/*
 * Turns a scalar edit of the math document into a change: a new document version plus the item,
 * context, step, draft and evidence records it needs, or a refusal. A command is read once into a
 * typed record, handed over whole when a connected group or the logic family owns it, and
 * otherwise applied to a copy of the current document. The step functions share one Edit, which
 * ties the state being read to the change and document being built. Two further entry points take
 * typed input for a text working step and a one-item review, and repeat the checks that the
 * command road makes.
 */
#include "app/foundation/scalar/commands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/document/ids.h"
#include "app/document/limits.h"
#include "app/foundation/command_records.h"
#include "app/foundation/family_routes.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/router.h"
#include "app/foundation/seeding.h"
#include "app/operations/operation_questions.h"
#include "app/operations/registered_operations.h"
#include "app/scalar_items/context_inputs.h"
#include "app/scalar_items/item_meaning.h"
#include "app/scalar_items/review_helpers.h"
#include "app/store/receipts.h"
#include "core/json/argument_codecs.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/value_json/meaning_json.h"
#include "core/value_json/rational_json.h"
#include "core/weigh.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// A member given as null counts as left out, so a payload with "scope": null stays with this
// family while one with "scope": {} is sent to the connected family.
bool present_not_null(const json& value, std::string_view key) {
  const json* found = core::json_member(value, key);
  return found != nullptr && !found->is_null();
}

// The active scope version (listed by the current document) whose members
// hold the item version; scope versions are tried in state order.
std::optional<ScopeRef> active_scope_of(const MathDocumentState& state, const Item& item) {
  // Without a document no scope version is active, whatever the state holds.
  if (!state.document || state.scopes.empty()) return std::nullopt;
  const ItemRef ref = item_ref_of_version(item);
  for (const Scope& scope : state.scopes) {
    const ScopeRef scope_ref{scope.scope_id, scope.id};
    // The state may hold several versions of one scope. A version the document does not list is
    // skipped, so membership in a superseded version does not tie the item to the group.
    if (std::ranges::find(state.document->connected_scopes, scope_ref) == state.document->connected_scopes.end())
      continue;
    if (std::ranges::find(scope.members, ref) != scope.members.end()) return scope_ref;
  }
  return std::nullopt;
}

// A replacement that names any member of any group, active or not, is
// reviewed in that group.
bool replaces_group_member(const MathDocumentState& state, const json* choices) {
  // With no review, no items or no groups there is nothing a replacement could collide with.
  if (!state.batch || state.batch->items.empty() || state.scopes.empty()) return false;
  for (std::size_t i = 0; i < state.batch->items.size(); ++i) {
    const json* target = nullptr;
    // This runs before accept_review has checked the shape of the choices, so they may be no array
    // or shorter than the batch here.
    if (choices != nullptr && choices->is_array() && choices->size() > i) {
      target = core::json_member((*choices)[i], "replaceItem");
    }
    // The choice's own "replaceItem" wins over the batch item's, and it wins even when it is null.
    // place_accepted_item picks its target in the same order, so the two must change together.
    if (target == nullptr) target = core::json_member(state.batch->items[i], "replaceItem");
    if (target == nullptr) continue;
    for (const Scope& scope : state.scopes) {
      for (const ItemRef& member : scope.members) {
        // The comparison is on whole JSON values: the target must equal the member's written form,
        // version included. An older version of the same item matches as long as some scope
        // version in the state still lists it.
        if (*target == core::write_json_value(member)) return true;
      }
    }
  }
  return false;
}

// Looks by item id and ignores the version, so it finds the entry whichever version the document
// lists. It answers end() when the item is absent, which callers must test before use.
std::vector<ItemRef>::iterator first_entry_of(std::vector<ItemRef>& entries, const std::string& item_id) {
  return std::ranges::find(entries, item_id, &ItemRef::item_id);
}

// The entry is overwritten where it stands, so a new version keeps the item's place in the
// document.
void replace_entries_of(std::vector<ItemRef>& entries, const std::string& item_id, const ItemRef& replacement) {
  for (ItemRef& entry : entries) {
    if (entry.item_id == item_id) entry = replacement;
  }
}

// Drops the item whatever version is listed; an item that is not listed leaves the list as it was.
void remove_entries_of(std::vector<ItemRef>& entries, const std::string& item_id) {
  std::erase_if(entries, [&](const ItemRef& entry) { return entry.item_id == item_id; });
}

// A copy of an item version pointing at a new context version: the next
// version of the same item.
Item next_item_version(const Item& item, const std::string& context_version_id) {
  Item next = item;
  next.id = new_uuid_text();
  // The copied version becomes the parent, which keeps the item's history a chain; the item id
  // itself stays the same.
  next.parent_version_id = item.id;
  next.context_version_id = context_version_id;
  // The copy must not carry the time of the version it was copied from.
  next.created_at.clear();
  return next;
}

// Everything one command builds besides the change itself: the new document
// version it edits and, while accepting, one slot per processed batch item
// (the index of the context version a definition added, or none).
struct Edit {
  // These three are references, two of them to locals of edit_document, so an Edit must not
  // outlive the body it is passed to.
  const MathDocumentState& state;
  MathDocumentChange& change;
  Document& document;
  // The slot at index i belongs to batch item i, so each review role has to add exactly one. After
  // a definition, a retained draft and a second definition the slots read 0, none, 1, if no
  // earlier step added a context.
  std::vector<std::optional<std::size_t>> slots;
};

// ---- the commands, read once ----------------------------------------------

// Each command of the family, read from its payload into what its steps
// take; members a step judges by their JSON are kept as given, so each is
// still refused at its own step and in its own words.
struct PrepareMathItemsCommand {};
struct AcceptMathItemsCommand {
  // "choices" as given, null when left out.
  json choices;
};
struct SetMathContextCommand {
  ItemNaming item;
  // The context's inputs the payload gives; a context change takes no text
  // and no mode from them.
  ContextInputs inputs;
};
struct RemoveMathItemCommand {
  ItemNaming item;
};
struct ReorderMathItemsCommand {
  // "itemIds" as given, null when left out.
  json item_ids;
};
struct ScalarWorkingStepCommand {
  ItemNaming item;
  // As given, null when left out: "conclusion", "relation", "answer" and
  // "interval".
  json conclusion;
  json relation;
  json answer;
  json interval;
  // "rule" when given at all, null too.
  std::optional<json> rule;
  // "explanation" when it is text.
  std::optional<std::string> explanation;
};
struct RemoveWorkingStepCommand {
  // "stepId" when it is text.
  std::optional<std::string> step_id;
};
using ScalarCommand = std::variant<PrepareMathItemsCommand, AcceptMathItemsCommand, SetMathContextCommand,
                                   RemoveMathItemCommand, ReorderMathItemsCommand, ScalarWorkingStepCommand,
                                   RemoveWorkingStepCommand>;

// A member of another JSON type reads the same as one left out; the step that needs the text then
// refuses it.
std::optional<std::string> text_member_of(const json& payload, std::string_view key) {
  const std::string* text = core::json_text_member(payload, key);
  return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

// Reading a row cannot refuse, since it answers a command and not a Result. A payload of the wrong
// shape gives a record holding nulls or empty values, and the step that uses them answers the
// refusal.
constexpr CommandRecordRow<ScalarCommand> kScalarCommandRows[] = {
    {"prepare_math_items", [](const DocumentCommand&) -> ScalarCommand { return PrepareMathItemsCommand{}; }},
    {"accept_math_items",
     [](const DocumentCommand& command) -> ScalarCommand {
       return AcceptMathItemsCommand{core::json_member_or_null(command.payload, "choices")};
     }},
    {"set_math_context",
     [](const DocumentCommand& command) -> ScalarCommand {
       ContextInputs inputs = core::read_json_record_or_empty<ContextInputs>(command.payload);
       // Both are cleared here because set_math_context lays these inputs over those of the old
       // context, and a text or mode left in would be laid over too.
       inputs.text.reset();
       inputs.mode.reset();
       return SetMathContextCommand{read_item_naming(command.payload), std::move(inputs)};
     }},
    {"remove_math_item", &read_payload_into<ScalarCommand, RemoveMathItemCommand, read_item_naming>},
    {"reorder_math_items",
     [](const DocumentCommand& command) -> ScalarCommand {
       return ReorderMathItemsCommand{core::json_member_or_null(command.payload, "itemIds")};
     }},
    {"append_working_step",
     [](const DocumentCommand& command) -> ScalarCommand {
       const json& payload = command.payload;
       // The pointer tells a rule given as null from no rule at all: the first becomes an optional
       // holding null, the second an empty optional. The other members do not keep that
       // difference.
       const json* rule = core::json_member(payload, "rule");
       return ScalarWorkingStepCommand{read_item_naming(payload),
                                       core::json_member_or_null(payload, "conclusion"),
                                       core::json_member_or_null(payload, "relation"),
                                       core::json_member_or_null(payload, "answer"),
                                       core::json_member_or_null(payload, "interval"),
                                       rule != nullptr ? std::optional<json>(*rule) : std::nullopt,
                                       text_member_of(payload, "explanation")};
     }},
    {"remove_working_step",
     [](const DocumentCommand& command) -> ScalarCommand {
       return RemoveWorkingStepCommand{text_member_of(command.payload, "stepId")};
     }},
};
static_assert(family_table_matches_document_commands(kScalarCommandRows, DocumentFamily::scalar),
              "a scalar command of kDocumentCommandRows has no row here, or a row here names no scalar command");

// The item a command names that a member of an active group changes only
// through its group: a context change, a removal and a working step; none
// for any other command.
const ItemNaming* item_changed_through_group(const ScalarCommand& command) {
  // The generic last arm covers the commands that need no redirect. A new command that names an
  // item falls into it silently, so it needs an arm of its own if group members must go through
  // their group.
  return std::visit(CommandArms{
                        [](const SetMathContextCommand& set) -> const ItemNaming* { return &set.item; },
                        [](const RemoveMathItemCommand& remove) -> const ItemNaming* { return &remove.item; },
                        [](const ScalarWorkingStepCommand& step) -> const ItemNaming* { return &step.item; },
                        [](const auto&) -> const ItemNaming* { return nullptr; },
                    },
                    command);
}

// ---- accepting a review ---------------------------------------------------

Result<void> place_accepted_item(Edit& edit, const json& choice, const json& working, ScalarItemVersion version) {
  // Places one accepted item in the document. Without a target it is a new item at the end; with
  // one it becomes the next version of the target, takes the target's place, and inherits what
  // still fits from its context.
  const json* target = core::json_member(choice, "replaceItem");
  if (target == nullptr) target = core::json_member(working, "replaceItem");

  // The place must be noted before the old entry is removed. Replacing B in A, B, C notes 1, the
  // removal leaves A, C, and inserting at 1 gives A, new B, C.
  std::optional<std::size_t> position;
  if (target != nullptr) {
    auto replaced = find_document_item(edit.state, item_naming_of(*target));
    if (!replaced) return std::unexpected(std::move(replaced.error()));
    const Item& old_item = **replaced;
    // Taking over the old item id is what makes this a new version of that item and not a second
    // item.
    version.item.item_id = old_item.item_id;
    version.item.parent_version_id = old_item.id;
    auto first = first_entry_of(edit.document.items, old_item.item_id);
    // A target the document no longer lists takes the new item to the end.
    if (first != edit.document.items.end()) {
      position = static_cast<std::size_t>(first - edit.document.items.begin());
    }
    if (version.context) {
      // An old context that cannot be found is no refusal here: the fresh context then stays as it
      // was built from the text.
      if (auto old_context = find_item_context(edit.state, old_item)) {
        const Context& old = **old_context;
        Context& fresh = *version.context;
        fresh.parent_id = old.id;
        // The old domain holds unless the choice names one; that the member is present is enough,
        // whatever its value.
        if (core::json_member(choice, "domain") == nullptr) fresh.domain = old.domain;
        std::vector<json> kept;
        for (const json& given : old.given_values) {
          const std::string* symbol = core::json_text_member(given, "symbolId");
          // A value for the symbol the new text defines is dropped, since a target symbol cannot
          // also be given; supply_value keeps the same rule.
          if (symbol == nullptr || fresh.target_symbol_id == *symbol) continue;
          // A value survives only while its symbol still occurs. If the old context gave a and b
          // and the new text uses a alone, the value of a is kept and that of b is dropped.
          if (std::ranges::find(fresh.symbols, *symbol, &ContextSymbol::id) != fresh.symbols.end()) kept.push_back(given);
        }
        fresh.given_values = std::move(kept);
        // The evaluation argument is a value for the target symbol, so it means nothing once the
        // new text has another target.
        if (fresh.target_symbol_id == old.target_symbol_id) fresh.evaluation_argument = old.evaluation_argument;
        fresh.assumptions = old.assumptions;
      }
    }
    // This has to come before the insertion below: the new version has the same item id, so
    // removing afterwards would take it out as well.
    remove_entries_of(edit.document.items, old_item.item_id);
  }

  if (version.context) {
    // The slot is written before the push, while the size of the list is still the index the
    // context is about to get.
    edit.slots.emplace_back(edit.change.contexts.size());
    edit.change.contexts.push_back(std::move(*version.context));
  } else {
    // A version without a context still takes a slot, or the indexes of the batch items after it
    // would shift.
    edit.slots.emplace_back(std::nullopt);
  }
  const ItemRef ref = item_ref_of_version(version.item);
  // The entries ahead of the noted place are of other items and survive the removal, so the place
  // still lies within the list.
  if (position && *position <= edit.document.items.size()) {
    edit.document.items.insert(edit.document.items.begin() + static_cast<std::ptrdiff_t>(*position), ref);
  } else {
    edit.document.items.push_back(ref);
  }
  edit.change.selected_item_id = version.item.item_id;
  // The item is moved from here, so its reference and its id must be read before this line.
  edit.change.items.push_back(std::move(version.item));
  return {};
}

// The definition a supplied value is for: the index of its context version
// among the change's new contexts, and the scope its value is read in.
struct ValueTarget {
  // An index and not a pointer, because adding another context may move the elements of the
  // vector.
  std::size_t context_index;
  std::string scope_id;
};

// Finds the context version that a value may be written into. "forItem" names an item of the
// document and "forIndex" an earlier definition of the same review; a "forItem" that is no object
// is passed over in favour of "forIndex".
Result<ValueTarget> supplied_value_target(Edit& edit, const json& choice) {
  if (const json* for_item = core::json_member(choice, "forItem"); for_item != nullptr && for_item->is_object()) {
    auto found = find_document_item(edit.state, item_naming_of(*for_item));
    if (!found) return std::unexpected(std::move(found.error()));
    const Item& target = **found;
    // An item this review has already changed takes the value in its new context. Supplying a = 2
    // and then b = 3 for one item therefore gives a single new version holding both.
    auto changed = std::ranges::find(edit.change.items, target.item_id, &Item::item_id);
    if (changed != edit.change.items.end()) {
      auto context = changed->context_version_id
                         ? std::ranges::find(edit.change.contexts, *changed->context_version_id, &Context::id)
                         : edit.change.contexts.end();
      // The item was changed but has no new context in this change, for example because its
      // replacement came without one, so the value has nowhere to go.
      if (context == edit.change.contexts.end()) {
        return std::unexpected(invalid_request_error("This item has conflicting changes in the review."));
      }
      return ValueTarget{static_cast<std::size_t>(context - edit.change.contexts.begin()), target.scope_id};
    }
    auto old_context = find_item_context(edit.state, target);
    if (!old_context) return std::unexpected(std::move(old_context.error()));
    // Recorded contexts are not edited. The value goes into a copy under a new id, and the item
    // needs a new version too, since its version names the context it uses.
    Context context = **old_context;
    context.id = new_uuid_text();
    context.parent_id = (*old_context)->id;
    Item item = next_item_version(target, context.id);
    // Without this the document would go on listing the old version, and the supplied value would
    // not show.
    replace_entries_of(edit.document.items, target.item_id, item_ref_of_version(item));
    edit.change.selected_item_id = target.item_id;
    edit.change.items.push_back(std::move(item));
    edit.change.contexts.push_back(std::move(context));
    // The context was pushed last, so its index is the size less one.
    return ValueTarget{edit.change.contexts.size() - 1, target.scope_id};
  }

  // JSON integers come as signed or unsigned, so a signed value that is not negative is taken as
  // well. The number 2.0 and the text "2" are refused.
  const json& for_index = core::json_member_or_null(choice, "forIndex");
  const bool unsigned_index =
      for_index.is_number_unsigned() || (for_index.is_number_integer() && for_index.get<std::int64_t>() >= 0);
  if (!unsigned_index) return std::unexpected(invalid_request_error("Choose an item for this supplied value."));
  const auto index = for_index.get<std::uint64_t>();
  // The slots cover only the batch items handled so far. At batch item 2 there are two slots, so 0
  // and 1 can be named, while 2, the value itself, cannot.
  if (index >= edit.slots.size()) {
    return std::unexpected(invalid_request_error("Choose a preceding definition or an existing item."));
  }
  // An empty slot belongs to a retained draft, another supplied value or an item without a
  // context, none of which can hold a value.
  if (!edit.slots[index]) return std::unexpected(invalid_request_error("Choose an interpreted definition."));
  // The same index serves both lists, which works because slots and batch items run in step.
  auto scope_id = require_text_field(edit.state.batch->items[index], "scopeId");
  if (!scope_id) return std::unexpected(std::move(scope_id.error()));
  return ValueTarget{*edit.slots[index], std::move(*scope_id)};
}

// Reads a text such as a = 2 as an equality with a lone symbol on its left, and stores the exact
// value of its right side in the target's context. A "given" fixes a free symbol; an "evaluation"
// fixes the target symbol.
Result<void> supply_value(Edit& edit, const json& choice, const json& working, bool given) {
  auto target = supplied_value_target(edit, choice);
  if (!target) return std::unexpected(std::move(target.error()));
  auto text = require_text_field(working, "text");
  if (!text) return std::unexpected(std::move(text.error()));
  // The text is read in the definition's scope so that its symbol gets the id the context knows it
  // by; the comparisons below are between ids.
  auto reading = core::read_scalar_item(*text, target->scope_id);
  if (!reading) return std::unexpected(math_error_to_app_error(reading.error()));

  const auto* relation = std::get_if<core::item::Relation>(&reading->item);
  const auto* symbol = relation != nullptr ? std::get_if<core::expr::Symbol>(&relation->left.variant()) : nullptr;
  if (symbol == nullptr) return std::unexpected(invalid_request_error("Use an exact assignment such as a = 2."));
  if (relation->op != "eq") return std::unexpected(invalid_request_error("Use an equality for a supplied value."));
  auto value = core::evaluate_expr_exactly(relation->right);
  if (!value) return std::unexpected(math_error_to_app_error(value.error()));

  // The reference is taken after the target is settled, since finding the target may add a context
  // and move the others. Nothing below adds one.
  Context& context = edit.change.contexts[target->context_index];
  const json sources = core::json_member_or_null(working, "sources");
  if (given) {
    // Refuses both the symbol being defined and a symbol that the definition does not contain.
    if (context.target_symbol_id == symbol->id || !contains_scalar_symbol(context.symbols, symbol->id)) {
      return std::unexpected(invalid_request_error("Choose a free symbol of the selected definition."));
    }
    // For an existing item the new value takes the place of an earlier one: with a = 5 recorded, a
    // = 2 leaves only 2. For a definition of this same review a second value of a is refused.
    if (core::json_member(choice, "forItem") != nullptr && core::json_member_or_null(choice, "forItem").is_object()) {
      remove_given_values_for(context, symbol->id);
    } else if (context_gives_value_for(context, symbol->id)) {
      return std::unexpected(invalid_request_error("This value has already been supplied."));
    }
    context.given_values.push_back(
        json{{"symbolId", symbol->id}, {"value", core::wire_write_rational_value(*value)}, {"sources", sources}});
  } else {
    // This is the mirror of the test for a given value: here the symbol has to be the target. A
    // further evaluation overwrites the one before it.
    if (context.target_symbol_id != symbol->id) {
      return std::unexpected(invalid_request_error("The evaluation input must name the selected argument."));
    }
    context.evaluation_argument = json{{"value", core::wire_write_rational_value(*value)}, {"sources", sources}};
  }
  // The value's own slot is empty, which keeps later indexes aligned and makes a "forIndex" naming
  // this value a refusal.
  edit.slots.emplace_back(std::nullopt);
  return {};
}

// The state's review accepted with a choice for each of its items.
Result<void> accept_review(Edit& edit, const json& choices) {
  // The review must still fit what it was made from: first the draft, then the document, then the
  // number of choices. Only after that is any choice applied.
  const MathDocumentState& state = edit.state;
  if (!state.batch) return std::unexpected(invalid_request_error("Prepare this review before accepting."));
  const Batch& batch = *state.batch;
  // The draft is compared only when the batch records one.
  if (batch.draft_version_id && *batch.draft_version_id != state.current_draft.id) {
    return std::unexpected(new_app_error("stale_draft", "The transcription changed. Review the current text again."));
  }
  const std::optional<std::string> document_id =
      state.document ? std::optional<std::string>(state.document->id) : std::nullopt;
  // Two empty ids are equal, so a review prepared before there was any document can be accepted as
  // the first one.
  if (batch.base_document_id != document_id) {
    return std::unexpected(new_app_error("stale_document", "This review belongs to an earlier document."));
  }
  if (!choices.is_array() || choices.size() != batch.items.size()) {
    return std::unexpected(invalid_request_error("Confirm a role for every review item."));
  }
  edit.document.review_batch_id = batch.id;
  // An empty batch with an empty choice list passes the count above, so it needs a refusal of its
  // own.
  if (batch.items.empty()) return std::unexpected(invalid_request_error("This review has no material to accept."));
  // Every item adds its source list, one list per item in batch order, whatever role it is given
  // below; a retained draft counts too.
  for (const json& item : batch.items) {
    const json& sources = core::json_member_or_null(item, "sources");
    if (!sources.is_array()) return std::unexpected(invalid_data_error());
    edit.change.accepted_source_lists.emplace_back(sources.begin(), sources.end());
  }

  // The order matters: a supplied value may point back to a definition by index, and its slot
  // exists only once that definition has been handled.
  for (std::size_t i = 0; i < batch.items.size(); ++i) {
    const json& choice = choices[i];
    // The batch's item as the choice leaves it: copied only when the choice
    // gives it a text of its own.
    std::optional<json> retexted;
    if (const json* text = core::json_member(choice, "text"); text != nullptr && batch.items[i].is_object()) {
      retexted = batch.items[i];
      (*retexted)["text"] = *text;
    }
    const json& working = retexted ? *retexted : batch.items[i];
    const std::string* mode_text = core::json_text_member(choice, "mode");
    // A mode that is missing or is not text means "acceptMeaning"; a text that names no known mode
    // is refused further down.
    const std::string mode = mode_text != nullptr ? *mode_text : "acceptMeaning";
    if (mode == "retainDraft") {
      // The item stays in the draft and nothing is added to the document; the empty slot holds its
      // place.
      edit.slots.emplace_back(std::nullopt);
    } else if (mode == "acceptMeaning" || mode == "keepText") {
      // Both modes share this road. The choice is passed along as explicit inputs, so its mode
      // reaches the functions that read the line and build the version.
      const auto request_item = core::read_json_record_or_empty<ProposedScalarItem>(working);
      const auto explicit_inputs = core::read_json_record_or_empty<ContextInputs>(choice);
      auto version = new_scalar_item_version(state.notebook_id, request_item, explicit_inputs,
                                             read_proposed_line(request_item, explicit_inputs));
      if (!version) return std::unexpected(std::move(version.error()));
      auto placed = place_accepted_item(edit, choice, working, std::move(*version));
      if (!placed) return placed;
    } else if (mode == "given" || mode == "evaluation") {
      auto supplied = supply_value(edit, choice, working, mode == "given");
      if (!supplied) return supplied;
    } else {
      // Items handled earlier in this loop are not kept either, because edit_document drops the
      // whole change on a refusal.
      return std::unexpected(invalid_request_error("Choose an explicit review role."));
    }
  }
  return {};
}

// ---- document edits -------------------------------------------------------

Result<void> check_assumptions(const MathDocumentState& state, const Item& item, const Context& context) {
  // Each assumption must be the exact version of an item the state holds, in the scope of the item
  // whose context it is, and must read as a relation. An empty list passes.
  for (const ItemRef& assumption : context.assumptions) {
    auto named = std::ranges::find_if(state.items, [&](const Item& candidate) {
      return item_ref_of_version(candidate) == assumption && candidate.scope_id == item.scope_id;
    });
    if (named == state.items.end()) {
      return std::unexpected(invalid_request_error("Assumptions must name a relation in the item's scope."));
    }
    // The meaning is read because a reference alone does not tell a relation from an expression.
    auto meaning = read_scalar_item_meaning(*named);
    if (!meaning) return std::unexpected(std::move(meaning.error()));
    if (!std::holds_alternative<core::item::Relation>(*meaning)) {
      return std::unexpected(invalid_request_error("An assumption must be a relation."));
    }
  }
  return {};
}

// Builds the new context from the old one's inputs with the command's laid over them, and reads
// the result against the item's unchanged meaning. The item gets a new version solely to name that
// context.
Result<void> set_math_context(Edit& edit, const SetMathContextCommand& command) {
  auto found = find_document_item(edit.state, command.item);
  if (!found) return std::unexpected(std::move(found.error()));
  const Item& item = **found;
  auto old_context = find_item_context(edit.state, item);
  if (!old_context) return std::unexpected(std::move(old_context.error()));
  auto meaning = read_scalar_item_meaning(item);
  if (!meaning) return std::unexpected(std::move(meaning.error()));

  ContextInputs inputs = context_inputs_of(**old_context);
  lay_context_inputs_over(inputs, command.inputs);
  // The merged inputs are read again as a whole, so a value kept from the old context is judged
  // together with the new ones.
  auto context = read_context_inputs(edit.state.notebook_id, item.scope_id,
                                     scalar_reading_in_context(*meaning, **old_context), inputs);
  if (!context) return std::unexpected(std::move(context.error()));
  context->parent_id = (*old_context)->id;
  // The assumptions are judged on the merged context, which includes those that came from the old
  // one, and before the document is touched.
  auto checked = check_assumptions(edit.state, item, *context);
  if (!checked) return checked;

  Item next = next_item_version(item, context->id);
  replace_entries_of(edit.document.items, item.item_id, item_ref_of_version(next));
  edit.change.selected_item_id = item.item_id;
  edit.change.items.push_back(std::move(next));
  edit.change.contexts.push_back(std::move(*context));
  return {};
}

Result<void> remove_math_item(Edit& edit, const RemoveMathItemCommand& command) {
  auto found = find_document_item(edit.state, command.item);
  if (!found) return std::unexpected(std::move(found.error()));
  // The new document version just stops listing the item. No record is added to the change, and
  // the working steps that start from the item stay listed.
  remove_entries_of(edit.document.items, (*found)->item_id);
  return {};
}

Result<void> reorder_math_items(Edit& edit, const ReorderMathItemsCommand& command) {
  const json& ids = command.item_ids;
  // The text check comes first because the loop takes each id by reference as a string, which
  // throws on any other JSON type.
  if (!ids.is_array() || !std::ranges::all_of(ids, &json::is_string)) return std::unexpected(invalid_data_error());
  // Equal length, no repeats and every id present together make the list a reordering. For A, B, C
  // the ids C, A, B pass, A, B fail here, and A, A, B fail in the loop as a repeat.
  if (ids.size() != edit.document.items.size()) {
    return std::unexpected(invalid_request_error("Include every active item exactly once."));
  }
  std::vector<ItemRef> ordered;
  ordered.reserve(ids.size());
  for (const json& id_value : ids) {
    const auto& id = id_value.get_ref<const std::string&>();
    if (std::ranges::find(ordered, id, &ItemRef::item_id) != ordered.end()) {
      return std::unexpected(invalid_request_error("Each item occurs once."));
    }
    auto entry = first_entry_of(edit.document.items, id);
    if (entry == edit.document.items.end()) return std::unexpected(invalid_request_error("This item is absent."));
    // The entry is copied from the document, so the order changes but each item keeps its listed
    // version.
    ordered.push_back(*entry);
  }
  edit.document.items = std::move(ordered);
  return {};
}

// ---- working steps --------------------------------------------------------

// The conclusion as the check reads it: the front end's shown texts are
// dropped, and an expression's shown text is rewritten from its meaning so
// that what is stored always matches what was checked.
Result<json> working_step_conclusion(const json& given) {
  json conclusion = given;
  // A text, or any other value that is no object, passes through untouched; record_working_step
  // later turns a text into an item.
  if (!conclusion.is_object()) return conclusion;
  conclusion.erase("authoredText");
  conclusion.erase("notation");
  const std::string* kind = core::json_text_member(conclusion, "kind");
  // Only expressions are rewritten; a conclusion of another kind goes on without a shown text.
  if (kind == nullptr || *kind != "expression") return conclusion;
  // A meaning that does not read refuses the step here, before any check is run.
  auto meaning = core::wire_read_scalar_item_value(core::json_member_or_null(core::json_member_or_null(conclusion, "meaning"), "payload"));
  if (!meaning) return std::unexpected(invalid_data_error());
  conclusion["notation"] = core::scalar_item_to_latex(*meaning);
  return conclusion;
}

// A text conclusion becomes an item of the document, kept in the premise's
// context and cited to a typed draft of its own; text that does not read is
// kept as text.
Result<json> add_conclusion_item(Edit& edit, const Item& premise, const std::string& text) {
  // The draft is made first because the item's sources cite its id; both are added to the change
  // below, so the citation has a record behind it.
  DraftVersion draft{new_uuid_text(), edit.state.notebook_id, std::nullopt, text, input_origin::Typed{}};
  const ScalarLine line = read_scalar_line(text, premise.scope_id);
  ProposedScalarItem request_item;
  request_item.text = text;
  request_item.scope_id = premise.scope_id;
  request_item.sources = core::JsonBox(json::array({{{"kind", "typed"}, {"draftVersionId", draft.id}}}));
  ContextInputs mode;
  // The mode is set outright from whether the line read, so an unreadable conclusion is kept as
  // text and does not refuse the step.
  mode.mode = core::JsonGiven<std::string>{false, line.reading ? "acceptMeaning" : "keepText"};
  auto version = new_scalar_item_version(edit.state.notebook_id, request_item, mode, line);
  if (!version) return std::unexpected(std::move(version.error()));
  Item item = std::move(version->item);
  // The item names the premise's context. A context that the new version brought with it is not
  // added to the change.
  item.context_version_id = premise.context_version_id;
  const ItemRef ref = item_ref_of_version(item);
  edit.document.items.push_back(ref);
  edit.change.draft_versions.push_back(std::move(draft));
  edit.change.items.push_back(std::move(item));
  // The "ref" member is what remove_working_step reads to take this item out again.
  return core::json_object_of("kind", "item", "ref", core::write_json_value(ref));
}

// What a working step says besides its premise and conclusion, as the step
// keeps it.
struct StepWording {
  std::string relation;
  // Empty when the command gave no rule; a rule given as null is held as a null.
  std::optional<core::JsonBox> rule;
  std::optional<std::string> explanation;
};

// The step item → conclusion recorded once its identity check answered
// `result`: its conclusion (an item for a text, else the result it is), the
// step itself in the item's context, and the check's record as its evidence,
// cited by the id answered. With no record written (a text conclusion's
// step, whose evidence its holder writes when it keeps it) the evidence is
// cited and not added.
Result<std::string> record_working_step(Edit& edit, const Item& item, const Context& context, json conclusion,
                                        std::optional<json> result, StepWording wording) {
  // The conclusion's kind is looked at only when a record is present, since the replacement below
  // comes out of that record.
  const std::string* conclusion_kind = core::json_text_member(conclusion, "kind");
  if (result && conclusion_kind != nullptr && *conclusion_kind == "expression") {
    const json& checked = core::json_member_or_null(*result, "result");
    const std::string* checked_kind = core::json_text_member(checked, "kind");
    // The expression the check answered is stored in place of the one sent. It is copied, so the
    // record is still whole when it becomes evidence.
    if (checked_kind != nullptr && *checked_kind == "expression") conclusion = checked;
  }

  json step_conclusion;
  if (conclusion.is_string()) {
    auto added = add_conclusion_item(edit, item, conclusion.get_ref<const std::string&>());
    if (!added) return std::unexpected(std::move(added.error()));
    step_conclusion = std::move(*added);
  } else {
    // This form has no "ref" member, so removing the step later takes no item out of the document.
    step_conclusion = core::json_object_of("kind", "result", "value", std::move(conclusion));
  }

  // The id is made ahead of the step, so that the step can cite it and the record can be filed
  // under it, here or later by the caller.
  std::string result_id = new_uuid_text();

  Step step;
  step.id = new_uuid_text();
  step.notebook_id = edit.state.notebook_id;
  step.premises = {item_ref_of_version(item)};
  step.conclusion = std::move(step_conclusion);
  step.context_version_id = context.id;
  step.relation = std::move(wording.relation);
  step.rule = std::move(wording.rule);
  step.explanation = std::move(wording.explanation);
  step.evidence_ids = {result_id};

  // The document lists the step by id and the change holds its record; one without the other would
  // leave a listed step with no content or a step that is not shown.
  edit.document.working_step_ids.push_back(step.id);
  edit.change.steps.push_back(std::move(step));
  if (result) {
    (*result)["id"] = result_id;
    (*result)["notebookId"] = edit.state.notebook_id;
    // The record must have its id and notebook by now, since the step already cites that id.
    edit.change.evidence.push_back(std::move(*result));
  }
  return result_id;
}

// Looks up the premise and its context, has the conclusion checked as an identity, and records the
// step with the answer as evidence. Nothing is added to the edit until the check has answered, so
// a refusal leaves no trace.
Result<void> append_working_step(Edit& edit, const ScalarWorkingStepCommand& command) {
  auto found = find_document_item(edit.state, command.item);
  if (!found) return std::unexpected(std::move(found.error()));
  const Item& item = **found;
  auto context = find_item_context(edit.state, item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto conclusion = working_step_conclusion(command.conclusion);
  if (!conclusion) return std::unexpected(std::move(conclusion.error()));

  // The check gets the cleaned conclusion and not the one sent, so what is judged is also what
  // record_working_step receives.
  json arguments = {{"conclusion", *conclusion},
                    {"relation", command.relation},
                    {"rule", command.rule ? *command.rule : json(nullptr)},
                    {"answer", command.answer},
                    {"interval", command.interval}};
  auto record = run_operation_in_notation(
      edit.state,
      scalar_operation_request_of(core::write_json_value(item_ref_of_version(item)), "check_identity",
                                  std::move(arguments)),
      edit.state.kept_identity_checks.get());
  if (!record) return std::unexpected(std::move(record.error()));
  // The record is the step's evidence, kept in its JSON form.
  json result = write_operation_record(*record);

  StepWording wording;
  // A relation that is no text is stored as "equivalent", while the check above was handed the
  // member as it came.
  wording.relation = command.relation.is_string() ? command.relation.get<std::string>() : "equivalent";
  if (command.rule) wording.rule = *command.rule;
  wording.explanation = command.explanation;
  // The arguments of the check hold their own copy of the conclusion, so it can be moved from
  // here.
  auto recorded =
      record_working_step(edit, item, **context, std::move(*conclusion), std::move(result), std::move(wording));
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  return {};
}

Result<void> remove_working_step(Edit& edit, const RemoveWorkingStepCommand& command) {
  auto step_id = require_text_member(command.step_id, "stepId");
  if (!step_id) return std::unexpected(std::move(step_id.error()));
  std::vector<std::string>& step_ids = edit.document.working_step_ids;
  // Whether a step exists is judged by the document's list: a step that the state still holds but
  // the document dropped is refused as absent.
  if (std::ranges::find(step_ids, *step_id) == step_ids.end()) {
    return std::unexpected(invalid_request_error("This working step is absent."));
  }
  // The step's conclusion item goes with it; a result conclusion has none.
  auto step = std::ranges::find(edit.state.steps, *step_id, &Step::id);
  // When the state lacks the step's record, its id is still removed from the list and no item is
  // looked for.
  if (step != edit.state.steps.end()) {
    if (auto ref = core::read_json_value<ItemRef>(core::json_member_or_null(step->conclusion, "ref"))) {
      // This matches item and version together. If the step concluded n at version 1 and the
      // document now lists n at version 2, the entry stays.
      std::erase(edit.document.items, *ref);
    }
  }
  std::erase(step_ids, *step_id);
  return {};
}

// Answered when the caller's base document is not the current one. A review made for another
// document is refused in accept_review with a text of its own.
AppError changed_document_error() {
  return new_app_error("stale_document", "The document changed; reopen the review.");
}

// Empty while the notebook has no document, which the change then carries as its base.
std::optional<std::string> document_id_of_state(const MathDocumentState& state) {
  return state.document ? std::optional<std::string>(state.document->id) : std::nullopt;
}

// The edit `body` makes of a new version of the state's document (the
// first one, seeded, when there is none), whose parent is the current one:
// the change it answers, or its refusal, or document_limit when the new
// version holds more items or steps than the state takes.
template <typename Body>
Result<MathDocumentChange> edit_document(const MathDocumentState& state, Body&& body) {
  MathDocumentChange change;
  change.base_document_id = document_id_of_state(state);
  // The change is passed along here, before the body runs, so a body may find records in it
  // already; the index of a new context is therefore not bound to start at 0.
  auto current = ensure_math_document(state, change);
  if (!current) return std::unexpected(std::move(current.error()));
  // The edit works on this local copy, which enters the change only at the end, so the state's
  // document stays as it is.
  Document document = std::move(*current);
  // The version gets a fresh id each time, and its parent is the id the state had, which is empty
  // for the first document.
  document.id = new_uuid_text();
  document.parent_id = change.base_document_id;

  Edit edit{state, change, document, {}};
  if (auto done = body(edit); !done) return std::unexpected(std::move(done.error()));

  // The sizes are judged after the edit, not before. With a limit of 100 and 100 items listed, a
  // replacement still passes, while one item more makes 101 and is refused.
  if (document.items.size() > state.items_max || document.working_step_ids.size() > state.working_steps_max) {
    return std::unexpected(new_app_error(
        "document_limit", "Keep at most 100 active items and 100 working steps; history and drafts remain saved."));
  }
  change.document = std::move(document);
  return change;
}

}  // namespace

// Settles who owns the command before judging it: the connected family, then the group of the
// named item, then logic. Only a command that stays here is held against the current document, and
// only then is an unknown name refused.
Result<MathDocumentChange> apply_scalar_document_command(std::string_view name, const DocumentCommand& command,
                                                         const MathDocumentState& state) {
  const json& payload = command.payload;

  // A command of a connected group, or one naming a group or a system, is
  // the group's to apply, whole and unchanged.
  if (name.find("algebra_") != std::string_view::npos || present_not_null(payload, "scope") ||
      present_not_null(payload, "system")) {
    // The other family gets the command as it came, before this one has read it or compared its
    // base document.
    return apply_family_command(DocumentFamily::connected, name, command, state);
  }
  // Empty for a name without a row. The refusal waits until after the document check, so an
  // unknown command on an outdated document is answered as outdated.
  const std::optional<ScalarCommand> read = read_command_record<ScalarCommand>(kScalarCommandRows, name, command);
  // A member of an active group shares its group's context, and leaves the
  // document or takes a working step through its group.
  if (const ItemNaming* named = read ? item_changed_through_group(*read) : nullptr) {
    auto item = find_document_item(state, *named);
    // An item that is not found counts as having no group here; the command goes on, and its own
    // step answers the lookup's refusal.
    const std::optional<ScopeRef> group = item ? active_scope_of(state, **item) : std::nullopt;
    if (group) {
      if (std::holds_alternative<SetMathContextCommand>(*read)) {
        // A context of its own would part this item from the other members, which share one
        // context version.
        return std::unexpected(invalid_request_error("Change this item's shared algebra context."));
      }
      // The group is written into a copy of the payload, which tells the connected family where to
      // work; the caller's command is not altered.
      DocumentCommand in_group = command;
      (*in_group.payload)["scope"] = core::write_json_value(*group);
      return apply_family_command(DocumentFamily::connected, name, in_group, state);
    }
  }
  const auto* accepting = read ? std::get_if<AcceptMathItemsCommand>(&*read) : nullptr;
  // The choices are searched before the base document is compared, so a replacement inside a group
  // gets this refusal even when the document has moved on.
  if (accepting != nullptr && replaces_group_member(state, &accepting->choices)) {
    return std::unexpected(invalid_request_error("Review this replacement in its connected group."));
  }
  // Logic documents are edited by their own foundation; the router sends
  // their commands there first, and one reaching this applier goes the same
  // way, unchanged.
  if (is_logic_document_command(name, command.family ? &*command.family : nullptr)) {
    return apply_family_command(DocumentFamily::logic, name, command, state);
  }

  // From here on the command belongs to this family, and it must have been made against the
  // document the state holds.
  if (!names_current_document(state, command.base_document_id)) return std::unexpected(changed_document_error());
  if (!read) return std::unexpected(invalid_request_error("Unknown mathematical edit."));
  return std::visit(
      CommandArms{
          [&](const PrepareMathItemsCommand&) -> Result<MathDocumentChange> {
            // Preparing makes no new document version: the change carries the state's review, if
            // there is one, and its document stays empty.
            MathDocumentChange change;
            change.base_document_id = document_id_of_state(state);
            change.review_batch = state.batch;
            return change;
          },
          [&](const AcceptMathItemsCommand& accept) {
            // This arm and those below run inside edit_document, so each gets a new document
            // version, the size limit, and the loss of all its edits on a refusal.
            return edit_document(state, [&](Edit& edit) { return accept_review(edit, accept.choices); });
          },
          [&](const SetMathContextCommand& set) {
            return edit_document(state, [&](Edit& edit) { return set_math_context(edit, set); });
          },
          [&](const RemoveMathItemCommand& remove) {
            return edit_document(state, [&](Edit& edit) { return remove_math_item(edit, remove); });
          },
          [&](const ReorderMathItemsCommand& reorder) {
            return edit_document(state, [&](Edit& edit) { return reorder_math_items(edit, reorder); });
          },
          [&](const ScalarWorkingStepCommand& step) {
            return edit_document(state, [&](Edit& edit) { return append_working_step(edit, step); });
          },
          [&](const RemoveWorkingStepCommand& remove) {
            return edit_document(state, [&](Edit& edit) { return remove_working_step(edit, remove); });
          },
      },
      *read);
}

// Adds a step whose conclusion is a text without going through a JSON command, and hands back the
// check's record unwritten beside the change. The caller can write it with with_written_evidence.
Result<TextStepChange> append_text_working_step(const TextWorkingStep& step, const ItemReviewInput& input) {
  const MathDocumentState& state = input.state;
  const ItemNaming& naming = step.item;
  // A step another family takes, or a group member's, goes the command's
  // own road whole; either names an item the document holds.
  const auto by_command = [&]() -> Result<TextStepChange> {
    // Parts the typed step lacks are written as null, which the readers of this family take as
    // left out; the rule is the exception and is kept as a null.
    json payload = {{"item", naming.item ? core::write_json_value(*naming.item) : json(nullptr)},
                    {"baseDocumentId", step.base_document_id ? json(*step.base_document_id) : json(nullptr)},
                    {"conclusion", step.conclusion},
                    {"relation", step.relation},
                    {"rule", nullptr},
                    {"answer", step.answer},
                    {"interval", step.interval ? json(*step.interval) : json(nullptr)}};
    // Left out and not written as null when the item is named without a context version.
    if (naming.context_version_id) payload["contextVersionId"] = *naming.context_version_id;
    auto change =
        route_math_document_command("append_working_step", document_command_of_payload(std::move(payload)), input);
    if (!change) return std::unexpected(std::move(change.error()));
    // The command has already put its written evidence into the change, so no record is handed
    // back; an empty check tells with_written_evidence to add nothing.
    return TextStepChange{std::move(*change), nullptr, {}, {}};
  };
  // A text step has no profile and names no construction, so the family follows from the item
  // alone.
  if (working_step_family_of(std::nullopt, false, naming, state) != DocumentFamily::scalar) return by_command();
  // A failed lookup is kept and answered inside the edit, so that an outdated document is reported
  // before a missing item.
  auto found = find_document_item(state, naming);
  if (found && active_scope_of(state, **found)) return by_command();

  // A missing base counts as given and null, which is also how the payload built above would state
  // it.
  const core::JsonGiven<std::string> base{.null = !step.base_document_id, .value = step.base_document_id};
  if (!names_current_document(state, base)) return std::unexpected(changed_document_error());
  TextStepChange recorded;
  // The edit is made here directly and not by the router, so the families that draw on a group
  // have to be asked here to follow the change.
  auto change = follow_scalar_change(DocumentFamily::scalar, state,
                                     edit_document(state, [&](Edit& edit) -> Result<void> {
                                       if (!found) return std::unexpected(std::move(found.error()));
                                       const Item& item = **found;
                                       auto context = find_item_context(state, item);
                                       if (!context) return std::unexpected(std::move(context.error()));
                                       // The check names the version found, as the command's request does.
                                       auto result = ask_identity_question(
                                           state,
                                           IdentityQuestion{item_naming_of(item_ref_of_version(item)),
                                                            step.conclusion, step.relation, step.answer,
                                                            step.interval, step.condition},
                                           state.kept_identity_checks.get());
                                       // The edit is still untouched at this point; the step and
                                       // the conclusion's item are added only after the check has
                                       // answered.
                                       if (!result) return std::unexpected(std::move(result.error()));
                                       // The record is the step's evidence, kept as the record.
                                       auto evidence_id = record_working_step(
                                           edit, item, **context, json(step.conclusion), std::nullopt,
                                           StepWording{step.relation, core::JsonBox(nullptr), {}});
                                       if (!evidence_id) return std::unexpected(std::move(evidence_id.error()));
                                       // Filled only once the step is recorded. The id is the one
                                       // the step cites as evidence, so the record must later be
                                       // written under exactly that id.
                                       recorded.check = std::move(result->record);
                                       recorded.evidence_id = std::move(*evidence_id);
                                       return {};
                                     }));
  if (!change) return std::unexpected(std::move(change.error()));
  // This is the change after the other families have followed it, not the bare edit.
  recorded.change = std::move(*change);
  recorded.notebook_id = state.notebook_id;
  return recorded;
}

// Completes a text step's change for a caller that keeps evidence as JSON. The record gets the id
// the step already cites and its notebook, the same two members record_working_step writes; a step
// without a check passes through as it is.
MathDocumentChange with_written_evidence(TextStepChange step) {
  if (step.check) {
    json evidence = write_operation_record(*step.check);
    evidence["id"] = std::move(step.evidence_id);
    evidence["notebookId"] = std::move(step.notebook_id);
    step.change.evidence.push_back(std::move(evidence));
  }
  // A member of a parameter is not moved on return by itself, so without the explicit move the
  // whole change would be copied.
  return std::move(step.change);
}

// Accepts a review of one item by its meaning. It bypasses apply_scalar_document_command and so
// makes the group and base document checks itself, in the same order.
Result<MathDocumentChange> accept_review_meaning(const std::optional<std::string>& base_document_id,
                                                 const ItemReviewInput& input) {
  const MathDocumentState& state = input.state;
  // The one choice never changes: it is built once.
  static const json choices = json::array({{{"mode", "acceptMeaning"}}});
  if (replaces_group_member(state, &choices)) {
    return std::unexpected(invalid_request_error("Review this replacement in its connected group."));
  }
  const core::JsonGiven<std::string> base{.null = !base_document_id, .value = base_document_id};
  if (!names_current_document(state, base)) return std::unexpected(changed_document_error());
  // As with a text step, the edit does not pass the router, so the families that follow a scalar
  // change are asked here.
  return follow_scalar_change(DocumentFamily::scalar, state, edit_document(state, [&](Edit& edit) {
                                return accept_review(edit, choices);
                              }));
}

}  // namespace kelvra::app
