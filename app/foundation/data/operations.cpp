/*
 * Runs one analysis request on a data item's captured rows and turns the outcome into an answer
 * record. A shared routine finds the item, its context, specification and rows, proves that the
 * request and its row selections still match them, and only then picks who computes: the model
 * comparison, the comparison claim check or the data engine. The captured context is attached
 * after that, and the finished record is held to a byte limit. The entry points differ in whether
 * they bring ready-made inputs and whether a comparison's prepared texts are parsed back into
 * values. A separate predicate tells cheap summaries apart before any rows are read.
 */
#include "app/foundation/data/operations.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/finite_items/probability_item.h"
#include "app/foundation/data/captured.h"
#include "app/foundation/data/comparison.h"
#include "app/foundation/data/membership.h"
#include "app/foundation/data/versions.h"
#include "app/foundation/data/views.h"
#include "app/foundation/request_readers.h"
#include "app/identity/data.h"
#include "app/json/command_arguments.h"
#include "core/data/analysis.h"
#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// False when the claim has no text `operation`; such a claim goes on to the engine, which judges
// it in its own words.
bool is_model_comparison_claim(const nlohmann::json& claim) {
  const std::string* claimed = core::json_text_member(claim, "operation");
  return claimed != nullptr && *claimed == "data_model_comparison";
}

// The filter of a recipe, null when either is absent.
const nlohmann::json& recipe_filter_of(const nlohmann::json& recipe) {
  // The result refers into `recipe`, so it may be used only while that value lives.
  return core::json_member_or_null(recipe, "filter");
}

// A requested id, when given, must be the captured one as text.
bool names_captured_id(const std::optional<core::JsonGiven<std::string>>& named, const std::string& captured) {
  // Leaving the member out passes, but giving it as anything other than text fails: `contextId:
  // null` is refused just as `contextId: "x"` is.
  return !named || (named->value && *named->value == captured);
}

// run_data_operation, its answer's inputs given when the request's were
// made for it, written here otherwise.
Result<ItemOperationAnswer> run_data_operation_with(const MathDocumentState& workspace, const DataRequest& request,
                                                    core::ComputationBudget& budget,
                                                    std::optional<InvestigationInputs> captured) {
  // The sequence of checks from here on is part of the behaviour: a request with two faults gets
  // the refusal of the earlier check, and the tests pin that order.
  auto item = find_document_item(workspace, request.naming);
  if (!item) return std::unexpected(std::move(item.error()));
  // A diagnostic stored on the item is handed back with its own code and message, before its
  // context is looked at.
  if ((*item)->interpretation_diagnostic) return std::unexpected(*(*item)->interpretation_diagnostic);
  auto context = find_item_data_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto specification = find_data_item_specification(workspace, **item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  if (!names_captured_id(request.context_id, (*context)->id)) {
    return std::unexpected(invalid_request_error("Choose the captured context."));
  }
  if (!names_captured_id(request.dataset_version_id, (*context)->dataset_version_id)) {
    return std::unexpected(invalid_request_error("Use the captured dataset version."));
  }
  auto rows = view_captured_rows(workspace, **context);
  if (!rows) return std::unexpected(std::move(rows.error()));

  // The request as run: a listing of a result's members runs on their
  // recipe in place of its own.
  std::optional<DataRequest> narrowed;
  // Only an object triggers the rewrite; `membership: "all"` leaves the request as it came and
  // lists its rows.
  if (request.operation == "data_rows" && request.membership->is_object()) {
    auto recipe = data_membership_recipe(workspace, request, budget);
    if (!recipe) return std::unexpected(std::move(recipe.error()));
    // Reading the edited arguments again keeps the typed fields and `operation_json` in step,
    // since both are used below.
    nlohmann::json arguments = request.operation_json;
    arguments["recipe"] = std::move(*recipe);
    narrowed = read_data_request(std::move(arguments));
  }
  // May refer into `narrowed`, which is moved into the answer at the end, so `run` must not be
  // read after that point.
  const DataRequest& run = narrowed ? *narrowed : request;
  auto operation = require_text_member(request.operation, "operation");
  if (!operation) return std::unexpected(std::move(operation.error()));
  // Strict equality refuses a profile with an added member as well as one with another version.
  if (!core::json_strictly_equal((*context)->profile, data_profile_value())) {
    return std::unexpected(invalid_request_error("This Data context requires a compatible profile."));
  }
  auto version = find_context_data_version(workspace, **context);
  if (!version) return std::unexpected(std::move(version.error()));
  // The claim's own filter is checked first, so an outdated selection there is reported ahead of a
  // fault in the request's recipe.
  if (*operation == "check_data_claim") {
    const nlohmann::json& claim_arguments = core::json_member_or_null(run.claim, "arguments");
    if (auto current = check_row_selection_versions(
            recipe_filter_of(core::json_member_or_null(claim_arguments, "recipe")), **version);
        !current) {
      return std::unexpected(std::move(current.error()));
    }
  }
  // `value_or` makes a temporary that lasts only for this initialisation, long enough for the
  // call; keeping the filter reference in a variable would leave it dangling.
  if (auto current = check_row_selection_versions(recipe_filter_of(run.recipe.value_or(nullptr)), **version);
      !current) {
    return std::unexpected(std::move(current.error()));
  }

  const bool model_comparison = *operation == "data_model_comparison";
  // A starting value only: each branch below assigns the result or its error.
  Result<nlohmann::json> result = std::unexpected(invalid_data_error());
  // The result's JSON text length where it was counted as it was made.
  std::optional<std::size_t> result_text_size;
  if (model_comparison) {
    // `emplace()` sets the optional and passes its number by reference for the comparison to fill,
    // so a set `result_text_size` later also marks a result that was counted.
    result = compare_data_with_model(workspace, run, *rows, budget, result_text_size.emplace());
  } else if (*operation == "check_data_claim" && is_model_comparison_claim(run.claim)) {
    result = check_data_comparison_claim(workspace, run, budget);
  } else if (auto analysed = core::data::data_evaluate_operation(**specification, rows->rows, *operation,
                                                                 run.operation_json, budget)) {
    result = std::move(*analysed);
  } else {
    result = std::unexpected(math_error_to_app_error(analysed.error()));
  }
  if (!result) return std::unexpected(std::move(result.error()));

  // Written only once the result has succeeded, so a refused analysis does not pay for it.
  InvestigationInputs inputs =
      captured ? std::move(*captured)
               : InvestigationInputs{.value = write_captured_data_context_value(
                                         captured_data_context(workspace, **item, **context, **version)),
                                     .text = {}};
  if (model_comparison) {
    // The model's context joins the inputs, whose text no longer says them.
    inputs.text.clear();
    nlohmann::json& value = *inputs.value;
    const nlohmann::json& model_item = core::json_member_or_null(run.model, "item");
    // The key is the printed `item` of the model, so an entry is found only when the same text was
    // used to store it; a miss costs a fresh load, not a refusal.
    if (const auto kept = workspace.kept_model_inputs.find(core::print_json_value(model_item));
        kept != workspace.kept_model_inputs.end()) {
      value["model"] = core::prepared_json_text(*kept->second);
    } else {
      auto model_inputs = load_probability_item_context_written(
          workspace, read_item_request(core::json_object_of("item", model_item)));
      if (!model_inputs) return std::unexpected(std::move(model_inputs.error()));
      value["model"] = std::move(*model_inputs);
    }
  }
  // A counted result is left null here so that measuring the record does not walk the largest
  // member again.
  ItemOperationAnswer answer{.request = narrowed ? std::move(*narrowed) : request,
                             .inputs = std::move(inputs),
                             .operation = *operation,
                             .profile_id = kFiniteDataProfileId,
                             .result = result_text_size ? core::JsonBox() : core::JsonBox(std::move(*result))};
  std::size_t text_size = item_operation_answer_text_size_up_to(answer, kDataOperationAnswerMaxBytes);
  // With 1,000 bytes measured around the null and 5,000 counted for the result, the size is 1,000
  // - 4 + 5,000 = 5,996. A record already over the limit skips this, as it is refused just below.
  if (result_text_size && text_size <= kDataOperationAnswerMaxBytes) {
    // Measured with the result null, whose four bytes its counted text takes.
    text_size = text_size - 4 + *result_text_size;
    answer.result = std::move(*result);
  }
  // A record of exactly the limit passes.
  if (text_size > kDataOperationAnswerMaxBytes) {
    return std::unexpected(new_app_error("result_limit", "Use a smaller result window within 256 KiB."));
  }
  return answer;
}

}  // namespace

