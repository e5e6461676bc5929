/*
 * Turns the core comparison of an answer with a reducible equation into a ReducedAnswer: an
 * equivalent pair holds, a differing pair fails and carries a witness report, and other outcomes
 * give none.
 */
#include "app/marking/reduced_answers.h"

#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/marking/document_questions.h"
#include "app/marking/witness_report.h"
#include "app/operations/equation_comparison.h"
#include "core/budget.h"
#include "core/comparison/compare_lines.h"

namespace kelvra::app {

std::optional<ReducedAnswer> judge_answer_by_reduction(const core::ScalarItem& equation,
                                                       const core::ScalarItem& answer) {
  core::ComputationBudget budget = core::start_computation_budget();
  auto compared = core::compare_answer_by_reduction(equation, answer, budget);
  // Two layers are tested: a comparison that failed and one that succeeded without a result both
  // end as none, so the caller cannot tell them apart.
  if (!compared || !*compared) return std::nullopt;
  if (std::holds_alternative<core::line_comparison::Equivalent>(**compared)) return ReducedAnswer{true, std::nullopt};
  const auto* differs = std::get_if<core::line_comparison::Differs>(&**compared);
  if (differs == nullptr) return std::nullopt;
  // The witness as the check of two lines records it.
  OperationRecord record;
  record_refuted_comparison(record, *differs->witness);
  return ReducedAnswer{false, read_witness_report(witness_of(&record), nlohmann::json(), nlohmann::json())};
}

}  // namespace kelvra::app
