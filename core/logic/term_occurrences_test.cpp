/*
 * Checks logic_rewrite_occurrences, which takes a formula, a sought term, a replacement and a list
 * of index paths, and gives back the rewritten formula or an error. Each index in a path picks a
 * child of the node reached so far, so a path walks from the formula down to one term. Together
 * the tests fix the order of the checks: first the bounds on the paths, then overlap between them,
 * and only then what each path leads to.
 */
#include "core/logic/term_occurrences.h"

#include <gtest/gtest.h>

#include "core/logic/testing/formula_builders.h"

namespace kelvra::core::logic::term_occurrences_test {
namespace {

using namespace logic::testing;

const Term a = cnst("a");
const Term b = cnst("b");
const Term c = cnst("c");
Term f(Term t) { return apply("f", {std::move(t)}); }
Formula P(Term t) { return pred("P", {std::move(t)}); }
Formula Q(Term t) { return pred("Q", {std::move(t)}); }

// Puts the message under the one error code that the refusals here share, so a comparison covers
// code and text together.
MathOutcome<Formula> fails(std::string message) {
  return std::unexpected(MathError{"invalid_occurrences", std::move(message)});
}

// Expected for an empty list of paths as well as for more than 128 paths or a path of more than 64
// indices.
const char* const kBounded = "Select one or more bounded term paths.";
const char* const kOverlap = "Term occurrences must be distinct and nonoverlapping.";
const char* const kAtFormula = "Select a term inside the formula.";
const char* const kNotATerm = "This path does not identify a term.";
const char* const kMismatch = "The selected term does not match the equality.";

// Path {0, 0} on conj(P(a), Q(a)) enters the left conjunct and then its first argument, so only
// that a becomes b; {1, 0} reaches the a in Q. Under forall x, index 0 enters the body R(x, a) and
// 1 picks its second argument, hence {0, 1}.
TEST(LogicRewriteOccurrences, RewritesExactlyTheNamedOccurrences) {
  const Formula conjunction = conj(P(a), Q(a));
  const Formula applied = equal(f(a), c);
  const Formula quantified = forall("x", pred("R", {var("x"), a}));
  const struct {
    const char* what;
    Formula formula;
    std::vector<OccurrencePath> paths;
    MathOutcome<Formula> expected;
  } cases[] = {
      {"one of two occurrences", conjunction, {{0, 0}}, conj(P(b), Q(a))},
      {"both occurrences", conjunction, {{0, 0}, {1, 0}}, conj(P(b), Q(b))},
      {"inside an application", applied, {{0, 0}}, equal(f(b), c)},
      {"the application itself", equal(f(a), c), {{0}}, fails(kMismatch)},
      {"below a constant", applied, {{0, 0, 0}}, fails(kNotATerm)},
      {"under a negation", neg(P(a)), {{0, 0}}, neg(P(b))},
      {"ending at a formula", neg(P(a)), {{0}}, fails(kAtFormula)},
      {"under a quantifier", quantified, {{0, 1}}, forall("x", pred("R", {var("x"), b}))},
      {"a quantifier has only its body", quantified, {{1}}, fails(kNotATerm)},
      {"past a predicate's arity", P(a), {{1}}, fails(kNotATerm)},
      {"an equation has two sides", equal(a, a), {{2}}, fails(kNotATerm)},
      {"a binary connective has two sides", conjunction, {{2, 0}}, fails(kNotATerm)},
      {"truth has no child", implies(truth(), P(a)), {{0, 0}}, fails(kNotATerm)},
      {"past an application's arity", P(f(a)), {{0, 1}}, fails(kNotATerm)},
      {"an empty path", P(a), {{}}, fails(kAtFormula)},
      {"a term that is not the sought one", conj(P(a), Q(c)), {{0, 0}, {1, 0}}, fails(kMismatch)},
      {"a bound variable is never the sought term", quantified, {{0, 0}}, fails(kMismatch)},
      {"a prefix path", applied, {{0}, {0, 0}}, fails(kOverlap)},
      {"a prefix path after the longer one", applied, {{0, 0}, {0}}, fails(kOverlap)},
      {"one path twice", equal(a, f(a)), {{0, 1}, {0, 1}}, fails(kOverlap)},
      {"the empty path among others", P(a), {{0}, {}}, fails(kOverlap)},
      {"no path", P(a), {}, fails(kBounded)},
  };
  // Inside the loop c is the table row and hides the constant c that the rows were built with.
  for (const auto& c : cases) {
    const auto rewritten = logic_rewrite_occurrences(c.formula, a, b, c.paths);
    EXPECT_EQ(rewritten, c.expected) << c.what << ": " << describe(rewritten);
  }
}

TEST(LogicRewriteOccurrences, MeasuresEveryPathBeforeFollowingAny) {
  // 128 paths of 64 indices are within bounds (and then fail where they lead).
  const std::vector<OccurrencePath> many(128, OccurrencePath(64, 5));
  // P has one argument, so index 5 leads nowhere. That the answer concerns the target shows that a
  // length of 64 passes the bound.
  EXPECT_EQ(logic_rewrite_occurrences(P(a), a, b, {OccurrencePath(64, 5)}), fails(kNotATerm));
  // The same path 128 times gives the overlap message instead of the one above, so paths are
  // compared before they are followed.
  EXPECT_EQ(logic_rewrite_occurrences(P(a), a, b, many), fails(kOverlap));
  // One path more, or one index more, is refused before the paths are compared or followed.
  EXPECT_EQ(logic_rewrite_occurrences(P(a), a, b, std::vector<OccurrencePath>(129, OccurrencePath{0})),
            fails(kBounded));
  // The two equal paths at the front would give kOverlap if comparing began before the length of
  // the last path was measured.
  EXPECT_EQ(logic_rewrite_occurrences(P(a), a, b, {{0}, {0}, OccurrencePath(65, 0)}), fails(kBounded));
}

TEST(LogicRewriteOccurrences, ReverseDirectionSeeksTheRightSide) {
  // With a = b read backwards the selected terms must be b and become a.
  EXPECT_EQ(logic_rewrite_occurrences(conj(P(b), Q(b)), b, a, {{1, 0}}), conj(P(b), Q(a)));
  EXPECT_EQ(logic_rewrite_occurrences(conj(P(b), Q(a)), b, a, {{1, 0}}), fails(kMismatch));
}

TEST(LogicRewriteOccurrences, MatchesTheSoughtTermExactly) {
  // The sought term g(p, f(a)) mixes a parameter with a nested application, so each row below can
  // differ from it in a single respect.
  const Term sought = apply("g", {param("p"), f(a)});
  const Term replacement = c;
  const struct {
    const char* what;
    Term selected;
    bool matches;
  } cases[] = {
      {"the same term", sought, true},
      {"another function", apply("h", {param("p"), f(a)}), false},
      {"another parameter", apply("g", {param("q"), f(a)}), false},
      {"a constant of the parameter's id", apply("g", {cnst("p"), f(a)}), false},
      {"arguments swapped", apply("g", {f(a), param("p")}), false},
      {"an argument more deeply nested", apply("g", {param("p"), f(f(a))}), false},
  };
  for (const auto& c : cases) {
    const auto rewritten = logic_rewrite_occurrences(P(c.selected), sought, replacement, {{0}});
    // Path {0} selects the whole argument of P, so a match leaves P(c). The explicit MathOutcome
    // gives both branches of the conditional the same type.
    EXPECT_EQ(rewritten, c.matches ? MathOutcome<Formula>(P(replacement)) : fails(kMismatch)) << c.what;
  }
}

}  // namespace
}  // namespace kelvra::core::logic::term_occurrences_test
