#pragma once

// The guide family of one integer investigation item
// ("integer-number-theory-v1"): divisibility, divisors and multiples,
// division with remainder, residues and modular arithmetic, linear
// congruences and integer claims. A proposed case may change only the local
// input values of the captured integer context, in a new context version
// inside the case; every step runs one registered integer operation on the
// captured item. A case is never applied here: the person reviews integer
// changes in the notebook.

#include <span>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/guides/guide_family.h"
#include "app/json/guide_json.h"

namespace kelvra::app {

// The operations list of the integer definitions: the twelve operation ids
// in catalogue order, each {id, version 1, arguments} with the arguments the
// integers foundation describes for it.
core::JsonBox collect_integer_operation_entries();

class IntegerGuideFamily final : public GuideFamily {
 public:
  ProfileId profile_id() const override;
  // {caseFields {inputs}, caseRule, checkerVersion 1, operations}, built
  // afresh.
  core::JsonBox guide_format() const override;
  // Every step's rule must be one of the twelve ids at version 1.
  Result<void> check_operations(const GuidePlan& plan) const override;
  // The captured snapshot, or with `values` {inputs} the snapshot with those
  // local inputs replaced in a new version of the captured context.
  Result<GuideCase> bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                              GuideComputation& computation) const override;
  // One card per case the step names, each the whole answer of the integer
  // operation on that case's captured item; the lens is "numbers".
  GuideStep evaluate_case(const StepProposal& step, std::span<const GuideCase> cases, GuideComputation& computation,
                          const GuideCancelCheck& canceled) const override;
  // Always "review_required".
  Result<MathRevision> apply_case(const GuidedCaseApplication& application, const GuideCase& chosen) const override;
};

// The one family object, alive for the whole run.
const GuideFamily* integer_guide_family();

}  // namespace kelvra::app
