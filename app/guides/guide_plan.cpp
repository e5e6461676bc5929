/*
 * Turns a companion's answer text into a resolved guide in two stages. Parsing checks length, JSON
 * form, profile, shape and the family's operations, in that order, and returns a plan without
 * computing anything. Preparation then binds the captured case and the proposed ones, evaluates
 * the steps against all of them with one shared computation, and measures the result before
 * returning it. The first error ends the work, and cancellation is asked for between the units of
 * work. The family comes through a lookup function, so the same code runs with the registry or
 * with another source.
 */
#include "app/guides/guide_plan.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "app/document/limits.h"
#include "app/identity/data.h"
#include "app/store/domains/logic_proof_records.h"
#include "core/json/json_box.h"
#include "core/json/member_lookups.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

constexpr std::size_t kGuideIdentifierMaxBytes = 64;
constexpr std::size_t kGuideTitleMaxChars = 120;
constexpr std::size_t kGuideExplanationMaxChars = 1600;
constexpr std::size_t kGuidePlanMaxCases = 2;
constexpr std::size_t kGuidePlanMaxSteps = 8;
// Room for the captured case and both proposed ones, so one step can compare everything a plan may
// hold.
constexpr std::size_t kGuideStepMaxCases = 3;

// The captured notebook state: always bound first, never proposed.
constexpr std::string_view kCapturedCaseId = "current";
// The data family (kFiniteDataProfileId) hands its local chunks to the check
// inside the snapshot; they are the student's raw data and never belong in a
// stored guide.
constexpr std::string_view kLocalChunksMember = "localChunks";

AppError plan_format_error(std::string_view message) { return new_app_error("invalid_guide_format", message); }

AppError guide_preparation_stopped() { return new_app_error("canceled", "Guide preparation stopped."); }

// Case ids, step ids and rule ids: 1 to 64 bytes of ASCII letters, digits,
// "-" and "_".
bool is_guide_identifier(std::string_view id) {
  // The length is counted in bytes, which equals characters here because only ASCII passes the
  // test on each byte.
  return !id.empty() && id.size() <= kGuideIdentifierMaxBytes && std::ranges::all_of(id, [](char c) {
    return core::is_ascii_letter(static_cast<unsigned char>(c)) ||
           core::is_ascii_digit(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  });
}

bool is_blank_guide_text(std::string_view text) {
  // Decoding first lets wide white space such as U+3000 count as blank too, which a test on single
  // bytes would miss.
  return core::trim_unicode_white_space(core::utf8_to_scalars(text)).empty();
}

// A title is counted as written, white space included.
bool is_usable_guide_title(std::string_view title) {
  return !is_blank_guide_text(title) && core::count_scalars(title) <= kGuideTitleMaxChars;
}

// Adds the step's id to `step_ids` as it checks, so calling it for the steps in turn also finds
// repeated ids. Both sets hold views into the plan's strings, so the plan must stay alive and
// unchanged while they are used. An empty explanation is accepted.
bool step_fields_hold(const StepProposal& step, std::set<std::string_view>& step_ids,
                      const std::set<std::string_view>& case_ids) {
  if (!is_guide_identifier(step.id) || !step_ids.insert(step.id).second) return false;
  if (!is_usable_guide_title(step.title)) return false;
  if (core::count_scalars(step.explanation) > kGuideExplanationMaxChars) return false;
  const Operation& operation = step.operation;
  // Having an object size is the test for being an object: an empty object passes, while a list,
  // text or null has none.
  if (!is_guide_identifier(operation.rule_id) || !core::json_object_size(*operation.arguments).has_value()) {
    return false;
  }
  if (operation.case_ids.empty() || operation.case_ids.size() > kGuideStepMaxCases) return false;
  std::set<std::string_view> named;
  for (const std::string& id : operation.case_ids) {
    // The second set catches a case named twice within this step; different steps may name the
    // same case.
    if (!case_ids.contains(id) || !named.insert(id).second) return false;
  }
  return true;
}

// "checkerVersion" of the family's definitions, when it is a whole number
// that fits the stored unsigned 32-bit field.
std::optional<std::uint32_t> definitions_checker_version(const nlohmann::json& definitions) {
  const nlohmann::json* member = core::json_member(definitions, "checkerVersion");
  if (member == nullptr) return std::nullopt;
  const std::optional<std::uint64_t> version = core::json_as_unsigned(*member);
  // The range is checked before the cast, which would otherwise wrap 4294967296 to 0 and pass it
  // off as a version.
  if (!version || *version > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*version);
}

std::string_view derived_guide_status(const std::vector<GuideStep>& steps) {
  const auto checked = std::ranges::count_if(
      steps, [](const GuideStep& step) { return step.status == "passed" || step.status == "explanation"; });
  // Zero is handled first, since an empty list would otherwise compare 0 with 0 and come out as
  // "ready". With three steps of which one passed, the count is 1 and the guide is "partial".
  if (checked == 0) return "unavailable";
  return static_cast<std::size_t>(checked) == steps.size() ? "ready" : "partial";
}

}  // namespace

