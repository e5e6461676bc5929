/*
 * Lets a guide try other analysis recipes and columns on one captured data item while the
 * observations stay fixed. Binding a case checks the names of its fields and stores them beside
 * the captured snapshot; nothing is computed yet. When a step runs, the shared captured-item
 * evaluation uses the table of functions defined here, which merges captured recipe, step
 * arguments and case fields into one request for the data operations. Plans are checked against
 * the same catalogue that is published, and applying a case here is refused.
 */
#include "app/guides/data_family.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "app/foundation/data/guide_context.h"
#include "app/foundation/data/operations.h"
#include "app/guides/captured_item_steps.h"
#include "app/identity/data.h"
#include "app/json/data_request.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using json = nlohmann::json;

// The published catalogue is built from this list in this order, and plans are checked against
// that catalogue, so an id added here is both offered and accepted.
constexpr std::array<std::string_view, 8> kDataGuideOperations = {
    "data_quality",       "data_frequency", "data_summary",          "data_histogram",
    "data_group_summary", "data_pairs",     "data_model_comparison", "check_data_claim"};

// The fields a case may change, in byte order.
constexpr std::array<std::string_view, 7> kDataCaseFields = {
    "columnId", "edges", "groupColumnId", "includeMissingGroup", "recipe", "xColumnId", "yColumnId"};

constexpr std::string_view kDataCaseRule =
    "Cases retain captured observations and provenance. They may change analysis recipes and selected columns. "
    "Model comparisons use only the captured eligible model mapping. Explanations concern these recorded "
    "observations.";

AppError data_guide_format_error(std::string_view message) { return new_app_error("invalid_guide_format", message); }

// The step's request completed from the case: a model only as captured,
// the captured recipe unless the step gives one, then the case's fields
// over the step's; a comparison always compares with the captured model.
Result<ItemRequest> complete_data_guide_request(const json& snapshot, const ItemRequest& step) {
  const json& mapping = core::json_member_or_null(snapshot, "modelMapping");
  // A step may leave the model out or repeat the captured one exactly. If the snapshot has no
  // mapping, the comparison is with null, so any model object is refused.
  if (step.model->is_object() && !core::json_strictly_equal(step.model, mapping)) {
    return std::unexpected(data_guide_format_error("Use only this guide's captured model mapping."));
  }
  // The step's arguments are handed on whole, with the case's fields over
  // them.
  json request = step.as_received();
  // The captured recipe fills a gap only. It has to be set before the case's fields are merged, so
  // that a recipe in the case replaces it as well as one in the step.
  if (!step.recipe) request["recipe"] = core::json_member_or_null(snapshot, "recipe");
  const std::string* operation = step.operation ? &*step.operation : nullptr;
  if (const json* fields = core::json_member(snapshot, "caseArguments"); fields != nullptr && fields->is_object()) {
    // Later writes win: if the step asks for columnId "a" and the case holds "b", the request goes
    // out with "b". Fields the case does not hold keep the step's value.
    for (const auto& [name, value] : fields->items()) request[name] = value;
    if (const json* given = core::json_member(*fields, "operation"); given != nullptr) {
      // Follows the operation that the merged request will carry. get_ptr gives null for a value
      // that is not a string, and then no model is filled in below.
      operation = given->get_ptr<const std::string*>();
    }
  }
  // Set last, so neither the step nor the case can put another model into a comparison. Other
  // operations keep whatever the step sent.
  if (operation != nullptr && *operation == "data_model_comparison") request["model"] = mapping;
  // The merged JSON is read again as a request, because the typed fields of the step no longer
  // match it once the case's values are in.
  return read_item_request_with_data(std::move(request));
}

// What the shared step evaluation needs to know about data items: how to read the snapshot,
// complete the request, run it and grade the answer. The run entry adapts run_data_operation,
// which takes the data part of the request rather than the whole of it.
constexpr CapturedItemStepRoad kDataStepRoad{.lens = "distribution",
                                             .family_id = kDataFamilyId,
                                             .absent_message = "The data item is absent.",
                                             .read_snapshot = &load_data_guide_context,
                                             .run = &item_record_then<run_data_operation, &ItemRequest::data>,
                                             .card_status = &data_guide_card_status,
                                             .complete_request = &complete_data_guide_request};

// The object sorts its keys, so the order of the entries in a call does not reach the output; a
// name given twice would keep its last text.
json data_guide_descriptions(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
  json described = json::object();
  for (const auto& [name, text] : entries) described[std::string(name)] = text;
  return described;
}

}  // namespace

// Only the exact status "refuted" counts against a card. Any other status, or an answer with no
// text status, gives "passed"; there is no "unavailable" here as there is for counting.
std::string data_guide_card_status(const json& result) {
  const std::string* status = core::json_text_member(result, "status");
  return status != nullptr && *status == "refuted" ? "refuted" : "passed";
}

