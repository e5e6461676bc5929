/*
 * Checks which definitions are recognised as geometric progressions and what first term and ratio
 * they yield. A table runs explicit rules, recurrences and a list of terms through
 * sequences_recognise_geometric, each with either the exact form or the exact refusal. A second
 * test looks at the collected bases and their order, and at errors that must come through
 * unchanged.
 */
#include "core/sequences/geometric_progression.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/budget.h"
#include "core/sequences/testing/proof_exprs.h"

namespace kelvra::core::geometric_progression_test {
namespace {

using namespace test_support::seq;

// Exact rationals keep the comparisons free of rounding. value() throws if the division fails, so
// a bad constant cannot slip into a row.
BoundedRational q(std::int64_t numerator, std::int64_t denominator = 1) {
  return rational_divide(rational_from_integer(numerator), rational_from_integer(denominator)).value();
}

// A row with a form expects success and its message stays unused; a row without one expects that
// message.
struct Row {
  const char* name;
  SequenceSpecification spec;
  std::optional<GeometricForm> form;
  std::string_view message{};  // check_unavailable, when no form
};

TEST(GeometricRecognition, FormsAndRefusals) {
  const std::string_view first_order = "Use a first-order geometric progression for this rule.";
  const std::string_view none = "No admitted geometric form was established.";
  const std::string_view not_geometric = "This recurrence is not a geometric progression.";
  // The expected first term is the rule's value at the first index: 5·(1/2)^(0 + 2) = 5/4, and
  // 2^n/3 − 2^n from index 2 gives 4/3 − 4 = −8/3.
  const Row rows[] = {
      {"3·2^n from 0", explicit_spec(3 * pow(2, idx())), GeometricForm{q(3), q(2)}},
      {"3·2^n from 1", explicit_spec(3 * pow(2, idx()), 1), GeometricForm{q(6), q(2)}},
      {"5·(1/2)^(n+2)", explicit_spec(5 * pow(frac(1, 2), idx() + 2)), GeometricForm{q(5, 4), q(1, 2)}},
      {"2^n/3 - 2^n", explicit_spec(pow(2, idx()) / 3 - pow(2, idx()), 2), GeometricForm{q(-8, 3), q(2)}},
      {"2^n + 1", explicit_spec(pow(2, idx()) + 1), std::nullopt, none},
      {"7", explicit_spec(7), std::nullopt, none},
      {"1^n·4", explicit_spec(pow(1, idx()) * 4), GeometricForm{q(4), q(1)}},
      {"n^n·2^n", explicit_spec(pow(idx(), idx()) * pow(2, idx())), std::nullopt, none},
      {"3^n·2^n", explicit_spec(pow(3, idx()) * pow(2, idx())), std::nullopt, none},
      {"a = 3a', a_0 = 2", recurrence_spec({2}, 3 * prev(1)), GeometricForm{q(2), q(3)}},
      {"a = a'/2, a_4 = 8", recurrence_spec({8}, prev(1) / 2, 4), GeometricForm{q(8), q(1, 2)}},
      {"a = 0·a'", recurrence_spec({5}, 0 * prev(1)), GeometricForm{q(5), q(0)}},
      {"a = a' + 1", recurrence_spec({5}, prev(1) + 1), std::nullopt, not_geometric},
      {"a = n·a'", recurrence_spec({1}, idx() * prev(1), 1), std::nullopt, not_geometric},
      {"two seeds", recurrence_spec({1, 2}, 2 * prev(1)), std::nullopt, first_order},
      {"terms", terms_spec({1, 2, 4}), std::nullopt, first_order},
  };
  for (const Row& row : rows) {
    ComputationBudget budget = start_computation_budget();
    SequenceMeter meter(budget);
    const auto form = sequences_recognise_geometric(row.spec, {}, meter);
    if (row.form) {
      // This must be an assertion that stops the test, because the next lines dereference the
      // form.
      ASSERT_TRUE(form) << row.name << ": " << form.error();
      EXPECT_EQ(form->initial, row.form->initial) << row.name;
      EXPECT_EQ(form->ratio, row.form->ratio) << row.name;
    } else {
      // An unexpected success becomes a default error and so differs from the refusal the row asks
      // for.
      EXPECT_EQ(form ? MathError{} : form.error(), (MathError{"check_unavailable", std::string(row.message)}))
          << row.name;
    }
  }
}

TEST(GeometricRecognition, BasesInPreOrderAndFailuresPassedOn) {
  ComputationBudget budget = start_computation_budget();
  SequenceMeter meter(budget);
  // Outer powers first; a power with a constant exponent adds nothing, nor
  // one whose exponent cannot be read (n + 7^n has no base to read 7^n
  // with); the base of n^n is its value at index 0.
  const E rule = pow(pow(3, idx()), 2) * pow(idx(), idx()) + pow(5, idx() + pow(7, idx())) + pow(11, 2);
  // 3 comes from inside the outer square, whose constant exponent adds nothing; 0 is n at index 0;
  // 7 is found within the exponent of the skipped 5.
  EXPECT_EQ(sequences_collect_geometric_bases(rule.x, {}, meter),
            (std::vector<BoundedRational>{q(3), q(0), q(7)}));
  // A base that cannot be evaluated adds nothing and raises nothing.
  EXPECT_TRUE(sequences_collect_geometric_bases(pow(E(1) / idx(), idx()).x, {}, meter).empty());

  // The initial term's and the rule's failures come back unchanged.
  EXPECT_EQ(sequences_recognise_geometric(recurrence_spec({E(1) / 0}, 2 * prev(1)), {}, meter).error().code,
            "undefined_expression");
  // With one seed only the nearest earlier term is available, and prev(2) asks for the one before
  // it.
  EXPECT_EQ(sequences_recognise_geometric(recurrence_spec({1}, prev(2)), {}, meter).error().message,
            "Supply a candidate for every previous term.");
}

}  // namespace
}  // namespace kelvra::core::geometric_progression_test
