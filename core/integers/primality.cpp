/*
 * Classifies an integer by trial division with 2 and then the odd numbers, and records evidence
 * for the answer. Each division first asks the budget for a trial, and the count of trials lives
 * in that budget, so several searches can draw on one allowance. Running out of trials gives an
 * unresolved record, while a failed charge, such as a canceled calculation, ends the search with
 * an error.
 */
#include "core/integers/primality.h"

#include <string>
#include <utility>

#include "core/integers/integer_records.h"

namespace kelvra::core {

MathOutcome<bool> integers_take_trial(ComputationBudget& budget) {
  // Trials are the integer loop that checks at every step, and reading the
  // clock cost three times the division itself: the deadline is read on the
  // trials of check_computation_budget_at_tick, the cancel flag on every one.
  if (auto charged = count_integer_operations_at_tick(budget, kTrialDivisionCharge, budget.candidates + 1); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  // False is a normal answer, kept apart from the error above: the caller reports what it has
  // excluded so far instead of failing.
  if (budget.candidates >= kBudgetCandidateLimit) return false;
  ++budget.candidates;
  return true;
}

const JsonRecord<PrimalityCertificate>& json_record(JsonType<PrimalityCertificate>) {
  using C = PrimalityCertificate;
  static const JsonRecord<C> record("PrimalityCertificate", JsonUnknownKeys::Skip,
                                    {json_field<&C::rule>("rule"),
                                     json_field<&C::excluded_below>("excludedBelow", kJsonLeftOutWhenAbsent),
                                     json_field<&C::complete>("complete", kJsonLeftOutWhenAbsent),
                                     json_field<&C::factor>("factor", kJsonLeftOutWhenAbsent),
                                     json_field<&C::quotient>("quotient", kJsonLeftOutWhenAbsent)});
  return record;
}

const JsonRecord<PrimalityRecord>& json_record(JsonType<PrimalityRecord>) {
  using P = PrimalityRecord;
  // The optional members vanish from the JSON when unset, so a prime shows no divisor and a
  // composite no detail.
  static const JsonRecord<P> record("PrimalityRecord", JsonUnknownKeys::Skip,
                                    {json_field<&P::kind>("kind"), json_field<&P::status>("status"),
                                     json_field<&P::classification>("classification"),
                                     json_field<&P::input>("input"),
                                     json_field<&P::detail>("detail", kJsonLeftOutWhenAbsent),
                                     json_field<&P::divisor>("divisor", kJsonLeftOutWhenAbsent),
                                     json_field<&P::certificate>("certificate", kJsonLeftOutWhenAbsent)});
  return record;
}

MathOutcome<PrimalityRecord> integers_primality(const mpz_class& n, ComputationBudget& budget) {
  PrimalityRecord record;
  record.input = n.get_str();
  // Answered before the budget is touched, so these inputs succeed even when no trials are left.
  if (n < 2) {
    record.classification = "neither";
    record.detail = "Primality is defined here for positive integers at least two.";
    return record;
  }
  // Candidates stay machine words: the shared candidate limit stops every
  // search before d passes 2·100,000 + 1, so d·d stays far inside 64 bits.
  unsigned long d = 2;
  while (true) {
    // A composite n has a factor no larger than its square root, so once d * d exceeds n the
    // search is complete. The test is strict because a square still needs its root tried: 9 is not
    // below 3 * 3, and 3 then divides it. It also precedes the charge, so 2 and 3 are proved
    // without a trial.
    if (mpz_cmp_ui(n.get_mpz_t(), d * d) < 0) {
      record.classification = "prime";
      record.certificate = PrimalityCertificate{"trial-division-v1", std::to_string(d), true, {}, {}};
      return record;
    }
    auto trial = integers_take_trial(budget);
    if (!trial) return std::unexpected(std::move(trial.error()));
    if (!*trial) {
      record.status = "partial";
      record.classification = "unresolved";
      // Here d itself was not tried, so the bound means that the candidates below d were excluded
      // and nothing more.
      record.certificate = PrimalityCertificate{"trial-division-v1", std::to_string(d), false, {}, {}};
      return record;
    }
    if (mpz_divisible_ui_p(n.get_mpz_t(), d) != 0) {
      mpz_class quotient;
      // Exact division is valid only because divisibility was just established. Since d * d is at
      // most n, the quotient is at least d, and both factors are proper: 91 gives 7 and 13.
      mpz_divexact_ui(quotient.get_mpz_t(), n.get_mpz_t(), d);
      std::string divisor = std::to_string(d);
      record.classification = "composite";
      // The certificate copies the divisor text, so it has to be built before the string is moved
      // into the record.
      record.certificate = PrimalityCertificate{"proper-factor-v1", {}, {}, divisor, quotient.get_str()};
      record.divisor = std::move(divisor);
      return record;
    }
    d = integers_next_candidate(d);
  }
}

}  // namespace kelvra::core
