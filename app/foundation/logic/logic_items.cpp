/*
 * Turns logic lines into items and items back into formulas, and follows a line's citations to the
 * items behind them. A line request first yields a text with its sources, then the text is read
 * over the context's signature, and the resulting item is handed back for add_new_item_version to
 * record. Citations and source items are both looked up through find_logic_item_version, so an
 * unknown version gives the same error on either path. The loaded state is only read; drafts,
 * source lists and items gather in the MathDocumentChange.
 */
#include "app/foundation/logic/logic_items.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "app/document/draft_text.h"
#include "app/document/ids.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/logic/profile.h"
#include "app/identity/logic.h"
#include "app/json/command_arguments.h"
#include "app/json/errors_json.h"
#include "app/store/domains/logic_proof_records.h"
#include "app/store/math_document_store.h"
#include "app/store/record_readers.h"
#include "core/budget.h"
#include "core/json/member.h"
#include "core/logic/formula_checks.h"
#include "core/logic/truth_table.h"
#include "core/notation.h"
#include "core/text/utf8.h"
#include "core/wire/logic_json.h"

namespace kelvra::app {

namespace {

// Both the writing of a meaning and the test of a stored one use this single value, so the two
// cannot drift apart. It is built on the first call and shared afterwards.
const nlohmann::json& logic_family_value() {
  static const nlohmann::json family = core::json_object_of("id", std::string(kLogicFamilyId), "version", 1);
  return family;
}

// The text and sources of a request that names a current formula by `item`.
struct LineSource {
  std::string text;
  std::vector<nlohmann::json> sources;
};

// The caller must have seen that line.item is set, as it is dereferenced at once.
Result<LineSource> line_source_of_item(const MathDocumentState& state, const LogicLine& line) {
  auto reference = parse_record_value<ItemRef>(*line.item);
  if (!reference) return std::unexpected(std::move(reference.error()));
  auto item = find_logic_item_version(state, *reference);
  if (!item) return std::unexpected(std::move(item.error()));
  // Being found in the state is not enough, since the state can hold versions the document no
  // longer lists. Without a document no item is current, and each one is refused.
  const bool current = state.document && std::ranges::find(state.document->items, *reference) != state.document->items.end();
  if (!current) return std::unexpected(invalid_request_error("Select a current source formula for the reviewed mapping."));
  // The request's text replaces only the item's text; the sources are still the item's.
  return LineSource{line.text ? *line.text : (*item)->authored_text, (*item)->sources};
}

Result<LineSource> line_source_of_text(const MathDocumentState& state, const LogicLine& line,
                                       MathDocumentChange& change) {
  const std::optional<std::string>& text = line.text;
  if (!text) return std::unexpected(invalid_request_error("Write a formula."));
  const std::optional<nlohmann::json>& sources = line.sources;
  // No sources were given, so the typed text becomes a draft version of its own and the line cites
  // that draft.
  if (!sources) {
    DraftVersion draft{new_uuid_text(), state.notebook_id, std::nullopt, *text, InputOrigin{input_origin::Typed{}}};
    // The source references are taken from the draft before it is moved into the change below,
    // after which its contents can no longer be relied on.
    LineSource source{*text, source_refs_of_input(draft)};
    change.draft_versions.push_back(std::move(draft));
    return source;
  }
  // A `sources` member that is present but null counts as given: it does not lead to a draft, and
  // is refused here because null is no list.
  if (!sources->is_array()) return std::unexpected(invalid_data_error());
  return LineSource{*text, std::vector<nlohmann::json>(sources->begin(), sources->end())};
}

// The pointer leads into the caller's steps and lasts only as long as they do. With a repeated id
// the first step is found.
const Step* find_step_by_id(std::span<const Step> steps, std::string_view id) {
  const auto found = std::ranges::find(steps, id, &Step::id);
  return found == steps.end() ? nullptr : &*found;
}

// The items one citation cites, appended to `cited`.
Result<void> resolve_one_citation(const MathDocumentState& state, const Proof& proof, const nlohmann::json& citation,
                                  std::span<const Step> pending, std::vector<ItemRef>& cited) {
  // A kind that is absent or not a text, such as {"kind": 1}, leaves this pointer null, passes
  // each branch below and reaches the refusal at the end.
  const std::string* kind = core::json_text_member(citation, "kind");
  if (kind != nullptr && *kind == "assumption") {
    auto block_id = require_text_field(citation, "blockId");
    if (!block_id) return std::unexpected(std::move(block_id.error()));
    const ProofBlock* block = find_proof_block(proof.root, *block_id);
    if (block == nullptr) return std::unexpected(invalid_request_error("This assumption is unavailable."));
    // An arbitrary block has no assumption, and citing it succeeds without adding anything. The
    // cited items can therefore be fewer than the citations, and the two lists must not be paired
    // by index.
    if (block->assumption) cited.push_back(*block->assumption);
    return {};
  }
  if (kind != nullptr && *kind == "premise") {
    auto reference = parse_record_value<ItemRef>(core::json_member_or_null(citation, "itemRef"));
    if (!reference) return std::unexpected(std::move(reference.error()));
    // The lookup only proves that the version exists. What is cited is the reference itself, so
    // the item found is not used further.
    auto item = find_logic_item_version(state, *reference);
    if (!item) return std::unexpected(std::move(item.error()));
    cited.push_back(std::move(*reference));
    return {};
  }
  if (kind != nullptr && *kind == "step") {
    const std::string* step_id = core::json_text_member(citation, "stepId");
    const Step* step = nullptr;
    if (step_id != nullptr) {
      // The steps of the edit under way come first: if one has the same id as a stored step, its
      // conclusion is the one cited.
      step = find_step_by_id(pending, *step_id);
      if (step == nullptr) step = find_step_by_id(state.steps, *step_id);
    }
    if (step == nullptr) return std::unexpected(invalid_request_error("This step is unavailable in the notebook."));
    // A step without logic evidence names no proof and is refused below like a line of another
    // proof.
    const std::string* proof_id = step->logic ? core::json_text_member(*step->logic, "proofId") : nullptr;
    // The proof id alone does not settle it, because a superseded line still carries the id of its
    // proof. Only the tree of this version tells which lines are in it now.
    if (proof_id == nullptr || *proof_id != proof.proof_id || !proof_tree_contains_line(proof.root, step->id)) {
      return std::unexpected(invalid_request_error("Cite a line belonging to this proof."));
    }
    // A line whose conclusion names no item cites nothing; the kernel
    // reports the line itself.
    if (auto reference = parse_record_value<ItemRef>(core::json_member_or_null(step->conclusion, "ref"))) {
      cited.push_back(std::move(*reference));
    }
    return {};
  }
  return std::unexpected(invalid_request_error("Choose premise, assumption or step citations."));
}

// Used both when a formula cannot be read and when it fails the check against the signature.
// Operations stay unset, since there is no usable formula for them to work on.
LogicItemCapability unavailable_workspace(AppError error) {
  return LogicItemCapability{.status = "unavailable",
                             .available_views = {"meaning", "working"},
                             .diagnostic = std::move(error),
                             .operations = std::nullopt,
                             .proof_context = std::nullopt};
}

}  // namespace

nlohmann::json logic_formula_meaning(const core::logic::Formula& formula) {
  return core::json_object_of(
      "family", logic_family_value(), "payload",
      core::json_object_of("formula", core::wire_write_formula_value(formula), "kind", "formula"));
}

Result<core::logic::Formula> read_logic_item_formula(const Item& item) {
  if (!item.meaning) {
    return std::unexpected(new_app_error("interpretation_needed", "This line needs a formal reading."));
  }
  const nlohmann::json& payload = core::json_member_or_null(*item.meaning, "payload");
  const std::string* kind = core::json_text_member(payload, "kind");
  // The comparison has to be strict: ordinary JSON equality takes the numbers 1 and 1.0 as equal,
  // and a family with version 1.0 would pass.
  if (!core::json_strictly_equal(core::json_member_or_null(*item.meaning, "family"), logic_family_value()) ||
      kind == nullptr || *kind != "formula") {
    return std::unexpected(new_app_error("family_unavailable", "Use a formula in the logic-v1 family."));
  }
  auto formula = core::wire_read_formula_value(core::json_member_or_null(payload, "formula"));
  // The wire reader's own error is not passed on; a stored formula that fails to read is answered
  // as bad data.
  if (!formula) return std::unexpected(invalid_data_error());
  return std::move(*formula);
}

Result<const Item*> find_logic_item_version(const MathDocumentState& state, const ItemRef& reference) {
  for (const Item& item : state.items) {
    // Both ids must match, so the reference l2 with version l1@1 finds nothing even when each id
    // exists by itself.
    if (item.item_id == reference.item_id && item.id == reference.version_id) return &item;
  }
  return std::unexpected(new_app_error("not_found", "This formula version is unavailable in the notebook."));
}

Result<core::logic::Formula> read_referenced_logic_formula(const MathDocumentState& state, const ItemRef& reference) {
  auto item = find_logic_item_version(state, reference);
  if (!item) return std::unexpected(std::move(item.error()));
  return read_logic_item_formula(**item);
}

Result<Item> make_logic_line_item(const MathDocumentState& state, const LogicContext& context,
                                  const LogicLine& line, const core::logic::ParameterIdsByName& parameters,
                                  MathDocumentChange& change, bool keep_unread) {
  // `item` decides the path. When it is given, the request's `sources` are not looked at and no
  // draft is made.
  auto source = line.item ? line_source_of_item(state, line) : line_source_of_text(state, line, change);
  if (!source) return std::unexpected(std::move(source.error()));
  // The reader has a limit of its own with its own sentence; a line is
  // refused in the edit's words before it gets there.
  if (core::count_scalars(source->text) > core::logic::kLogicMaxFormulaCharacters) {
    return std::unexpected(invalid_request_error("A logical line holds at most 1,024 characters."));
  }
  Item item;
  // The id has to exist before the text is read, because the reader builds binder ids from it: the
  // first binder of version V becomes "V:b0".
  item.id = new_uuid_text();
  auto reading = core::logic::logic_read_formula_in_notation(source->text, context.signature, parameters, item.id,
                                                             core::lookup_notation(state.notation));
  if (reading) {
    item.meaning = logic_formula_meaning(*reading);
  } else if (keep_unread) {
    // The meaning stays empty here, so reading the item back later answers interpretation_needed.
    item.interpretation_diagnostic = math_error_to_app_error(reading.error());
  } else {
    return std::unexpected(math_error_to_app_error(reading.error()));
  }
  // Reached only when the line is accepted, so a refused line leaves no source list behind. The
  // list is copied, as the item takes the original by move a few steps later.
  change.accepted_source_lists.push_back(source->sources);
  item.notebook_id = state.notebook_id;
  // The item gets a new identity even when its text came from an existing item; it is not a
  // further version of that item.
  item.item_id = new_uuid_text();
  item.authored_text = std::move(source->text);
  item.sources = std::move(source->sources);
  item.scope_id = context.scope_id;
  item.context_version_id = context.id;
  return item;
}

ItemRef add_new_item_version(Document& document, MathDocumentChange& change, Item item) {
  // The reference is taken while the item is still whole, because the item is moved into the
  // change two steps later.
  ItemRef reference = item_ref_of_version(item);
  document.items.push_back(reference);
  change.items.push_back(std::move(item));
  return reference;
}

Result<std::vector<ItemRef>> resolve_logic_citations(const MathDocumentState& state, const Proof& proof,
                                                     const nlohmann::json& citations, std::span<const Step> pending) {
  if (!citations.is_array()) return std::unexpected(invalid_request_error("Supply citations as a list."));
  std::vector<ItemRef> cited;
  for (const nlohmann::json& citation : citations) {
    // The first citation that fails ends the resolving, and the items gathered so far are dropped
    // with it.
    if (auto resolved = resolve_one_citation(state, proof, citation, pending, cited); !resolved) {
      return std::unexpected(std::move(resolved.error()));
    }
  }
  return cited;
}

LogicItemCapability logic_item_workspace(const Item& item, const LogicContext& context) {
  auto formula = read_logic_item_formula(item);
  if (!formula) return unavailable_workspace(formula.error());
  // Reading back proves only the form of the formula. An atom such as s:Z, which the signature
  // does not declare, reads well and is caught here.
  if (auto checked = core::logic::logic_check_formula(*formula, context.signature, {}); !checked) {
    return unavailable_workspace(math_error_to_app_error(checked.error()));
  }
  core::VisitBudget budget = core::start_visit_budget();
  // Only whether the table can be built within the budget matters, and the table itself is
  // dropped. A failure, as for ∀x P(x), takes away the "truth" view and leaves the item ready.
  const bool truth = core::logic::logic_truth_table({}, *formula, context.signature, budget).has_value();
  std::vector<std::string> views = truth ? std::vector<std::string>{"meaning", "working", "truth", "models"}
                                         : std::vector<std::string>{"meaning", "working", "models"};
  nlohmann::json profile = std::move(*load_logic_profile());
  return LogicItemCapability{.status = "ready",
                             .available_views = std::move(views),
                             .diagnostic = std::nullopt,
                             .operations = core::JsonBox(std::move(profile["operations"])),
                             .proof_context = std::nullopt};
}

}  // namespace kelvra::app
