/*
 * Tells the chat model which function and geometry operations and case changes it may propose,
 * then checks and runs its proposals. One catalogue serves both the telling and the checking.
 * Binding turns a proposal into a snapshot; evaluating rebuilds the inputs from that snapshot,
 * merges the step's arguments into the captured request, runs the operation and makes a card of
 * the answer. Both draw on the computation the caller passes in, and the first problem ends a step
 * but keeps the cards already made.
 */
#include "app/guides/geometry_family.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/geometry/captured_review_input.h"
#include "app/foundation/geometry/guided_cases.h"
#include "app/foundation/geometry/operations.h"
#include "app/identity/geometry.h"
#include "app/operations/registered_operations.h"
#include "core/json/codec.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using json = nlohmann::json;

constexpr std::string_view kFunctionCurrentCase = "current";
constexpr std::string_view kFunctionCaseRule =
    "Exactly one case field per proposed case; current has none. Cases are proposed changes reviewed before "
    "acceptance. Use only known IDs and the constructors and function specifications present in the notebook "
    "contract.";

// The argument names a step may not set: the captured target and the
// operation itself come from the case, never from the chat model.
constexpr std::array<std::string_view, 7> kReservedArguments = {"item",       "notebookId",      "objectRef",
                                                                "requestId",  "constructionRef", "profile",
                                                                "operation"};

struct CatalogueArgument {
  std::string_view name;
  std::string_view description;
};

// The array has room for three arguments and argument_count tells how many are filled: range has
// 0, levelRoots 2, measure 3. The other slots are empty and must not be written. An operation with
// a fourth argument needs a larger array.
struct CatalogueEntry {
  std::string_view id;
  std::array<CatalogueArgument, 3> arguments;
  std::size_t argument_count;
};

// The operations the chat model may use, in the order it is told them.
constexpr std::array<CatalogueEntry, 10> kFunctionCatalogue{{
    {"evaluate", {{{"input", "exact real text; omit for a construction"}}}, 1},
    {"table", {{{"rows", "up to 32 exact real input strings"}}}, 1},
    {"range", {}, 0},
    {"inverse", {{{"ontoDeclaredCodomain", "boolean"}}}, 1},
    {"levelRoots", {{{"level", "exact real text"}, {"window", "one bounded interval"}}}, 2},
    {"plot", {{{"bounds", "[xmin,xmax,ymin,ymax]"}}}, 1},
    {"construction", {}, 0},
    {"measure",
     {{{"objectId", "captured object ID"}, {"selector", "x, y or distance"}, {"secondObjectId", "for distance"}}},
     3},
    {"intersect", {{{"first", "object ID"}, {"second", "object ID"}, {"branch", "lower/upper or left/right"}}}, 3},
    {"connections", {}, 0},
}};

AppError function_format_error(std::string_view message) { return new_app_error("invalid_guide_format", message); }

json function_catalogue() {
  json operations = json::array();
  for (const CatalogueEntry& entry : kFunctionCatalogue) {
    json written{{"id", entry.id}, {"version", 1}};
    // An operation without arguments gets no arguments key at all, so range is written with only
    // its id and version.
    if (entry.argument_count > 0) {
      json arguments = json::object();
      for (std::size_t index = 0; index < entry.argument_count; ++index) {
        arguments[std::string(entry.arguments[index].name)] = entry.arguments[index].description;
      }
      written["arguments"] = std::move(arguments);
    }
    operations.push_back(std::move(written));
  }
  return operations;
}

// Only two ids have a lens of their own. All others, measure and intersect included, are shown as
// functions.
std::string_view function_step_lens(std::string_view rule_id) {
  if (rule_id == "construction") return "construction";
  if (rule_id == "plot") return "graph";
  return "function";
}

// Only an established answer passes. An approximate one, such as a plot, may explain but confirms
// nothing, and any other status counts as unavailable, so a status added later is not shown as
// passed by accident.
std::string function_card_status(std::string_view status) {
  if (status == "established") return "passed";
  if (status == "approximate") return "explanation";
  return "unavailable";
}

// The case's captured request with the step's arguments and operation.
Result<GeometryItemRequest> function_step_request(const json& snapshot, const Operation& operation) {
  const json& captured = core::json_member_or_null(snapshot, "request");
  // Works on a copy, so the case's snapshot stays as it was bound and can serve further steps. A
  // snapshot without a request object starts from an empty one.
  json request = captured.is_object() ? captured : json::object();
  for (const auto& [name, value] : operation.arguments->items()) {
    if (std::ranges::find(kReservedArguments, name) != kReservedArguments.end()) {
      return std::unexpected(function_format_error("Operation arguments cannot replace the captured target."));
    }
    // A name that the captured request already holds takes the step's value.
    request[name] = value;
  }
  // The name operation is reserved above, so no argument can make a step run something other than
  // the rule id that check_operations has seen.
  request["operation"] = operation.rule_id;
  return read_geometry_item_request(std::move(request));
}

// The card of an operation's answer, with the answer written as its
// evidence.
Result<MathCard> function_card(const GuideCase& guide_case, GeometryOperationAnswer answer) {
  MathCard card;
  card.label = guide_case.label;
  card.status = function_card_status(answer.status);
  // The notation must be read before the answer is moved into the evidence below. A result without
  // one leaves the card's latex unset.
  if (const std::string* notation = core::json_text_member(*answer.result, "notation")) card.latex = *notation;
  // An answer that is too large becomes an error here, which ends the step, instead of a card with
  // cut evidence.
  auto evidence = check_response_size(write_geometry_operation_answer_value(std::move(answer)));
  if (!evidence) return std::unexpected(std::move(evidence.error()));
  card.evidence = std::move(*evidence);
  return card;
}

