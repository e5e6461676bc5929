#pragma once

// The guide family of one sequence item ("rational-sequences-v1"): a
// sequence defined explicitly, by a recurrence or by terms, with its
// parameters, as it stood when the guide started. A sequence guide never
// varies the sequence: every case is the captured sequence with its captured
// parameter values, and a change of definition or parameter is only
// proposed in a step's explanation for the person to review in the
// notebook. Each step runs one of the four sequence operations on the
// captured item; a case is never applied here.

#include <span>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/guides/guide_family.h"
#include "app/json/guide_json.h"

namespace kelvra::app {

class SequenceGuideFamily final : public GuideFamily {
 public:
  ProfileId profile_id() const override;
  // {caseFields {}, caseRule, checkerVersion 1, operations}, built afresh.
  core::JsonBox guide_format() const override;
  // Every step's rule must be one of the four operations at version 1.
  Result<void> check_operations(const GuidePlan& plan) const override;
  // The captured snapshot itself: a case may propose no values.
  Result<GuideCase> bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                              GuideComputation& computation) const override;
  // One card per case the step names, each the whole answer of the
  // sequence operation on the captured item; the lens is "sequence".
  GuideStep evaluate_case(const StepProposal& step, std::span<const GuideCase> cases, GuideComputation& computation,
                          const GuideCancelCheck& canceled) const override;
  // Always "review_required".
  Result<MathRevision> apply_case(const GuidedCaseApplication& application, const GuideCase& chosen) const override;
};

// The one family object, alive for the whole run.
const GuideFamily* sequence_guide_family();

}  // namespace kelvra::app
