#include "core/integers/primality.h"

#include <string>
#include <utility>

#include "core/integers/integer_records.h"
#include "core/json/member.h"

namespace kelvra::core {

MathOutcome<bool> integers_take_trial(ComputationBudget& budget) {
  // Trials are the integer loop that checks at every step, and reading the
  // clock cost three times the division itself: the deadline is read on the
  // trials of check_computation_budget_at_tick, the cancel flag on every one.
  if (auto charged = count_integer_operations_at_tick(budget, kTrialDivisionCharge, budget.candidates + 1); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  if (budget.candidates >= kBudgetCandidateLimit) return false;
  ++budget.candidates;
  return true;
}

MathOutcome<nlohmann::json> integers_primality(const mpz_class& n, ComputationBudget& budget) {
  if (n < 2) {
    return mark_integer_result_exact(
        "primality", json_object_of("classification", "neither", "input", n.get_str(), "detail",
                                    "Primality is defined here for positive integers at least two."));
  }
  // Candidates stay machine words: the shared candidate limit stops every
  // search before d passes 2·100,000 + 1, so d·d stays far inside 64 bits.
  unsigned long d = 2;
  while (true) {
    if (mpz_cmp_ui(n.get_mpz_t(), d * d) < 0) {
      return mark_integer_result_exact(
          "primality",
          json_object_of("classification", "prime", "input", n.get_str(), "certificate",
                         json_object_of("rule", "trial-division-v1", "excludedBelow", std::to_string(d), "complete",
                                        true)));
    }
    auto trial = integers_take_trial(budget);
    if (!trial) return std::unexpected(std::move(trial.error()));
    if (!*trial) {
      return json_object_of("kind", "primality", "status", "partial", "classification", "unresolved", "input",
                            n.get_str(), "certificate",
                            json_object_of("rule", "trial-division-v1", "excludedBelow", std::to_string(d),
                                           "complete", false));
    }
    if (mpz_divisible_ui_p(n.get_mpz_t(), d) != 0) {
      mpz_class quotient;
      mpz_divexact_ui(quotient.get_mpz_t(), n.get_mpz_t(), d);
      std::string divisor = std::to_string(d);
      return mark_integer_result_exact(
          "primality", json_object_of("classification", "composite", "input", n.get_str(), "divisor", divisor,
                                      "certificate",
                                      json_object_of("rule", "proper-factor-v1", "factor", divisor, "quotient",
                                                     quotient.get_str())));
    }
    d = integers_next_candidate(d);
  }
}

}  // namespace kelvra::core
