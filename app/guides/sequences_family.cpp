/*
 * Supplies the guide family for a captured sequence: it publishes a catalogue of four operations,
 * screens a plan's steps against it, binds cases and hands each step to the shared captured-item
 * runner. Binding copies the anchor's snapshot unchanged, and evaluation then works from those
 * bound cases, so plans are checked and cases bound before steps run. What is particular to
 * sequences reaches the runner through one constant table of functions and texts. The family
 * object holds no state of its own; the work allowance travels in the caller's GuideComputation.
 */
#include "app/guides/sequences_family.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "app/foundation/sequences/captured_inputs.h"
#include "app/foundation/sequences/sequence_items.h"
#include "app/guides/captured_item_steps.h"
#include "app/identity/sequences.h"
#include "core/json/codec.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using json = nlohmann::json;

constexpr std::string_view kSequenceCaseRule =
    "Use the current frozen sequence and parameter values. Propose any definition or parameter changes in the "
    "explanation for user review.";

AppError sequence_format_error(std::string_view message) { return new_app_error("invalid_guide_format", message); }

// Version 1 is fixed here for every entry, and check_operations matches steps against these
// entries, so a step asking for version 2 finds no match.
json sequence_operation_entry(std::string_view id, json arguments) {
  return core::json_object_of("arguments", std::move(arguments), "id", id, "version", 1);
}

// The argument values are descriptive text, such as "0..256", not limits that this function
// applies. A step without its index still passes check_operations and is refused only when the
// operation runs.
json sequence_operation_entries() {
  return json::array(
      {sequence_operation_entry("sequence_term", core::json_object_of("index", "integer")),
       sequence_operation_entry("sequence_terms", core::json_object_of("count", "0..256", "fromIndex", "integer")),
       sequence_operation_entry("sequence_sum", core::json_object_of("count", "0..4096", "from", "integer")),
       sequence_operation_entry(
           kCheckSequenceFormulaOperation,
           core::json_object_of("candidate", "authored formula; n is term index, m is prefix count", "claim",
                                "term or prefixSum", "range", "fromIndex/fromCount and count for finiteRange",
                                "scope", "declaredDomain or finiteRange"))});
}

// The pointer is tested before it is read, so a value in which no status text is found counts as
// not exact.
bool sequence_status_exact(const json& value) {
  const std::string* status = core::json_text_member(value, "status");
  return status != nullptr && *status == "exact";
}

// Passed when the claim is established, the value exact, or every row's term
// exact (no rows included); refuted only by a refuted claim.
std::string sequence_card_status(const json& result) {
  const std::string* outcome = core::json_text_member(result, "outcome");
  if (outcome != nullptr && *outcome == "established") return "passed";
  if (sequence_status_exact(result) || sequence_status_exact(core::json_member_or_null(result, "value"))) {
    return "passed";
  }
  // The array test matters: all_of over a JSON null visits nothing and returns true, which would
  // pass an answer that has no rows at all. For a sequence ending at index 3, a window from 2 with
  // count 3 asks for 2, 3 and 4; the row for 4 has no exact term, so the card is not passed.
  const json& rows = core::json_member_or_null(result, "rows");
  if (rows.is_array() && std::ranges::all_of(rows, [](const json& row) {
        return sequence_status_exact(core::json_member_or_null(row, "term"));
      })) {
    return "passed";
  }
  if (outcome != nullptr && *outcome == "refuted") return "refuted";
  return "unavailable";
}

// The runner calls back through these pointers: one reads a case's snapshot, one runs the
// operation, and one turns its answer into a card status. The absent message becomes the step's
// diagnostic when the snapshot's item has no sequence meaning.
constexpr CapturedItemStepRoad kSequenceStepRoad{.lens = "sequence",
                                                 .family_id = kSequenceFamilyId,
                                                 .absent_message = "The sequence is absent.",
                                                 .read_snapshot = &read_captured_sequence_context,
                                                 .run = &run_sequence_operation,
                                                 .card_status = &sequence_card_status};

}  // namespace

ProfileId SequenceGuideFamily::profile_id() const { return ProfileId{std::string(kRationalSequencesProfileId), 1}; }

core::JsonBox SequenceGuideFamily::guide_format() const {
  return core::write_json_box(CaseGuideDefinitions{.case_fields = {},
                                                    .case_rule = std::string(kSequenceCaseRule),
                                                    .checker_version = 1,
                                                    .operations = sequence_operation_entries()});
}

// The catalogue is built once before the loop, and the first unmatched step ends the check. A plan
// with no steps is accepted.
Result<void> SequenceGuideFamily::check_operations(const GuidePlan& plan) const {
  const json definitions = guide_format();
  for (const StepProposal& step : plan.steps) {
    if (!step_in_guide_catalogue(definitions, step)) {
      return std::unexpected(sequence_format_error("Choose a registered sequence operation."));
    }
  }
  return {};
}

Result<GuideCase> SequenceGuideFamily::bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                                                 GuideComputation& computation) const {
  // Counting comes before the values are looked at, so a refused proposal also uses up allowance,
  // and an exhausted allowance is reported even for a valid proposal.
  if (auto counted = count_guide_work(computation); !counted) return std::unexpected(std::move(counted.error()));
  // Only {} binds. Null and [] carry no values either, but the object test refuses them.
  if (!proposal.values->is_object() || !proposal.values.empty()) {
    return std::unexpected(sequence_format_error(
        "Sequence guide cases use the captured parameters. Review proposed changes in the notebook."));
  }
  return GuideCase{proposal.id, "Captured sequence", anchor.snapshot, std::nullopt};
}

GuideStep SequenceGuideFamily::evaluate_case(const StepProposal& proposal, std::span<const GuideCase> cases,
                                             GuideComputation& computation, const GuideCancelCheck& canceled) const {
  return evaluate_captured_item_step(kSequenceStepRoad, proposal, cases, computation, canceled);
}

Result<MathRevision> SequenceGuideFamily::apply_case(const GuidedCaseApplication&, const GuideCase&) const {
  return std::unexpected(new_app_error("review_required", "Review sequence changes before accepting them."));
}

// The local static is built on the first call, so callers need no set-up order; they borrow the
// pointer and must not delete it.
const GuideFamily* sequence_guide_family() {
  static const SequenceGuideFamily family;
  return &family;
}

}  // namespace kelvra::app