Result<ItemOperationAnswer> run_data_operation(const MathDocumentState& workspace, const DataRequest& request,
                                               core::ComputationBudget& budget) {
  auto answer = run_data_operation_with(workspace, request, budget, std::nullopt);
  // Refusals and all other operations leave as they are; only a comparison carries prepared texts.
  if (!answer || request.operation != "data_model_comparison") return answer;
  // A comparison's prepared texts stand in its inputs and its result.
  for (core::JsonBox* member : {&answer->inputs.value, &answer->result}) {
    // The member is moved from while it is parsed; if that fails, the whole answer is dropped, so
    // no half-read value gets out.
    auto read = core::parse_prepared_json_texts(std::move(**member));
    if (!read) return std::unexpected(invalid_data_error());
    *member = std::move(*read);
  }
  return answer;
}

// Leaves out the parsing step above, so a comparison's members are not yet plain values to look
// into.
Result<ItemOperationAnswer> run_data_operation_written(const MathDocumentState& workspace, const DataRequest& request,
                                                       core::ComputationBudget& budget) {
  return run_data_operation_with(workspace, request, budget, std::nullopt);
}

// The inputs are taken as given and not compared with the context found for the request, so they
// must come from this same request and state.
Result<ItemOperationAnswer> run_data_operation_on_inputs(const MathDocumentState& workspace,
                                                         const DataRequest& request, InvestigationInputs inputs,
                                                         core::ComputationBudget& budget) {
  return run_data_operation_with(workspace, request, budget, std::move(inputs));
}

// Judges by the row count recorded on the version, without viewing the rows. A failed lookup
// answers false and drops its error, because the operation itself will meet and report it.
bool data_operation_runs_short(const MathDocumentState& workspace, const DataRequest& request) {
  if (request.operation != "data_summary") return false;
  auto item = find_document_item(workspace, request.naming);
  if (!item) return false;
  auto context = find_item_data_context(workspace, **item);
  if (!context) return false;
  auto version = find_context_data_version(workspace, **context);
  return version && (*version)->row_count <= kShortDataSummaryRowLimit;
}

}  // namespace kelvra::app
