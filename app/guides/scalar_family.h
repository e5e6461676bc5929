#pragma once

// The guide family of one scalar item (an expression, an equation or another
// relation) in its scalar context. The chat model is given the scalar
// profile, the same catalogue the item workspace serves its operations
// from; a case changes the context's domain, given values or evaluation
// argument and is checked again as an item's context is; a step runs one
// registered operation on each case it names. A case is applied through the
// item's own context edit, never by the family.

#include <span>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/guides/guide_family.h"
#include "app/json/guide_json.h"

namespace kelvra::app {

class ScalarGuideFamily final : public GuideFamily {
 public:
  ProfileId profile_id() const override;
  core::JsonBox guide_format() const override;
  Result<void> check_operations(const GuidePlan& plan) const override;
  Result<GuideCase> bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                              GuideComputation& computation) const override;
  GuideStep evaluate_case(const StepProposal& step, std::span<const GuideCase> cases, GuideComputation& computation,
                          const GuideCancelCheck& canceled) const override;
  // Always "item_context_required": the case is applied as the item's
  // context edit, where the notebook checks it again.
  Result<MathRevision> apply_case(const GuidedCaseApplication& application, const GuideCase& chosen) const override;
};

// The one family object, alive for the whole run.
const GuideFamily* scalar_guide_family();

}  // namespace kelvra::app
