#pragma once

// The guide family of one data item ("finite-data-v1"): quality,
// frequencies, summaries, histograms, group summaries, pairs, model
// comparisons and claims on the captured observations. The observations
// never change inside a guide: a case may only change the analysis recipe
// and the columns an analysis reads, and every step runs one data operation
// on the case's captured item. A case is never applied here: a recipe is
// applied through its data item.

#include <span>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/guides/guide_family.h"
#include "app/json/guide_json.h"

namespace kelvra::app {

class DataGuideFamily final : public GuideFamily {
 public:
  ProfileId profile_id() const override;
  // {arguments, caseFields, caseRule, checkerVersion 1, operations (the
  // eight ids at version 1)}, built afresh.
  core::JsonBox guide_format() const override;
  // Every step's rule must be one of the eight ids at version 1.
  Result<void> check_operations(const GuidePlan& plan) const override;
  // The captured snapshot with the case's values, which may name only the
  // seven case fields, under `caseArguments`; the label is "Captured
  // observations" for "current", else "Recipe <id>".
  Result<GuideCase> bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                              GuideComputation& computation) const override;
  // One card per case the step names, each the whole answer of the data
  // operation on the case's captured item: the step's arguments, the
  // captured recipe when they give none, the case's fields over both, and
  // for a model comparison the captured model mapping; the lens is
  // "distribution".
  GuideStep evaluate_case(const StepProposal& step, std::span<const GuideCase> cases, GuideComputation& computation,
                          const GuideCancelCheck& canceled) const override;
  // Always "data_recipe_required".
  Result<MathRevision> apply_case(const GuidedCaseApplication& application, const GuideCase& chosen) const override;
};

// "refuted" when the operation's `result` has the status "refuted", else
// "passed".
std::string data_guide_card_status(const nlohmann::json& result);

// The one family object, alive for the whole run.
const GuideFamily* data_guide_family();

}  // namespace kelvra::app
