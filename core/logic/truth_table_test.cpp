/*
 * Checks complete tables against hand-worked bits, the atom and column limits, the refusals, the
 * budget and the labels. Most expected values are written as hexadecimal digits, one for four
 * rows, with the first atom in byte order as the most significant bit of the row number. One test
 * instead recomputes the table through the general model evaluation and compares both the bits and
 * the number of visits. Budgets are started inside the tests because evaluation uses them up.
 */
#include "core/logic/truth_table.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "core/logic/model_evaluation.h"
#include "core/logic/testing/formula_builders.h"
#include "core/logic/truth_table_columns.h"

namespace kelvra::core::logic::truth_table_test {
namespace {

using namespace testing;

// Each id serves as the written name too, and arity 0 makes every symbol an atom.
std::vector<Symbol> atoms_signature(const std::vector<std::string>& ids) {
  std::vector<Symbol> signature;
  for (const std::string& id : ids) signature.push_back(predicate_symbol(id, id, 0));
  return signature;
}

std::vector<std::string> bits_of(const TruthTable& table) {
  std::vector<std::string> bits;
  for (const TruthColumn& column : table.columns) bits.push_back(column.bits);
  return bits;
}

TEST(TruthTableTest, OutcomesAndColumns) {
  const Formula p = atom("p");
  const Formula q = atom("q");
  using Valuation = std::map<std::string, bool>;
  // `premise_columns` holds one entry per premise, so a premise given twice repeats its index
  // there while the table has a single column for it.
  struct Case {
    const char* name;
    std::vector<Formula> premises;
    std::optional<Formula> goal;
    std::vector<std::string> atoms;
    std::vector<std::string> bits;
    std::vector<std::uint64_t> premise_columns;
    std::optional<std::uint64_t> goal_column;
    std::uint64_t satisfying;
    std::optional<Valuation> countervaluation;
    const char* outcome;
  };
  // In the worked example the columns are p, q, their conjunction and their disjunction. p holds
  // in rows 2 and 3, giving 4 + 8 = c; q in rows 1 and 3, giving 2 + 8 = a; the conjunction in row
  // 3 alone, giving 8; the disjunction in rows 1 to 3, giving e.
  const Case cases[] = {
      {"nothing", {}, std::nullopt, {}, {}, {}, std::nullopt, 1, std::nullopt, "evaluated"},
      {"truth", {}, truth(), {}, {"1"}, {}, 0, 1, std::nullopt, "established"},
      {"falsity", {}, falsity(), {}, {"0"}, {}, 0, 1, Valuation{}, "refuted"},
      {"one atom", {}, p, {"p"}, {"2"}, {}, 0, 2, Valuation{{"p", false}}, "refuted"},
      {"worked example", {conj(p, q)}, disj(p, q), {"p", "q"}, {"c", "a", "8", "e"}, {2}, 3, 1, std::nullopt,
       "established"},
      {"modus ponens", {implies(p, q), p}, q, {"p", "q"}, {"c", "a", "b"}, {2, 0}, 1, 1, std::nullopt, "established"},
      {"first countervaluation", {disj(p, q)}, p, {"p", "q"}, {"c", "a", "e"}, {2}, 0, 3, Valuation{{"p", false}, {"q", true}},
       "refuted"},
      {"a premise twice, and as the goal", {p, p}, p, {"p"}, {"2"}, {0, 0}, 0, 1, std::nullopt, "established"},
      {"iff and not", {}, iff(neg(p), q), {"p", "q"}, {"c", "3", "a", "6"}, {}, 3, 4, Valuation{{"p", false}, {"q", false}},
       "refuted"},
      // Ids byte-wise: "B" before "a", so B is the most significant bit.
      {"byte-wise atoms", {}, conj(atom("a"), neg(atom("B"))), {"B", "a"}, {"a", "c", "3", "2"}, {}, 3, 4,
       Valuation{{"B", false}, {"a", false}}, "refuted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitBudget budget = start_visit_budget();
    // All four atoms are declared for each case, yet the table's atoms come only from the
    // formulas, so unused declarations must not add rows.
    const auto table = logic_truth_table(c.premises, c.goal, atoms_signature({"p", "q", "a", "B"}), budget);
    ASSERT_TRUE(table) << table.error().message;
    EXPECT_EQ(table->kind, "logicTruthTable");
    EXPECT_EQ(table->atoms, c.atoms);
    EXPECT_EQ(bits_of(*table), c.bits);
    EXPECT_EQ(table->premise_columns, c.premise_columns);
    EXPECT_EQ(table->goal_column, c.goal_column);
    // Without atoms this is 1, the empty assignment, which is why "falsity" is refuted by an empty
    // valuation.
    EXPECT_EQ(table->assignment_count, std::uint64_t{1} << c.atoms.size());
    EXPECT_EQ(table->satisfying_premises, c.satisfying);
    EXPECT_EQ(table->countervaluation, c.countervaluation);
    EXPECT_EQ(table->outcome, c.outcome);
  }
}

// p1 → p2, ..., p(n-1) → pn as premises, p1 as well, and pn as the goal.
struct Chain {
  std::vector<Symbol> signature;
  std::vector<Formula> premises;
  Formula goal;
};

// For n atoms the table has n atom columns and n - 1 implications, 23 columns for n = 12; the
// premise p1 and the goal reuse atom columns.
Chain implication_chain(int atoms) {
  // truth() only fills the goal until the last atom replaces it below.
  Chain chain{{}, {}, truth()};
  for (int i = 1; i <= atoms; ++i) chain.signature.push_back(predicate_symbol("p" + std::to_string(i), "p" + std::to_string(i), 0));
  for (int i = 1; i < atoms; ++i) {
    chain.premises.push_back(implies(atom("p" + std::to_string(i)), atom("p" + std::to_string(i + 1))));
  }
  chain.premises.push_back(atom("p1"));
  chain.goal = atom("p" + std::to_string(atoms));
  return chain;
}

TEST(TruthTableTest, AtomAndColumnLimits) {
  VisitBudget budget = start_visit_budget();
  const Chain twelve = implication_chain(12);
  const auto table = logic_truth_table(twelve.premises, twelve.goal, twelve.signature, budget);
  ASSERT_TRUE(table) << table.error().message;
  EXPECT_EQ(table->outcome, "established");
  // p1 and the implications force each next atom in turn, so only the all-true row, number 4095,
  // satisfies the premises.
  EXPECT_EQ(table->satisfying_premises, 1u);
  // 4096 rows at four to a digit.
  EXPECT_EQ(table->columns.front().bits.size(), 1024u);

  const char kLimit[] = "Truth tables admit at most 12 atoms and 256 distinct columns.";
  // Thirteen atoms with few columns.
  std::vector<Symbol> thirteen = implication_chain(13).signature;
  // Thirteen atoms and twelve nested conjunctions make 25 columns, so only the atom limit can
  // refuse this formula.
  Formula wide = atom("p1");
  for (int i = 2; i <= 13; ++i) wide = conj(std::move(wide), atom("p" + std::to_string(i)));
  // The budget partly used by the first table will do, because the limit is tested before a row is
  // evaluated.
  auto refused = logic_truth_table({}, wide, thirteen, budget);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "logic_limit");
  EXPECT_EQ(refused.error().message, kLimit);

  // Twelve atom columns and one column per binary formula of two atoms:
  // 256 columns pass the limit (and then run into the visit budget), 257 do
  // not.
  const std::vector<Symbol> twelve_atoms = twelve.signature;
  // Twelve atoms give 132 ordered pairs, so 132 conjunctions and 132 disjunctions. Swapped
  // operands are different formulas, so each pair has its own column.
  std::vector<Formula> pairs;
  for (const bool conjunction : {true, false}) {
    for (int i = 1; i <= 12; ++i) {
      for (int j = 1; j <= 12; ++j) {
        if (i == j) continue;
        Formula left = atom("p" + std::to_string(i));
        Formula right = atom("p" + std::to_string(j));
        pairs.push_back(conjunction ? conj(std::move(left), std::move(right)) : disj(std::move(left), std::move(right)));
      }
    }
  }
  // 244 pairs and 12 atoms make 256 columns, 245 make 257. The conjunctions come first and already
  // mention all twelve atoms, so a prefix of either length has every atom column.
  for (const auto& [count, code] : {std::pair{244, "limit_exceeded"}, std::pair{245, "logic_limit"}}) {
    SCOPED_TRACE(count);
    VisitBudget fresh = start_visit_budget();
    const std::vector<Formula> premises(pairs.begin(), pairs.begin() + count);
    const auto outcome = logic_truth_table(premises, std::nullopt, twelve_atoms, fresh);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().code, code);
  }
}

TEST(TruthTableTest, RefusesWhatIsNotPropositional) {
  const std::vector<Symbol> signature = {predicate_symbol("P", "P", 1), constant_symbol("c", "c"),
                                         predicate_symbol("p", "p", 0)};
  const Formula first_order[] = {pred("P", {cnst("c")}), equal(cnst("c"), cnst("c")), forall("x", atom("p"))};
  for (const Formula& formula : first_order) {
    VisitBudget budget = start_visit_budget();
    // The refused formula sits to the right of an admissible p, after a premise that registers, so
    // the error has to travel up from inside the goal.
    const auto refused = logic_truth_table({atom("p")}, disj(atom("p"), formula), signature, budget);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "operation_unavailable");
    EXPECT_EQ(refused.error().message, "Truth tables require propositional formulas with zero-arity predicates.");
  }
  // The formula check runs first: an undeclared atom is its fault.
  VisitBudget budget = start_visit_budget();
  // The goal would be refused as well, but premises are collected first, so the premise's fault is
  // the one reported.
  const auto refused = logic_truth_table({atom("undeclared")}, pred("P", {cnst("c")}), signature, budget);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().code, "operation_unavailable");
}

