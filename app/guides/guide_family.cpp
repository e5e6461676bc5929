/*
 * Picks the family that handles a mathematical profile, builds the instruction text sent to the
 * chat model, and supplies the work counting and case lookups that families share during a check.
 * One GuideComputation goes through a whole check and carries the work count and both engine
 * budgets, so next_step_case charges the same count however many steps call it. Profile selection
 * reads a constant table and keeps no state. Refusals come back as error values inside Result, so
 * a caller has to test the result before using it.
 */
#include "app/guides/guide_family.h"

#include <array>
#include <string_view>
#include <utility>

#include "app/guides/connected_family.h"
#include "app/guides/counting_family.h"
#include "app/guides/data_family.h"
#include "app/guides/geometry_family.h"
#include "app/guides/integers_family.h"
#include "app/guides/logic_family.h"
#include "app/guides/polynomial_family.h"
#include "app/guides/probability_family.h"
#include "app/guides/scalar_family.h"
#include "app/guides/sequences_family.h"
#include "app/identity/connected.h"
#include "app/identity/counting.h"
#include "app/identity/data.h"
#include "app/identity/geometry.h"
#include "app/identity/integers.h"
#include "app/identity/logic.h"
#include "app/identity/probability.h"
#include "app/identity/scalar.h"
#include "app/identity/sequences.h"
#include "app/math/identity.h"
#include "core/json/format.h"

