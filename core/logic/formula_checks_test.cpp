/*
 * Runs tables of cases against the signature, formula and term checks, the equivalence test and
 * the two walks that look for terms in atoms. For the three checks, fault() turns an outcome into
 * an optional error, so a row expects either nullopt or the one error that has to come first. The
 * helpers stack negations, applications or conjunctions to land exactly on a limit: 16 symbols,
 * depth 32 counted from a root at 0, and 128 nodes. The formula and term checks share signature()
 * and a scope that holds just the parameter "a".
 */
#include "core/logic/formula_checks.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/logic/testing/formula_builders.h"

namespace kelvra::core::logic::formula_checks_test {
namespace {

using namespace logic::testing;

// One error covers all identity faults in the signature table: a keyword or malformed name, an
// empty id or one above 128 bytes, and a repeated name or id.
const MathError kIdentities{"invalid_signature",
                            "Symbols need unique identities and distinct identifiers of at most 32 characters."};
const MathError kArity{"invalid_signature",
                       "Predicates admit arity 0–2, functions 1–2, and constants or variables arity 0."};
// This and kTermBudget share a code and differ in their text. The rows expect this one when a
// limit is passed at a formula node or at a term directly in an atom, and the other when it is
// passed inside an application or in logic_check_term.
const MathError kSyntaxBudget{"logic_limit", "The syntax budget was reached."};
const MathError kTermBudget{"logic_limit", "The term budget was reached."};
const MathError kPredicateMismatch{"invalid_signature", "A predicate does not match its declaration."};
const MathError kBinding{"invalid_binding", "A binder needs a distinct identity."};
// Scope is split the same way: P(x) with x unbound expects kAtomScope, while P(f(y)) expects
// kTermScope because the bad term is inside an application.
const MathError kAtomScope{"scope_mismatch", "A term uses an undeclared symbol or an object outside its scope."};
const MathError kTermScope{"scope_mismatch", "The term is outside the current signature or object scope."};

// Success becomes nullopt, so a single EXPECT_EQ serves accepted and rejected rows alike.
std::optional<MathError> fault(const MathOutcome<void>& outcome) {
  if (outcome) return std::nullopt;
  return outcome.error();
}

TEST(LogicIsIdentifier, AsciiLetterThenLettersDigitsOrUnderscoreUpTo32Bytes) {
  // The length bound is inclusive: 32 letters pass and 33 fail. Reserved words are left to the
  // signature table, where "and" is refused and "And" is accepted.
  const struct {
    std::string text;
    bool identifier;
  } cases[] = {
      {"x", true},
      {"x1", true},
      {"my_pred", true},
      {"And", true},
      {std::string(32, 'a'), true},
      {std::string(33, 'a'), false},
      {"", false},
      {"1x", false},
      {"_x", false},
      {"é", false},
      {"x-y", false},
      {"x y", false},
      {"xé", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(logic_is_identifier(c.text), c.identifier) << c.text;
  }
}

// Ids and names run "c0", "c1" and so on without repeats, so such a list can fail on nothing but
// its length.
std::vector<Symbol> numbered_constants(std::size_t count) {
  std::vector<Symbol> symbols;
  for (std::size_t i = 0; i < count; ++i)
    symbols.push_back(constant_symbol("c" + std::to_string(i), "c" + std::to_string(i)));
  return symbols;
}

TEST(LogicCheckSignature, ReportsTheFirstFaultInListOrder) {
  // Rows with two faults fix the order of the search: the count first, then the symbols in list
  // order, and identity before arity within one symbol. So a predicate named "or" with arity 3
  // expects kIdentities, while a function of arity 0 followed by a constant named "not" expects
  // kArity.
  const struct {
    const char* what;
    std::vector<Symbol> signature;
    std::optional<MathError> fault;
  } cases[] = {
      {"sixteen symbols", numbered_constants(16), std::nullopt},
      {"seventeen valid symbols", numbered_constants(17), MathError{"logic_limit", "Use at most 16 declared symbols."}},
      {"seventeen symbols, the first faulty, still the count",
       [] {
         auto symbols = numbered_constants(17);
         // Makes the first symbol invalid as well, so the row fails if symbols are inspected
         // before they are counted.
         symbols[0].name = "and";
         return symbols;
       }(),
       MathError{"logic_limit", "Use at most 16 declared symbols."}},
      {"the keyword and", {constant_symbol("a", "and")}, kIdentities},
      {"the keyword forall", {predicate_symbol("p", "forall", 1)}, kIdentities},
      {"the keyword true", {predicate_symbol("p", "true", 0)}, kIdentities},
      {"And and truth are names", {constant_symbol("a", "And"), predicate_symbol("t", "truth", 0)}, std::nullopt},
      {"a name of 33 letters", {constant_symbol("a", std::string(33, 'a'))}, kIdentities},
      {"a name with a leading digit", {constant_symbol("a", "1x")}, kIdentities},
      {"an id of 128 bytes", {constant_symbol(std::string(128, 'i'), "a")}, std::nullopt},
      {"an id of 129 bytes", {constant_symbol(std::string(129, 'i'), "a")}, kIdentities},
      {"an empty id", {constant_symbol("", "a")}, kIdentities},
      {"one name twice", {constant_symbol("a", "a"), constant_symbol("b", "a")}, kIdentities},
      {"one id twice", {constant_symbol("a", "a"), constant_symbol("a", "b")}, kIdentities},
      {"a propositional atom", {predicate_symbol("p", "P", 0)}, std::nullopt},
      {"a binary predicate and functions of one and two places",
       {predicate_symbol("r", "R", 2), function_symbol("f", "f", 1), function_symbol("g", "g", 2),
        free_variable_symbol("z", "z")},
       std::nullopt},
      {"a predicate of three places", {predicate_symbol("p", "P", 3)}, kArity},
      {"a function of no place", {function_symbol("f", "f", 0)}, kArity},
      {"a function of three places", {function_symbol("f", "f", 3)}, kArity},
      {"a constant of one place", {Symbol{"c", "c", Role::Constant, 1}}, kArity},
      {"a free variable of one place", {Symbol{"z", "z", Role::FreeVariable, 1}}, kArity},
      {"a bad name is found before a bad arity of the same symbol", {predicate_symbol("p", "or", 3)}, kIdentities},
      {"a bad arity first, a bad name later", {function_symbol("f", "f", 0), constant_symbol("a", "not")}, kArity},
      {"a bad name first, a bad arity later", {constant_symbol("a", "not"), function_symbol("f", "f", 0)}, kIdentities},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fault(logic_check_signature(c.signature)), c.fault) << c.what;
  }
}

// P/1, Q/1, R/2, A/0, c, f/1, g/2 and the free variable z.
const std::vector<Symbol>& signature() {
  static const std::vector<Symbol> symbols = {
      predicate_symbol("p", "P", 1),  predicate_symbol("q", "Q", 1),  predicate_symbol("r", "R", 2),
      predicate_symbol("a0", "A", 0), constant_symbol("c", "c"),      function_symbol("f", "f", 1),
      function_symbol("g", "g", 2),   free_variable_symbol("z", "z"),
  };
  return symbols;
}

// Puts the body at depth `count`. With 32 negations an atom is still accepted, but a term inside
// that atom is at depth 33 and is not.
Formula negations(std::size_t count, Formula body) {
  for (std::size_t i = 0; i < count; ++i) body = neg(std::move(body));
  return body;
}

// The innermost term ends up at depth `count` when the result is checked alone, and one deeper
// inside a bare atom, since the atom is then the root. Hence 32 layers pass in the term test and
// 31 under P.
Term applications(std::size_t count, Term inner) {
  for (std::size_t i = 0; i < count; ++i) inner = apply("f", {std::move(inner)});
  return inner;
}

// A balanced conjunction of `count` copies of A: 2·count − 1 nodes, shallow.
Formula balanced_conjunction(std::size_t count) {
  // The count must be at least 1, as halving zero never reaches this case. Halving keeps the tree
  // flat: 64 copies give 127 nodes at depth 6, so the node limit is met long before the depth
  // limit.
  if (count == 1) return atom("a0");
  return conj(balanced_conjunction(count / 2), balanced_conjunction(count - count / 2));
}

// A binder id must be non-empty and differ from the symbol ids and from the binders around it.
// Siblings may share an id because the first scope has closed when the second opens; for the same
// reason a variable used after its quantifier closed is unbound.
TEST(LogicCheckFormula, AcceptsWellFormedFormulasAndNamesTheFirstFault) {
  // The node rows sit on both sides of 128. A conjunction of 63 copies has 125 nodes, and joining
  // it to P(c) adds 1 + 2 to make 128. Joining it to P(f(c)) makes 129 with c last, inside an
  // application, hence kTermBudget. Two negations over 64 copies make 2 + 127 = 129 with an atom
  // last, hence kSyntaxBudget.
  const struct {
    const char* what;
    Formula formula;
    // The first fault in walking order: left before right, and arguments before the application
    // that holds them. An undeclared h over a chain that is too deep therefore expects the depth
    // error.
    std::optional<MathError> fault;
  } cases[] = {
      {"a bound variable", forall("x", pred("p", {var("x")})), std::nullopt},
      {"a free-variable symbol, bound or not",
       conj(pred("p", {var("z")}), forall("x", pred("r", {var("x"), var("z")}))), std::nullopt},
      {"an equality of applications", equal(cnst("c"), apply("g", {cnst("c"), apply("f", {param("a")})})),
       std::nullopt},
      {"an unbound variable in an atom", pred("p", {var("x")}), kAtomScope},
      {"an unbound variable inside an application", pred("p", {apply("f", {var("y")})}), kTermScope},
      {"a variable named by a constant's id", pred("p", {var("c")}), kAtomScope},
      {"a constant named by a function's id", pred("p", {cnst("f")}), kAtomScope},
      {"a parameter out of scope", equal(param("b"), cnst("c")), kAtomScope},
      {"a parameter out of scope inside an application", equal(cnst("c"), apply("f", {param("b")})), kTermScope},
      {"a function of the wrong arity", pred("p", {apply("f", {cnst("c"), cnst("c")})}), kAtomScope},
      {"an undeclared function's faulty argument is reported first",
       pred("p", {apply("h", {applications(31, cnst("c"))})}), kTermBudget},
      {"a predicate with too few arguments", pred("p", {}), kPredicateMismatch},
      {"a predicate id naming a function", pred("f", {cnst("c")}), kPredicateMismatch},
      {"the first fault in walking order", conj(pred("p", {var("y")}), pred("p", {})), kAtomScope},
      {"a binder named by a symbol id", exists("c", pred("p", {var("c")})), kBinding},
      {"a binder repeated inside itself", forall("x", exists("x", pred("p", {var("x")}))), kBinding},
      {"an empty binder", forall("", atom("a0")), kBinding},
      {"sibling binders sharing an id", conj(forall("x", pred("p", {var("x")})), exists("x", pred("q", {var("x")}))),
       std::nullopt},
      {"a variable after its quantifier closed", conj(forall("x", pred("p", {var("x")})), pred("q", {var("x")})),
       kAtomScope},
      {"an atom at depth 32", negations(32, atom("a0")), std::nullopt},
      {"an atom at depth 33", negations(33, atom("a0")), kSyntaxBudget},
      {"an atom term at depth 33", negations(32, pred("p", {cnst("c")})), kSyntaxBudget},
      {"an application argument at depth 32", pred("p", {applications(31, cnst("c"))}), std::nullopt},
      {"an application argument at depth 33", pred("p", {applications(32, cnst("c"))}), kTermBudget},
      {"128 nodes", conj(balanced_conjunction(63), pred("p", {cnst("c")})), std::nullopt},
      {"129 nodes, the last an atom", neg(neg(balanced_conjunction(64))), kSyntaxBudget},
      {"129 nodes, the last inside an application",
       conj(balanced_conjunction(63), pred("p", {apply("f", {cnst("c")})})), kTermBudget},
  };
  const std::set<std::string> parameters = {"a"};
  for (const auto& c : cases) {
    EXPECT_EQ(fault(logic_check_formula(c.formula, signature(), parameters)), c.fault) << c.what;
  }
}

TEST(LogicCheckTerm, ChecksOneTermWithNoBoundVariables) {
  // With no quantifier around the term, a variable passes when its id is that of a free-variable
  // symbol: z does, x does not.
  const struct {
    const char* what;
    Term term;
    std::optional<MathError> fault;
  } cases[] = {
      {"a constant", cnst("c"), std::nullopt},
      {"a free-variable symbol", var("z"), std::nullopt},
      {"a parameter in scope", apply("g", {param("a"), var("z")}), std::nullopt},
      {"any other variable", var("x"), kTermScope},
      {"a parameter out of scope", apply("f", {param("b")}), kTermScope},
      {"a predicate id as a constant", cnst("p"), kTermScope},
      {"an argument at depth 32", applications(32, cnst("c")), std::nullopt},
      {"an argument at depth 33", applications(33, cnst("c")), kTermBudget},
  };
  const std::set<std::string> parameters = {"a"};
  for (const auto& c : cases) {
    EXPECT_EQ(fault(logic_check_term(c.term, signature(), parameters)), c.fault) << c.what;
  }
}

TEST(LogicFormulasEquivalent, MatchesBoundVariablesByPosition) {
  // Binder ids and display names do not count, but the quantifier a variable belongs to does. ∀x
  // ∀y R(x, y) and ∀y ∀x R(x, y) differ because the first argument points to the outer quantifier
  // in one and to the inner one in the other.
  const struct {
    const char* what;
    Formula first;
    Formula second;
    bool equivalent;
  } cases[] = {
      {"renamed bound variable", exists("x", conj(pred("p", {var("x")}), pred("q", {var("x")})), "x"),
       exists("s:b7", conj(pred("p", {var("s:b7")}), pred("q", {var("s:b7")})), "z"), true},
      {"bound variable against a constant", forall("x", pred("p", {var("x")})), forall("x", pred("p", {cnst("c")})),
       false},
      {"quantifiers swapped", forall("x", forall("y", pred("r", {var("x"), var("y")}))),
       forall("y", forall("x", pred("r", {var("x"), var("y")}))), false},
      {"equality sides are not swapped", equal(cnst("a"), cnst("b")), equal(cnst("b"), cnst("a")), false},
      {"a free variable equals itself", pred("p", {var("z")}), pred("p", {var("z")}), true},
      {"a free variable against one bound under its id", forall("x", pred("p", {var("z")})),
       forall("z", pred("p", {var("z")})), false},
      {"a bound variable against a free one", forall("x", pred("p", {var("x")})), forall("y", pred("p", {var("x")})),
       false},
      {"a parameter against a constant of the same id", pred("p", {param("c")}), pred("p", {cnst("c")}), false},
      {"different connectives", conj(atom("a0"), atom("a0")), disj(atom("a0"), atom("a0")), false},
      {"different quantifiers", forall("x", atom("a0")), exists("x", atom("a0")), false},
      {"applications compared argument by argument", pred("p", {apply("g", {cnst("c"), param("a")})}),
       pred("p", {apply("g", {cnst("c"), param("b")})}), false},
      {"the same shape throughout", iff(neg(truth()), implies(falsity(), equal(apply("f", {cnst("c")}), var("z")))),
       iff(neg(truth()), implies(falsity(), equal(apply("f", {cnst("c")}), var("z")))), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(logic_formulas_equivalent(c.first, c.second), c.equivalent) << c.what;
    // The relation has to be symmetric; the reversed call catches a comparison that tracks binders
    // on one side only.
    EXPECT_EQ(logic_formulas_equivalent(c.second, c.first), c.equivalent) << c.what << " (reversed)";
  }
}

TEST(LogicCollectAtomTerms, ListsTheTermsStandingInAtomsLeftToRight) {
  // f(c) is expected as a whole, and its inner c is not listed again, because the walk stops at
  // the terms directly in an atom. The bound x is listed like the others.
  const Formula formula = disj(conj(pred("p", {cnst("c")}), equal(apply("f", {cnst("c")}), var("z"))),
                               neg(forall("x", pred("r", {var("x"), param("a")}))));
  const auto terms = logic_collect_atom_terms(formula);
  std::vector<Term> values;
  for (const Term* term : terms) values.push_back(*term);
  EXPECT_EQ(values, (std::vector<Term>{cnst("c"), apply("f", {cnst("c")}), var("z"), var("x"), param("a")}));
  // The terms are the formula's own, not copies.
  const auto& first_atom =
      std::get<formula::Predicate>(*std::get<formula::And>(*std::get<formula::Or>(formula).left).left);
  // Compares addresses. The results point into `formula`, which has to outlive them and stay
  // unchanged while they are used.
  EXPECT_EQ(terms.front(), &first_atom.arguments[0]);
  EXPECT_TRUE(logic_collect_atom_terms(implies(truth(), falsity())).empty());
}

TEST(FormulaMentionsParameter, FindsParameterTermsAtAnyDepthOfApplications) {
  // Kind and id must both match, so a variable or a constant with the id "a" is no mention of the
  // parameter "a".
  const struct {
    const char* what;
    Formula formula;
    bool mentions;
  } cases[] = {
      {"inside nested applications", pred("p", {apply("f", {apply("g", {cnst("c"), param("a")})})}), true},
      {"under a quantifier and a negation", forall("x", neg(equal(var("x"), param("a")))), true},
      {"a variable of that id", pred("p", {var("a")}), false},
      {"a constant of that id", pred("p", {apply("f", {cnst("a")})}), false},
      {"another parameter", pred("p", {param("b")}), false},
      {"no atom terms", implies(atom("a0"), truth()), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formula_mentions_parameter(c.formula, "a"), c.mentions) << c.what;
  }
}

}  // namespace
}  // namespace kelvra::core::logic::formula_checks_test
