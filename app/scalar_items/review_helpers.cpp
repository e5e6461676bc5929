/*
 * Works out what a review shows for a proposed line and which operations an item can run.
 * read_proposed_scalar_item settles the text, merges the context inputs, reads the line and then
 * its context, stopping at the first refusal. review_proposed_scalar_item turns that result into a
 * JSON row, taking the capability from the workspace of a temporary draft item.
 * scalar_operation_readiness gets the refusal from one private function and derives the status
 * from its code. The remaining functions are linear searches over lists the caller owns.
 */
#include "app/scalar_items/review_helpers.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "app/json/errors_json.h"
#include "app/json/guide_json.h"
#include "app/scalar_items/context_inputs.h"
#include "app/scalar_items/workspace.h"
#include "app/store/receipts.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/value_json/meaning_json.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

// The operations that only make sense on an equation.
constexpr std::array<std::string_view, 4> kReviewEquationOperations = {"solve", "simplify_sides", "add_both_sides",
                                                                       "multiply_both_sides"};

// What stops the operation `id`, or nothing when it can run.
std::optional<AppError> review_operation_refusal(std::string_view id, const Result<ScalarEvaluation>& analysis,
                                                 bool is_equation, const Item& item, const Context* context) {
  // The analysis error in the form this function returns, empty when the analysis succeeded, so
  // returning it covers both outcomes.
  const std::optional<AppError> as_analysis = analysis ? std::nullopt : std::optional<AppError>(analysis.error());
  if (std::ranges::find(kReviewEquationOperations, id) != kReviewEquationOperations.end()) {
    // Comes before the analysis error: "solve" on x^2 - 1 reports equation_required even when the
    // analysis also hit a limit.
    if (!is_equation) return new_app_error("equation_required", "This operation requires an equation.");
    return as_analysis;
  }
  if (id == "factor") {
    // The forms exist only in a successful analysis, so its error has to be answered before they
    // are looked at.
    if (!analysis) return as_analysis;
    if (!analysis->result.forms.factored) {
      return new_app_error("form_unavailable", "This factor form is unavailable in the selected domain.");
    }
    return std::nullopt;
  }
  if (id == "complete_square") {
    if (!analysis) return as_analysis;
    // Compares whole optionals, so an analysis without a degree is refused just like degree 1 or
    // 3.
    if (analysis->result.degree != std::optional<std::uint8_t>(2)) {
      return new_app_error("quadratic_required", "Completing the square requires a quadratic.");
    }
    return std::nullopt;
  }
  // A stored meaning is enough here even when the analysis failed; without one, "explain" falls
  // through to the analysis error.
  if (id == "explain" && item.meaning) return std::nullopt;
  // A missing argument is reported ahead of an analysis error. With no context at all this check
  // is skipped and the analysis alone decides.
  if (id == "evaluate" && context != nullptr && !context->evaluation_argument) {
    return new_app_error("needs_context", "Supply an evaluation argument.");
  }
  // Operations without a rule of their own, such as "expand" or "compare", end here and depend on
  // the analysis alone.
  return as_analysis;
}

bool review_names_symbol(const nlohmann::json& value, std::string_view id) {
  // A null pointer stands for a symbolId that is absent or not text, so such values match no id.
  const std::string* symbol_id = core::json_text_member(value, "symbolId");
  return symbol_id != nullptr && *symbol_id == id;
}

}  // namespace

std::string_view readiness_status_of_code(std::string_view code) {
  if (code == "syntax_limit" || code == "computation_limit") return "limitExceeded";
  if (code == "needs_context") return "needsContext";
  return "unavailable";
}

ProposedScalarLine read_proposed_scalar_item(const ProposedScalarItem& proposal, const ContextInputs& choice,
                                             std::string_view notebook_id) {
  ProposedScalarLine line;
  ScalarLine proposed = read_proposed_line(proposal, choice);
  // The merge takes the line as first read from the proposal, so that reading has to come first.
  auto context_inputs = merge_context_inputs(proposal, proposed, choice);

  // Points into the merged inputs, the choice or the proposal, in that order of preference. The
  // text is copied into the line before the inputs' error is moved out.
  const std::string* text_found = nullptr;
  if (context_inputs && context_inputs->text && context_inputs->text->value) text_found = &*context_inputs->text->value;
  // A previous context of no usable shape leaves no context inputs; the
  // line is still named by the text the student sees.
  if (text_found == nullptr && !context_inputs && choice.text && choice.text->value) text_found = &*choice.text->value;
  if (text_found == nullptr && proposal.text) text_found = &*proposal.text;
  // With no text anywhere the line keeps an empty text, which goes to the reader like any other
  // and comes back as its refusal.
  if (text_found != nullptr) line.text = *text_found;
  if (proposal.scope_id) line.scope = *proposal.scope_id;

  // Answered after text and scope are set, so that a refused line still shows which text it is
  // about.
  if (!context_inputs) {
    line.refusal = std::move(context_inputs.error());
    return line;
  }
  // Declared outside the call because the reference below may refer to it; it must live until the
  // reading has been moved out.
  std::optional<ScalarLine> read_again;
  const ScalarLine& read = scalar_line_as(proposed, line.text, line.scope, read_again);
  if (!read.reading) {
    line.refusal = math_error_to_app_error(read.reading.error());
    return line;
  }
  auto context = read_context_inputs(notebook_id, line.scope, *read.reading, *context_inputs);
  if (!context) {
    line.refusal = std::move(context.error());
    return line;
  }
  // Moves from whichever object holds the reading in use, since the reference above is const. This
  // has to follow read_context_inputs, which still needs the reading.
  line.reading = std::move(*(read_again ? read_again->reading : proposed.reading));
  line.context = std::move(*context);
  return line;
}

