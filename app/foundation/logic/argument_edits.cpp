/*
 * Makes a logic argument from typed formulas or from a prepared review. Both entry points go
 * through `make_argument`, which checks for room, makes the context and an empty argument, turns
 * the input into rows, and makes items from those rows. The rows are the common form: after them
 * the two ways differ just in whether an argument is required. Results gather in `document` and
 * `change`; an error can leave both partly filled, so neither may be stored after one.
 */
#include "app/foundation/logic/argument_edits.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/foundation/logic/logic_contexts.h"
#include "app/foundation/logic/logic_items.h"
#include "app/foundation/logic/review_helpers.h"
#include "app/identity/logic.h"
#include "app/store/domains/logic_proof_records.h"
#include "core/json/member.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// A document shows a handful of arguments side by side; more would not be
// studied at once.
constexpr std::size_t kActiveProofsMax = 8;
// One review, or one typed argument, reads at most this many formulas.
constexpr std::size_t kArgumentRowsMax = 32;
// Counted in characters, not bytes, so the cut does not split a UTF-8 sequence: 199 letters and an
// "é" are 200 characters in 201 bytes and stay whole.
constexpr std::size_t kArgumentTitleMaxChars = 200;

// A formula to make (a line formula request) and what it becomes.
struct ArgumentRow {
  json value;
  // For a reviewed row this is the choice's mode, not checked until `make_row_items`.
  std::string role;
};

// The argument's first version: an empty root and nothing cited yet.
Proof argument_skeleton(const MathDocumentState& state, const LogicRequest& request, const LogicContext& context) {
  // `id` names this version and `proof_id` the argument itself, so they are two separate new ids.
  Proof proof;
  proof.id = new_uuid_text();
  proof.notebook_id = state.notebook_id;
  proof.proof_id = new_uuid_text();
  const std::optional<std::string>& title = request.title;
  proof.title = title ? std::string(core::first_scalars(*title, kArgumentTitleMaxChars)) : "An argument";
  proof.context_version_id = context.id;
  proof.root.id = new_uuid_text();
  proof.root.kind = core::logic::BlockKind::Root;
  return proof;
}

// Counts the proofs before a new one is added: with seven there is room for the eighth, with eight
// the request is refused.
Result<void> check_active_proofs(const Document& document) {
  if (document.proofs.size() >= kActiveProofsMax) {
    return std::unexpected(invalid_request_error("A document admits at most eight active proofs."));
  }
  return {};
}

Result<std::vector<ArgumentRow>> typed_rows(const LogicRequest& request) {
  const std::optional<json>& premises = request.premises;
  // An absent list is an error, while an empty one is allowed and gives an argument without
  // premises.
  if (!premises || !premises->is_array()) {
    return std::unexpected(invalid_request_error("Supply the premise list, which may be empty."));
  }
  std::vector<ArgumentRow> rows;
  for (const json& premise : *premises) rows.push_back({premise, "premise"});
  // The goal comes last, so its item follows the premises' items in the document.
  if (!request.goal.is_null()) rows.push_back({request.goal, "goal"});
  return rows;
}

Result<std::vector<ArgumentRow>> reviewed_rows(const MathDocumentState& state, const LogicRequest& request,
                                               Document& document) {
  if (!state.batch) return std::unexpected(invalid_request_error("Prepare the review first."));
  const Batch& review = *state.batch;
  // Without a document this is empty and matches a review that was also made without one.
  const std::optional<std::string> current_document =
      state.document ? std::optional<std::string>(state.document->id) : std::nullopt;
  // A review that names no draft version fits whatever draft is current.
  const bool draft_fits = !review.draft_version_id || *review.draft_version_id == state.current_draft.id;
  if (review.base_document_id != current_document || !draft_fits) {
    return std::unexpected(new_app_error("stale_review", "Review the current source and document."));
  }
  const std::optional<json>& choices = request.choices;
  // Choices belong to rows by position, so the two lists must have the same length before they are
  // paired.
  if (!choices || !choices->is_array() || choices->size() != review.items.size()) {
    return std::unexpected(invalid_request_error("Confirm every row's role."));
  }
  document.review_batch_id = review.id;
  std::vector<ArgumentRow> rows;
  for (auto& [value, mode] : logic_pair_proposals_with_choices(review.items, read_logic_row_choices(*choices))) {
    rows.push_back({std::move(value), std::move(mode)});
  }
  return rows;
}

