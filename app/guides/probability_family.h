#pragma once

// The guide family of one probability investigation item
// ("finite-probability-v1"): pages of the law and of the tree, events and
// relations between them, distributions, order groups and probability
// claims. A proposed case may give new values to the local inputs of the
// captured context, new expressions to captured events, or another law over
// the captured weight cells, each in new versions inside the case; every
// step runs one registered probability operation on the case's captured
// item. A case is never applied here: the person reviews probability
// changes in the notebook.

#include <span>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/guides/guide_family.h"
#include "app/json/guide_json.h"

namespace kelvra::app {

// The card of one case from its operation's `result` (null when the answer
// has none): "refuted" or "unavailable" as the result's `outcome` says; else
// "passed" for an exact result; else "unavailable".
std::string probability_guide_card_status(const nlohmann::json& result);

class ProbabilityGuideFamily final : public GuideFamily {
 public:
  ProfileId profile_id() const override;
  // {caseFields {events, inputs, law}, caseRule, checkerVersion 1,
  // operations}, built afresh.
  core::JsonBox guide_format() const override;
  // Every step's rule must be one of the seven ids at version 1.
  Result<void> check_operations(const GuidePlan& plan) const override;
  // The captured snapshot with the case's `inputs` (new local values, a new
  // context version), `events` (new expressions of captured events) and
  // `law` (uniform, or the captured weight cells in either weighted mode)
  // applied, the last two in a new item version and a law change in a
  // further context version; the context keeps only the bindings the
  // changed specification declares, and the input values the case then has
  // are written under `values` once the engine accepts the changed model.
  Result<GuideCase> bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                              GuideComputation& computation) const override;
  // One card per case the step names, each the whole answer of the
  // probability operation on that case's captured item; the lens is
  // "space".
  GuideStep evaluate_case(const StepProposal& step, std::span<const GuideCase> cases, GuideComputation& computation,
                          const GuideCancelCheck& canceled) const override;
  // Always "review_required".
  Result<MathRevision> apply_case(const GuidedCaseApplication& application, const GuideCase& chosen) const override;
};

// The one family object, alive for the whole run.
const GuideFamily* probability_guide_family();

}  // namespace kelvra::app
