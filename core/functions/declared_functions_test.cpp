/*
 * Exercises declared functions: checking a declaration, walking its pieces, evaluating inside the
 * domain, display as LaTeX and the two inclusion tests. Most rows start from a valid function f of
 * "s:x" on the real line and alter one thing, so the expected failure can be traced to that
 * change. Outcomes are compared as text, with failures written as "code: message". Rows that spend
 * a budget start a fresh one.
 */
#include "core/functions/declared_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "core/functions/real_domain.h"
#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::core::declared_functions_test {
namespace {

using namespace kelvra::core::testing;
namespace fe = function_expr;

// These texts repeat the error codes and messages word for word, so rewording a message in the
// implementation means changing it here too.
const std::string kNameMessage = "invalid_function: Choose a function name and bound input.";
const std::string kForeignPiece = "invalid_piece: Each piece uses the function input.";
const std::string kPeriodicPiece = "invalid_piece: A piece needs an interval-defined domain.";
const std::string kOverlap = "overlapping_pieces: Piece domains overlap. Make their intervals disjoint.";
const std::string kOutside = "outside_domain: This input is outside the declared domain.";
const std::string kUnresolved = "membership_unavailable: Exact domain membership is unresolved for this input.";

FunctionExpr x() { return fx_sym("s:x"); }

// Gives a declaration that passes functions_check_spec as long as the body and domain do. Tests
// then overwrite single fields to provoke one failure at a time.
FunctionSpec spec_of(FunctionExpr body, const char* domain = "R") {
  return FunctionSpec{"functionSpec",           "f", "s:x", std::move(body), fx_read_domain(domain),
                      fx_read_domain("R")};
}

std::string check_text(const MathOutcome<void>& outcome) {
  return outcome ? "ok" : outcome.error().code + ": " + outcome.error().message;
}

// A balanced sum of `leaves` ones: 2 * leaves - 1 nodes, shallow.
FunctionExpr balanced_sum(int leaves) {
  // The count must be at least 1, since 0 would halve to 0 without end. Taking leaves - leaves / 2
  // for the right side keeps odd counts exact: 5 splits into 2 and 3. Halving keeps 512 leaves
  // only ten levels deep, so the depth limit does not interfere with a test of the node limit.
  if (leaves == 1) return fx_num(1);
  return fx_add(balanced_sum(leaves / 2), balanced_sum(leaves - leaves / 2));
}

FunctionExpr piecewise_of(std::vector<Piece> cases) { return fe::Piecewise{std::move(cases)}; }

// The rows sit on the edges of the name rule: 32 characters pass and 33 fail, and a digit or
// underscore is fine anywhere but in front. Kind, name and argument share one message, so the row
// name printed on failure is what tells them apart.
TEST(FunctionsCheckSpec, NameKindAndArgument) {
  const struct {
    const char* name;
    const char* kind;
    std::string function_name;
    const char* argument;
    std::string expected;
  } cases[] = {
      {"plain", "functionSpec", "f", "s:x", "ok"},
      {"letters digits underscores", "functionSpec", "g_2Height", "s:x", "ok"},
      {"32 characters", "functionSpec", std::string(32, 'h'), "s:x", "ok"},
      {"other kind", "function", "f", "s:x", kNameMessage},
      {"empty name", "functionSpec", "", "s:x", kNameMessage},
      {"33 characters", "functionSpec", std::string(33, 'h'), "s:x", kNameMessage},
      {"leading digit", "functionSpec", "2f", "s:x", kNameMessage},
      {"leading underscore", "functionSpec", "_f", "s:x", kNameMessage},
      {"hyphen", "functionSpec", "f-g", "s:x", kNameMessage},
      {"non-ASCII letter", "functionSpec", "f\u00e9", "s:x", kNameMessage},
      {"reserved sin", "functionSpec", "sin", "s:x", kNameMessage},
      {"reserved e", "functionSpec", "e", "s:x", kNameMessage},
      {"reserved degrees", "functionSpec", "degrees", "s:x", kNameMessage},
      {"empty argument", "functionSpec", "f", "", kNameMessage},
  };
  for (const auto& test : cases) {
    // Each row begins with a fresh valid spec, so nothing left by the previous row can cause its
    // result.
    FunctionSpec spec = spec_of(x());
    spec.kind = test.kind;
    spec.name = test.function_name;
    spec.argument = test.argument;
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(check_text(functions_check_spec(spec, budget)), test.expected) << test.name;
  }
}

TEST(FunctionsCheckSpec, BodyLimitsPiecesAndDomains) {
  // balanced_sum(512) has 2 * 512 - 1 = 1,023 nodes. One negation brings it to 1,024, which still
  // passes, and a second to 1,025, which must fail.
  const std::string node_limit = "expression_limit: The expression exceeds its node or depth limit.";
  FunctionSpec bad_domain = spec_of(x());
  // The ends are reversed, so [2, 1] holds no point and is not a valid interval.
  bad_domain.domain = RealDomain{{Interval{fx_num(2), fx_num(1), true, true}}, {}, {}};
  FunctionSpec bad_codomain = spec_of(x());
  // Only the codomain is bad here. The domain is checked first, and a fault there would stop the
  // check before it reached the codomain.
  bad_codomain.codomain = bad_domain.domain;
  const std::string empty_interval = "invalid_domain: An interval's endpoints must enclose a nonempty set.";
  const struct {
    const char* name;
    FunctionSpec spec;
    std::string expected;
  } cases[] = {
      {"1,024 nodes", spec_of(fx_neg(balanced_sum(512))), "ok"},
      {"1,025 nodes", spec_of(fx_neg(fx_neg(balanced_sum(512)))), node_limit},
      {"pieces checked",
       spec_of(piecewise_of({Piece{"s:t", fx_read_domain("[0,1]"), Box<FunctionExpr>(fx_num(1))}})),
       kForeignPiece},
      {"invalid domain", bad_domain, empty_interval},
      {"invalid codomain", bad_codomain, empty_interval},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(check_text(functions_check_spec(test.spec, budget)), test.expected) << test.name;
  }
}

TEST(FunctionsCheckPieces, Pieces) {
  // The value defaults to 1, so a row spells one out only when the walk into piece values is what
  // it tests.
  const auto piece = [](const char* argument, const char* domain, FunctionExpr value = fx_num(1)) {
    return Piece{argument, fx_read_domain(domain), Box<FunctionExpr>(std::move(value))};
  };
  // [0,1) and [1,2] are disjoint while [0,1] and [1,2] share the point 1. In the row of three,
  // (1/2,2) misses its neighbour [5,6] but meets [0,1), so comparing neighbours alone would let it
  // through. The applied rows fix the scopes: the body is read in "s:t" and the applied input in
  // "s:x".
  const struct {
    const char* name;
    FunctionExpr expression;
    std::string expected;
  } cases[] = {
      {"disjoint half-open pieces", piecewise_of({piece("s:x", "[0,1)"), piece("s:x", "[1,2]")}), "ok"},
      {"second piece in another input", piecewise_of({piece("s:x", "[0,1)"), piece("s:t", "[1,2]")}), kForeignPiece},
      {"touching closed pieces", piecewise_of({piece("s:x", "[0,1]"), piece("s:x", "[1,2]")}), kOverlap},
      {"overlap with the first of three",
       piecewise_of({piece("s:x", "[0,1)"), piece("s:x", "[5,6]"), piece("s:x", "(1/2,2)")}), kOverlap},
      {"periodic piece domain", piecewise_of({piece("s:x", "R\\{period(0,pi)}")}), kPeriodicPiece},
      {"piece values walked", piecewise_of({piece("s:x", "[0,1)", piecewise_of({piece("s:t", "R")}))}), kForeignPiece},
      {"pieces below arithmetic", fx_add(fx_num(1), piecewise_of({piece("s:t", "R")})), kForeignPiece},
      {"applied body uses its own binding",
       fe::Applied{"s:t", x(), piecewise_of({piece("s:t", "[0,1]")}), fx_read_domain("R")}, "ok"},
      {"applied body in the outer input",
       fe::Applied{"s:t", x(), piecewise_of({piece("s:x", "[0,1]")}), fx_read_domain("R")}, kForeignPiece},
      {"applied input in the outer input",
       fe::Applied{"s:t", piecewise_of({piece("s:x", "[0,1]")}), fx_sym("s:t"), fx_read_domain("R")}, "ok"},
      {"restricted domain validated",
       fe::Restricted{x(), x(), RealDomain{{Interval{fx_num(1), fx_num(0), true, true}}, {}, {}}},
       "invalid_domain: An interval's endpoints must enclose a nonempty set."},
      {"restricted value walked", fe::Restricted{piecewise_of({piece("s:t", "R")}), x(), fx_read_domain("R")},
       kForeignPiece},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    // The outer input is "s:x" in every row, so a piece in "s:t" is accepted only inside an
    // applied body that binds "s:t".
    EXPECT_EQ(check_text(functions_check_pieces(test.expression, "s:x", budget)), test.expected) << test.name;
  }
}

TEST(FunctionsEvaluateInDomain, ProvedInsideOnly) {
  // The domain is narrower than where x^2 is defined. The input -1 must therefore fail on the
  // declared domain, although the body could be evaluated there.
  const FunctionSpec square = spec_of(fx_ipow(x(), 2), "[0,inf)");
  const FunctionSpec scaled = spec_of(fx_mul(fx_sym("s:a"), x()));
  const struct {
    const char* name;
    // A reference member lets rows share the specs above. The row that builds its own spec relies
    // on brace initialization of the aggregate, which extends the life of that temporary to the
    // life of the table.
    const FunctionSpec& spec;
    FunctionExpr input;
    FunctionBindings bindings;
    std::string expected;
  } cases[] = {
      {"inside", square, fx_num(3), {}, "9"},
      {"input from the bindings", square, fx_sym("s:b"), {{"s:b", fx_frac("1", "2")}}, "1/4"},
      {"outside", square, fx_neg(fx_num(1)), {}, kOutside},
      // Membership is undecided, so the body (which would fail) is never reached.
      {"membership undecided",
       spec_of(fx_div(fx_num(1), fx_num(0)), "(0,inf)"),
       fx_add(fx_ipow(fx_call("sin", fx_num(1)), 2), fx_add(fx_ipow(fx_call("cos", fx_num(1)), 2), fx_neg(fx_num(1)))),
       {},
       kUnresolved},
      {"input without a value", square, fx_sym("s:b"), {}, "missing_input: Supply a value for b."},
      {"argument binding replaced", scaled, fx_num(2), {{"s:a", fx_num(3)}, {"s:x", fx_num(100)}}, "6"},
  };
  for (const auto& test : cases) {
    // Copied before the call so that the comparison at the end of the loop shows the caller's
    // bindings unchanged, in failing rows as well as in successful ones.
    const FunctionBindings before = test.bindings;
    ComputationBudget budget = start_computation_budget();
    const auto value = functions_evaluate_in_domain(test.spec, test.input, test.bindings, budget);
    EXPECT_EQ(value ? exact_shape(*value) : value.error().code + ": " + value.error().message, test.expected)
        << test.name;
    EXPECT_EQ(test.bindings, before) << test.name;
  }
}

// Conditions move to the end of the line, once each and outermost first. An applied part keeps its
// inner restriction in place, because that condition speaks of t, which has no meaning outside the
// applied body.
TEST(FunctionsDisplayExpression, RestrictionsAsConditions) {
  const RealDomain half_line = fx_read_domain("[0,inf)");
  const struct {
    const char* name;
    FunctionExpr body;
    const char* expected;
  } cases[] = {
      {"one restriction", fe::Restricted{fx_call("sqrt", x()), x(), half_line},
       "f(x) = \\sqrt{x}\\quad\\text{where }x\\in [0,\\infty)"},
      {"no restriction", fx_call("sqrt", x()), "f(x) = \\sqrt{x}"},
      {"same condition once",
       fx_add(fe::Restricted{fx_call("sqrt", x()), x(), half_line},
              fe::Restricted{fx_call("log", x()), x(), half_line}),
       "f(x) = \\sqrt{x} + \\operatorname{log}\\left(x\\right)\\quad\\text{where }x\\in [0,\\infty)"},
      {"nested and distinct conditions in order",
       fe::Restricted{fe::Restricted{x(), x(), half_line}, x(), fx_read_domain("[0,1]")},
       "f(x) = x\\quad\\text{where }x\\in [0,1],\\;x\\in [0,\\infty)"},
      {"applied parts kept whole",
       fe::Applied{"s:t", x(), fe::Restricted{fx_sym("s:t"), fx_sym("s:t"), half_line}, half_line},
       "f(x) = \\left.\\left(\\left.\\left(t\\right)\\right|_{t\\in [0,\\infty)}\\right)\\right|_{t=x\\,\\in "
       "[0,\\infty)}"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(functions_display_expression(spec_of(test.body)), test.expected) << test.name;
  }
  FunctionSpec plain_argument = spec_of(x());
  // Without a prefix there is no colon to cut at, and the argument has to appear unchanged.
  plain_argument.argument = "x";
  EXPECT_EQ(functions_display_expression(plain_argument), "f(x) = x");
}

TEST(FunctionsDisplayExpression, NamesAsLatex) {
  // For f_1_inverse the suffix goes first and f_1 then becomes f_{1}, which has no exponent and
  // needs no braces. f_inverse_inverse already has one after the first step and is braced.
  // "_inverse" alone has no function name before the suffix, so it is treated as an empty name
  // with a subscript.
  const std::pair<const char*, const char*> cases[] = {
      {"f", "f"},
      {"f_1", "f_{1}"},
      {"f_ab", "f_{ab}"},
      {"f_", "f_"},
      {"f_inverse", "f^{-1}"},
      {"f_1_inverse", "f_{1}^{-1}"},
      {"f_inverse_inverse", "{f^{-1}}^{-1}"},
      {"_inverse", "_{inverse}"},
  };
  for (const auto& [name, latex] : cases) EXPECT_EQ(functions_name_latex(name), latex) << name;
  // Checks that the display uses the same name rule, here together with an argument that has no
  // prefix.
  FunctionSpec inverse = spec_of(fx_add(fx_ipow(fx_sym("y"), 2), fx_num(1)));
  inverse.name = "f_inverse";
  inverse.argument = "y";
  EXPECT_EQ(functions_display_expression(inverse), "f^{-1}(y) = y^{2} + 1");
}

TEST(FunctionsInclusionTests, OnlyProvedInclusionCounts) {
  // With domain [0,1] and codomain [0,2], `covers` asks whether the row's domain lies in [0,2],
  // and `within` whether [0,1] lies in the row's domain. So [-1,3] fails the first, reaching past
  // both ends of [0,2], and passes the second.
  FunctionSpec spec = spec_of(x(), "[0,1]");
  spec.codomain = fx_read_domain("[0,2]");
  const struct {
    const char* domain;
    bool covers;
    bool within;
  } cases[] = {
      {"[0,1]", true, true},   {"[0,2]", true, true},
      {"(0,1]", true, false},                               // [0,1] is in no interval of (0,1]: undecided
      {"[-1,3]", false, true}, {"R\\{1/2}", false, false},  // the excluded point is a witness
  };
  for (const auto& test : cases) {
    // Both inclusion tests of a row draw on this one budget.
    ComputationBudget budget = start_computation_budget();
    const RealDomain domain = fx_read_domain(test.domain);
    EXPECT_EQ(functions_codomain_covers(spec, budget, domain), test.covers) << test.domain;
    EXPECT_EQ(functions_domain_within(spec, budget, domain), test.within) << test.domain;
  }
  // Only the codomain changes, to the reals without the integers.
  FunctionSpec periodic = spec;
  periodic.codomain = fx_read_domain("R\\{period(0,1)}");
  ComputationBudget budget = start_computation_budget();
  // The index range fails on a window of 1,000 periods; the failure counts as no.
  EXPECT_FALSE(functions_codomain_covers(periodic, budget, fx_read_domain("[0,1000]")));
}

}  // namespace
}  // namespace kelvra::core::declared_functions_test