// The weakest outcome decides: a passed card beside an explanation makes the step an explanation,
// and one unavailable card makes it unavailable. The first test also covers a step that names no
// case, which would otherwise reach the last line and pass.
std::string function_step_status(const GuideStep& step) {
  if (step.diagnostic || step.cards.empty()) return "unavailable";
  const auto has = [&](std::string_view status) {
    return std::ranges::any_of(step.cards, [&](const MathCard& card) { return card.status == status; });
  };
  if (has("unavailable")) return "unavailable";
  if (has("explanation")) return "explanation";
  return "passed";
}

}  // namespace

FunctionGuideFamily::FunctionGuideFamily(std::string_view profile) : profile_(profile) {}

ProfileId FunctionGuideFamily::profile_id() const { return ProfileId{profile_, 1}; }

// The profile is left out, so both family objects give equal definitions.
core::JsonBox FunctionGuideFamily::guide_format() const {
  return core::write_json_box(CaseGuideDefinitions{
      .case_fields = {{"construction",
                       "A full review_geometry_construction proposal with explicit object references and scalar "
                       "bindings."},
                      {"domain", "Proposed real domain for a new restriction of the captured function."},
                      {"inputs",
                       "Explicit construction parameter or shared-symbol values by captured ID or name. Null unsets a "
                       "value."}},
      .case_rule = std::string(kFunctionCaseRule),
      .checker_version = 1,
      .operations = function_catalogue()});
}

Result<void> FunctionGuideFamily::check_operations(const GuidePlan& plan) const {
  // Uses the very list that guide_format writes, so what is told and what is accepted cannot drift
  // apart. One bad step refuses the whole plan; a plan without steps is accepted.
  const json operations = function_catalogue();
  for (const StepProposal& step : plan.steps) {
    if (step.operation.rule_version != 1 || !catalogue_has_operation_id(operations, step.operation.rule_id)) {
      return std::unexpected(function_format_error("Choose a registered function or geometry operation."));
    }
  }
  return {};
}

Result<GuideCase> FunctionGuideFamily::bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                                                 GuideComputation& computation) const {
  // The unit is counted before the work, so a guide that has used up its allowance binds nothing
  // more. A proposal refused further down has still used its unit.
  if (auto counted = count_guide_work(computation); !counted) return std::unexpected(std::move(counted.error()));
  // The id current changes only the label. Its values go through the same binding as those of any
  // other case.
  std::string label = proposal.id == kFunctionCurrentCase ? std::string("Original inputs") : proposal.id;
  auto snapshot = bind_guided_case(anchor.snapshot, proposal.values, computation.budget);
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));
  return GuideCase{proposal.id, std::move(label), std::move(*snapshot), std::nullopt};
}

// Runs the cases in the order the step names them, and an id named twice is run twice and gives
// two cards. Errors never leave this method as such: each becomes the step's diagnostic and ends
// the loop.
GuideStep FunctionGuideFamily::evaluate_case(const StepProposal& proposal, std::span<const GuideCase> cases,
                                             GuideComputation& computation, const GuideCancelCheck& canceled) const {
  GuideStep step{.id = proposal.id,
                 .title = proposal.title,
                 .explanation = proposal.explanation,
                 .operation = proposal.operation,
                 .lens = std::string(function_step_lens(proposal.operation.rule_id)),
                 .cards = {},
                 .status = "unavailable",
                 .diagnostic = std::nullopt};
  for (const std::string& case_id : proposal.operation.case_ids) {
    // This call also takes the computation and the cancel check, so a spent allowance or a stop
    // ends the step here in the same way as an unknown id.
    auto found = next_step_case(cases, case_id, computation, canceled, function_format_error("Choose a captured case."));
    if (!found) {
      step.diagnostic = std::move(found.error());
      break;
    }
    const GuideCase* guide_case = *found;
    // The inputs are rebuilt for each case, because each snapshot carries its own change.
    auto input = read_captured_geometry_inputs(guide_case->snapshot);
    if (!input) {
      step.diagnostic = std::move(input.error());
      break;
    }
    auto request = function_step_request(guide_case->snapshot, proposal.operation);
    if (!request) {
      step.diagnostic = std::move(request.error());
      break;
    }
    auto result = run_geometry_operation(*input, *request, computation.budget);
    if (!result) {
      step.diagnostic = std::move(result.error());
      break;
    }
    auto card = function_card(*guide_case, std::move(*result));
    if (!card) {
      step.diagnostic = std::move(card.error());
      break;
    }
    step.cards.push_back(std::move(*card));
  }
  // Must come after the loop, since it reads both the cards and the diagnostic. A step that broke
  // off on its second case keeps its first card but is unavailable as a whole.
  step.status = function_step_status(step);
  return step;
}

Result<MathRevision> FunctionGuideFamily::apply_case(const GuidedCaseApplication&, const GuideCase&) const {
  return std::unexpected(
      new_app_error("review_required", "Review this function or construction case before applying it."));
}

// Built at the first call and shared from then on. The family keeps no state besides its profile
// id, so one object can serve many guides.
const GuideFamily* real_functions_guide_family() {
  static const FunctionGuideFamily family(kRealFunctionsProfileId);
  return &family;
}

const GuideFamily* euclidean_plane_guide_family() {
  static const FunctionGuideFamily family(kEuclideanPlaneProfileId);
  return &family;
}

}  // namespace kelvra::app
