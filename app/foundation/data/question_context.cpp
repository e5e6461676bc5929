/*
 * Gathers what a question about a data item needs into one bounded JSON value. It runs the
 * selected analysis, or a data quality check when none is given, and picks out the part of the
 * result that the selection points to. A second run lists a short preview of the rows behind it.
 * Both runs go through `run_data_operation`, so both meet its full set of checks, and any refusal
 * ends the build.
 */
#include "app/foundation/data/question_context.h"

#include <string>
#include <string_view>
#include <utility>

#include "app/foundation/data/captured.h"
#include "app/foundation/data/membership.h"
#include "app/foundation/data/operations.h"
#include "app/foundation/data/views.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "core/budget.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/json_pointer.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// Keys by which an analysis would name another item than the question's.
constexpr std::string_view kQuestionTargetKeys[] = {"item", "notebookId", "contextId"};

// Copies the member, or gives null when it is absent, so the described analysis has the same keys
// whatever the operation returned.
json question_member_copy(const json& holder, std::string_view key) { return core::json_member_or_null(holder, key); }

}  // namespace

// The target comes from `request` alone; `selection` may choose the analysis and the part of its
// result, but not the item.
Result<json> build_data_question_context(const MathDocumentState& workspace, const DataRequest& request,
                                         const std::optional<json>& selection) {
  auto item = find_document_item(workspace, request.naming);
  if (!item) return std::unexpected(std::move(item.error()));
  auto inputs = build_captured_data_context(workspace, request);
  if (!inputs) return std::unexpected(std::move(inputs.error()));

  // The two branches combine into a new value, whose life this reference extends; it does not
  // point into `selection`.
  const json& given = selection ? core::json_member_or_null(*selection, "arguments") : json();
  // Arguments that are missing or not an object fall back to the quality check instead of being
  // refused.
  json analysis = given.is_object() ? given : json{{"operation", "data_quality"}};
  // Presence alone is refused, even with a null value. This must run before `item` is set below,
  // or the function's own entry would trip it.
  for (std::string_view key : kQuestionTargetKeys) {
    if (core::json_member(analysis, key) != nullptr) {
      return std::unexpected(invalid_request_error("Selection cannot replace its captured target."));
    }
  }
  const json item_ref = core::write_json_value(item_ref_of_version(**item));
  analysis["item"] = item_ref;
  core::ComputationBudget analysis_budget = core::start_computation_budget();
  auto answer = run_data_operation(workspace, read_data_request(analysis), analysis_budget);
  if (!answer) return std::unexpected(std::move(answer.error()));
  // `result`, and `selected` further down, point into `answer`, which has to stay unchanged until
  // `described` has copied from them.
  const json& result = *answer->result;

  const std::string* given_path = selection ? core::json_text_member(*selection, "resultPath") : nullptr;
  // Without a text `resultPath` the pointer is empty and selects the whole result.
  const std::string path = given_path != nullptr ? *given_path : std::string();
  if (path.size() > kDataQuestionPathMaxBytes) return std::unexpected(invalid_request_error("Use a bounded selection."));
  const json* selected = core::json_pointer_find(result, path);
  if (selected == nullptr) return std::unexpected(invalid_request_error("Choose a captured result."));

  auto context = find_item_data_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  json excerpt_request = core::json_object_of("item", item_ref, "operation", "data_rows", "preview", true,
                                              "maxRowBytes", kDataQuestionExcerptRowBytes, "count",
                                              kDataQuestionExcerptRows);
  // The rows an analysis without a recipe looked at are every row: the
  // listing is given none, where a null recipe would be refused.
  if (const json* recipe = core::json_member(analysis, "recipe"); recipe != nullptr && !recipe->is_null()) {
    excerpt_request["recipe"] = *recipe;
  }
  const std::string* operation = core::json_text_member(analysis, "operation");
  // Only a path into a membership operation's result names a group of rows. The `membership`
  // object then makes the listing run on those members' recipe, which replaces the one copied
  // above.
  if (!path.empty() && operation != nullptr && is_data_membership_operation(*operation)) {
    json arguments = analysis;
    // The outer request already names the item, so the nested arguments leave it out.
    arguments.erase("item");
    excerpt_request["membership"] = core::json_object_of("datasetVersionId", (*context)->dataset_version_id,
                                                         "arguments", std::move(arguments), "resultPath", path);
  }
  // A budget of its own keeps a costly analysis from starving the excerpt.
  core::ComputationBudget excerpt_budget = core::start_computation_budget();
  auto excerpt = run_data_operation(workspace, read_data_request(std::move(excerpt_request)), excerpt_budget);
  if (!excerpt) return std::unexpected(std::move(excerpt.error()));

  json described = core::json_object_of(
      "interpretationState", "accepted-data", "inputs", write_captured_data_context_value(*inputs), "notation",
      (*item)->authored_text, "selection", selection ? *selection : json(), "selectedResult", *selected, "analysis",
      core::json_object_of("operation", question_member_copy(analysis, "operation"), "recipe",
                           question_member_copy(analysis, "recipe"), "counts", question_member_copy(result, "counts"),
                           "convention", question_member_copy(result, "convention"), "unitLabel",
                           question_member_copy(result, "unitLabel")),
      "rowExcerpt", core::json_member_or_null(*excerpt->result, "rows"));
  // The selected part and the excerpt both count here, so a broad selection can be refused even
  // though its analysis succeeded.
  if (core::json_value_text_size_up_to(described, kDataQuestionContextMaxBytes) > kDataQuestionContextMaxBytes) {
    return std::unexpected(invalid_request_error("Choose a smaller aggregate or row selection for the Companion."));
  }
  described["excerptLimit"] = kDataQuestionExcerptRows;
  return described;
}

}  // namespace kelvra::app