nlohmann::json review_proposed_scalar_item(std::size_t position, const ProposedScalarItem& proposal,
                                           const ContextInputs& choice, std::string_view notebook_id,
                                           bool with_capability) {
  const ProposedScalarLine line = read_proposed_scalar_item(proposal, choice, notebook_id);

  nlohmann::json row = nlohmann::json::object();
  row["index"] = position;
  row["text"] = line.text;
  // The first dereference opens the optional, the second the JSON value it holds. Whatever shape
  // was sent is shown unchanged.
  row["sources"] = proposal.sources ? **proposal.sources : nlohmann::json(nullptr);
  row["replaceItem"] = proposal.replace_item ? **proposal.replace_item : nlohmann::json(nullptr);
  if (line.refusal) {
    row["meaning"] = nullptr;
    row["diagnostic"] = wire_write_app_error_value(*line.refusal);
    return row;
  }

  // A stand-alone item that is never stored here; it gives the workspace the same text, scope and
  // meaning the row shows.
  Item draft;
  draft.notebook_id = std::string(notebook_id);
  draft.authored_text = line.text;
  // Sources that are not a list, such as the text "scan", appear in the row but leave the draft
  // without sources.
  if (proposal.sources && (*proposal.sources)->is_array()) {
    draft.sources.assign((*proposal.sources)->begin(), (*proposal.sources)->end());
  }
  draft.scope_id = line.scope;
  draft.meaning = scalar_item_meaning(line.reading.item);

  row["meaning"] = *draft.meaning;
  row["notation"] = core::scalar_item_to_latex(line.reading.item);
  row["context"] = wire_write_context_value(line.context);
  row["conditions"] = line.reading.conditions;
  if (with_capability) row["capability"] = core::write_json_value(scalar_item_workspace(draft, &line.context));
  return row;
}

const core::JsonRecord<OperationReadiness>& json_record(core::JsonType<OperationReadiness>) {
  using core::json_field;
  // Unknown keys are skipped here, while the profile records refuse them.
  static const core::JsonRecord<OperationReadiness> record(
      "OperationReadiness", core::JsonUnknownKeys::Skip,
      {json_field<&OperationReadiness::operation>("operation"),
       json_field<&OperationReadiness::prerequisites>("prerequisites"),
       json_field<&OperationReadiness::reasons>("reasons"), json_field<&OperationReadiness::status>("status")});
  return record;
}

OperationReadiness scalar_operation_readiness(const ScalarProfileOperation& operation,
                                              const Result<ScalarEvaluation>& analysis, bool is_equation,
                                              const Item& item, const Context* context) {
  std::optional<AppError> refusal = review_operation_refusal(operation.id, analysis, is_equation, item, context);
  OperationReadiness readiness{ProfileId{operation.id, 1}, operation.prerequisites, {},
                               std::string(refusal ? readiness_status_of_code(refusal->code) : "ready")};
  if (refusal) readiness.reasons.push_back(std::move(*refusal));
  return readiness;
}

Result<std::vector<ItemRef>> resolve_requested_item_refs(const std::vector<std::string>& ids,
                                                         const std::vector<ItemRef>& references) {
  std::vector<ItemRef> resolved;
  for (auto id = ids.begin(); id != ids.end(); ++id) {
    // Searches only the ids before this one, so the first occurrence passes and the second is
    // refused. For {"z", "z"} with no such reference, the first z already fails as absent.
    if (std::find(ids.begin(), id, *id) != id) {
      return std::unexpected(invalid_request_error("Each item occurs once."));
    }
    // When several references share an item id, the earliest in the list is taken.
    const auto found =
        std::ranges::find_if(references, [&](const ItemRef& reference) { return reference.item_id == *id; });
    if (found == references.end()) return std::unexpected(invalid_request_error("This item is absent."));
    resolved.push_back(*found);
  }
  return resolved;
}

const Step* find_text_in_text_list(std::span<const Step> steps, std::size_t& cursor, std::string_view id) {
  while (cursor < steps.size()) {
    // The cursor moves on before the comparison, so the next search starts behind a hit. With ids
    // w1, w2, w1, w3, looking for w1 twice gives index 0 and then 2; a miss uses up the rest of
    // the list.
    const Step& step = steps[cursor++];
    if (step.id == id) return &step;
  }
  return nullptr;
}

bool contains_scalar_symbol(const std::vector<ContextSymbol>& symbols, std::string_view id) {
  return std::ranges::any_of(symbols,
                             [&](const ContextSymbol& symbol) { return symbol.id == id && symbol.role == "scalar"; });
}

bool context_gives_value_for(const Context& context, std::string_view id) {
  return std::ranges::any_of(context.given_values,
                             [&](const nlohmann::json& value) { return review_names_symbol(value, id); });
}

void remove_given_values_for(Context& context, std::string_view id) {
  std::erase_if(context.given_values, [&](const nlohmann::json& value) { return review_names_symbol(value, id); });
}

}  // namespace kelvra::app
