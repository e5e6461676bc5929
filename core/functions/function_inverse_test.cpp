/*
 * Checks inverses by comparing the exact text of the resulting expression and domain, so the
 * expected strings also pin how the expression is built, including unsimplified parts such as (0 *
 * pi). The analysis is injected: shape_properties derives its answers from the admitted shape,
 * granted_properties opens the gate so that the inverse's own refusals can be reached, and small
 * lambdas force single outcomes. The last two tests go through functions_inverse and its built-in
 * analysis instead. The helpers declared, invert and inverse_text carry a case from source text to
 * a comparable string.
 */
#include "core/functions/function_inverse.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "core/functions/admitted_shapes.h"
#include "core/functions/exact_range.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_latex.h"
#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::core::function_inverse_test {
namespace {

using namespace kelvra::core::testing;

const Decision kEstablished{"established", "", nullptr};
const Decision kUnavailable{"unavailable", "", nullptr};

// Stands in for the properties analysis: the function is taken as total, its
// image is the exact range of its admitted shape, and it is injective exactly
// when that range proves it strictly monotone. A piecewise body gets the
// pieces' images side by side and is taken as injective.
MathOutcome<FunctionProperties> shape_properties(const FunctionSpec& spec, const FunctionBindings& bindings,
                                                 ComputationBudget& budget) {
  // Starts with injectivity unavailable and no range, so each early return of this object below
  // makes the inverse refuse with the not-bijective message.
  FunctionProperties properties{.expression_domain = std::nullopt,
                                .totality = kEstablished,
                                .range = std::nullopt,
                                .range_status = kUnavailable,
                                .codomain_inclusion = kUnavailable,
                                .injectivity = kUnavailable};
  if (const auto* piecewise = std::get_if<function_expr::Piecewise>(&spec.body.variant())) {
    RealDomain image;
    for (const Piece& piece : piecewise->cases) {
      FunctionSpec part = spec;
      part.body = *piece.value;
      part.domain = piece.domain;
      auto part_properties = shape_properties(part, bindings, budget);
      if (!part_properties) return part_properties;
      // One piece without a range leaves the whole function without one, and injectivity stays
      // unavailable.
      if (!part_properties->range) return properties;
      // Intervals are appended in case order, without sorting or merging.
      for (const Interval& interval : part_properties->range->intervals) image.intervals.push_back(interval);
    }
    properties.range = std::move(image);
    properties.injectivity = kEstablished;
    return properties;
  }
  // A function on the empty set is injective with an empty image. Answering before shape
  // recognition lets a body without an admitted shape, such as x^3, pass the gate and reach the
  // inverse's own refusal.
  if (spec.domain.intervals.empty()) {
    properties.range = RealDomain{};
    properties.injectivity = kEstablished;
    return properties;
  }
  // Same substitution and recognition as the inverse performs, so both work from the same shape.
  const FunctionExpr body = functions_substitute_symbols(spec.body, bindings);
  const auto shape = functions_admitted_shape(body, spec.argument, budget);
  if (!shape) return properties;
  auto range = functions_exact_range(ExactRangeContext{kEstablished, spec}, *shape, domain_whole_line(), budget);
  if (!range) return properties;
  properties.range = range->image;
  // Strict monotonicity implies injectivity. Without it the range is still reported, but
  // injectivity remains unavailable and the gate refuses.
  if (range->strictly_monotone) properties.injectivity = kEstablished;
  return properties;
}

// Grants totality and injectivity with the whole line as image, so that the
// inverse's own steps are what decide.
MathOutcome<FunctionProperties> granted_properties(const FunctionSpec&, const FunctionBindings&, ComputationBudget&) {
  // Ignores its inputs, so the image it reports is not the real one. Tests using it compare the
  // body or an error, not the inverse's domain.
  return FunctionProperties{std::nullopt, kEstablished, domain_whole_line(), kEstablished, kEstablished, kEstablished};
}

// The argument is fixed to x, so bodies must be written in x. The codomain defaults to the whole
// line, which matters just for calls that ask for the onto check.
FunctionSpec declared(std::string_view body, std::string_view domain, std::string name = "f",
                      std::string_view codomain = "R") {
  return FunctionSpec{.kind = "functionSpec",
                      .name = std::move(name),
                      .argument = "x",
                      .body = fx_read(body),
                      .domain = fx_read_domain(domain),
                      .codomain = fx_read_domain(codomain)};
}

MathOutcome<FunctionSpec> invert(const FunctionSpec& spec, bool onto = false,
                                 const FunctionsPropertiesAnalysis& analysis = shape_properties) {
  // A fresh budget per call keeps one case from using up the allowance of the next.
  ComputationBudget budget = start_computation_budget();
  return functions_inverse_with_analysis(spec, {}, onto, analysis, budget);
}

// "body on domain" or "code: message".
std::string inverse_text(const MathOutcome<FunctionSpec>& inverse) {
  // Folding success and failure into one string lets a single table hold both kinds of
  // expectation.
  if (!inverse) return inverse.error().code + ": " + inverse.error().message;
  return exact_shape(inverse->body) + " on " + domain_format_latex(inverse->domain);
}

// Shared by refusals from the gate. The same text results whether totality or injectivity is
// missing, so it does not tell which one failed.
const std::string kNotBijective =
    "inverse_unavailable: An inverse needs a total, injective function on the chosen domain. Review a restriction "
    "first.";

TEST(FunctionsInverse, InvertsAdmittedShapes) {
  const struct {
    const char* body;
    const char* domain;
    std::string expected;
  } cases[] = {
      {"2x+3", "[0,1]", "((y + -3) / 2) on [3,5]"},
      {"x^2", "(0,2]", "sqrt(y) on (0,4]"},
      {"x^2", "[-2,-1]", "-(sqrt(y)) on [1,4]"},
      {"x^2", "[0,2]", "sqrt(y) on [0,4]"},
      {"2^x", "R", "(log(y) / log(2)) on (0,\\infty)"},
      {"sqrt(x-1)", "[1,4]", "((y ^ 2) + 1) on [0,\\sqrt{3}]"},
      {"exp(x^2)", "[1,2]", kNotBijective},
      {"x^3", "[1,2]", kNotBijective},
      {"x^3", "{}", "inverse_unavailable: This composition has no admitted inverse procedure."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inverse_text(invert(declared(c.body, c.domain))), c.expected) << c.body << " on " << c.domain;
  }
}

TEST(FunctionsInverse, PeriodicFunctionsTakeTheArcHoldingTheDomain) {
  // For sin on (pi/2, 3pi/2) the midpoint gives 1, and arc 1 is odd, so asin is subtracted from
  // pi. For cos on [-pi,0] the estimate is -0.5 and arc -1 holds the domain; being odd, it uses k
  // + 1 = 0, which covers the parity test for negative k. The tan case touches both ends of its
  // arc and fits because both are open.
  const struct {
    const char* body;
    const char* domain;
    std::string expected_body;
  } cases[] = {
      {"sin(x)", "(pi/2,3pi/2)", "(pi + -(asin(y)))"},
      {"cos(x)", "(pi,2pi)", "((2 * pi) + -(acos(y)))"},
      {"tan(x)", "(-pi/2,pi/2)", "((0 * pi) + atan(y))"},
      {"sin(x)", "[0,1]", "((0 * pi) + asin(y))"},
      {"sin(2x+1)", "[0,1/4]", "((((0 * pi) + asin(y)) + -1) / 2)"},
      {"cos(x)", "[-pi,0]", "((0 * pi) + -(acos(y)))"},
  };
  for (const auto& c : cases) {
    const auto inverse = invert(declared(c.body, c.domain), false, granted_properties);
    // Must be an assertion that stops the test, since the next line dereferences the inverse.
    ASSERT_TRUE(inverse.has_value()) << c.body << " on " << c.domain << ": " << inverse.error();
    EXPECT_EQ(exact_shape(inverse->body), c.expected_body) << c.body << " on " << c.domain;
  }
  // With the images the analysis establishes.
  EXPECT_EQ(inverse_text(invert(declared("sin(x)", "(pi/2,3pi/2)"))), "(pi + -(asin(y))) on (-1,1)");
  // The image of tan on a full open arc is the whole line, so the inverse is declared on all
  // reals.
  EXPECT_EQ(inverse_text(invert(declared("tan(x)", "(-pi/2,pi/2)"))), "((0 * pi) + atan(y)) on \\mathbb{R}");
}

TEST(FunctionsInverse, RefusesPeriodicFunctionsWithoutOneArc) {
  // The first three fail the single bounded interval check. On [0,3], arc 0 ends at pi/2 and arc 1
  // starts there, so neither holds both ends; for tan, [-1,2] crosses pi/2 in the same way. The
  // last domain sits near 10^13 multiples of pi, above the 10^12 limit, and is refused before any
  // candidate is built.
  const struct {
    const char* body;
    const char* domain;
    std::string expected;
  } cases[] = {
      {"sin(x)", "{}", "inverse_unavailable: Choose a bounded monotone arc."},
      {"sin(x)", "[0,inf)", "inverse_unavailable: Choose a bounded monotone arc."},
      {"sin(x)", "[0,1];[2,3]", "inverse_unavailable: Choose a bounded monotone arc."},
      {"sin(x)", "[0,3]", "inverse_unavailable: The domain spans multiple monotone arcs."},
      {"tan(x)", "[-1,2]", "inverse_unavailable: The domain spans multiple monotone arcs."},
      {"sin(x)", "[10000000000000pi,10000000000000pi+1]",
       "inverse_unavailable: The inverse arc exceeds the exact branch procedure."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inverse_text(invert(declared(c.body, c.domain), false, granted_properties)), c.expected)
        << c.body << " on " << c.domain;
  }
  // A shape whose outer function has no inverse in the table.
  FunctionSpec hyperbolic = declared("x", "[0,1]");
  // The body is replaced after construction. The expected message comes from the end of
  // inverse_outer, which is reached after the shape itself has been admitted.
  hyperbolic.body = fx_call("sinh", fx_sym("x"));
  EXPECT_EQ(inverse_text(invert(hyperbolic, false, granted_properties)),
            "inverse_unavailable: This inverse requires an explicit branch.");
  // With the shape-based analysis the gate answers first, so the user sees the advice on
  // restrictions instead of the arc message.
  EXPECT_EQ(inverse_text(invert(declared("sin(x)", "[0,2pi]"))), kNotBijective);
}

TEST(FunctionsInverse, NamesTheInverseAndSwapsDomainAndCodomain) {
  const auto inverse = invert(declared("2x+3", "[0,1]", "f"));
  ASSERT_TRUE(inverse.has_value()) << inverse.error();
  EXPECT_EQ(inverse->kind, "functionSpec");
  EXPECT_EQ(inverse->name, "f_inverse");
  EXPECT_EQ(inverse->argument, "y");
  // The codomain is the declared domain [0,1], not the default codomain of the original function.
  EXPECT_EQ(inverse->codomain, fx_read_domain("[0,1]"));

  // Longer than the kept length of 24: the letters a to x survive, y, z and the digits are
  // dropped, and the suffix brings the result to 32 characters.
  const std::string long_name = "abcdefghijklmnopqrstuvwxyz1234";
  ASSERT_EQ(long_name.size(), 30U);
  const auto renamed = invert(declared("2x+3", "[0,1]", long_name));
  ASSERT_TRUE(renamed.has_value()) << renamed.error();
  EXPECT_EQ(renamed->name, "abcdefghijklmnopqrstuvwx_inverse");
}

TEST(FunctionsInverse, OntoDeclaredCodomainNeedsTheImageExactly) {
  // 2x+3 maps [0,1] onto [3,5], a proper part of [0,10], so the onto check must fail while the
  // same spec without it still inverts.
  const FunctionSpec wider = declared("2x+3", "[0,1]", "f", "[0,10]");
  EXPECT_EQ(inverse_text(invert(wider, true)),
            "inverse_unavailable: The declared codomain must equal the established image.");
  EXPECT_EQ(inverse_text(invert(wider, false)), "((y + -3) / 2) on [3,5]");
  EXPECT_EQ(inverse_text(invert(declared("2x+3", "[0,1]", "f", "[3,5]"), true)), "((y + -3) / 2) on [3,5]");
}

TEST(FunctionsInverse, GateFollowsTheAnalysis) {
  // Captures by copy, because the returned function outlives the parameters it reads. Injectivity
  // is fixed as established, leaving totality and range as the variables under test.
  const auto fixed = [](Decision totality, std::optional<RealDomain> range) -> FunctionsPropertiesAnalysis {
    return [=](const FunctionSpec&, const FunctionBindings&, ComputationBudget&) -> MathOutcome<FunctionProperties> {
      // The range status and codomain inclusion are left unavailable on purpose of the setup: the
      // gate reads neither, just the presence of the range.
      return FunctionProperties{std::nullopt, totality, range, kUnavailable, kUnavailable, kEstablished};
    };
  };
  const FunctionSpec spec = declared("2x+3", "[0,1]");
  // Totality alone is enough to block, even though injectivity and a range are present.
  EXPECT_EQ(inverse_text(invert(spec, false, fixed(kUnavailable, domain_whole_line()))), kNotBijective);
  EXPECT_EQ(inverse_text(invert(spec, false, fixed(kEstablished, std::nullopt))),
            "inverse_unavailable: An inverse needs an established image.");
  // An error raised by the analysis must come back with its own code instead of being rewritten as
  // inverse_unavailable.
  const FunctionsPropertiesAnalysis failing = [](const FunctionSpec&, const FunctionBindings&,
                                                 ComputationBudget&) -> MathOutcome<FunctionProperties> {
    return std::unexpected(math_error_with_code("canceled", "stop"));
  };
  EXPECT_EQ(inverse_text(invert(spec, false, failing)), "canceled: stop");
}

TEST(FunctionsInverse, PiecewiseInvertsPieceByPieceInOrder) {
  // 2x on [0,1], x + 5 on (1,2], x^2 on [10,11]: the last piece lies outside
  // the declared domain [0,2] and is left out.
  FunctionSpec spec = declared("x", "[0,2]");
  function_expr::Piecewise pieces;
  pieces.cases.push_back(Piece{"x", fx_read_domain("[0,1]"), fx_read("2x")});
  pieces.cases.push_back(Piece{"x", fx_read_domain("(1,2]"), fx_read("x+5")});
  pieces.cases.push_back(Piece{"x", fx_read_domain("[10,11]"), fx_read("x^2")});
  // Copies the pieces, since the same object is edited and assigned again further down.
  spec.body = FunctionExpr(pieces);

  const auto inverse = invert(spec);
  ASSERT_TRUE(inverse.has_value()) << inverse.error();
  const auto* inverted = std::get_if<function_expr::Piecewise>(&inverse->body.variant());
  ASSERT_NE(inverted, nullptr);
  // Three cases go in and two come out; indexing below relies on this assertion having stopped the
  // test otherwise.
  ASSERT_EQ(inverted->cases.size(), 2U);
  EXPECT_EQ(inverted->cases[0].argument, "y");
  EXPECT_EQ(exact_shape(*inverted->cases[0].value), "(y / 2)");
  EXPECT_EQ(domain_format_latex(inverted->cases[0].domain), "[0,2]");
  EXPECT_EQ(exact_shape(*inverted->cases[1].value), "(y + -5)");
  // The open end at 6 comes from the open end at 1 in the piece's own domain, carried through x +
  // 5.
  EXPECT_EQ(domain_format_latex(inverted->cases[1].domain), "(6,7]");
  // The codomain is the whole declared domain [0,2], not the domain of a single piece.
  EXPECT_EQ(inverse->codomain, spec.domain);

  // A piece without an inverse procedure fails the whole call.
  pieces.cases[1].value = fx_read("sin(x)");
  // The first piece 2x can still be inverted, but no partial inverse is returned. The message is
  // the same whether the gate refuses the whole function or the sin piece during recursion.
  pieces.cases[1].domain = fx_read_domain("(1,2];[3,4]");
  spec.body = FunctionExpr(pieces);
  spec.domain = fx_read_domain("[0,4]");
  EXPECT_EQ(inverse_text(invert(spec)), kNotBijective);
}

TEST(FunctionsInverse, WithThePropertiesAnalysis) {
  // Repeats cases from the tables above with the analysis that functions_inverse supplies, so
  // totality and images are no longer assumed by a test helper. The x^3 case shows that this
  // analysis, too, lets an empty domain through the gate, leaving the refusal to shape
  // recognition.
  const struct {
    const char* body;
    const char* domain;
    std::string expected;
  } cases[] = {
      {"2x+3", "[0,1]", "((y + -3) / 2) on [3,5]"},
      {"x^2", "(0,2]", "sqrt(y) on (0,4]"},
      {"x^2", "[0,2]", "sqrt(y) on [0,4]"},
      {"sin(x)", "(pi/2,3pi/2)", "(pi + -(asin(y))) on (-1,1)"},
      {"sin(x)", "[0,2pi]", kNotBijective},
      {"cos(x)", "(pi,2pi)", "((2 * pi) + -(acos(y))) on (-1,1)"},
      {"2^x", "R", "(log(y) / log(2)) on (0,\\infty)"},
      {"sqrt(x-1)", "[1,4]", "((y ^ 2) + 1) on [0,\\sqrt{3}]"},
      {"x^3", "{}", "inverse_unavailable: This composition has no admitted inverse procedure."},
  };
  for (const auto& c : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(inverse_text(functions_inverse(declared(c.body, c.domain), {}, false, budget)), c.expected)
        << c.body << " on " << c.domain;
  }
}

// The same piecewise function through the real analysis: its pieces' images
// [0,2] and (6,7] are disjoint, so it is injective and inverted piece by piece.
TEST(FunctionsInverse, PiecewiseWithThePropertiesAnalysis) {
  // The body x is a placeholder, overwritten once the pieces are assembled.
  FunctionSpec spec = declared("x", "[0,2]");
  function_expr::Piecewise pieces;
  pieces.cases.push_back(Piece{"x", fx_read_domain("[0,1]"), fx_read("2x")});
  pieces.cases.push_back(Piece{"x", fx_read_domain("(1,2]"), fx_read("x+5")});
  spec.body = FunctionExpr(pieces);
  ComputationBudget budget = start_computation_budget();
  // Passes false for the onto check: the default codomain is the whole line, which the pieces'
  // images do not fill.
  const auto inverse = functions_inverse(spec, {}, false, budget);
  ASSERT_TRUE(inverse.has_value()) << inverse.error();
  const auto* inverted = std::get_if<function_expr::Piecewise>(&inverse->body.variant());
  ASSERT_NE(inverted, nullptr);
  ASSERT_EQ(inverted->cases.size(), 2U);
  EXPECT_EQ(exact_shape(*inverted->cases[0].value) + " on " + domain_format_latex(inverted->cases[0].domain),
            "(y / 2) on [0,2]");
  EXPECT_EQ(exact_shape(*inverted->cases[1].value) + " on " + domain_format_latex(inverted->cases[1].domain),
            "(y + -5) on (6,7]");
}

}  // namespace
}  // namespace kelvra::core::function_inverse_test
