/*
 * Runs the totality check on small rules and compares the whole printed JSON, so the outcome, the
 * wording and the presence of an index are checked together. The detail text also shows which
 * route answered, which the outcome alone would hide.
 */
#include "core/sequences/totality.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/sequences/testing/proof_exprs.h"

namespace kelvra::core::totality_test {
namespace {

using namespace test_support::seq;

// Expected both for a polynomial argument and for a recognised geometric rule, since the two share
// one answer.
const char* const kGeneral = R"({"detail":"Every declared term has a rational value under these captured inputs.",)"
                             R"("outcome":"established"})";
// Expected when the general stages gave no proof but each term of a short domain was evaluated.
const char* const kFinite = R"({"detail":"Every term in this finite domain was evaluated exactly.",)"
                            R"("outcome":"established"})";
// Expected when the scanned prefix passes but leaves the rest of the domain open.
const char* const kPrefixOnly =
    R"({"detail":"Totality on the complete domain needs a supported general check.","outcome":"unavailable"})";

// Several rows sit on either side of a limit. 1/(n − 100) breaks down past the 64 scanned terms,
// so it is not refuted, and n^7 has a value everywhere but gets no general proof. 1/(n − 5000) is
// established on 4,096 terms and left open on 4,097. The recurrence 2/a' runs 1, 2, 1, 2 and never
// divides by zero, yet needs its finite domain to be established.
TEST(SequenceTotality, VerdictsByArgumentRecognitionOrScan) {
  const struct {
    const char* name;
    SequenceSpecification spec;
    std::string answer;
  } rows[] = {
      {"n² + 1", explicit_spec(pow(idx(), 2) + 1), kGeneral},
      {"1/(n − 3)", explicit_spec(E(1) / (idx() - 3)),
       R"({"detail":"Division by zero at index 3.","index":3,"outcome":"refuted"})"},
      {"1/(n − 100)", explicit_spec(E(1) / (idx() - 100)), kPrefixOnly},
      {"3·2^n", explicit_spec(3 * pow(2, idx())), kGeneral},
      {"n^7", explicit_spec(pow(idx(), 7)), kPrefixOnly},
      {"k·n without k", explicit_spec(par("k") * idx(), 2),
       R"({"detail":"Give an exact value for k.","index":2,"outcome":"unavailable"})"},
      {"a = a' + a''·n", recurrence_spec({1, 1}, prev(1) + prev(2) * idx()), kGeneral},
      {"a = 2/a' on 1..10", recurrence_spec({1, 2}, E(2) / prev(1), 1, 10), kFinite},
      // 3, 2, 1, then 1/0.
      {"a = 1/(a' − 1) on 1..10", recurrence_spec({3, 2}, E(1) / (prev(1) - 1), 1, 10),
       R"({"detail":"Division by zero at index 4.","index":4,"outcome":"refuted"})"},
      {"a = 1/(a' − 1) without end", recurrence_spec({3, 2}, E(1) / (prev(1) - 1) + prev(2) * 0, 1),
       R"({"detail":"Division by zero at index 4.","index":4,"outcome":"refuted"})"},
      {"terms with 1/0", terms_spec({1, E(1) / 0, 3}, 5),
       R"({"detail":"Division by zero at index 6.","index":6,"outcome":"refuted"})"},
      {"terms", terms_spec({1, E(1) / 2, 3}), kGeneral},
      {"no terms at all", explicit_spec(E(1) / (idx() - idx()), 5, 4), kFinite},
      {"4,096 terms", explicit_spec(E(1) / (idx() - 5000), 0, 4095), kFinite},
      {"4,097 terms", explicit_spec(E(1) / (idx() - 5000), 0, 4096), kPrefixOnly},
      {"undefined at 4,095", explicit_spec(E(1) / (idx() - 4095), 0, 4095),
       R"({"detail":"Division by zero at index 4095.","index":4095,"outcome":"refuted"})"},
  };
  for (const auto& row : rows) {
    // A fresh budget for each row, so that work spent on one rule cannot change the verdict on the
    // next.
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(print_json_value(write_json_value(sequences_check_totality(row.spec, {}, budget))), row.answer)
        << row.name;
  }
}

// n² would be established by the general argument if the check were not canceled. With the flag
// set beforehand that failure is dropped, and the scan meets the cancellation at its first term,
// hence index 0 and "unavailable" rather than "refuted".
TEST(SequenceTotality, ACanceledCheckEndsInTheScan) {
  ComputationBudget budget = start_computation_budget();
  budget.cancel_flag->store(true);
  EXPECT_EQ(print_json_value(write_json_value(sequences_check_totality(explicit_spec(pow(idx(), 2)), {}, budget))),
            R"({"detail":"The calculation was canceled.","index":0,"outcome":"unavailable"})");
}

TEST(SequenceTotality, EarlierTermVariablesInSlotOrder) {
  const auto variables = sequences_earlier_term_variables(3);
  ASSERT_EQ(variables.size(), 3u);
  // Slots are written as plain numbers: the earlier terms take 1, 2 and 3 in that order, so a
  // shift of the first slot fails here.
  for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(variables[j], proof_polynomial_variable(j + 1));
  EXPECT_TRUE(sequences_earlier_term_variables(0).empty());
}

}  // namespace
}  // namespace kelvra::core::totality_test
