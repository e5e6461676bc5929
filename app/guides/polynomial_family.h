#pragma once

// The guide family of the notebook's current mathematics in the
// polynomial-v1 notation: one definition p(x) of degree at most two with the
// parameter c, over the real or the complex numbers, optionally evaluated at
// one exact argument. A case chooses c, the domain and the evaluation
// argument; a step applies one rule of the rules document to one to three
// cases, each rule a fixed list of checking primitives. Applying a case
// writes its c, domain and argument into the current mathematics, once the
// case's analysis is seen to still hold.

#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <vector>

#include "app/errors.h"
#include "app/guides/guide_family.h"
#include "app/json/guide_json.h"
#include "app/json/guide_snapshot_json.h"

namespace kelvra::app {

// The longest mathematical argument a step may carry, in characters: the
// polynomial reader reads no longer line.
inline constexpr std::size_t kPolynomialArgumentMaxChars = 1024;

class PolynomialGuideFamily final : public GuideFamily {
 public:
  ProfileId profile_id() const override;
  core::JsonBox guide_format() const override;
  Result<void> check_operations(const GuidePlan& plan) const override;
  Result<GuideCase> bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                              GuideComputation& computation) const override;
  GuideStep evaluate_case(const StepProposal& step, std::span<const GuideCase> cases, GuideComputation& computation,
                          const GuideCancelCheck& canceled) const override;
  // The current revision with the case's c, domain and evaluation argument.
  Result<MathRevision> apply_case(const GuidedCaseApplication& application, const GuideCase& chosen) const override;
};

// The one family object, alive for the whole run.
const GuideFamily* polynomial_guide_family();

// A copy of the rule the operation names at its version, or
// "invalid_guide_format".
Result<nlohmann::json> polynomial_find_rule(const Operation& operation);

// The bound case of each id, in the order of the ids.
Result<std::vector<const GuideCase*>> select_step_cases(std::span<const std::string> case_ids,
                                                        std::span<const GuideCase> cases);

// The case's snapshot as a record; "invalid_data" when it does not read
// (also for a case whose analysis failed, which keeps its revision alone).
Result<Snapshot> read_case_snapshot(const GuideCase& guide_case);

}  // namespace kelvra::app
