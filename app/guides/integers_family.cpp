/*
 * Supplies the integer side of guided work by wiring integer functions into steps shared with
 * other captured items. A plan's operations are first checked against the catalogue that
 * guide_format publishes, then bind_case turns each proposal into a GuideCase with its own
 * snapshot, and evaluate_case runs a step's operation on the cases it names. The two constexpr
 * tables hold what is particular to integers: messages, limits and the functions to call. The
 * family object has no state of its own; the work spent is counted in the GuideComputation that
 * the caller passes through binding and evaluation.
 */
#include "app/guides/integers_family.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/foundation/integers/captured_inputs.h"
#include "app/foundation/integers/investigations.h"
#include "app/guides/captured_item_steps.h"
#include "app/identity/integers.h"
#include "app/json/integers_json.h"
#include "core/integers/integer_text.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

using json = nlohmann::json;

// A case can change no more inputs than one investigation declares.
inline constexpr std::size_t kIntegerCaseInputsMax = kIntegerInputsMax;

// The entries of guide_format come out in this order, and check_operations accepts a step by
// looking it up in those entries, so a new operation needs its id here as well as a description of
// its arguments.
constexpr std::array<std::string_view, 12> kIntegerGuideOperations = {
    "integer_factorisation", "integer_primality", "integer_divisibility",      "integer_divisors",
    "integer_multiples",     "integer_euclid",    "integer_division",          "integer_residue",
    "integer_modular",       "integer_inverse",   "integer_linear_congruence", "check_integer_claim"};

// This text goes word for word into guide_format under caseRule, and the test compares it
// character by character.
constexpr std::string_view kIntegerCaseRule =
    "Compute with captured Numbers inputs. Case changes are proposals; the person reviews them before creating "
    "notebook mathematics.";

AppError integer_format_error(std::string_view message) { return new_app_error("invalid_guide_format", message); }

// Reduces an operation's answer to a card status. A claim reports through `outcome`, so
// "established" gives "passed" and "refuted" stays "refuted"; a computation reports through
// `status`, where "exact" gives "passed". An answer with none of these words, such as a claim on
// an input without a value, ends as "unavailable".
std::string integer_card_status(const json& result) {
  const std::string* outcome = core::json_text_member(result, "outcome");
  const std::string* status = core::json_text_member(result, "status");
  if (outcome != nullptr && *outcome == "established") return "passed";
  if (status != nullptr && *status == "exact") return "passed";
  if (outcome != nullptr && *outcome == "refuted") return "refuted";
  return "unavailable";
}

constexpr CapturedItemStepRoad kIntegerStepRoad{.lens = "numbers",
                                                .family_id = kIntegerFamilyId,
                                                .absent_message = "The integer is absent.",
                                                .read_snapshot = &read_captured_integer_context,
                                                .run = &run_integer_operation,
                                                .card_status = &integer_card_status};

// `canonical` turns the text a case gives into the form that is stored, so "$−\frac{24}{2}$" is
// kept as "-12", while "3/2" is refused because it is no integer.
constexpr CapturedCaseInputs<IntegerContext, InputBinding> kIntegerCaseInputs{
    .most = kIntegerCaseInputsMax,
    .too_many_message = "Supply at most sixteen input values.",
    .identity = &InputBinding::input_id,
    .not_text_message = "Supply exact integer text.",
    .canonical = &core::integers_parse_integer,
    .write = &wire_write_integer_context_value};

}  // namespace

core::JsonBox collect_integer_operation_entries() {
  return guide_operation_entries(kIntegerGuideOperations, &describe_integer_operation_arguments);
}

ProfileId IntegerGuideFamily::profile_id() const { return ProfileId{std::string(kIntegerNumberTheoryProfileId), 1}; }

core::JsonBox IntegerGuideFamily::guide_format() const {
  return core::write_json_box(CaseGuideDefinitions{
      .case_fields = {{"inputs",
                       "optional object from captured input IDs to exact integer strings or null; only local "
                       "bindings can vary"}},
      .case_rule = std::string(kIntegerCaseRule),
      .checker_version = 1,
      .operations = collect_integer_operation_entries()});
}

Result<void> IntegerGuideFamily::check_operations(const GuidePlan& plan) const {
  // Built once before the loop, since every call of guide_format assembles the whole catalogue
  // again. An empty plan passes.
  const core::JsonBox definitions = guide_format();
  for (const StepProposal& step : plan.steps) {
    if (!step_in_guide_catalogue(definitions, step)) {
      return std::unexpected(integer_format_error("Choose a registered integer operation."));
    }
  }
  return {};
}

Result<GuideCase> IntegerGuideFamily::bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                                                GuideComputation& computation) const {
  // The unit of work is counted before anything is looked at, so a refused proposal costs as much
  // as a bound one.
  if (auto counted = count_guide_work(computation); !counted) return std::unexpected(std::move(counted.error()));
  // The inputs are written into this copy; the anchor is const and serves the other cases of the
  // guide too.
  core::JsonBox snapshot = anchor.snapshot;
  const json& values = proposal.values;
  const std::optional<std::size_t> fields = core::json_object_size(values);
  if (!fields) return std::unexpected(integer_format_error("Supply case fields."));
  // The lookup decides how many fields are allowed. {"domain": 1} has one field where none is
  // allowed, and {"inputs": {}, "domain": "Z"} has two where one is allowed; both are refused.
  const json* inputs = core::json_member(values, "inputs");
  // `inputs` is the one field a case may give.
  if (*fields > (inputs != nullptr ? 1u : 0u)) {
    return std::unexpected(integer_format_error("Choose captured local inputs only."));
  }
  // An empty `inputs` object takes this path too and so gets a context version of its own, while a
  // case without the field keeps the captured context.
  if (inputs != nullptr) {
    if (auto applied = apply_captured_case_inputs(*snapshot, *inputs, kIntegerCaseInputs); !applied) {
      return std::unexpected(std::move(applied.error()));
    }
  }
  // The label follows the fields given and not the case id: {} is "Captured Numbers", but
  // {"inputs": {}} under the id case2 is "Proposed case: case2".
  std::string label = *fields == 0 ? std::string("Captured Numbers") : "Proposed case: " + proposal.id;
  return GuideCase{proposal.id, std::move(label), std::move(snapshot), std::nullopt};
}

GuideStep IntegerGuideFamily::evaluate_case(const StepProposal& proposal, std::span<const GuideCase> cases,
                                            GuideComputation& computation, const GuideCancelCheck& canceled) const {
  return evaluate_captured_item_step(kIntegerStepRoad, proposal, cases, computation, canceled);
}

Result<MathRevision> IntegerGuideFamily::apply_case(const GuidedCaseApplication&, const GuideCase&) const {
  return std::unexpected(new_app_error("review_required", "Review integer changes before accepting them."));
}

const GuideFamily* integer_guide_family() {
  // Built on the first call and shared by later ones; callers get a plain pointer and must not
  // delete it.
  static const IntegerGuideFamily family;
  return &family;
}

}  // namespace kelvra::app
