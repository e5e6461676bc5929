/*
 * Lets a guide vary a captured counting model and compute on each variant. Binding copies the
 * anchor's snapshot, applies new input values, then a new root choice, and finally stores the
 * evaluated inputs as `values`. Steps go through the shared captured-item road, to which this
 * family supplies its reader, runner and judge of answers. The changes stay in the case's copy,
 * since applying a case is refused here.
 */
#include "app/guides/counting_family.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "app/document/ids.h"
#include "app/finite_items/counting_item.h"
#include "app/finite_items/counting_parameters.h"
#include "app/foundation/counting/choice_lookups.h"
#include "app/foundation/counting/operations.h"
#include "app/foundation/counting/workspace.h"
#include "app/guides/captured_item_steps.h"
#include "app/identity/counting.h"
#include "app/json/counting_json.h"
#include "core/counting/checks.h"
#include "core/counting/integers.h"
#include "core/counting/specification_json.h"
#include "core/json/codec.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using json = nlohmann::json;

// A case can change no more parameters than one specification declares.
inline constexpr std::size_t kCountingCaseInputsMax = 16;

// An id added here is both advertised and accepted, because check_operations judges steps by the
// catalogue that guide_format builds from this list. The argument hints are looked up by the same
// ids.
constexpr std::array<std::string_view, 5> kCountingGuideOperations = {
    "counting_count", "counting_outcomes", "counting_tree", "counting_order_groups", "check_counting_claim"};

constexpr std::string_view kCountingCaseRule =
    "Compute with captured Counting inputs. Case changes are proposals; the person reviews them before creating "
    "notebook mathematics.";

AppError counting_guide_format_error(std::string_view message) {
  return new_app_error("invalid_guide_format", message);
}

// complete_request keeps its null default: this family has no request completion of its own.
constexpr CapturedItemStepRoad kCountingStepRoad{.lens = "outcomes",
                                                 .family_id = kCountingFamilyId,
                                                 .absent_message = "The counting is absent.",
                                                 .read_snapshot = &read_counting_guide_context,
                                                 .run = &run_counting_operation,
                                                 .card_status = &counting_guide_card_status};

// The refusal spells out "sixteen", so its words must change together with kCountingCaseInputsMax.
constexpr CapturedCaseInputs<CountingContext, CountingInputBinding> kCountingCaseInputs{
    .most = kCountingCaseInputsMax,
    .too_many_message = "Supply at most sixteen input values.",
    .identity = &CountingInputBinding::parameter_id,
    .not_text_message = "Supply exact nonnegative integer text.",
    .canonical = &core::counting_canonical_integer_text,
    .write = &wire_write_counting_context_value};

// The case's root choice in place of the captured one, in a new version of
// the captured item. It may use only multiset types the captured root
// already arranges, so a case cannot bring objects of its own into the
// model.
Result<void> apply_counting_case_construction(json& snapshot, const json& construction) {
  // Indexing a missing member creates it as null, which the object check on the next line refuses.
  json& item = snapshot["item"];
  if (!item.is_object()) return std::unexpected(invalid_data_error());
  const auto meaning = item.find("meaning");
  if (meaning == item.end() || !meaning->is_object()) return std::unexpected(invalid_data_error());
  auto captured = core::wire_read_counting_specification_value(core::json_member_or_null(*meaning, "payload"));
  if (!captured) return std::unexpected(invalid_data_error());
  auto root = core::wire_read_counting_choice_value(construction);
  if (!root) return std::unexpected(invalid_data_error());
  // Only the root is replaced; the rest of the captured specification is kept, and the proposed
  // root is validated against it.
  core::CountingSpecification changed = *captured;
  changed.root = std::move(*root);
  // Validation comes before any write, and its error passes on the engine's reason instead of the
  // general invalid-data refusal.
  if (auto checked = core::validate_counting_specification(changed); !checked) {
    return std::unexpected(math_error_to_app_error(checked.error()));
  }
  std::set<std::string> captured_types;
  std::set<std::string> proposed_types;
  counting_collect_multiset_types(captured->root, captured_types);
  counting_collect_multiset_types(changed.root, proposed_types);
  // std::ranges::includes needs sorted input, which std::set gives. With captured types A and B, a
  // root using only A passes, one using A and C is refused, and one with no multiset passes.
  if (!std::ranges::includes(captured_types, proposed_types)) {
    return std::unexpected(counting_guide_format_error("A guide cannot introduce new multiset identities."));
  }
  (*meaning)["payload"] = core::wire_write_counting_specification_value(changed);
  // The old id must be copied before it is overwritten below; in the other order the item would
  // name itself as its parent.
  json captured_id = core::json_member_or_null(item, "id");
  item["parentVersionId"] = std::move(captured_id);
  item["id"] = new_uuid_text();
  return {};
}

// The parameter values of the changed snapshot, as its steps will see them.
Result<json> counting_case_values(const json& snapshot, core::ComputationBudget& budget) {
  auto workspace = read_counting_guide_context(snapshot);
  if (!workspace) return std::unexpected(std::move(workspace.error()));
  // The snapshot's first context is the one evaluated, and front() on an empty list would be
  // undefined behaviour.
  if (workspace->counting_contexts.empty()) return std::unexpected(invalid_data_error());
  auto values = evaluate_counting_inputs(*workspace, workspace->counting_contexts.front(), budget);
  if (!values) return std::unexpected(std::move(values.error()));
  // Parentheses rather than braces: with this library, braces could wrap the value in a
  // one-element array.
  return json(std::move(*values));
}

}  // namespace

