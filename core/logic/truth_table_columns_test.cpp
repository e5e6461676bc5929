/*
 * Pins down the column order, the sharing of equal subformulas and the refusal of first-order
 * formulas. Expected columns are written out as formulas and compared as whole lists, so a wrong
 * order fails as surely as a missing entry. The lists start empty for each table-driven case,
 * while a separate test carries them across calls.
 */
#include "core/logic/truth_table_columns.h"

#include <gtest/gtest.h>

namespace kelvra::core::logic::truth_table_columns_test {
namespace {

Formula atom(std::string id) { return formula::Predicate{std::move(id), {}}; }
Formula negation(Formula body) { return formula::Not{std::move(body)}; }
Formula conj(Formula left, Formula right) { return formula::And{std::move(left), std::move(right)}; }
Formula disj(Formula left, Formula right) { return formula::Or{std::move(left), std::move(right)}; }
Formula implies(Formula left, Formula right) { return formula::Implies{std::move(left), std::move(right)}; }
Formula iff(Formula left, Formula right) { return formula::Iff{std::move(left), std::move(right)}; }

// The expected index is the last column in each case, since a formula new to the list is appended
// after its operands.
TEST(LogicRegisterTruthTableColumns, ListsEachDistinctSubformulaOnceInPostOrder) {
  struct Case {
    const char* what;
    Formula formula;
    std::vector<Formula> columns;
    std::set<std::string> atoms;
    std::uint64_t index;
  };
  const Formula p = atom("p");
  const Formula q = atom("q");
  const Formula r = atom("r");
  // In `p and p` the second p adds nothing, so the conjunction is column 1 rather than 2. Truth
  // and falsity take a column but add no atom.
  const Case cases[] = {
      {"p and q", conj(p, q), {p, q, conj(p, q)}, {"p", "q"}, 2},
      {"a repeated subformula is one column",
       conj(implies(p, q), implies(p, q)),
       {p, q, implies(p, q), conj(implies(p, q), implies(p, q))},
       {"p", "q"},
       3},
      {"not truth has no atom", negation(formula::Truth{}), {formula::Truth{}, negation(formula::Truth{})}, {}, 1},
      {"left operands before right ones, at every depth",
       iff(disj(r, p), negation(q)),
       {r, p, disj(r, p), q, negation(q), iff(disj(r, p), negation(q))},
       {"p", "q", "r"},
       5},
      {"p and p", conj(p, p), {p, conj(p, p)}, {"p"}, 1},
      {"falsity", formula::Falsity{}, {formula::Falsity{}}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Formula> columns;
    std::set<std::string> atoms;
    const auto index = logic_register_truth_table_columns(c.formula, columns, atoms);
    ASSERT_TRUE(index.has_value()) << index.error();
    EXPECT_EQ(*index, c.index);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(atoms, c.atoms);
  }
}

// Carries one pair of lists through three calls, as the table builder does for its premises and
// goal. The conjunction finds p at 0 and q at 1, so it adds only itself, at 3.
TEST(LogicRegisterTruthTableColumns, SharedListsReuseEarlierColumns) {
  const Formula p = atom("p");
  const Formula q = atom("q");
  std::vector<Formula> columns;
  std::set<std::string> atoms;
  ASSERT_EQ(logic_register_truth_table_columns(disj(p, q), columns, atoms), 2u);
  EXPECT_EQ(logic_register_truth_table_columns(conj(p, q), columns, atoms), 3u);
  // Registering a formula already present answers its first index and adds nothing.
  EXPECT_EQ(logic_register_truth_table_columns(disj(p, q), columns, atoms), 2u);
  EXPECT_EQ(columns, (std::vector<Formula>{p, q, disj(p, q), conj(p, q)}));
  EXPECT_EQ(atoms, (std::set<std::string>{"p", "q"}));
}

TEST(LogicRegisterTruthTableColumns, RefusesFirstOrderFormulasKeepingEarlierColumns) {
  const Formula px = formula::Predicate{"P", {term::Variable{"x"}}};
  const Formula equal = formula::Equal{term::Constant{"a"}, term::Constant{"b"}};
  const Formula forall = formula::Forall{"x", "x", px};
  // The body is an admissible atom, so the refusal here can come only from the quantifier.
  const Formula exists = formula::Exists{"x", "x", atom("p")};
  const MathError refusal{"operation_unavailable",
                          "Truth tables require propositional formulas with zero-arity predicates."};
  for (const Formula& formula : {px, equal, forall, exists}) {
    std::vector<Formula> columns;
    std::set<std::string> atoms;
    const auto index = logic_register_truth_table_columns(formula, columns, atoms);
    ASSERT_FALSE(index.has_value());
    EXPECT_EQ(index.error(), refusal);
  }

  // The walk stops at the first refused part: the left operand is registered,
  // nothing to the right of the failure is.
  std::vector<Formula> columns;
  std::set<std::string> atoms;
  // The left p is registered, then px fails inside the disjunction, so neither q, the disjunction
  // nor the conjunction gets a column.
  const auto index = logic_register_truth_table_columns(conj(atom("p"), disj(px, atom("q"))), columns, atoms);
  ASSERT_FALSE(index.has_value());
  EXPECT_EQ(index.error(), refusal);
  EXPECT_EQ(columns, std::vector<Formula>{atom("p")});
  EXPECT_EQ(atoms, std::set<std::string>{"p"});
}

}  // namespace
}  // namespace kelvra::core::logic::truth_table_columns_test
