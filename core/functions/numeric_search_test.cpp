/*
 * Checks the numerical search through its three public functions, using small bodies whose roots
 * and poles are known in advance. Tables of cases drive the successful searches and the rejected
 * inputs: each row starts a new budget, and answers are read back from the boxed JSON. Separate
 * tests push the search into its candidate and evaluation caps, cancel it, and call the residual
 * function directly with counters at or just below their limits. Several expectations rest on
 * where the 1,025 scan points fall, so a different cell count can change what a case exercises.
 */
#include "core/functions/numeric_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/functions/function_expr_json.h"
#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/numeric_domains.h"

namespace kelvra::core::numeric_search_test {
namespace {

using namespace kelvra::core::testing;

// Both sentences are spelled out here, so a change of wording in the search fails these tests.
constexpr const char* kCompleteness = "Candidates from a bounded numerical search. Completeness is unavailable.";
constexpr const char* kCoveragePartial = "The search budget was reached; coverage is partial.";

// The argument is named x, so bodies must use that symbol. The domain defaults to all reals, which
// leaves a pole to be noticed by the body's evaluation alone.
FunctionSpec spec_of(FunctionExpr body, RealDomain domain = fx_all_reals()) {
  return FunctionSpec{"real-function", "f", "x", std::move(body), std::move(domain), fx_all_reals()};
}
// Changes and returns its by-value parameter, so a caller's named domain stays as it was.
RealDomain without(RealDomain domain, std::int64_t point) {
  domain.excluded_points.push_back(fx_num(point));
  return domain;
}

// Keeps the order of the answer, so position i can be compared with expected root i.
std::vector<double> inputs_of(const nlohmann::json& result) {
  std::vector<double> inputs;
  for (const auto& candidate : result.at("candidates")) inputs.push_back(candidate.at("input").get<double>());
  return inputs;
}

// One search that must succeed. Expected inputs stand in the order the scan finds them, from left
// to right; an evaluation count left empty is not checked.
struct SearchCase {
  const char* name;
  FunctionSpec spec;
  FunctionBindings parameters;
  FunctionExpr target;
  RealDomain window;
  std::vector<double> expected_inputs;  // each matched within 1e-8
  // The scan alone costs one evaluation per scan point; more means a bisection ran.
  std::optional<std::uint64_t> expected_evaluations = std::nullopt;
};

TEST(FunctionsSearchCandidates, FindsTheZerosItCanScreen) {
  const FunctionExpr x = fx_sym("x");
  // The windows are chosen for where the scan points land. On [-1, 2] the points i = 341 and 342
  // are about -0.00098 and 0.00195, so 1/x shows a sign change that the enclosure must refuse. On
  // [-1, 1] point 512 is the pole itself, has no value and clears the left neighbour. On [-1, 1/2]
  // the point nearest 0 is about 0.00049, whose square of about 2.4e-7 is above the 1e-9
  // tolerance, and x² offers no sign change.
  const SearchCase cases[] = {
      {"x squared is 2 on [0, 4]", spec_of(fx_ipow(x, 2)), {}, fx_num(2), fx_closed_domain(0, 4), {std::sqrt(2.0)}},
      {"a parameter scales the body",
       spec_of(fx_mul(fx_sym("a"), x)),
       {{"a", fx_num(3)}},
       fx_num(1),
       fx_closed_domain(0, 3),
       {1.0 / 3}},
      {"a root on a scan point is recorded once", spec_of(x), {}, fx_num(0), fx_closed_domain(-1, 1), {0.0}},
      {"1/x changes sign across its pole: not bisected",
       spec_of(fx_div(fx_num(1), x), fx_reals_without(0)),
       {},
       fx_num(0),
       fx_closed_domain(-1, 2),
       {},
       kSearchScanCells + 1},
      {"the pole on a scan point hides the sign change",
       spec_of(fx_div(fx_num(1), x), fx_reals_without(0)),
       {},
       fx_num(0),
       fx_closed_domain(-1, 1),
       {},
       kSearchScanCells + 1},
      {"a tangent zero between scan points is missed",
       spec_of(fx_ipow(x, 2)),
       {},
       fx_num(0),
       domain_single_interval(fx_num(-1), fx_frac("1", "2"), true, true),
       {}},
      {"a zero on a point the window excludes is dropped",
       spec_of(x),
       {},
       fx_num(0),
       without(fx_closed_domain(-1, 1), 0),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto budget = start_computation_budget();
    auto result = functions_search_candidates(c.spec, c.parameters, c.target, c.window, budget);
    ASSERT_TRUE(result.has_value()) << result.error();
    const auto inputs = inputs_of(*result);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(inputs.size(), c.expected_inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      EXPECT_NEAR(inputs[i], c.expected_inputs[i], 1e-8);
      EXPECT_LE(std::fabs((*result)->at("candidates")[i].at("residual").get<double>()), kSearchResidualTolerance);
    }
    // 1,025 evaluations prove that the sign change of 1/x was never bisected; an empty candidate
    // list alone would not.
    if (c.expected_evaluations) {
      EXPECT_EQ((*result)->at("evaluations").get<std::uint64_t>(), *c.expected_evaluations);
    }
    EXPECT_FALSE((*result)->at("partial").get<bool>());
    EXPECT_EQ((*result)->at("diagnostic"), kCompleteness);
  }
}

TEST(FunctionsSearchCandidates, ResultObjectStatesWhatWasSearched) {
  auto budget = start_computation_budget();
  const RealDomain window = fx_closed_domain(0, 4);
  auto result = functions_search_candidates(spec_of(fx_ipow(fx_sym("x"), 2)), {}, fx_num(2), window, budget);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ((*result)->at("kind"), "numericalCandidates");
  EXPECT_EQ((*result)->at("complete"), false);
  // The window comes back as the domain that was passed in, in its wire form, not as the two
  // evaluated bounds.
  EXPECT_EQ((*result)->at("window"), wire_write_real_domain_value(window));
  EXPECT_EQ((*result)->at("algorithm"), "1024-cell scan with continuity-screened bisection");
  EXPECT_EQ((*result)->at("inputTolerance"), 1e-10);
  EXPECT_EQ((*result)->at("residualTolerance"), 1e-9);
  const auto evaluations = (*result)->at("evaluations").get<std::uint64_t>();
  // The root of x² = 2 lies inside one cell, so the count is 1,025 scan points plus 1 to 48
  // midpoints. Here 27 midpoints are needed, which gives 1,052.
  EXPECT_GT(evaluations, kSearchScanCells + 1);
  EXPECT_LE(evaluations, kSearchScanCells + 1 + kSearchBisectionStepLimit);
  EXPECT_GT((*result)->at("nodeVisits").get<std::uint64_t>(), evaluations);
  // Generic JSON value: keys in byte-wise order.
  EXPECT_EQ((*result)->dump().substr(0, 14), R"({"algorithm":")");
}

TEST(FunctionsSearchCandidates, CapsEndTheScanAsPartial) {
  const FunctionExpr x = fx_sym("x");
  {
    SCOPED_TRACE("sin x = 0 with more zeros than the candidate cap");
    auto budget = start_computation_budget();
    // The zeros are the multiples of pi, and 300 / pi is about 95.5, so the window holds 96 of
    // them and the cap of 64 stops the scan near 198. Points are about 0.29 apart, far less than
    // pi, so no cell holds two zeros.
    auto result =
        functions_search_candidates(spec_of(fx_call("sin", x)), {}, fx_num(0), fx_closed_domain(0, 300), budget);
    ASSERT_TRUE(result.has_value()) << result.error();
    const auto inputs = inputs_of(*result);
    ASSERT_EQ(inputs.size(), kSearchCandidateLimit);
    const double pi = std::acos(-1.0);
    // Candidate k must be k times pi: this also shows that no zero was skipped or recorded twice
    // before the cap.
    for (std::size_t k = 0; k < inputs.size(); ++k) EXPECT_NEAR(inputs[k], static_cast<double>(k) * pi, 1e-8);
    EXPECT_TRUE((*result)->at("partial").get<bool>());
    EXPECT_EQ((*result)->at("diagnostic"), kCoveragePartial);
    EXPECT_EQ((*result)->at("complete"), false);
  }
  {
    // Near each root of 10^15 sin x the residual jumps past the tolerance
    // between neighbouring doubles, so every bisection runs its full length.
    SCOPED_TRACE("bisections that never meet a zero exhaust the evaluations");
    // A full bisection costs 48 evaluations, so at most 170 fit into the 8,192 allowed, while the
    // window holds 954 roots. Cells are about 2.93 wide, less than pi, so a cell holds at most one
    // root and most cells show a sign change.
    auto budget = start_computation_budget();
    auto result = functions_search_candidates(spec_of(fx_mul(fx_num(1'000'000'000'000'000), fx_call("sin", x))), {},
                                              fx_num(0), fx_closed_domain(1, 3000), budget);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_TRUE((*result)->at("candidates").empty());
    // Equality holds because the call that meets the cap is refused before it is counted.
    EXPECT_EQ((*result)->at("evaluations").get<std::uint64_t>(), kSearchEvaluationLimit);
    EXPECT_TRUE((*result)->at("partial").get<bool>());
    EXPECT_EQ((*result)->at("diagnostic"), kCoveragePartial);
  }
}

// One search that must fail. There is no function field because the rows share the body x, which
// is valid on all reals, so the failure has to come from the other inputs.
struct FailureCase {
  const char* name;
  FunctionBindings parameters;
  FunctionExpr target;
  RealDomain window;
  MathError expected;
};

TEST(FunctionsSearchCandidates, RejectsWindowsAndInputsItCannotUse) {
  // Both window errors carry the same code and differ only in their sentence, so the rows compare
  // whole errors to tell which check refused the window.
  const MathError one_window{"window_required", "Choose one finite input window."};
  const MathError bounds{"window_required", "Choose increasing finite bounds within ±10¹²."};
  // Each interval is valid and they do not overlap, so the domain passes validation and reaches
  // the check for a single interval.
  RealDomain two_intervals = fx_closed_domain(0, 1);
  two_intervals.intervals.push_back(fx_closed_domain(2, 3).intervals.front());
  // The closed window [5, 5] is a valid domain but fails the strict lower < upper test. The bounds
  // of 2·10¹² are in order and fail only on size, once at each end.
  const FailureCase cases[] = {
      {"two intervals", {}, fx_num(0), two_intervals, one_window},
      {"an unbounded interval", {}, fx_num(0), fx_domain_from(0), one_window},
      {"a single point", {}, fx_num(0), fx_closed_domain(5, 5), bounds},
      {"an upper bound past the limit", {}, fx_num(0), fx_closed_domain(0, 2'000'000'000'000), bounds},
      {"a lower bound past the limit", {}, fx_num(0), fx_closed_domain(-2'000'000'000'000, 0), bounds},
      {"an unbound symbol in the target",
       {},
       fx_sym("c"),
       fx_closed_domain(0, 1),
       {"missing_input", "Supply every numerical input."}},
      {"a parameter dividing by zero",
       {{"a", fx_div(fx_num(1), fx_num(0))}},
       fx_num(0),
       fx_closed_domain(0, 1),
       {"undefined_expression", "The divisor is zero."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto budget = start_computation_budget();
    // The body never uses the parameter a, yet its zero divisor still fails the search, because
    // parameters are evaluated before the scan whether or not they are used.
    auto result = functions_search_candidates(spec_of(fx_sym("x")), c.parameters, c.target, c.window, budget);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.expected);
  }
  // Bounds of exactly ±10^12 are accepted.
  auto budget = start_computation_budget();
  // The limit test uses >, so a bound equal to the limit passes.
  EXPECT_TRUE(functions_search_candidates(spec_of(fx_sym("x")), {}, fx_num(0),
                                          fx_closed_domain(-1'000'000'000'000, 1'000'000'000'000), budget)
                  .has_value());
}

TEST(FunctionsSearchCandidates, WindowCheckAndBudgetComeFirst) {
  auto budget = start_computation_budget();
  // The half-open interval from 1 to 1 holds no point. The code invalid_domain, not
  // window_required, shows that domain validation runs before the comparison of bounds.
  auto empty = functions_search_candidates(spec_of(fx_sym("x")), {}, fx_num(0),
                                           domain_single_interval(fx_num(1), fx_num(1), true, false), budget);
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().code, "invalid_domain");

  auto canceled = start_computation_budget();
  // Set before the call, so the search must notice the flag itself and fail instead of answering
  // with partial true.
  canceled.cancel_flag->store(true);
  auto result = functions_search_candidates(spec_of(fx_sym("x")), {}, fx_num(0), fx_closed_domain(0, 1), canceled);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, "canceled");
}

TEST(FunctionsSearchResidual, ValueNothingOrLimit) {
  const FunctionExpr x = fx_sym("x");
  const FunctionSpec square = spec_of(fx_ipow(x, 2), fx_closed_domain(0, 4));
  const FunctionSpec reciprocal = spec_of(fx_div(fx_num(1), x));
  auto budget = start_computation_budget();
  // The extra entry a is there to show that a call sets x and leaves other bindings alone.
  NumericBindings bindings{{"a", 7}};
  std::uint64_t visits = 0;
  std::uint64_t evaluations = 0;

  // At x = 3 with target 2 the residual is 3² - 2 = 7.
  auto inside = functions_search_residual(square, bindings, 3, 2, visits, evaluations, budget);
  ASSERT_TRUE(inside.has_value()) << inside.error();
  EXPECT_EQ(*inside, std::optional<double>{7.0});
  EXPECT_EQ(bindings, (NumericBindings{{"a", 7}, {"x", 3}}));
  EXPECT_EQ(evaluations, 1U);
  EXPECT_GT(visits, 0U);

  // Outside the declared domain and undefined in the body: nothing, yet counted.
  auto outside = functions_search_residual(square, bindings, 5, 2, visits, evaluations, budget);
  ASSERT_TRUE(outside.has_value()) << outside.error();
  EXPECT_FALSE(outside->has_value());
  // The domain of this function is all reals, so 0 passes the domain test and it is the division
  // in the body that yields no value.
  auto undefined = functions_search_residual(reciprocal, bindings, 0, 2, visits, evaluations, budget);
  ASSERT_TRUE(undefined.has_value()) << undefined.error();
  EXPECT_FALSE(undefined->has_value());
  EXPECT_EQ(evaluations, 3U);

  const MathError search_limit{"search_limit", "The numerical search reached its budget."};
  // Starting at the cap shows that the limit is reached at equality and that a refused call leaves
  // the counter unchanged.
  std::uint64_t spent = kSearchEvaluationLimit;
  auto out_of_evaluations = functions_search_residual(reciprocal, bindings, 1, 0, visits, spent, budget);
  ASSERT_FALSE(out_of_evaluations.has_value());
  EXPECT_EQ(out_of_evaluations.error(), search_limit);
  EXPECT_EQ(spent, kSearchEvaluationLimit);

  // The evaluation counter is still far below its cap, so only the visit counter can cause this
  // refusal.
  std::uint64_t full = kSearchVisitLimit;
  auto out_of_visits = functions_search_residual(reciprocal, bindings, 1, 0, full, evaluations, budget);
  ASSERT_FALSE(out_of_visits.has_value());
  EXPECT_EQ(out_of_visits.error(), search_limit);

  // The evaluator itself runs out of visits: same code, its own sentence.
  std::uint64_t almost = kSearchVisitLimit - 1;
  // One visit below the cap passes the check on entry, so the limit is met only while the call is
  // doing its work.
  auto evaluator_limit = functions_search_residual(reciprocal, bindings, 1, 0, almost, evaluations, budget);
  ASSERT_FALSE(evaluator_limit.has_value());
  EXPECT_EQ(evaluator_limit.error(), (MathError{"search_limit", "Numerical sampling reached its node budget."}));

  // Both counters passed below are under their caps, so the failure can only come from the budget.
  budget.cancel_flag->store(true);
  auto canceled = functions_search_residual(reciprocal, bindings, 1, 0, visits, evaluations, budget);
  ASSERT_FALSE(canceled.has_value());
  EXPECT_EQ(canceled.error().code, "canceled");
}

TEST(FunctionsCandidateIsNear, SeparationIsStrict) {
  // Offsets of 5e-8 are half the separation of 1e-7. The probe beside 2.0 shows that entries after
  // the first are compared too, and an empty list has nothing to be near.
  const std::vector<SearchCandidate> held{{1.0, 0.0}, {2.0, 0.0}};
  EXPECT_TRUE(functions_candidate_is_near(held, 1.0 + 5e-8));
  EXPECT_TRUE(functions_candidate_is_near(held, 2.0 - 5e-8));
  EXPECT_FALSE(functions_candidate_is_near(held, 1.5));
  EXPECT_FALSE(functions_candidate_is_near({}, 1.0));
}

}  // namespace
}  // namespace kelvra::core::numeric_search_test
