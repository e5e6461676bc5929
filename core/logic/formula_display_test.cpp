/*
 * Checks the plain and LaTeX displays against exact strings, then checks that plain output can be
 * read back. The table writes each tree both ways, which ties the renaming in the two forms
 * together. The last test passes text through the reader, the display and the reader again, and
 * compares the two trees with logic_formulas_equivalent, so it depends on all three agreeing about
 * names and grouping.
 */
#include "core/logic/formula_display.h"

#include <gtest/gtest.h>

#include "core/logic/formula_checks.h"
#include "core/logic/formula_reader.h"
#include "core/logic/testing/formula_builders.h"

namespace kelvra::core::logic::formula_display_test {
namespace {

using namespace logic::testing;

// P and Q unary, A and B propositional, Even unary, my_pred binary, the
// constants c and c_1, the function f and the free variable z.
const std::vector<Symbol>& signature() {
  // Ids differ from names throughout, so a display that wrote an id where a name is due would
  // fail.
  static const std::vector<Symbol> symbols = {
      predicate_symbol("sP", "P", 1),  predicate_symbol("sQ", "Q", 1),    predicate_symbol("sA", "A", 0),
      predicate_symbol("sB", "B", 0),  predicate_symbol("sE", "Even", 1), predicate_symbol("sm", "my_pred", 2),
      constant_symbol("cc", "c"),      constant_symbol("cc1", "c_1"),     function_symbol("ff", "f", 1),
      free_variable_symbol("vz", "z"),
  };
  return symbols;
}

const Formula A = atom("sA");
const Formula B = atom("sB");
const Term c = cnst("cc");
Formula P(Term t) { return pred("sP", {std::move(t)}); }
Formula Q(Term t) { return pred("sQ", {std::move(t)}); }
Term f(Term t) { return apply("ff", {std::move(t)}); }

TEST(LogicDisplayFormula, WritesNamesAndParenthesisesEveryCompound) {
  // "p-9" has no entry here, which makes its row show the id itself.
  const ParameterNamesById parameters = {{"id-a", "a"}, {"id-x", "w"}};
  // In the row for a quantifier named c, both c and c_1 are declared, so the first free variant is
  // c_2. In the row with three nested quantifiers, the second x becomes x_1; the third is itself
  // named x_1, clashes with that and becomes x_1_1. In LaTeX the added number is the subscript,
  // while the underscore already in the name is escaped inside \mathrm.
  const struct {
    const char* what;
    Formula formula;
    std::string plain;
    std::string latex;
  } cases[] = {
      {"an implication under a quantifier", forall("b0", implies(P(var("b0")), Q(var("b0"))), "x"),
       "∀x ((P(x) → Q(x)))", "\\forall x ((P(x) \\to Q(x)))"},
      {"an inequality", neg(equal(c, f(c))), "¬(c = f(c))", "\\neg(c = f(c))"},
      {"nested binary connectives", disj(conj(P(c), Q(c)), truth()), "((P(c) ∧ Q(c)) ∨ ⊤)",
       "((P(c) \\land Q(c)) \\lor \\top)"},
      {"every connective", iff(neg(A), implies(falsity(), B)), "(¬(A) ↔ (⊥ → B))",
       "(\\neg(A) \\leftrightarrow (\\bot \\to B))"},
      {"a propositional atom", A, "A", "A"},
      {"a top-level conjunction", conj(A, B), "(A ∧ B)", "(A \\land B)"},
      {"a quantifier inside one of the same name", forall("b0", exists("b1", P(var("b1")), "x"), "x"),
       "∀x (∃x_1 (P(x_1)))", "\\forall x (\\exists x_{1} (P(x_{1})))"},
      {"the outer variable under the renamed inner one",
       forall("b0", exists("b1", equal(var("b0"), var("b1")), "x"), "x"), "∀x (∃x_1 (x = x_1))",
       "\\forall x (\\exists x_{1} (x = x_{1}))"},
      {"a bound variable named like a constant, the first variant taken too", forall("b0", P(var("b0")), "c"),
       "∀c_2 (P(c_2))", "\\forall c_{2} (P(c_{2}))"},
      {"a bound variable named like a local object", exists("b0", equal(var("b0"), param("id-a")), "a"),
       "∃a_1 (a_1 = a)", "\\exists a_{1} (a_{1} = a)"},
      {"a bound variable named like the free variable", forall("b0", P(var("vz")), "z"), "∀z_1 (P(z))",
       "\\forall z_{1} (P(z))"},
      {"sibling quantifiers share a name", conj(forall("b0", P(var("b0")), "x"), exists("b1", Q(var("b1")), "x")),
       "(∀x (P(x)) ∧ ∃x (Q(x)))", "(\\forall x (P(x)) \\land \\exists x (Q(x)))"},
      {"a variant clashing with an enclosing variant",
       forall("b0", forall("b1", forall("b2", P(var("b2")), "x_1"), "x"), "x"), "∀x (∀x_1 (∀x_1_1 (P(x_1_1))))",
       "\\forall x (\\forall x_{1} (\\forall \\mathrm{x\\_1}_{1} (P(\\mathrm{x\\_1}_{1}))))"},
      {"longer names", pred("sm", {param("id-x"), cnst("cc1")}), "my_pred(w, c_1)",
       "\\mathrm{my\\_pred}(w, \\mathrm{c\\_1})"},
      {"a long bound name", forall("b0", pred("sE", {var("b0")}), "nn"), "∀nn (Even(nn))",
       "\\forall \\mathrm{nn} (\\mathrm{Even}(\\mathrm{nn}))"},
      {"a parameter without a display name", P(param("p-9")), "P(p-9)", "P(\\mathrm{p-9})"},
      {"ids that name no symbol", pred("sX", {cnst("k"), apply("g_2", {var("free")})}), "sX(k, g_2(free))",
       "\\mathrm{sX}(k, \\mathrm{g\\_2}(\\mathrm{free}))"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(logic_display_formula(c.formula, signature(), parameters), c.plain) << c.what;
    EXPECT_EQ(logic_formula_to_latex(c.formula, signature(), parameters), c.latex) << c.what;
  }
}

TEST(LogicDisplayTerm, UsesTheGivenBinderNamesFirst) {
  const ParameterNamesById parameters = {{"id-a", "a"}};
  // "cc" is also the id of the constant c. With this map it is shown as y, and with an empty map
  // the lookup falls through to the symbol's name.
  const BinderNamesById binders = {{"cc", "y"}, {"b0", "x_1"}};
  EXPECT_EQ(logic_display_term(apply("ff", {var("b0")}), signature(), parameters, binders), "f(x_1)");
  EXPECT_EQ(logic_display_term(var("cc"), signature(), parameters, binders), "y");
  EXPECT_EQ(logic_display_term(var("cc"), signature(), parameters, {}), "c");
  EXPECT_EQ(logic_display_term(param("id-a"), signature(), parameters, binders), "a");
}

TEST(LogicDisplayFormula, ReadsBackAsAnEquivalentFormula) {
  const std::vector<Symbol> symbols = {predicate_symbol("p", "P", 0), predicate_symbol("q", "Q", 0),
                                       predicate_symbol("m", "M", 1), predicate_symbol("l", "L", 2),
                                       constant_symbol("a", "a"),     function_symbol("f", "f", 1)};
  // The inputs lean on precedence and on reused names. In the third, a is a declared constant, so
  // the outer quantifier is shown as a_1 and the inner one as a_2: "∀a_1 (∀x (∃a_2 (L(a_2, x))))".
  // Reading that back must still tie L's first argument to the inner quantifier.
  const char* const texts[] = {
      "P & Q | ~P -> Q <-> P",
      "∀x ∃y (L(x, y) ∧ ∀x M(x)) ∨ ∃x x ≠ f(a)",
      "∀a ∀x ∃a L(a, x)",
      "~~(P -> Q -> P) & (P <-> Q)",
  };
  for (const char* text : texts) {
    const auto read = logic_read_formula(text, symbols, {}, "r");
    // Stops the test on failure, because the next line dereferences the result. The message, and
    // with it error(), is evaluated only when the assertion fails.
    ASSERT_TRUE(read.has_value()) << text << ": " << read.error();
    const std::string shown = logic_display_formula(*read, symbols, {});
    // Another prefix gives the second tree different binder ids, "s:b0" against "r:b0", so the
    // comparison below has to match variables by their quantifier and not by id.
    const auto again = logic_read_formula(shown, symbols, {}, "s");
    ASSERT_TRUE(again.has_value()) << shown << ": " << again.error();
    EXPECT_TRUE(logic_formulas_equivalent(*read, *again)) << text << " shown as " << shown;
  }
}

}  // namespace
}  // namespace kelvra::core::logic::formula_display_test
