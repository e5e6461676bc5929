/*
 * Runs one proposed guide step over the captured cases it names and collects a card for each. A
 * visit rebuilds the case's workspace from its snapshot, finds the item of the wanted family,
 * builds a request on that item and runs the operation; the first failure ends the step. What
 * differs between families comes in through the road's functions and texts. The remaining
 * functions list the operations a guide may use, check a step against that list, and write a
 * case's new input values into a snapshot before it is evaluated.
 */
#include "app/guides/captured_item_steps.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/document/ids.h"
#include "app/document/item_family_ids.h"
#include "app/foundation/item_refs.h"
#include "app/json/counting_json.h"
#include "app/json/integers_json.h"
#include "app/json/probability_context_json.h"
#include "app/operations/registered_operations.h"
#include "app/store/record_readers.h"
#include "core/budget.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The argument names a step may not set: the captured item, its notebook,
// profile and context, and the operation come from the case, never from the
// chat model.
constexpr std::array<std::string_view, 5> kCapturedItemReservedArguments = {"item", "notebookId", "profile",
                                                                             "operation", "contextId"};

AppError captured_item_format_error(std::string_view message) {
  return new_app_error("invalid_guide_format", message);
}

// The first item of the workspace whose interpretation names the family;
// items without one are passed over.
const Item* captured_family_item(const MathDocumentState& workspace, std::string_view family_id) {
  for (const Item& item : workspace.items) {
    if (item_has_family_id(item, family_id)) return &item;
  }
  return nullptr;
}

// The plan check made sure the arguments are an object.
Result<nlohmann::json> captured_item_request(const Operation& operation, const Item& item) {
  // Works on a copy, so the proposal keeps its own arguments and each case starts from the same
  // ones. Anything that is not an object counts as no arguments.
  nlohmann::json request = operation.arguments->is_object() ? *operation.arguments : nlohmann::json::object();
  for (std::string_view reserved : kCapturedItemReservedArguments) {
    // Refused instead of overwritten. Only item and operation are set below, so a notebookId,
    // profile or contextId from the step would otherwise stay in the request.
    if (core::json_member(request, reserved) != nullptr) {
      return std::unexpected(captured_item_format_error("Arguments cannot replace the captured target."));
    }
  }
  // The reference is taken from the item found in this case's workspace, so the same step
  // addresses a different item version where the cases differ.
  request["item"] = core::write_json_value(item_ref_of_version(item));
  request["operation"] = operation.rule_id;
  return request;
}

// The result's own notation, else that of its value.
std::optional<std::string> captured_result_latex(const nlohmann::json& result) {
  // A result with its own latex x and a value with latex y gives x. With neither, the card simply
  // has no notation.
  if (const std::string* latex = core::json_text_member(result, "latex")) return *latex;
  if (const std::string* latex = core::json_text_member(core::json_member_or_null(result, "value"), "latex")) {
    return *latex;
  }
  return std::nullopt;
}

// The order of the checks is the ranking. A diagnostic outweighs all cards, even if those before
// it passed, and one unavailable card outweighs a refuted one. Any other card status counts as
// passed. A step that names no case has no cards and is unavailable, not passed.
std::string captured_item_step_status(const GuideStep& step) {
  if (step.diagnostic || step.cards.empty()) return "unavailable";
  const auto has = [&](std::string_view status) {
    return std::ranges::any_of(step.cards, [&](const MathCard& card) { return card.status == status; });
  };
  if (has("unavailable")) return "unavailable";
  if (has("refuted")) return "refuted";
  return "passed";
}

}  // namespace

// Failures inside a visit do not leave this function as errors: they become the step's diagnostic,
// so the caller gets a complete step either way.
GuideStep evaluate_captured_item_step(const CapturedItemStepRoad& road, const StepProposal& proposal,
                                      std::span<const GuideCase> cases, GuideComputation& computation,
                                      const GuideCancelCheck& canceled) {
  GuideStep step{.id = proposal.id,
                 .title = proposal.title,
                 .explanation = proposal.explanation,
                 .operation = proposal.operation,
                 .lens = std::string(road.lens),
                 .cards = {},
                 .status = "unavailable",
                 .diagnostic = std::nullopt};
  // A step may visit one case many times; its workspace is rebuilt from the
  // snapshot once (a data case's snapshot holds every row of its table) and
  // only read by each visit.
  std::map<const GuideCase*, MathDocumentState> rebuilt;
  const auto visit = [&](const std::string& case_id) -> Result<MathCard> {
    // Called on every visit, also for a case that is already rebuilt, because the cancel check and
    // the shared computation are handed in here.
    auto found = next_step_case(cases, case_id, computation, canceled,
                                captured_item_format_error("Choose a captured case."));
    if (!found) return std::unexpected(std::move(found.error()));
    // The key is the address of the case, which is stable because the span is not changed during
    // the call. A failed read stores nothing.
    auto held = rebuilt.find(*found);
    if (held == rebuilt.end()) {
      auto read = road.read_snapshot((*found)->snapshot);
      if (!read) return std::unexpected(std::move(read.error()));
      held = rebuilt.emplace(*found, std::move(*read)).first;
    }
    // Points into the map's entry, not to a copy; the item found next lies in that same workspace.
    const MathDocumentState* workspace = &held->second;
    const Item* item = captured_family_item(*workspace, road.family_id);
    if (item == nullptr) return std::unexpected(captured_item_format_error(road.absent_message));
    auto arguments = captured_item_request(proposal.operation, *item);
    if (!arguments) return std::unexpected(std::move(arguments.error()));
    ItemRequest request = read_item_request(std::move(*arguments));
    // This hook is optional. It also receives the raw snapshot, so it can fill the request from
    // data the rebuilt workspace does not offer, and the request it returns replaces the first
    // one.
    if (road.complete_request != nullptr) {
      auto completed = road.complete_request((*found)->snapshot, request);
      if (!completed) return std::unexpected(std::move(completed.error()));
      request = std::move(*completed);
    }
    // Each visit is an operation of its own, as the same request on the item
    // would be: a data analysis of a large table charges a good part of the
    // million data operations, so a plan of them could not share one count.
    // The check's deadline and cancel still bound every visit.
    core::ComputationBudget budget = core::start_part_budget(computation.budget);
    auto answer = road.run(*workspace, request, budget);
    if (!answer) return std::unexpected(std::move(answer.error()));
    // A reference into `answer`, so the notation and the status have to be read before the answer
    // is moved into the evidence below.
    const nlohmann::json& result = *std::as_const(answer->result);
    MathCard card;
    card.label = (*found)->label;
    card.latex = captured_result_latex(result);
    card.status = road.card_status(result);
    card.evidence = write_item_operation_answer(std::move(*answer));
    return card;
  };
  for (const std::string& case_id : proposal.operation.case_ids) {
    auto card = visit(case_id);
    if (!card) {
      // With three cases of which the second fails, the step keeps the first card, records this
      // error, never runs the third case and ends as unavailable.
      step.diagnostic = std::move(card.error());
      break;
    }
    step.cards.push_back(std::move(*card));
  }
  // Computed last, since it depends on both the collected cards and the diagnostic; until here the
  // step holds its initial unavailable.
  step.status = captured_item_step_status(step);
  return step;
}

