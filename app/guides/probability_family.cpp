/*
 * Turns a proposed change to a captured probability item into a checked snapshot, and runs guide
 * steps on such snapshots. bind_case copies the anchor's snapshot, applies inputs, then events,
 * then the law, validates the outcome and writes the evaluated values back. Inputs change the
 * snapshot's JSON directly, while events and law change a parsed specification, so that
 * specification has to be written back before values are computed from the snapshot. evaluate_case
 * passes the bound cases to the shared captured-item evaluator along with the callbacks set up
 * here. Work is counted in the caller's GuideComputation.
 */
#include "app/guides/probability_family.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/finite_items/probability_inputs.h"
#include "app/finite_items/probability_item.h"
#include "app/foundation/probability/operations.h"
#include "app/foundation/probability/workspace.h"
#include "app/guides/captured_item_steps.h"
#include "app/identity/probability.h"
#include "app/json/probability_context_json.h"
#include "app/store/record_readers.h"
#include "core/json/codec.h"
#include "core/json/member.h"
#include "core/probability/check.h"
#include "core/probability/model.h"
#include "core/probability/specification_json.h"
#include "core/probability/values.h"

namespace kelvra::app {

namespace {

using json = nlohmann::json;

// The bound on one case's `inputs`, checked before any input is looked at:
// as many as a specification can declare.
inline constexpr std::size_t kProbabilityCaseInputsMax = 4096;

// guide_format lists the operations in this order, so moving an id changes the written format. The
// same list decides which steps check_operations accepts.
constexpr std::array<std::string_view, 7> kProbabilityGuideOperations = {
    "probability_law",          "probability_tree",         "probability_event",      "probability_relation",
    "probability_distribution", "probability_order_groups", "check_probability_claim"};

constexpr std::string_view kProbabilityCaseRule =
    "Compute with captured Probability inputs. Case changes are proposals; the person reviews them before creating "
    "notebook mathematics.";

AppError probability_guide_format_error(std::string_view message) {
  return new_app_error("invalid_guide_format", message);
}

// What the shared step evaluator needs to know about probability: how a bound snapshot becomes a
// workspace again, which operation runs on it, and how a result becomes a card status. A snapshot
// whose item has another family id is answered with the absent message.
constexpr CapturedItemStepRoad kProbabilityStepRoad{.lens = "space",
                                                    .family_id = kProbabilityFamilyId,
                                                    .absent_message = "The probability is absent.",
                                                    .read_snapshot = &read_captured_probability_context,
                                                    .run = &run_probability_operation,
                                                    .card_status = &probability_guide_card_status};

// How the shared input code treats probability bindings. Text goes through `canonical` before it
// is stored, so "2/4" is kept as "1/2". The message for too many inputs also answers an `inputs`
// member that is a list instead of an object.
constexpr CapturedCaseInputs<ProbabilityContext, InputBinding> kProbabilityCaseInputs{
    .most = kProbabilityCaseInputsMax,
    .too_many_message = "Supply at most 4,096 input values.",
    .identity = &InputBinding::input_id,
    .not_text_message = "Supply exact rational text.",
    .canonical = &core::probability_canonical_value_text,
    .write = &wire_write_probability_context_value};

// A new version of the case's context, recorded by its item: the old id
// becomes the parent.
void renew_probability_case_context(ProbabilityContext& context, json& item) {
  // The old id has to move to the parent before the new one is assigned, or the parent would name
  // the new version itself. When a case has both inputs and a law, the inputs have already renewed
  // the context, so the parent set here is that intermediate version and not the captured one.
  context.parent_id = std::move(context.id);
  context.id = new_uuid_text();
  item["contextVersionId"] = context.id;
}

// The case's expressions in place of the captured events' own; ids and
// names stay.
Result<void> apply_probability_case_events(core::ProbabilitySpecification& specification, const json& events) {
  if (!events.is_object()) return std::unexpected(probability_guide_format_error("Supply captured event identities."));
  for (const auto& [event_id, value] : events.items()) {
    // The lookup is by id, so a case can replace a captured event's expression but cannot add an
    // event.
    auto found = std::ranges::find(specification.events, event_id, &core::Event::id);
    if (found == specification.events.end()) {
      return std::unexpected(probability_guide_format_error("Use a captured event identity."));
    }
    auto expression = core::wire_read_event_expr_value(value);
    // This covers only an expression that does not read. One that reads but refers to an unknown
    // event passes here and is refused later, when bind_case validates the whole specification.
    if (!expression) return std::unexpected(invalid_data_error());
    // Written straight into the caller's specification. If a later event id is refused, the
    // earlier replacements remain in it, but bind_case then returns the error and drops its local
    // copy.
    found->expression = std::move(*expression);
  }
  return {};
}

// Gives two cell lists a common written form to compare. Order is kept, so the same cells in
// another order count as different.
json probability_law_cells_value(const std::vector<core::LawEntry>& cells) {
  json written = json::array();
  for (const core::LawEntry& cell : cells) written.push_back(core::wire_write_law_entry_value(cell));
  return written;
}

// The case's law in place of the captured one. A uniform law needs no
// cells; a weighted one may only weigh the cells the captured law already
// has, in their order, so a case cannot bring inputs of its own into the
// model.
Result<void> apply_probability_case_law(core::ProbabilitySpecification& specification, const json& value) {
  auto law = core::wire_read_law_value(value);
  if (!law) return std::unexpected(invalid_data_error());
  // No rows means a law without cells, as a uniform one is, and such a law is taken over without a
  // comparison.
  if (const std::vector<core::LawEntry>* proposed = core::probability_law_rows(*law)) {
    const std::vector<core::LawEntry>* captured = core::probability_law_rows(specification.law);
    // A captured law without rows has no cells to reuse, so every weighted proposal is refused
    // against it. Only the cells are compared, not the kind of law: with captured cells A, B, C a
    // case may go from relative weights to probabilities, but B, A, C or an empty list is refused.
    if (captured == nullptr ||
        !core::json_strictly_equal(probability_law_cells_value(*proposed), probability_law_cells_value(*captured))) {
      return std::unexpected(probability_guide_format_error(
          "A guide can reuse the captured weight cells; create new cells through Review."));
    }
  }
  // Whether probabilities add up to 1 is not decided here, because that depends on the input
  // values, which probability_case_values works out later.
  specification.law = std::move(*law);
  return {};
}

// The input values the changed snapshot gives, once the engine accepts the
// changed model with them.
Result<json> probability_case_values(const json& snapshot, const core::ProbabilitySpecification& specification,
                                     core::ComputationBudget& budget) {
  // Reads the snapshot as it stands, so the caller must have written the changed context and
  // payload into it first.
  auto workspace = read_captured_probability_context(snapshot);
  if (!workspace) return std::unexpected(std::move(workspace.error()));
  // front() on an empty vector is undefined, so this test has to come before the evaluation.
  if (workspace->probability_contexts.empty()) return std::unexpected(invalid_data_error());
  // An unset input does not fail the evaluation: its entry has the status "missingInput" and the
  // case can still be bound.
  auto values = evaluate_probability_inputs(*workspace, workspace->probability_contexts.front(), budget);
  if (!values) return std::unexpected(std::move(values.error()));
  json written(std::move(*values));
  if (auto checked = core::probability_check_limits(specification, written, budget); !checked) {
    return std::unexpected(math_error_to_app_error(checked.error()));
  }
  return written;
}

}  // namespace

// The outcome is read before the status because a refutation can itself be exact: outcome
// "refuted" with status "exact" must give "refuted", not "passed". A null or list result has
// neither member and falls through to "unavailable".
std::string probability_guide_card_status(const json& result) {
  const std::string* outcome = core::json_text_member(result, "outcome");
  const std::string* status = core::json_text_member(result, "status");
  if (outcome != nullptr && *outcome == "refuted") return "refuted";
  if (outcome != nullptr && *outcome == "unavailable") return "unavailable";
  if (status != nullptr && *status == "exact") return "passed";
  return "unavailable";
}

ProfileId ProbabilityGuideFamily::profile_id() const {
  return ProfileId{std::string(kFiniteProbabilityProfileId), 1};
}

core::JsonBox ProbabilityGuideFamily::guide_format() const {
  return core::write_json_box(CaseGuideDefinitions{
      .case_fields = {{"events", "optional object from captured event IDs to typed expressions"},
                      {"inputs",
                       "optional object from captured input IDs to exact rational strings or null; only local "
                       "bindings can vary"},
                      {"law", "optional uniform law or changed mode retaining captured complete weight cells"}},
      .case_rule = std::string(kProbabilityCaseRule),
      .checker_version = 1,
      .operations = guide_operation_entries(kProbabilityGuideOperations, &probability_operation_argument_hints)});
}

Result<void> ProbabilityGuideFamily::check_operations(const GuidePlan& plan) const {
  for (const StepProposal& step : plan.steps) {
    // The steps are checked against the same definitions that guide_format hands out, so what is
    // offered and what is accepted cannot drift apart. The format is built again for each step,
    // and a plan without steps passes.
    if (!step_in_guide_catalogue(guide_format(), step)) {
      return std::unexpected(probability_guide_format_error("Choose a registered probability operation."));
    }
  }
  return {};
}

Result<GuideCase> ProbabilityGuideFamily::bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                                                    GuideComputation& computation) const {
  // Counted before the proposal is looked at, so one that is refused further down has used its
  // unit too.
  if (auto counted = count_guide_work(computation); !counted) return std::unexpected(std::move(counted.error()));
  // All changes go to this copy; the anchor stays as captured and can serve the next case.
  json snapshot = anchor.snapshot;
  const json& values = proposal.values;
  if (!values.is_object()) return std::unexpected(probability_guide_format_error("Supply case fields."));
  // The field names are checked in full before any field is applied, so an unknown name is
  // reported even when `inputs` is malformed as well.
  for (const auto& [key, value] : values.items()) {
    if (key != "events" && key != "inputs" && key != "law") {
      return std::unexpected(probability_guide_format_error("Choose captured local inputs only."));
    }
  }
  // The presence of the field counts, not its content: an empty `inputs` object still gives the
  // context a new version, while leaving the field out keeps the captured one.
  if (const json* inputs = core::json_member(values, "inputs")) {
    if (auto applied = apply_captured_case_inputs(snapshot, *inputs, kProbabilityCaseInputs); !applied) {
      return std::unexpected(std::move(applied.error()));
    }
  }
  // A payload that reads shows the snapshot, its item and its meaning to be
  // objects, so the writes below cannot change their type.
  const json& meaning = core::json_member_or_null(core::json_member_or_null(snapshot, "item"), "meaning");
  // A parsed copy: changes to it reach the snapshot only when the payload is written back below.
  auto specification = core::wire_read_probability_specification_value(core::json_member_or_null(meaning, "payload"));
  if (!specification) return std::unexpected(invalid_data_error());
  const json* events = core::json_member(values, "events");
  if (events != nullptr) {
    if (auto applied = apply_probability_case_events(*specification, *events); !applied) {
      return std::unexpected(std::move(applied.error()));
    }
  }
  const json* law = core::json_member(values, "law");
  if (law != nullptr) {
    if (auto applied = apply_probability_case_law(*specification, *law); !applied) {
      return std::unexpected(std::move(applied.error()));
    }
  }
  // Checked once, after both events and law are in place, so the model is judged as a whole and
  // not in a half-changed state.
  if (auto checked = core::validate_probability_specification(*specification); !checked) {
    return std::unexpected(math_error_to_app_error(checked.error()));
  }
  // Only the inputs the changed model declares stay bound, for every case.
  auto context = parse_record_value<ProbabilityContext>(core::json_member_or_null(snapshot, "context"));
  if (!context) return std::unexpected(std::move(context.error()));
  const auto declared = core::probability_declared_identities(*specification);
  // With the captured bindings wA, wB, wC, sA, sB, sC, a change to a uniform law leaves sA, sB,
  // sC, since no cell refers to the weights any more.
  std::erase_if(context->bindings, [&](const InputBinding& binding) { return !declared.contains(binding.input_id); });
  json& item = snapshot["item"];
  // Dropping undeclared bindings alone does not make a new context version; a law change does. The
  // item must be updated along with the context, because it names the context version it belongs
  // to.
  if (law != nullptr) renew_probability_case_context(*context, item);
  snapshot["context"] = wire_write_probability_context_value(*context);
  item["meaning"]["payload"] = core::wire_write_probability_specification_value(*specification);
  // Events and law are part of the item's own meaning, so they need a new item version. Inputs
  // live in the context and leave the item's id alone. The old id is copied out before it is
  // overwritten, to become the parent.
  if (events != nullptr || law != nullptr) {
    json captured_id = core::json_member_or_null(item, "id");
    item["parentVersionId"] = std::move(captured_id);
    item["id"] = new_uuid_text();
  }
  // Has to follow every write above, since the values are computed from the snapshot and not from
  // the local context.
  auto case_values = probability_case_values(snapshot, *specification, computation.budget);
  if (!case_values) return std::unexpected(std::move(case_values.error()));
  snapshot["values"] = std::move(*case_values);
  // The label depends on the proposal's fields and not on its id: `{}` is the captured item, while
  // `{"inputs": {}}` already counts as a proposed case.
  std::string label = values.empty() ? std::string("Captured Probability") : "Proposed case: " + proposal.id;
  return GuideCase{proposal.id, std::move(label), std::move(snapshot), std::nullopt};
}

GuideStep ProbabilityGuideFamily::evaluate_case(const StepProposal& proposal, std::span<const GuideCase> cases,
                                                GuideComputation& computation,
                                                const GuideCancelCheck& canceled) const {
  return evaluate_captured_item_step(kProbabilityStepRoad, proposal, cases, computation, canceled);
}

Result<MathRevision> ProbabilityGuideFamily::apply_case(const GuidedCaseApplication&, const GuideCase&) const {
  return std::unexpected(new_app_error("review_required", "Review probability changes before accepting them."));
}

const GuideFamily* probability_guide_family() {
  // Built on the first call, whatever order other static objects are set up in, and the pointer
  // stays valid until the program ends.
  static const ProbabilityGuideFamily family;
  return &family;
}

}  // namespace kelvra::app
