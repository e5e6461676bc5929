#include "app/testing/guide_steps.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

StepProposal guide_step_of(std::string rule_id, std::vector<std::string> case_ids, nlohmann::json arguments) {
  return StepProposal{"step1", "Step", "Why.",
                      Operation{std::move(rule_id), 1, std::move(case_ids), std::move(arguments)}};
}

GuidePlan guide_plan_of(std::vector<StepProposal> steps) {
  GuidePlan plan;
  plan.version = 1;
  plan.steps = std::move(steps);
  return plan;
}

void expect_guide_step_refusals(const GuideFamily& family, GuideComputation& computation,
                                const std::vector<GuideStepRefusal>& table) {
  for (const GuideStepRefusal& row : table) {
    SCOPED_TRACE(row.name);
    const GuideStep step = family.evaluate_case(row.step, row.cases, computation, [] { return false; });
    EXPECT_EQ(step.cards.size(), row.cards);
    EXPECT_EQ(step.status, "unavailable");
    EXPECT_EQ(step.diagnostic, row.error);
  }
}

void expect_guide_step_limits(const GuideFamily& family, GuideComputation& computation, StepProposal step,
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

StepProposal guide_step_of(std::string rule_id, std::vector<std::string> case_ids) {
  return guide_step_of(std::move(rule_id), std::move(case_ids), nlohmann::json::object());
}

}  // namespace kelvra::app::testing