core::JsonBox guide_operation_entries(std::span<const std::string_view> ids,
                                      nlohmann::json (*hints)(std::string_view operation)) {
  nlohmann::json operations = nlohmann::json::array();
  for (std::string_view id : ids) {
    // The version written here is the one step_in_guide_catalogue accepts, so the two must change
    // together or listed operations would be turned down.
    operations.push_back(core::json_object_of("arguments", hints(id), "id", id, "version", 1));
  }
  return operations;
}

// Both conditions are needed: a listed operation id with rule version 2 is rejected, and so is
// version 1 of an id that is not listed.
bool step_in_guide_catalogue(const nlohmann::json& definitions, const StepProposal& step) {
  return step.operation.rule_version == 1 &&
         catalogue_has_operation_id(core::json_member_or_null(definitions, "operations"), step.operation.rule_id);
}

// The inputs are applied to a parsed copy of the context, and the copy is written back only at the
// end. A refusal at the second of two inputs therefore leaves the snapshot's context untouched,
// without the first value.
template <typename Context, typename Binding>
Result<void> apply_captured_case_inputs(nlohmann::json& snapshot, const nlohmann::json& inputs,
                                        const CapturedCaseInputs<Context, Binding>& road) {
  const auto refused = [](std::string_view message) {
    return std::unexpected(new_app_error("invalid_guide_format", message));
  };
  if (!inputs.is_object() || inputs.size() > road.most) return refused(road.too_many_message);
  auto context = parse_record_value<Context>(core::json_member_or_null(snapshot, "context"));
  if (!context) return std::unexpected(std::move(context.error()));
  for (const auto& [input_id, value] : inputs.items()) {
    // Compares through the member pointer in the road, which lets one search serve binding types
    // that keep their id in different members.
    const auto found = std::ranges::find(context->bindings, input_id, road.identity);
    if (found == context->bindings.end()) return refused("Choose a captured input.");
    if (std::holds_alternative<binding::Scalar>(found->binding)) {
      return refused("A guide case cannot replace a shared link.");
    }
    // Stays empty for a null input, which stores a local binding without a value. For text it
    // holds the canonical form, not the text as it was given.
    std::optional<std::string> local;
    if (value.is_string()) {
      auto canonical = road.canonical(value.template get_ref<const std::string&>());
      if (!canonical) return std::unexpected(math_error_to_app_error(canonical.error()));
      local = std::move(*canonical);
    } else if (!value.is_null()) {
      return refused(road.not_text_message);
    }
    found->binding = binding::Local{std::move(local)};
  }
  // Indexing adds a null member when item is missing, so a missing item and one of the wrong type
  // are refused by the same check.
  nlohmann::json& item = snapshot["item"];
  if (!item.is_object()) return std::unexpected(invalid_data_error());
  // The old id must move to the parent before the new one is assigned; the other way round the
  // context would name itself as its parent. A context c1 ends with parent c1 and a fresh id,
  // which the item then records.
  context->parent_id = std::move(context->id);
  context->id = new_uuid_text();
  item["contextVersionId"] = context->id;
  snapshot["context"] = road.write(*context);
  return {};
}

// Integers and probability share InputBinding, while counting has a binding type of its own.
template Result<void> apply_captured_case_inputs(nlohmann::json& snapshot, const nlohmann::json& inputs,
                                                 const CapturedCaseInputs<IntegerContext, InputBinding>& road);
template Result<void> apply_captured_case_inputs(
    nlohmann::json& snapshot, const nlohmann::json& inputs,
    const CapturedCaseInputs<CountingContext, CountingInputBinding>& road);
template Result<void> apply_captured_case_inputs(nlohmann::json& snapshot, const nlohmann::json& inputs,
                                                 const CapturedCaseInputs<ProbabilityContext, InputBinding>& road);

}  // namespace kelvra::app