Result<GuidePlan> parse_guide_plan(std::string_view answer, const GuideAnchor& anchor) {
  return parse_guide_plan_with(guide_family_for_profile, answer, anchor);
}

Result<GuidePlan> parse_guide_plan_with(GuideFamilyLookup lookup, std::string_view answer, const GuideAnchor& anchor) {
  // The length is checked before the JSON is read, so an overlong text costs only a count and gets
  // this message even if it is no JSON at all.
  if (core::count_scalars(answer) > kGuideAnswerMaxChars) {
    return std::unexpected(plan_format_error("The guide exceeds the response limit."));
  }
  // Whatever made the text unreadable, the student can only ask again.
  auto plan = wire_read_guide_plan_json(answer);
  if (!plan) {
    return std::unexpected(
        plan_format_error("The companion returned an invalid guide. You can request a new attempt."));
  }
  if (plan->version != 1 || plan->profile != anchor.profile) {
    return std::unexpected(plan_format_error("The guide uses an unexpected mathematical profile or version."));
  }
  // The shape comes before the lookup and the family's own check, so `check_operations` can rely
  // on bounded lists, unique ids and case references that resolve.
  if (auto shape = check_guide_plan_shape(*plan); !shape) return std::unexpected(std::move(shape.error()));
  auto family = lookup(plan->profile);
  if (!family) return std::unexpected(std::move(family.error()));
  if (auto operations = (*family)->check_operations(*plan); !operations) {
    return std::unexpected(std::move(operations.error()));
  }
  return std::move(*plan);
}

Result<void> check_guide_plan_shape(const GuidePlan& plan) {
  if (!is_usable_guide_title(plan.title) || plan.cases.size() > kGuidePlanMaxCases || plan.steps.empty() ||
      plan.steps.size() > kGuidePlanMaxSteps) {
    return std::unexpected(plan_format_error("Use a title, at most two cases and one to eight guide steps."));
  }
  // Starting with the captured id does two jobs: a proposed case that takes this name fails as a
  // duplicate, and steps may refer to the captured case although the plan does not list it.
  std::set<std::string_view> case_ids{kCapturedCaseId};
  for (const CaseProposal& proposal : plan.cases) {
    if (!is_guide_identifier(proposal.id) || !case_ids.insert(proposal.id).second ||
        !core::json_object_size(*proposal.values).has_value()) {
      return std::unexpected(plan_format_error("Guide cases need unique identities and explicit values."));
    }
  }
  // Kept apart from the case ids, so a step may share its id with a case.
  std::set<std::string_view> step_ids;
  for (const StepProposal& step : plan.steps) {
    if (!step_fields_hold(step, step_ids, case_ids)) {
      return std::unexpected(plan_format_error("A guide step has invalid fields or case references."));
    }
  }
  return {};
}

