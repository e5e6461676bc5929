/*
 * Answers for two guide profiles with one class that differs only in its profile id and offers no
 * operations. Checking a plan and binding a case return the family-unavailable error; evaluating a
 * step has no error result, so the same error travels as the step's diagnostic. Applying a case is
 * refused with an error of its own, review_required.
 */
#include "app/guides/function_family.h"

#include <utility>

namespace kelvra::app {

FunctionGuideFamily::FunctionGuideFamily(std::string_view profile) : profile_(profile) {}

ProfileId FunctionGuideFamily::profile_id() const { return ProfileId{profile_, 1}; }

nlohmann::json FunctionGuideFamily::guide_format() const { return nlohmann::json::object(); }

Result<void> FunctionGuideFamily::check_operations(const GuidePlan&) const {
  return std::unexpected(family_unavailable_error());
}

Result<GuideCase> FunctionGuideFamily::bind_case(const GuideAnchor&, const CaseProposal&, GuideComputation&) const {
  return std::unexpected(family_unavailable_error());
}

GuideStep FunctionGuideFamily::evaluate_case(const StepProposal& proposal, std::span<const GuideCase>,
                                             GuideComputation&, const GuideCancelCheck&) const {
  // The proposal's own fields are copied, so the step still shows what was asked beside the reason
  // it has no cards.
  return GuideStep{.id = proposal.id,
                   .title = proposal.title,
                   .explanation = proposal.explanation,
                   .operation = proposal.operation,
                   .lens = "function",
                   .cards = {},
                   .status = "unavailable",
                   .diagnostic = family_unavailable_error()};
}

Result<MathRevision> FunctionGuideFamily::apply_case(const GuidedCaseApplication&, const GuideCase&) const {
  return std::unexpected(
      new_app_error("review_required", "Review this function or construction case before applying it."));
}

// The static is built once, at the first call, and the pointer stays valid until the program ends.
const GuideFamily* real_functions_guide_family() {
  static const FunctionGuideFamily family("real-functions-v1");
  return &family;
}

const GuideFamily* euclidean_plane_guide_family() {
  static const FunctionGuideFamily family("euclidean-plane-v1");
  return &family;
}

}  // namespace kelvra::app
