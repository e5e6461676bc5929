#pragma once

// Test support for the guide families whose steps run one operation per
// case: a step and a plan built in one line, and the refusals every such
// step meets (each a table row), the 33rd unit of work and a cancellation.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/guides/guide_family.h"
#include "app/json/guide_json.h"

namespace kelvra::app::testing {

StepProposal guide_step_of(std::string rule_id, std::vector<std::string> case_ids, nlohmann::json arguments);
// With the arguments an empty object.
StepProposal guide_step_of(std::string rule_id, std::vector<std::string> case_ids);

GuidePlan guide_plan_of(std::vector<StepProposal> steps);

// One step that stops at a refusal: the cards made before it, the step
// "unavailable" with the refusal as its diagnostic.
struct GuideStepRefusal {
  const char* name;
  StepProposal step;
  std::vector<GuideCase> cases;
  std::size_t cards;
  AppError error;
};

void expect_guide_step_refusals(const GuideFamily& family, GuideComputation& computation,
                                const std::vector<GuideStepRefusal>& table);

// `step` names one case; `cases` binds it. With 31 units spent the step's
// case is run once and not a second time; a canceled check runs none.
void expect_guide_step_limits(const GuideFamily& family, GuideComputation& computation, StepProposal step,
                              const std::vector<GuideCase>& cases);

}  // namespace kelvra::app::testing