// Spelling must match exactly: "Premise" is not a role.
bool is_argument_role(std::string_view role) {
  return role == "premise" || role == "goal" || role == "formula" || role == "keepText" || role == "retainDraft";
}

// Makes the rows' items into the document and the argument's premises and
// goal, in row order.
Result<void> make_row_items(const MathDocumentState& state, const LogicContext& context,
                            const std::vector<ArgumentRow>& rows, Proof& argument, Document& document,
                            MathDocumentChange& change) {
  // Checked before any formula is read, so too long a list gets this error even when its formulas
  // would not read.
  if (rows.size() > kArgumentRowsMax) {
    return std::unexpected(invalid_request_error("Review at most 32 formulas at a time."));
  }
  for (const ArgumentRow& row : rows) {
    if (!is_argument_role(row.role)) {
      return std::unexpected(invalid_request_error("Choose premise, goal, formula or retained text."));
    }
    // A retained row makes no item; it still counted towards the row limit above.
    if (row.role == "retainDraft") continue;
    const bool keep_text = row.role == "keepText";
    auto item = make_logic_line_item(state, context, read_logic_line(row.value), {}, change, keep_text);
    if (!item) return std::unexpected(std::move(item.error()));
    // Text kept as text must carry no meaning, even when it would read as a formula: a kept "A"
    // stays plain text.
    if (keep_text) item->meaning.reset();
    ItemRef reference = add_new_item_version(document, change, std::move(*item));
    if (row.role == "premise") {
      argument.premises.push_back(std::move(reference));
    } else if (row.role == "goal") {
      // The first goal stands, and a second one stops the whole request instead of replacing it.
      if (argument.goal) {
        return std::unexpected(invalid_request_error("One argument has one goal. Keep other formulas separately."));
      }
      argument.goal = std::move(reference);
    }
  }
  // The row limit above does not cover this one: 17 premises pass as rows and are refused here.
  if (argument.premises.size() > kLogicArgumentPremisesMax) {
    return std::unexpected(invalid_request_error("An argument admits at most 16 premises."));
  }
  return {};
}

enum class ArgumentSource { Typed, Reviewed };

Result<void> make_argument(const MathDocumentState& state, const LogicRequest& request, Document& document,
                           MathDocumentChange& change, ArgumentSource source) {
  // This runs first, so a full document refuses a review even if its rows would make no argument.
  if (auto room = check_active_proofs(document); !room) return room;
  // The context comes before the argument and the rows because the argument stores its id and the
  // lines are read against it. It moves into `change` last, when nothing here needs it any more.
  auto context = new_logic_context(state.notebook_id, request.signature);
  if (!context) return std::unexpected(std::move(context.error()));
  Proof argument = argument_skeleton(state, request, *context);
  auto rows = source == ArgumentSource::Typed ? typed_rows(request) : reviewed_rows(state, request, document);
  if (!rows) return std::unexpected(std::move(rows.error()));
  if (auto made = make_row_items(state, *context, *rows, argument, document, change); !made) return made;

  // Typed input always makes an argument, even a bare one. A review needs a premise, a goal or the
  // JSON boolean true; the text "true" does not count.
  const bool make_proof = source == ArgumentSource::Typed || request.argument == json(true) ||
                          !argument.premises.empty() || argument.goal.has_value();
  if (make_proof) {
    // The reference and the selected id are taken from `argument` before it is moved away.
    document.proofs.push_back(proof_ref_of(argument));
    change.selected_proof_id = argument.proof_id;
    change.proof_versions.push_back(std::move(argument));
  } else if (!document.items.empty()) {
    // This can be an older item: when the rows are all retained drafts, nothing was added and the
    // document's existing last item is selected.
    change.selected_item_id = document.items.back().item_id;
  } else {
    // With no items in the document, an earlier selection is cleared.
    change.selected_item_id.reset();
  }
  change.logic_contexts.push_back(std::move(*context));
  return {};
}

}  // namespace

Result<void> create_logic_argument(const MathDocumentState& state, const LogicRequest& request,
                                   Document& document, MathDocumentChange& change) {
  return make_argument(state, request, document, change, ArgumentSource::Typed);
}

Result<void> accept_logic_review(const MathDocumentState& state, const LogicRequest& request,
                                 Document& document, MathDocumentChange& change) {
  return make_argument(state, request, document, change, ArgumentSource::Reviewed);
}

}  // namespace kelvra::app
