#pragma once

// The guide family of one real function item ("real-functions-v1") or one
// plane construction ("euclidean-plane-v1"): both profiles share one
// catalogue of ten function and geometry operations and three case fields,
// and differ only in the profile id they answer. A proposed case is tried on
// the guide's captured inputs as the notebook's own command would be; each
// step runs its operation on the cases it names. A case is never applied by
// the family: the change goes through the notebook's review of functions
// and constructions, once the person has confirmed it.

#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/guides/guide_family.h"
#include "app/json/guide_json.h"

namespace kelvra::app {

class FunctionGuideFamily final : public GuideFamily {
 public:
  explicit FunctionGuideFamily(std::string_view profile);

  ProfileId profile_id() const override;
  // {caseFields, caseRule, checkerVersion 1, operations}, built afresh.
  core::JsonBox guide_format() const override;
  // Every step's rule must be one of the catalogue's ids at version 1.
  Result<void> check_operations(const GuidePlan& plan) const override;
  // The case's bound state: the anchor's capture with the case's change
  // applied and captured again; "Original inputs" labels the case current.
  Result<GuideCase> bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                              GuideComputation& computation) const override;
  // One card per case the step names, each the whole operation record run
  // on that case's rebuilt inputs under the check's budget.
  GuideStep evaluate_case(const StepProposal& step, std::span<const GuideCase> cases, GuideComputation& computation,
                          const GuideCancelCheck& canceled) const override;
  // Always "review_required": the case is applied as the notebook's own
  // function or construction command.
  Result<MathRevision> apply_case(const GuidedCaseApplication& application, const GuideCase& chosen) const override;

 private:
  std::string profile_;
};

// The family objects of the two profiles, alive for the whole run.
const GuideFamily* real_functions_guide_family();
const GuideFamily* euclidean_plane_guide_family();

}  // namespace kelvra::app
