#pragma once

// The guide family of one counting investigation item ("finite-counting-v1"):
// counts, pages of outcomes, the choice tree, the order groups of a draw and
// counting claims. A proposed case may give new values to the local
// parameters of the captured context, or a new root choice built from the
// pools, parameters and multiset types the captured model has, each in new
// versions inside the case; every step runs one registered counting
// operation on the case's captured item. A case is never applied here: the
// person reviews counting changes in the notebook.

#include <span>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/guides/guide_family.h"
#include "app/json/guide_json.h"

namespace kelvra::app {

// The card of one case from its operation's `result` (null when the answer
// has none): "passed" for an established claim, an exact value or a shown
// page (kind "tree", "outcomes" or "groups"), in that order of precedence;
// else "refuted" for a refuted claim; else "unavailable".
std::string counting_guide_card_status(const nlohmann::json& result);

class CountingGuideFamily final : public GuideFamily {
 public:
  ProfileId profile_id() const override;
  // {caseFields {construction, inputs}, caseRule, checkerVersion 1,
  // operations}, built afresh.
  core::JsonBox guide_format() const override;
  // Every step's rule must be one of the five ids at version 1.
  Result<void> check_operations(const GuidePlan& plan) const override;
  // The captured snapshot with the case's `inputs` (new local values, a new
  // context version) and `construction` (a new root choice, a new item
  // version) applied, checked by the counting engine, and the parameter
  // values it then has written under `values`.
  Result<GuideCase> bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                              GuideComputation& computation) const override;
  // One card per case the step names, each the whole answer of the counting
  // operation on that case's captured item; the lens is "outcomes".
  GuideStep evaluate_case(const StepProposal& step, std::span<const GuideCase> cases, GuideComputation& computation,
                          const GuideCancelCheck& canceled) const override;
  // Always "review_required".
  Result<MathRevision> apply_case(const GuidedCaseApplication& application, const GuideCase& chosen) const override;
};

// The one family object, alive for the whole run.
const GuideFamily* counting_guide_family();

}  // namespace kelvra::app
