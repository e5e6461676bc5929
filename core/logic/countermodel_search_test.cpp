/*
 * Runs logic_find_countermodel on small signatures whose interpretations can be counted by hand,
 * and pins down where it stops, how many candidates it tried and why it ended. The first test
 * compares whole results, the second reads single fields of searches cut short, and the third
 * expects errors for input that does not check. The budget is created by the test, so its visit
 * count can be compared with the result.
 */
#include "core/logic/countermodel_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/logic/testing/formula_builders.h"

namespace kelvra::core::logic::countermodel_search_test {
namespace {

using namespace testing;

Interpretation candidate(std::vector<std::string> domain) {
  Interpretation model;
  model.domain = std::move(domain);
  return model;
}

TEST(CountermodelSearch, FindsTheFirstCandidateInCountingOrder) {
  struct Case {
    const char* name;
    std::vector<Symbol> signature;
    std::vector<Formula> premises;
    std::optional<Formula> goal;
    ModelSearch expected;
  };
  Interpretation p_not_q = candidate({"o0"});
  // A predicate is listed by the tuples it holds for. At arity 0 the one possible tuple is empty,
  // so {{}} makes p true and {} makes q false. Counting p, q as 00, 01, 10 reaches this model
  // third.
  p_not_q.predicates = {{"p", {{}}}, {"q", {}}};
  // P's cells come before c's, and c's (the last) changes fastest.
  Interpretation outside_c = candidate({"o0", "o1"});
  // With P's two cells and then c, the candidates of two objects run 000, 001, 010. The third has
  // P true of o1 alone and c = o0, which refutes the goal.
  outside_c.constants = {{"c", 0}};
  outside_c.predicates = {{"P", {{1}}}};
  Interpretation moved = candidate({"o0", "o1"});
  moved.constants = {{"c", 1}};
  // The table gives f's value for each object in turn, so f sends both to o0. With c = o0 the goal
  // f(c) = c holds; the next candidate, c = o1, refutes it.
  moved.functions = {{"f", {0, 0}}};
  // Fewer than four objects always satisfy "some three objects are all".
  const Formula at_most_three = exists(
      "x", exists("y", exists("z", forall("w", disj(disj(equal(var("w"), var("x")), equal(var("w"), var("y"))),
                                                      equal(var("w"), var("z")))))));

  // One unary predicate and one constant give 2^n * n candidates over n objects: 2, 8 and 24. An
  // empty signature still has one candidate per size, which makes 3.
  const Case cases[] = {
      {"no symbols", {}, {}, truth(), {"logicSearch", {1, 2, 3}, 3, 0, std::nullopt, "no_countermodel_within_bounds", std::nullopt, std::nullopt}},
      {"no goal", {}, {}, std::nullopt, {"logicSearch", {1, 2, 3}, 3, 0, std::nullopt, "no_countermodel_within_bounds", std::nullopt, std::nullopt}},
      {"only four objects refute", {}, {}, at_most_three,
       {"logicSearch", {1, 2, 3}, 3, 0, std::nullopt, "no_countermodel_within_bounds", std::nullopt, std::nullopt}},
      {"p, therefore q",
       {predicate_symbol("p", "p", 0), predicate_symbol("q", "q", 0)},
       {atom("p")},
       atom("q"),
       {"logicSearch", {}, 3, 0, std::nullopt, "countermodel", p_not_q, ModelEvaluation{"logicModel", {true}, false, true}}},
      {"universal instance",
       {predicate_symbol("P", "P", 1), constant_symbol("c", "c")},
       {forall("x", pred("P", {var("x")}))},
       pred("P", {cnst("c")}),
       {"logicSearch", {1, 2, 3}, 2 + 8 + 24, 0, std::nullopt, "no_countermodel_within_bounds", std::nullopt, std::nullopt}},
      {"P only of c",
       {predicate_symbol("P", "P", 1), constant_symbol("c", "c")},
       {},
       forall("x", implies(pred("P", {var("x")}), equal(var("x"), cnst("c")))),
       {"logicSearch", {1}, 2 + 3, 0, std::nullopt, "countermodel", outside_c, ModelEvaluation{"logicModel", {}, false, true}}},
      {"a fixed point",
       {function_symbol("f", "f", 1), constant_symbol("c", "c")},
       {},
       equal(apply("f", {cnst("c")}), cnst("c")),
       {"logicSearch", {1}, 1 + 2, 0, std::nullopt, "countermodel", moved, ModelEvaluation{"logicModel", {}, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitBudget budget = start_visit_budget();
    auto search = logic_find_countermodel(c.premises, c.goal, c.signature, budget);
    ASSERT_TRUE(search) << search.error().message;
    EXPECT_EQ(search->node_visits, budget.visits);
    // Expected results carry 0 visits, so the count is cleared once it has been matched against
    // the budget.
    search->node_visits = 0;
    EXPECT_EQ(*search, c.expected);
  }
}

TEST(CountermodelSearch, LimitsEndTheSearchWithTheCountsReached) {
  const std::vector<Symbol> two_relations = {predicate_symbol("R", "R", 2), predicate_symbol("S", "S", 2)};
  VisitBudget budget = start_visit_budget();
  // Two binary relations have 4 candidates at size one, 256 at size two and 262,144 at size three,
  // so the limit of 10,000 is met inside size three.
  auto search = logic_find_countermodel({}, truth(), two_relations, budget);
  ASSERT_TRUE(search);
  EXPECT_EQ(search->stop_reason, "interpretation_limit");
  EXPECT_EQ(search->attempted_interpretations, 10'000u);
  EXPECT_EQ(search->incomplete_size, 3u);
  EXPECT_EQ(search->completed_sizes, (std::vector<std::uint64_t>{1, 2}));

  // The visit budget runs out among the candidates of two objects: a result,
  // not a failure.
  const std::vector<Symbol> signature = {predicate_symbol("P", "P", 1), constant_symbol("c", "c")};
  budget = start_visit_budget();
  budget.visit_limit = 20;
  search = logic_find_countermodel({forall("x", pred("P", {var("x")}))}, pred("P", {cnst("c")}), signature, budget);
  ASSERT_TRUE(search);
  EXPECT_EQ(search->stop_reason, "limit_exceeded");
  EXPECT_EQ(search->incomplete_size, 2u);
  EXPECT_EQ(search->completed_sizes, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(search->node_visits, budget.visits);
  EXPECT_FALSE(search->model);

  budget = start_visit_budget();
  // The flag is raised before the search starts, so nothing is attempted and size one stays
  // incomplete.
  budget.cancel_flag->store(true);
  search = logic_find_countermodel({}, pred("P", {cnst("c")}), signature, budget);
  ASSERT_TRUE(search);
  EXPECT_EQ(search->stop_reason, "canceled");
  EXPECT_EQ(search->incomplete_size, 1u);
  EXPECT_EQ(search->attempted_interpretations, 0u);
}

TEST(CountermodelSearch, OnlyChecksFailTheOperation) {
  VisitBudget budget = start_visit_budget();
  // The names differ but the ids clash, which is enough to refuse the signature.
  const std::vector<Symbol> repeated = {predicate_symbol("p", "p", 0), predicate_symbol("p", "q", 0)};
  EXPECT_FALSE(logic_find_countermodel({}, atom("p"), repeated, budget));
  const std::vector<Symbol> signature = {predicate_symbol("p", "p", 0)};
  EXPECT_FALSE(logic_find_countermodel({atom("q")}, atom("p"), signature, budget));
  EXPECT_FALSE(logic_find_countermodel({}, atom("q"), signature, budget));
  EXPECT_EQ(budget.visits, 0u);
}

}  // namespace
}  // namespace kelvra::core::logic::countermodel_search_test