namespace kelvra::app {

namespace {

// render_guide_instruction puts the JSON shape directly after this text, so it has to end with the
// colon and space that introduce the object.
constexpr std::string_view kInstructionOpening =
    "Create a mathematical investigation answering the user's question. Choose and order useful procedures; do "
    "not assume a fixed lesson. Return ONLY a JSON object, without markdown fences: ";
// Starts by closing the profile object that render_guide_instruction leaves open after the version
// number, so the two have to change together.
constexpr std::string_view kPlanShape =
    R"(},"title":"...","cases":[{"id":"case2","values":{...}}],"steps":[{"id":"step1","title":"...",)"
    R"("explanation":"...","operation":{"ruleId":"...","ruleVersion":1,"caseIds":["current"],"arguments":{}}}]})";
// Begins with the full stop that ends the sentence holding the JSON shape, and finishes with the
// word after which the family's own JSON is appended.
constexpr std::string_view kInstructionRules =
    ". The reserved case current is the captured notebook state. At most two additional cases and eight steps. "
    "Titles at most 120 characters; explanations at most 1600 characters each. Use only the profile's case "
    "fields, case value formats, argument values and versioned rules below. Arguments must match the selected "
    "rule. Missing case values inherit the anchor unless the profile says otherwise. Explanations may use LaTeX "
    "with JSON-escaped backslashes. The application computes mathematical cards and checks prerequisites; never "
    "claim narrative itself is mechanically verified. Definitions:";

// The profiles in the order they are compared: kFiniteDataProfileId,
// kFiniteProbabilityProfileId, kFiniteCountingProfileId,
// kIntegerNumberTheoryProfileId, kRationalSequencesProfileId,
// kRealFunctionsProfileId, kEuclideanPlaneProfileId,
// kConnectedAlgebraProfileId, kLogicProfileId, kScalarAlgebraProfileId,
// kPolynomialGuideProfileId. A profile whose family is not part of this build
// has no row and is refused like an unknown one; a new row keeps its place
// in that order.
struct RegisteredProfile {
  // A view and not a copy, so the text behind it has to live as long as the table.
  std::string_view id;
  // A function instead of an object pointer, so the table can be a compile-time constant and a
  // family is asked for only once its row matches.
  const GuideFamily* (*family)();
};
// The size is written out and has to rise with each new row. A size larger than the number of rows
// would still compile and leave entries with an empty id and a null function, which an empty
// profile id would match and then call.
constexpr std::array<RegisteredProfile, 11> kRegisteredProfiles{{
    {kFiniteDataProfileId, &data_guide_family},
    {kFiniteProbabilityProfileId, &probability_guide_family},
    {kFiniteCountingProfileId, &counting_guide_family},
    {kIntegerNumberTheoryProfileId, &integer_guide_family},
    {kRationalSequencesProfileId, &sequence_guide_family},
    {kRealFunctionsProfileId, &real_functions_guide_family},
    {kEuclideanPlaneProfileId, &euclidean_plane_guide_family},
    {kConnectedAlgebraProfileId, &connected_guide_family},
    {kLogicProfileId, &logic_guide_family},
    {kScalarAlgebraProfileId, &scalar_guide_family},
    {kPolynomialGuideProfileId, &polynomial_guide_family},
}};

}  // namespace

GuideComputation::GuideComputation(GuideCancelCheck canceled)
    : visits(core::start_visit_budget()), budget(core::start_computation_budget()) {
  // Copied here and moved on the next line. In the reverse order this budget would receive a
  // moved-from callable, whose content is unspecified.
  visits.outside_cancel_hook = canceled;
  budget.outside_cancel_hook = std::move(canceled);
}

// The count is raised before the comparison, so the 32nd call compares 32 with 32 and succeeds,
// and the 33rd is refused. A refusal does not lower the count, so later calls on the same
// computation are refused too.
Result<void> count_guide_work(GuideComputation& computation) {
  // The count only grows within one check, by one each time.
  if (++computation.work_count > kGuideWorkLimit) {
    return std::unexpected(
        new_app_error("guide_computation_limit", "This guide exceeds the bounded computation allowance."));
  }
  return {};
}

// The result points into the caller's cases, so it is valid only as long as they are. With
// duplicate ids the earliest one wins.
const GuideCase* find_guide_case(std::span<const GuideCase> cases, std::string_view id) {
  for (const GuideCase& guide_case : cases) {
    if (guide_case.id == id) return &guide_case;
  }
  return nullptr;
}

// Cancel is tested before counting, so a canceled check spends no unit, while an unknown id has
// already cost one. The cancel check must hold a callable, since calling an empty std::function
// throws.
Result<const GuideCase*> next_step_case(std::span<const GuideCase> cases, std::string_view id,
                                        GuideComputation& computation, const GuideCancelCheck& canceled,
                                        const AppError& unknown) {
  if (canceled()) return std::unexpected(new_app_error("canceled", "Guide checking stopped."));
  if (auto counted = count_guide_work(computation); !counted) return std::unexpected(std::move(counted.error()));
  const GuideCase* found = find_guide_case(cases, id);
  // Copies the caller's error, which stays usable for the next case.
  if (found == nullptr) return std::unexpected(unknown);
  return found;
}

Result<const GuideCase*> find_proposed_guide_case(std::span<const GuideCase> cases,
                                                  const std::optional<std::string>& id) {
  // A missing id and the reserved one both become null here and share the refusal of an id that no
  // case has. The optional is tested before it is dereferenced.
  const GuideCase* found = id && *id != "current" ? find_guide_case(cases, *id) : nullptr;
  if (found == nullptr) return std::unexpected(new_app_error("not_found", "Choose a proposed case."));
  return found;
}

Result<const GuideFamily*> guide_family_for_profile(const ProfileId& profile) {
  // Any other version skips the table, so a known id with version 2 gets the same refusal as an
  // unknown id.
  if (profile.version == 1) {
    for (const RegisteredProfile& registered : kRegisteredProfiles) {
      if (registered.id == profile.id) return registered.family();
    }
  }
  return std::unexpected(
      new_app_error("unsupported_guide_profile", "This mathematical profile is unavailable in this version of Kelvra."));
}

std::string render_guide_instruction(const GuideFamily& family) {
  const ProfileId profile = family.profile_id();
  std::string text(kInstructionOpening);
  text += R"({"version":1,"profile":{"id":")";
  // The id goes in as it is, without JSON escaping, so a profile id must contain no quote or
  // backslash.
  text += profile.id;
  text += R"(","version":)";
  text += std::to_string(profile.version);
  text += kPlanShape;
  text += kInstructionRules;
  text += '\n';
  text += core::print_json_value(family.guide_format());
  return text;
}

}  // namespace kelvra::app