// A page of outcomes, a tree level or a page of groups is shown as it is,
// so it passes like an exact value or an established claim.
std::string counting_guide_card_status(const json& result) {
  static constexpr std::array<std::string_view, 3> kShownKinds = {"tree", "outcomes", "groups"};
  // The tests below run in order and the first match decides, so an established outcome or exact
  // status settles the card before its kind is looked at. A result that matches none of them is
  // unavailable.
  const std::string* outcome = core::json_text_member(result, "outcome");
  const std::string* status = core::json_text_member(result, "status");
  const std::string* kind = core::json_text_member(result, "kind");
  if (outcome != nullptr && *outcome == "established") return "passed";
  if (status != nullptr && *status == "exact") return "passed";
  if (kind != nullptr && std::ranges::find(kShownKinds, *kind) != kShownKinds.end()) return "passed";
  if (outcome != nullptr && *outcome == "refuted") return "refuted";
  return "unavailable";
}

ProfileId CountingGuideFamily::profile_id() const { return ProfileId{std::string(kFiniteCountingProfileId), 1}; }

core::JsonBox CountingGuideFamily::guide_format() const {
  // The two case fields named here are the keys bind_case accepts, so a new field has to be added
  // in both places.
  return core::write_json_box(CaseGuideDefinitions{
      .case_fields = {{"construction", "optional reviewed Choice using captured pools, parameters and multiset types"},
                      {"inputs",
                       "optional object from captured input IDs to exact nonnegative integer strings or null; only "
                       "local bindings can vary"}},
      .case_rule = std::string(kCountingCaseRule),
      .checker_version = 1,
      .operations = guide_operation_entries(kCountingGuideOperations, &counting_operation_argument_hints)});
}

Result<void> CountingGuideFamily::check_operations(const GuidePlan& plan) const {
  for (const StepProposal& step : plan.steps) {
    if (!step_in_guide_catalogue(guide_format(), step)) {
      return std::unexpected(counting_guide_format_error("Choose a registered counting operation."));
    }
  }
  return {};
}

Result<GuideCase> CountingGuideFamily::bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                                                 GuideComputation& computation) const {
  // Counted before the proposal is examined, so a refused case also uses a unit.
  if (auto counted = count_guide_work(computation); !counted) return std::unexpected(std::move(counted.error()));
  // A copy, so a refusal halfway through the changes below discards them and leaves the anchor as
  // it was.
  json snapshot = anchor.snapshot;
  const json& values = proposal.values;
  if (!values.is_object()) return std::unexpected(counting_guide_format_error("Supply case fields."));
  // All keys are checked before either change is applied, so an unknown field is reported ahead of
  // a fault in a known one.
  for (const auto& [key, value] : values.items()) {
    if (key != "construction" && key != "inputs") {
      return std::unexpected(counting_guide_format_error("Choose captured local inputs only."));
    }
  }
  // Presence decides, not content: an empty `inputs` object still gives the snapshot a new context
  // version, while a missing one leaves the context alone.
  if (const json* inputs = core::json_member(values, "inputs")) {
    if (auto applied = apply_captured_case_inputs(snapshot, *inputs, kCountingCaseInputs); !applied) {
      return std::unexpected(std::move(applied.error()));
    }
  }
  // Runs on the snapshot that `inputs` may already have changed, so with both fields the new item
  // version keeps the new context version recorded on it.
  if (const json* construction = core::json_member(values, "construction")) {
    if (auto applied = apply_counting_case_construction(snapshot, *construction); !applied) {
      return std::unexpected(std::move(applied.error()));
    }
  }
  // Evaluated after both changes and on the check's own budget. Inputs that cannot be evaluated
  // refuse the case here, before any step runs on it.
  auto case_values = counting_case_values(snapshot, computation.budget);
  if (!case_values) return std::unexpected(std::move(case_values.error()));
  snapshot["values"] = std::move(*case_values);
  // The label follows the values, not the id: case c2 with {} is "Captured Counting", but with an
  // empty `inputs` object it is "Proposed case: c2".
  std::string label = values.empty() ? std::string("Captured Counting") : "Proposed case: " + proposal.id;
  return GuideCase{proposal.id, std::move(label), std::move(snapshot), std::nullopt};
}

GuideStep CountingGuideFamily::evaluate_case(const StepProposal& proposal, std::span<const GuideCase> cases,
                                             GuideComputation& computation, const GuideCancelCheck& canceled) const {
  return evaluate_captured_item_step(kCountingStepRoad, proposal, cases, computation, canceled);
}

Result<MathRevision> CountingGuideFamily::apply_case(const GuidedCaseApplication&, const GuideCase&) const {
  return std::unexpected(new_app_error("review_required", "Review counting changes before accepting them."));
}

// Created on the first call and kept by this function; callers only borrow the pointer.
const GuideFamily* counting_guide_family() {
  static const CountingGuideFamily family;
  return &family;
}

}  // namespace kelvra::app