Result<ResolvedGuide> prepare_guide(std::string_view answer, const GuideAnchor& anchor,
                                    const GuideCancelCheck& canceled) {
  return prepare_guide_with(guide_family_for_profile, answer, anchor, canceled);
}

Result<ResolvedGuide> prepare_guide_with(GuideFamilyLookup lookup, std::string_view answer, const GuideAnchor& anchor,
                                         const GuideCancelCheck& canceled) {
  auto plan = parse_guide_plan_with(lookup, answer, anchor);
  if (!plan) return std::unexpected(std::move(plan.error()));
  auto selected = lookup(plan->profile);
  if (!selected) return std::unexpected(std::move(selected.error()));
  const GuideFamily& family = **selected;
  // One computation serves all cases and steps, so its budgets cover the whole guide and do not
  // start again for each part.
  GuideComputation computation(canceled);

  std::vector<GuideCase> cases;
  cases.reserve(plan->cases.size() + 1);
  const CaseProposal captured{std::string(kCapturedCaseId), core::JsonBox::object()};
  // Index 0 stands for the captured case and index i for proposal i - 1. With two proposals the
  // loop runs for 0, 1 and 2, which keeps the captured case at the front of `cases`.
  for (std::size_t i = 0; i <= plan->cases.size(); ++i) {
    if (canceled()) return std::unexpected(guide_preparation_stopped());
    auto bound = family.bind_case(anchor, i == 0 ? captured : plan->cases[i - 1], computation);
    if (!bound) return std::unexpected(std::move(bound.error()));
    cases.push_back(std::move(*bound));
  }

  std::vector<GuideStep> steps;
  steps.reserve(plan->steps.size());
  for (const StepProposal& step : plan->steps) {
    if (canceled()) return std::unexpected(guide_preparation_stopped());
    // A step gets all bound cases, not only those it names. The call returns a step and no error,
    // so a step that does not hold shows in its status and leaves the rest of the guide standing.
    steps.push_back(family.evaluate_case(step, cases, computation, canceled));
  }
  // Catches a cancellation that came during the last step, after which the loop asks no more.
  if (canceled()) return std::unexpected(guide_preparation_stopped());

  core::JsonBox definitions = family.guide_format();
  const std::optional<std::uint32_t> checker_version = definitions_checker_version(definitions);
  if (!checker_version) {
    return std::unexpected(
        new_app_error("invalid_profile", "The mathematical profile has no supported checker version."));
  }
  // The chunks are removed only after the last step, because evaluation may still read them from
  // the snapshots, and before the guide is measured, so they do not count towards its size.
  if (plan->profile.id == kFiniteDataProfileId) {
    for (GuideCase& guide_case : cases) {
      core::json_remove_member(*guide_case.snapshot, kLocalChunksMember);
    }
  }

  // Designated initializers are evaluated in the order written, so the status is derived from
  // `steps` before that list is moved into the guide. Swapping the two would derive it from a
  // moved-from list.
  ResolvedGuide guide{.profile = plan->profile,
                      .checker_version = *checker_version,
                      .title = std::move(plan->title),
                      .status = std::string(derived_guide_status(steps)),
                      .cases = std::move(cases),
                      .steps = std::move(steps),
                      .definitions = std::move(definitions)};
  // Measured as the saving step will write it; the text itself is not kept.
  const auto text = wire_write_resolved_guide_json(guide);
  if (!text) return std::unexpected(invalid_data_error());
  // The limit is in bytes of written JSON, and a guide of exactly that size still passes.
  if (text->size() > kRecordMaxBytes) {
    return std::unexpected(new_app_error("guide_result_limit", "The prepared guide exceeds the saved result limit."));
  }
  return guide;
}

std::optional<std::map<std::string, std::string>> collect_block_parameters(const ProofBlock& block,
                                                                           std::string_view block_id) {
  auto found = find_block_scope(block, block_id);
  if (!found) return std::nullopt;
  return std::move(found->scope);
}

}  // namespace kelvra::app
