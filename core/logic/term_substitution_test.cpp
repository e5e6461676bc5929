/*
 * Checks term and formula substitution, the reading of a rule's term argument, the freshness test
 * and the fixed error for occurrence paths. The cases stand in tables whose rows hold input and
 * expected result, and SCOPED_TRACE names the row in a failure. The first namespace tests terms
 * with builders of its own, while the second takes its builders from the shared testing header.
 */
#include "core/logic/term_substitution.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/logic/testing/formula_builders.h"

namespace kelvra::core::logic::term_substitution_test {
namespace {

// These builders are visible in the first namespace only. Here a constant is made by cons, whereas
// the shared header calls it cnst.
Term var(std::string id) { return term::Variable{std::move(id)}; }
Term param(std::string id) { return term::Parameter{std::move(id)}; }
Term cons(std::string id) { return term::Constant{std::move(id)}; }
Term apply(std::string symbol, std::vector<Term> arguments) { return term::Apply{std::move(symbol), std::move(arguments)}; }

TEST(LogicSubstituteTerm, ReplacesOnlyMatchingVariablesInOnePass) {
  struct Case {
    const char* what;
    Term term;
    Term replacement;
    Term expected;
  };
  // Each row substitutes for "x". Parameter x and constant x share the variable's id, so they show
  // that the kind of term counts as well as the id, and the variable X shows that case counts.
  const Case cases[] = {
      {"every x in f(x, y, x)", apply("f", {var("x"), var("y"), var("x")}), cons("c"),
       apply("f", {cons("c"), var("y"), cons("c")})},
      {"nested g(h(x))", apply("g", {apply("h", {var("x")})}), cons("c"), apply("g", {apply("h", {cons("c")})})},
      {"the replacement is not substituted again", apply("g", {var("x")}), apply("f", {var("x")}),
       apply("g", {apply("f", {var("x")})})},
      {"a bare variable becomes the replacement", var("x"), param("p"), param("p")},
      {"parameters are never replaced", param("x"), cons("c"), param("x")},
      {"constants keep their symbol", cons("x"), cons("c"), cons("x")},
      {"names match byte for byte", var("X"), cons("c"), var("X")},
      {"an empty application stays empty", apply("f", {}), cons("c"), apply("f", {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The copy is taken before the call so that a change to the input would show in the last
    // comparison.
    const Term before = c.term;
    EXPECT_EQ(logic_substitute_term(c.term, "x", c.replacement), c.expected);
    EXPECT_EQ(c.term, before);
  }
}

}  // namespace
}  // namespace kelvra::core::logic::term_substitution_test

namespace kelvra::core::logic::formula_substitution_test {
namespace {

using namespace kelvra::core::logic::testing;

TEST(LogicSubstituteVariable, ReplacesTheVariableAtEveryDepth) {
  struct Case {
    const char* what;
    Formula formula;
    Formula expected;
  };
  const Term c = cnst("c");
  // The row for the connectives covers iff, not, implies and or in one formula with three
  // occurrences of x; conj appears in the first row, where nothing changes. In the row with exists
  // x, the binder keeps its id while the x in its body becomes c.
  const Case cases[] = {
      {"an id that occurs nowhere", conj(pred("P", {var("y")}), atom("A")), conj(pred("P", {var("y")}), atom("A"))},
      {"truth", truth(), truth()},
      {"falsity", falsity(), falsity()},
      {"a predicate without arguments", atom("x"), atom("x")},
      {"predicate arguments and applications", pred("R", {var("x"), apply("f", {var("x")})}),
       pred("R", {c, apply("f", {c})})},
      {"both sides of an equation", equal(var("x"), apply("g", {var("x"), var("y")})),
       equal(c, apply("g", {c, var("y")}))},
      {"under every connective",
       iff(neg(pred("P", {var("x")})), implies(disj(pred("P", {var("x")}), truth()), pred("Q", {var("x")}))),
       iff(neg(pred("P", {c})), implies(disj(pred("P", {c}), truth()), pred("Q", {c})))},
      {"inside a quantifier of another id, keeping binder and name",
       forall("y", pred("R", {var("x"), var("y")}), "v"), forall("y", pred("R", {c, var("y")}), "v")},
      {"inside an inner quantifier of the same id", forall("z", exists("x", pred("P", {var("x")}))),
       forall("z", exists("x", pred("P", {c})))},
      {"never a parameter or constant of that id", pred("R", {param("x"), cnst("x")}),
       pred("R", {param("x"), cnst("x")})},
  };
  // The row is not called c because that name is the replacement term, still needed in the call
  // below.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    const Formula before = row.formula;
    EXPECT_EQ(logic_substitute_variable(row.formula, "x", c), row.expected);
    EXPECT_EQ(row.formula, before);
  }
}

// Declares c, f, z and P but neither e nor x, so constant e and variable x below are out of scope
// while z is accepted as a free variable.
std::vector<Symbol> small_signature() {
  return {constant_symbol("c", "c"), function_symbol("f", "f", 1), free_variable_symbol("z", "z"),
          predicate_symbol("P", "P", 1)};
}

TEST(LogicReadTermArgument, ReadsAndChecksTheTerm) {
  struct Case {
    const char* what;
    nlohmann::json term;
    MathOutcome<Term> expected;
  };
  // The conversion to MathOutcome<Term> gives a fault the type of the expected column, where plain
  // terms stand as well.
  const auto fault = [](const char* code, const char* message) {
    return MathOutcome<Term>(std::unexpected(math_error_with_code(code, message)));
  };
  // A JSON list of two-element lists that each begin with a string becomes an object, so these
  // braces build term objects. The row with the bare text "c" fails in reading although c is a
  // declared id, because a string is no term object.
  const Case cases[] = {
      {"a constant", {{"kind", "constant"}, {"symbolId", "c"}}, cnst("c")},
      {"a local object in scope", {{"kind", "parameter"}, {"id", "a"}}, param("a")},
      {"a free variable", {{"kind", "variable"}, {"id", "z"}}, var("z")},
      {"text in place of a term", "c", fault("invalid_rule_arguments", "Supply a structured object term.")},
      {"an unknown kind", {{"kind", "object"}, {"id", "c"}},
       fault("invalid_rule_arguments", "Supply a structured object term.")},
      {"an undeclared symbol", {{"kind", "constant"}, {"symbolId", "e"}},
       fault("scope_mismatch", "The term is outside the current signature or object scope.")},
      {"a bound variable", {{"kind", "variable"}, {"id", "x"}},
       fault("scope_mismatch", "The term is outside the current signature or object scope.")},
      {"a local object out of scope", {{"kind", "parameter"}, {"id", "b"}},
       fault("scope_mismatch", "The term is outside the current signature or object scope.")},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    // Only parameter a is in scope, which is why the same kind of object with id b is refused by
    // the check.
    EXPECT_EQ(logic_read_term_argument(nlohmann::json{{"term", row.term}}, small_signature(), {"a"}), row.expected);
  }
}

TEST(LogicParameterIsFresh, LooksInBothMapsAndTheFurtherFormula) {
  // The parameter sits inside an application, so finding it takes a search below the predicate's
  // direct arguments.
  const Formula mentions = pred("P", {apply("f", {param("a")})});
  // Holds a constant with the parameter's id, so a test that compared ids without regard to kind
  // would wrongly find a mention.
  const Formula clean = pred("P", {cnst("a")});
  struct Case {
    const char* what;
    std::optional<std::string_view> excepted;
    std::map<std::string, Formula> first;
    std::map<std::string, Formula> second;
    Formula further;
    bool fresh;
  };
  // Each false row has the mention in one place only, so a search that left out that place would
  // answer true. The entry h is put in first and in second in turn, which shows that the exception
  // reaches only the latter.
  const Case cases[] = {
      {"empty maps, clean formula", std::nullopt, {}, {}, clean, true},
      {"empty maps, the formula mentions it", std::nullopt, {}, {}, mentions, false},
      {"a first-map entry mentions it", std::nullopt, {{"p1", clean}, {"p2", mentions}}, {}, clean, false},
      {"a second-map entry mentions it", std::nullopt, {}, {{"h", mentions}}, clean, false},
      {"the excepted entry is skipped", "h", {}, {{"h", mentions}}, clean, true},
      {"the exception holds for the second map only", "h", {{"h", mentions}}, {}, clean, false},
      {"an exception that is no key excludes nothing", "k", {}, {{"h", mentions}}, clean, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(logic_parameter_is_fresh("a", row.excepted, row.first, row.second, row.further), row.fresh);
  }
}

TEST(LogicOccurrencePathsError, IsOneFaultWhateverTheFailure) {
  // Neither the kind nor the text "anything" may show up in the result.
  EXPECT_EQ(logic_occurrence_paths_error(JsonError{JsonErrorKind::Syntax, "anything"}),
            math_error_with_code("invalid_rule_arguments", "Select canonical term occurrence paths."));
}

}  // namespace
}  // namespace kelvra::core::logic::formula_substitution_test
