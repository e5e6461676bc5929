#pragma once

// The guide family of a proof in classical first-order logic. The chat model
// chooses among five operations: describing the argument, its truth table,
// its truth in a given finite interpretation, the bounded countermodel
// search, and checking one proposed line against the captured proof. A
// proposed case replaces the argument's premises, its goal or the
// interpretation it is read in, on a copy of the captured proof input; the
// proof itself is never changed here: a case is applied as an edit of the
// versioned argument.

#include <span>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/guides/guide_family.h"
#include "app/json/guide_json.h"

namespace kelvra::app {

class LogicGuideFamily final : public GuideFamily {
 public:
  ProfileId profile_id() const override;
  // The classical logic profile document, parsed afresh.
  core::JsonBox guide_format() const override;
  // Every step's rule must be one of the five operations at version 1.
  Result<void> check_operations(const GuidePlan& plan) const override;
  // The case's snapshot {context, kernel, proofRef, values}: the captured
  // proof input with the case's premises and goal read over the captured
  // signature; an interpretation is checked against it and stays in values.
  Result<GuideCase> bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                              GuideComputation& computation) const override;
  // One card per case that evaluates; a case that fails makes no card and
  // its failure the step's diagnostic (the last one wins), while the other
  // cases are still evaluated.
  GuideStep evaluate_case(const StepProposal& step, std::span<const GuideCase> cases, GuideComputation& computation,
                          const GuideCancelCheck& canceled) const override;
  // Always "invalid_guide_format": a logical case is applied through the
  // versioned argument.
  Result<MathRevision> apply_case(const GuidedCaseApplication& application, const GuideCase& chosen) const override;
};

// The one family object, alive for the whole run.
const GuideFamily* logic_guide_family();

}  // namespace kelvra::app