// The rows are evaluated by a walk over atom bits; it must reach exactly
// what the model evaluation reaches in each row's one-object model, so the
// same budget ends both at the same place.
TEST(TruthTableTest, ChargesTheVisitsOfTheModelEvaluation) {
  const Formula p = atom("p");
  const Formula q = atom("q");
  const Formula r = atom("r");
  // Together with the goal these use each connective and both constants, with left sides that
  // sometimes decide and sometimes do not.
  const std::vector<Formula> premises = {implies(p, conj(q, r)), disj(neg(p), iff(q, truth())),
                                         conj(falsity(), r), disj(r, implies(q, p))};
  const Formula goal = iff(conj(p, q), disj(r, falsity()));
  const auto signature = atoms_signature({"p", "q", "r"});

  VisitBudget budget = start_visit_budget();
  const auto table = logic_truth_table(premises, goal, signature, budget);
  ASSERT_TRUE(table) << table.error().message;

  // Registering premises before the goal, as the table does, makes column c here the same formula
  // as column c there.
  std::vector<Formula> columns;
  std::set<std::string> atoms;
  for (const Formula& premise : premises) ASSERT_TRUE(logic_register_truth_table_columns(premise, columns, atoms));
  ASSERT_TRUE(logic_register_truth_table_columns(goal, columns, atoms));
  ASSERT_EQ(columns.size(), table->columns.size());
  VisitBudget model_budget = start_visit_budget();
  std::vector<std::string> bits(columns.size(), std::string(2, '0'));
  for (std::uint64_t row = 0; row < 8; ++row) {
    Interpretation model;
    model.domain = {"0"};
    for (std::size_t i = 0; i < 3; ++i) {
      // A zero-arity predicate is true when its extension holds the one empty tuple and false when
      // it is empty. Atom 0 reads bit 2, matching the table's most significant bit first.
      model.predicates[table->atoms[i]] = ((row >> (2 - i)) & 1) ? std::vector<std::vector<ObjectIndex>>{{}}
                                                                 : std::vector<std::vector<ObjectIndex>>{};
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
      ModelEnvironment environment;
      const auto value = logic_evaluate_formula(columns[c], model, environment, model_budget);
      ASSERT_TRUE(value);
      if (*value) {
        char& digit = bits[c][row / 4];
        // Decodes the digit so far, sets the row's bit and encodes it again: in row 6 a second
        // digit of '3' becomes '7'.
        digit = "0123456789abcdef"[(digit <= '9' ? digit - '0' : digit - 'a' + 10) | (1 << (row % 4))];
      }
    }
  }
  EXPECT_EQ(bits_of(*table), bits);
  // Equal bits alone would not reveal a walk that evaluates an operand it should skip; the visit
  // totals do.
  EXPECT_EQ(budget.visits, model_budget.visits);
}

