#include "core/logic/term_substitution.h"

#include <gtest/gtest.h>

namespace kelvra::core::logic::term_substitution_test {
namespace {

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
    const Term before = c.term;
    EXPECT_EQ(logic_substitute_term(c.term, "x", c.replacement), c.expected);
    EXPECT_EQ(c.term, before);
  }
}

}  // namespace
}  // namespace kelvra::core::logic::term_substitution_test
