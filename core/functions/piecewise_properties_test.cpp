/*
 * Builds piecewise declarations from short strings, analyses them and compares all resulting
 * fields as one block of text. The tests enter through the general property analysis, not the
 * piecewise function itself, so they also exercise the route from a declaration to its piecewise
 * handling. One test varies pieces, domain and codomain through a table; the other checks that a
 * bound symbol is replaced in more than one piece.
 */
#include "core/functions/piecewise_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/functions/function_latex.h"
#include "core/functions/function_properties.h"
#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::core::piecewise_properties_test {
namespace {

using namespace kelvra::core::testing;

// One piece in source form: the text of its value and of the domain it claims. Both pointers are
// borrowed, and the tests fill them with string literals.
struct PiecewiseCase {
  const char* value;
  const char* domain;
};

// Turns the texts into a declaration named f with argument x, keeping the pieces in the given
// order. It does not check that the pieces are disjoint or fill the domain, which lets the table
// describe gaps, strays and an empty list.
FunctionSpec piecewise_spec(const std::vector<PiecewiseCase>& cases, const char* domain, const char* codomain) {
  function_expr::Piecewise pieces;
  for (const PiecewiseCase& piece : cases) {
    // The piece argument has to match the argument x of the declaration below, and the value texts
    // are written in x as well.
    pieces.cases.push_back(Piece{"x", fx_read_domain(piece.domain), Box<FunctionExpr>(fx_read(piece.value))});
  }
  return FunctionSpec{.kind = "functionSpec",
                      .name = "f",
                      .argument = "x",
                      .body = std::move(pieces),
                      .domain = fx_read_domain(domain),
                      .codomain = fx_read_domain(codomain)};
}

// Keeps a missing domain apart from an empty one: the former prints null, the latter the LaTeX
// empty set, as the row without pieces shows.
std::string piecewise_domain_text(const std::optional<RealDomain>& domain) {
  return domain ? domain_format_latex(*domain) : "null";
}

// One line per field: domains in LaTeX, decisions as "outcome | detail".
std::string piecewise_text(const MathOutcome<FunctionProperties>& properties) {
  // A failure has no fields to print, so it becomes a single line of code and message. The tan(x)
  // row expects such a line.
  if (!properties) return properties.error().code + ": " + properties.error().message;
  const auto decision = [](const Decision& d) { return d.outcome + " | " + d.detail + "\n"; };
  // The field order and the detail wording are part of the expected strings, so a change to either
  // must be made in the rows too.
  return "expressionDomain: " + piecewise_domain_text(properties->expression_domain) + "\n" +
         "totality: " + decision(properties->totality) + "range: " + piecewise_domain_text(properties->range) + "\n" +
         "rangeStatus: " + decision(properties->range_status) +
         "codomainInclusion: " + decision(properties->codomain_inclusion) +
         "injectivity: " + decision(properties->injectivity);
}

// Starts a new budget on each call, so no row depends on what another has spent. Bindings default
// to none, since the table uses no free symbols besides x.
std::string piecewise_analyze_text(const FunctionSpec& spec, const FunctionBindings& bindings = {}) {
  ComputationBudget budget = start_computation_budget();
  return piecewise_text(functions_analyze_properties(spec, bindings, budget));
}

// Covers established results and the ways in which single decisions are withheld. In the
// overlapping row, x on [0,1] has image [0,1] and x-1 on (1,2] has image (0,1]. Their union [0,1]
// is still a valid range, but the shared values leave injectivity unavailable.
TEST(FunctionsPiecewiseProperties, CombinedPieceResults) {
  const struct {
    const char* name;
    // The domains here are what each piece claims, not where its formula is defined. For 1/x on
    // [-1,1] the point 0 drops out, so with x on (1,2] the expression domain is [-1,0) together
    // with (0,2], and totality on [-1,2] is withheld.
    std::vector<PiecewiseCase> pieces;
    // The declared domain that the pieces have to cover. With [0,3] declared and pieces on [0,1]
    // and [2,3], the inputs between 1 and 2 belong to no piece, so totality and range are both
    // withheld.
    const char* domain;
    // Changing only the codomain from R to [0,inf) in the second row leaves totality, range and
    // injectivity as they were. Only the inclusion becomes unavailable, because the image contains
    // (-inf,0).
    const char* codomain;
    std::string expected;
  } cases[] = {
      {"two monotone pieces with disjoint images",
       {{"x", "(-inf,0)"}, {"x+1", "[0,inf)"}},
       "R",
       "R",
       "expressionDomain: \\mathbb{R}\n"
       "totality: established | The pieces cover the declared domain and are defined there.\n"
       "range: (-\\infty,0)\\cup [1,\\infty)\n"
       "rangeStatus: established | The exact piece images are combined.\n"
       "codomainInclusion: established | Every piece image is contained in the codomain.\n"
       "injectivity: established | Each piece is injective and their images are disjoint.\n"},
      {"images outside the codomain",
       {{"x", "(-inf,0)"}, {"x+1", "[0,inf)"}},
       "R",
       "[0,inf)",
       "expressionDomain: \\mathbb{R}\n"
       "totality: established | The pieces cover the declared domain and are defined there.\n"
       "range: (-\\infty,0)\\cup [1,\\infty)\n"
       "rangeStatus: established | The exact piece images are combined.\n"
       "codomainInclusion: unavailable | The complete piece image or inclusion is unresolved.\n"
       "injectivity: established | Each piece is injective and their images are disjoint.\n"},
      {"overlapping images",
       {{"x", "[0,1]"}, {"x-1", "(1,2]"}},
       "[0,2]",
       "R",
       "expressionDomain: [0,2]\n"
       "totality: established | The pieces cover the declared domain and are defined there.\n"
       "range: [0,1]\n"
       "rangeStatus: established | The exact piece images are combined.\n"
       "codomainInclusion: established | Every piece image is contained in the codomain.\n"
       "injectivity: unavailable | Piece injectivity or disjoint images are unresolved.\n"},
      {"a gap between the pieces",
       {{"x", "[0,1]"}, {"x+5", "[2,3]"}},
       "[0,3]",
       "R",
       "expressionDomain: [0,1]\\cup [2,3]\n"
       "totality: unavailable | The pieces do not establish totality on the declared domain.\n"
       "range: null\n"
       "rangeStatus: unavailable | A piece has no established exact image.\n"
       "codomainInclusion: unavailable | The complete piece image or inclusion is unresolved.\n"
       "injectivity: unavailable | Piece injectivity or disjoint images are unresolved.\n"},
      {"a piece without an exact image",
       {{"x*sin(x)", "[0,1]"}, {"x", "(1,2]"}},
       "[0,2]",
       "R",
       "expressionDomain: [0,2]\n"
       "totality: established | The pieces cover the declared domain and are defined there.\n"
       "range: null\n"
       "rangeStatus: unavailable | A piece has no established exact image.\n"
       "codomainInclusion: unavailable | The complete piece image or inclusion is unresolved.\n"
       "injectivity: unavailable | Piece injectivity or disjoint images are unresolved.\n"},
      {"a piece undefined inside its part",
       {{"1/x", "[-1,1]"}, {"x", "(1,2]"}},
       "[-1,2]",
       "R",
       "expressionDomain: [-1,0)\\cup (0,2]\n"
       "totality: unavailable | The pieces do not establish totality on the declared domain.\n"
       "range: null\n"
       "rangeStatus: unavailable | A piece has no established exact image.\n"
       "codomainInclusion: unavailable | The complete piece image or inclusion is unresolved.\n"
       "injectivity: unavailable | Piece injectivity or disjoint images are unresolved.\n"},
      {"a piece without an expression domain",
       {{"x^3", "[0,1]"}, {"x", "(1,2]"}},
       "[0,2]",
       "R",
       "expressionDomain: null\n"
       "totality: unavailable | The pieces do not establish totality on the declared domain.\n"
       "range: null\n"
       "rangeStatus: unavailable | A piece has no established exact image.\n"
       "codomainInclusion: unavailable | The complete piece image or inclusion is unresolved.\n"
       "injectivity: unavailable | Piece injectivity or disjoint images are unresolved.\n"},
      {"a piece outside the declared domain",
       {{"x", "[0,1]"}, {"x^2", "[5,6]"}},
       "[0,1]",
       "R",
       "expressionDomain: [0,1]\\cup [5,6]\n"
       "totality: established | The pieces cover the declared domain and are defined there.\n"
       "range: [0,1]\n"
       "rangeStatus: established | The exact piece images are combined.\n"
       "codomainInclusion: established | Every piece image is contained in the codomain.\n"
       "injectivity: established | Each piece is injective and their images are disjoint.\n"},
      {"a periodic expression domain",
       {{"tan(x)", "[0,1]"}},
       "[0,1]",
       "R",
       "range_unavailable: This range requires a finite interval decomposition."},
      {"no pieces",
       {},
       "[0,1]",
       "R",
       "expressionDomain: \\varnothing\n"
       "totality: unavailable | The pieces do not establish totality on the declared domain.\n"
       "range: null\n"
       "rangeStatus: unavailable | A piece has no established exact image.\n"
       "codomainInclusion: unavailable | The complete piece image or inclusion is unresolved.\n"
       "injectivity: unavailable | Piece injectivity or disjoint images are unresolved.\n"},
  };
  // The row name is attached to the assertion, since a mismatch between the long texts would not
  // otherwise say which row it came from.
  for (const auto& c : cases) {
    EXPECT_EQ(piecewise_analyze_text(piecewise_spec(c.pieces, c.domain, c.codomain)), c.expected) << c.name;
  }
}

// With a = 2 the first piece is 2x on [0,1] with image [0,2], and the second is x+2 on (1,2] with
// image (3,4]. The printed range depends on the value in both pieces, so a binding lost in either
// would show.
TEST(FunctionsPiecewiseProperties, BindingsReachEveryPiece) {
  EXPECT_EQ(
      piecewise_analyze_text(piecewise_spec({{"a*x", "[0,1]"}, {"x+a", "(1,2]"}}, "[0,2]", "R"), {{"a", fx_num(2)}}),
      "expressionDomain: [0,2]\n"
      "totality: established | The pieces cover the declared domain and are defined there.\n"
      "range: [0,2]\\cup (3,4]\n"
      "rangeStatus: established | The exact piece images are combined.\n"
      "codomainInclusion: established | Every piece image is contained in the codomain.\n"
      "injectivity: established | Each piece is injective and their images are disjoint.\n");
}

}  // namespace
}  // namespace kelvra::core::piecewise_properties_test