TEST(TruthTableTest, BudgetEndsTheTableWithoutAPartialOne) {
  const Chain twelve = implication_chain(12);
  VisitBudget budget = start_visit_budget();
  // 4096 rows of 23 columns need at least 94,208 visits, so this limit is reached part way
  // through.
  budget.visit_limit = 10'000;
  const auto table = logic_truth_table(twelve.premises, twelve.goal, twelve.signature, budget);
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error().code, "limit_exceeded");
  EXPECT_EQ(table.error().message, "The node-visit budget was reached.");
}

// Labels are written under the symbols' names, not their ids.
TEST(TruthTableTest, ColumnsAreLabelledWithWrittenNames) {
  const std::vector<Symbol> signature = {predicate_symbol("s1", "p", 0), predicate_symbol("s2", "q", 0)};
  VisitBudget budget = start_visit_budget();
  const auto table = logic_truth_table({neg(atom("s2"))}, conj(atom("s1"), neg(atom("s2"))), signature, budget);
  ASSERT_TRUE(table) << table.error().message;
  std::vector<std::string> labels;
  for (const TruthColumn& column : table->columns) labels.push_back(column.label);
  // The premise registers q and its negation first; the goal then adds p and itself and reuses the
  // negation.
  EXPECT_EQ(labels, (std::vector<std::string>{"q", "¬(q)", "p", "(p ∧ ¬(q))"}));
  EXPECT_EQ(table->atoms, (std::vector<std::string>{"s1", "s2"}));
}

TEST(TruthTableTest, BitsAreOneDigitPerGroup) {
  EXPECT_EQ(write_truth_bits_hex({0, 9, 10, 15}), "09af");
  EXPECT_EQ(write_truth_bits_hex({}), "");
}

}  // namespace
}  // namespace kelvra::core::logic::truth_table_test
