#pragma once

// Test support for the guide families whose steps run one operation per
// case: a step and a plan built in one line, and the refusals every such
// step meets (each a table row), the 33rd unit of work and a cancellation.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/guides/guide_family.h"
#include "app/json/guide_json.h"

namespace kelvra::app::testing {

inline StepProposal guide_step_of(std::string rule_id, std::vector<std::string> case_ids,
                                  nlohmann::json arguments = nlohmann::json::object()) {
  return StepProposal{"step1", "Step", "Why.",
                      Operation{std::move(rule_id), 1, std::move(case_ids), std::move(arguments)}};
}

inline GuidePlan guide_plan_of(std::vector<StepProposal> steps) {
  GuidePlan plan;
  plan.version = 1;
  plan.steps = std::move(steps);
  return plan;
}

// One step that stops at a refusal: the cards made before it, the step
// "unavailable" with the refusal as its diagnostic.
struct GuideStepRefusal {
  const char* name;
  StepProposal step;
  std::vector<GuideCase> cases;
  std::size_t cards;
  AppError error;
};

inline void expect_guide_step_refusals(const GuideFamily& family, GuideComputation& computation,
                                       const std::vector<GuideStepRefusal>& table) {
  for (const GuideStepRefusal& row : table) {
    SCOPED_TRACE(row.name);
    const GuideStep step = family.evaluate_case(row.step, row.cases, computation, [] { return false; });
    EXPECT_EQ(step.cards.size(), row.cards);
    EXPECT_EQ(step.status, "unavailable");
    EXPECT_EQ(step.diagnostic, row.error);
  }
}

// `step` names one case; `cases` binds it. With 31 units spent the step's
// case is run once and not a second time; a canceled check runs none.
inline void expect_guide_step_limits(const GuideFamily& family, GuideComputation& computation, StepProposal step,
                                     const std::vector<GuideCase>& cases) {
  step.operation.case_ids.push_back(step.operation.case_ids.front());
  computation.work_count = 31;
  const GuideStep limited = family.evaluate_case(step, cases, computation, [] { return false; });
  EXPECT_EQ(limited.cards.size(), 1u);
  EXPECT_EQ(limited.status, "unavailable");
  EXPECT_EQ(limited.diagnostic,
            new_app_error("guide_computation_limit", "This guide exceeds the bounded computation allowance."));

  computation.work_count = 0;
  const GuideStep stopped = family.evaluate_case(step, cases, computation, [] { return true; });
  EXPECT_TRUE(stopped.cards.empty());
  EXPECT_EQ(stopped.status, "unavailable");
  EXPECT_EQ(stopped.diagnostic, new_app_error("canceled", "Guide checking stopped."));
  EXPECT_EQ(computation.work_count, 0u);
}

}  // namespace kelvra::app::testing