ProfileId DataGuideFamily::profile_id() const { return ProfileId{std::string(kFiniteDataProfileId), 1}; }

core::JsonBox DataGuideFamily::guide_format() const {
  json operations = json::array();
  // Entries carry just id and version; the arguments are described once for all operations, in the
  // shared object below.
  for (std::string_view id : kDataGuideOperations) operations.push_back(core::json_object_of("id", id, "version", 1));
  // Names and values alternate in this call, so a new field has to be added as a pair.
  return core::json_object_of(
      "arguments",
      data_guide_descriptions({
          {"recipe", "filter plus explicit missing=excludeWithCounts or requireComplete"},
          {"columnId", "captured column identity for frequency, summary or histogram"},
          {"edges", "strictly increasing exact rational strings for histogram"},
          {"groupColumnId", "categorical or Boolean identity for group summary"},
          {"includeMissingGroup", "required Boolean for grouping"},
          {"xColumnId", "numeric identity for pairs"},
          {"yColumnId", "numeric identity for pairs"},
          {"model", "only the captured modelMapping"},
          {"claim", "operation, arguments, path JSON pointer, relation eq/ne/lt/le/gt/ge, exact value"},
      }),
      "caseFields",
      data_guide_descriptions({
          {"recipe", "typed filter and explicit missing policy"},
          {"columnId", "captured column identity"},
          {"edges", "histogram edges"},
          {"groupColumnId", "captured categorical or Boolean column"},
          {"includeMissingGroup", "Boolean"},
          {"xColumnId", "captured numeric column"},
          {"yColumnId", "captured numeric column"},
      }),
      "caseRule", kDataCaseRule, "checkerVersion", 1, "operations", std::move(operations));
}

// Builds the format once per call and tests each step against it. The first step not in the
// catalogue refuses the plan; a plan without steps passes.
Result<void> DataGuideFamily::check_operations(const GuidePlan& plan) const {
  const json format = guide_format();
  for (const StepProposal& step : plan.steps) {
    if (!step_in_guide_catalogue(format, step)) {
      return std::unexpected(data_guide_format_error("Choose a registered Data operation."));
    }
  }
  return {};
}

Result<GuideCase> DataGuideFamily::bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                                             GuideComputation& computation) const {
  // Counted before anything is looked at, so a proposal that is refused further down has used its
  // unit as well.
  if (auto counted = count_guide_work(computation); !counted) return std::unexpected(std::move(counted.error()));
  if (!anchor.snapshot->is_object()) return std::unexpected(invalid_data_error());
  // Works on a copy: the anchor stays as captured and can serve the next case.
  json snapshot = anchor.snapshot;
  const json& values = proposal.values;
  if (!values.is_object()) return std::unexpected(data_guide_format_error("Supply an analysis recipe."));
  for (const auto& [name, value] : values.items()) {
    // Only names are checked here, so a bad value under an allowed name is still bound. Names such
    // as "model" or "operation" are refused, which keeps a case from changing either when its
    // fields are merged into a step.
    if (std::ranges::find(kDataCaseFields, name) == kDataCaseFields.end()) {
      return std::unexpected(
          data_guide_format_error("Data cases change recipes while keeping observations and provenance."));
    }
  }
  // Stored unmerged and apart from the captured fields, because the merge also needs the step's
  // arguments. An empty object is stored too, and then changes nothing.
  snapshot["caseArguments"] = values;
  // The label depends on the id alone, not on whether any values were given: "c2" becomes "Recipe
  // c2".
  std::string label = proposal.id == "current" ? std::string("Captured observations") : "Recipe " + proposal.id;
  return GuideCase{proposal.id, std::move(label), std::move(snapshot), std::nullopt};
}

GuideStep DataGuideFamily::evaluate_case(const StepProposal& proposal, std::span<const GuideCase> cases,
                                         GuideComputation& computation, const GuideCancelCheck& canceled) const {
  return evaluate_captured_item_step(kDataStepRoad, proposal, cases, computation, canceled);
}

// Looks at neither argument: every call is refused and points to the data item itself as the place
// to apply a recipe.
Result<MathRevision> DataGuideFamily::apply_case(const GuidedCaseApplication&, const GuideCase&) const {
  return std::unexpected(
      new_app_error("data_recipe_required", "Apply this recipe through its captured Data item."));
}

const GuideFamily* data_guide_family() {
  // A local static is built once, on the first call, and later calls return the same address. The
  // caller does not own it and must not delete it.
  static const DataGuideFamily family;
  return &family;
}

}  // namespace kelvra::app
