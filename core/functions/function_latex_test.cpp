/*
 * Checks the LaTeX writers by comparing complete output strings, spaces included, so a change in
 * spacing or bracketing fails a case. Small builders assemble the expression trees directly from
 * node types, which keeps each tree in the shape the writer is meant to see. One table-driven test
 * covers expressions, and a second covers domains with their intervals and exclusions.
 */
#include "core/functions/function_latex.h"

#include <gtest/gtest.h>

#include <string>

#include "core/functions/function_builders.h"

namespace kelvra::core::function_latex_test {
namespace {

namespace fe = function_expr;

// The builders return a node where a FunctionExpr is expected and rely on the implicit conversion
// between them.
FunctionExpr num(std::int64_t value) { return fe::Rational{rational_from_integer(value)}; }
// A negative numerator gives a negative fraction: frac(-3, 4) is a single Rational node, not a
// Negate around 3/4.
FunctionExpr frac(std::int64_t numerator, std::int64_t denominator) {
  return functions_make_small_rational(numerator, denominator);
}
FunctionExpr sym(std::string id) { return fe::Symbol{std::move(id)}; }
// Keeps the Negate node even around a number, so neg(num(1)) and num(-1) are different trees and
// take different branches of the writer.
FunctionExpr neg(FunctionExpr value) { return fe::Negate{std::move(value)}; }
// A difference is built as add(x, neg(y)), which is the form the writer turns into a subtraction.
FunctionExpr add(FunctionExpr left, FunctionExpr right) { return fe::Add{std::move(left), std::move(right)}; }
FunctionExpr mul(FunctionExpr left, FunctionExpr right) { return fe::Multiply{std::move(left), std::move(right)}; }
// Builds an ElementaryCall, so "abs" and "sqrt" reach their special notation and other names the
// \operatorname form. Declared functions are built separately as FunctionCall nodes.
FunctionExpr call(std::string name, FunctionExpr argument) {
  return fe::ElementaryCall{std::move(name), std::move(argument)};
}
// Both flags are true, so closed(0, 1) is written [0,1].
RealDomain closed(std::int64_t lower, std::int64_t upper) {
  return domain_single_interval(num(lower), num(upper), true, true);
}

// One row of the table: a label for failure messages, the tree to write and the exact text
// expected.
struct LatexCase {
  const char* name;
  FunctionExpr expression;
  std::string latex;
};

// Rows that differ in one detail sit together to show where brackets begin: a product as a factor
// stays bare, while a product as a power's base does not.
TEST(FunctionsFormatLatex, FollowsTheTreeNodeByNode) {
  const LatexCase cases[] = {
      {"integer", num(-7), "-7"},
      {"fraction, minus outside", frac(-3, 4), "-\\frac{3}{4}"},
      {"approximate", fe::Approximate{rational_from_parts("3", "2").value(), rational_from_parts("1", "10").value()},
       "\\frac{3}{2}\\; (\\mathrm{approx.},\\;\\pm \\frac{1}{10})"},
      {"constants", add(fe::Pi{}, fe::E{}), "\\pi + e"},
      {"prefixed symbol", sym("s:item:x_1"), "x_1"},
      {"symbol without prefix, no escaping", sym("\\alpha"), "\\alpha"},
      {"negate always brackets", neg(num(3)), "-\\left(3\\right)"},
      {"negated factor", mul(neg(sym("x")), sym("y")), "\\left(-\\left(x\\right)\\right) \\cdot y"},
      {"sum factor", mul(sym("x"), add(sym("y"), num(1))), "x \\cdot \\left(y + 1\\right)"},
      {"product and power factors are not bracketed", mul(mul(sym("x"), sym("y")), fe::IntegerPower{sym("z"), 2}),
       "x \\cdot y \\cdot z^{2}"},
      // A negated or negative right term is taken away.
      {"sum of a negation", add(sym("x"), neg(sym("y"))), "x - y"},
      {"sum of a negated constant", add(sym("x"), neg(num(1))), "x - 1"},
      {"sum of a negative number", add(sym("x"), frac(-3, 4)), "x - \\frac{3}{4}"},
      {"taking away a sum", add(sym("x"), neg(add(sym("y"), num(1)))), "x - \\left(y + 1\\right)"},
      {"taking away a negative number", add(fe::IntegerPower{sym("y"), 2}, neg(num(-1))), "y^{2} - \\left(-1\\right)"},
      {"taking away a negation", add(sym("x"), neg(neg(sym("y")))), "x - \\left(-\\left(y\\right)\\right)"},
      {"sum of a negation on the left", add(neg(sym("x")), num(1)), "-\\left(x\\right) + 1"},
      {"root of a difference", call("sqrt", add(sym("s:x"), neg(num(1)))), "\\sqrt{x - 1}"},
      {"sum inside a sum", add(add(sym("a"), sym("b")), add(sym("c"), sym("d"))), "a + b + c + d"},
      {"quotient", fe::Divide{add(sym("x"), num(1)), neg(sym("y"))}, "\\frac{x + 1}{-\\left(y\\right)}"},
      {"squared sum", fe::IntegerPower{add(sym("x"), num(1)), 2}, "\\left(x + 1\\right)^{2}"},
      {"negative exponent", fe::IntegerPower{sym("x"), -3}, "x^{-3}"},
      // A compound base is bracketed, so (π/6)² does not read as π²/6 and a
      // power of a power is no double superscript.
      {"power of a power", fe::IntegerPower{fe::IntegerPower{sym("x"), 2}, 3}, "\\left(x^{2}\\right)^{3}"},
      {"product base", fe::IntegerPower{mul(fe::Rational{rational_negate(rational_from_integer(2))}, fe::Pi{}), 2},
       "\\left(-2 \\cdot \\pi\\right)^{2}"},
      {"negative base", fe::IntegerPower{num(-2), 2}, "\\left(-2\\right)^{2}"},
      {"natural base", fe::IntegerPower{num(2), 10}, "2^{10}"},
      {"real power", fe::PositiveRealPower{neg(sym("x")), add(sym("y"), num(1))},
       "\\left(-\\left(x\\right)\\right)^{y + 1}"},
      {"abs", call("abs", add(sym("x"), num(1))), "\\left|x + 1\\right|"},
      {"sqrt", call("sqrt", sym("x")), "\\sqrt{x}"},
      {"named elementary", call("sin", sym("x")), "\\operatorname{sin}\\left(x\\right)"},
      {"declared call shows its display id", fe::FunctionCall{"fn:book:g", num(2)},
       "\\operatorname{g}\\left(2\\right)"},
      {"empty piecewise", fe::Piecewise{}, "\\begin{cases}\\end{cases}"},
      {"one piece", fe::Piecewise{{Piece{"s:x", closed(0, 1), sym("s:x")}}},
       "\\begin{cases}x & x\\in [0,1]\\end{cases}"},
      {"two pieces",
       fe::Piecewise{
           {Piece{"s:x", domain_single_interval(num(0), num(1), false, true), num(1)},
            Piece{"s:x", RealDomain{{Interval{Box<FunctionExpr>(num(1)), std::nullopt, false, false}}, {}, {}},
                  neg(sym("s:x"))}}},
       "\\begin{cases}1 & x\\in (0,1]\\\\-\\left(x\\right) & x\\in (1,\\infty)\\end{cases}"},
      {"applied", fe::Applied{"s:t", add(sym("s:x"), num(1)), mul(num(2), sym("s:t")), domain_whole_line()},
       "\\left.\\left(2 \\cdot t\\right)\\right|_{t=x + 1\\,\\in \\mathbb{R}}"},
      {"restricted", fe::Restricted{call("log", sym("s:x")), sym("s:x"), closed(1, 2)},
       "\\left.\\left(\\operatorname{log}\\left(x\\right)\\right)\\right|_{x\\in [1,2]}"},
  };
  // EXPECT_EQ does not stop the loop, so a single run reports each failing row, and the streamed
  // name tells which one it was.
  for (const auto& c : cases) EXPECT_EQ(functions_format_latex(c.expression), c.latex) << c.name;
}

TEST(DomainFormatLatex, WholeLineEmptyIntervalsAndExclusions) {
  // Starts from the whole line and removes 0, which must switch the output from \mathbb{R} to the
  // interval form.
  RealDomain with_point = domain_whole_line();
  with_point.excluded_points.push_back(num(0));

  // Exercises the parts together: [0,1) and the unbounded (2,\infty), then the points 3 and 1/2,
  // then the families 1 + 2n and pi/2 + n·pi. The points are deliberately not in ascending order,
  // and the expected text keeps them as stored.
  RealDomain mixed{{Interval{Box<FunctionExpr>(num(0)), Box<FunctionExpr>(num(1)), true, false},
                    Interval{Box<FunctionExpr>(num(2)), std::nullopt, false, false}},
                   {num(3), frac(1, 2)},
                   {PeriodicExclusion{num(1), num(2)}, PeriodicExclusion{fe::Divide{fe::Pi{}, num(2)}, fe::Pi{}}}};

  // Has an excluded point but no interval.
  RealDomain empty_with_exclusion;
  empty_with_exclusion.excluded_points.push_back(num(1));

  EXPECT_EQ(domain_format_latex(domain_whole_line()), "\\mathbb{R}");
  EXPECT_EQ(domain_format_latex(with_point), "(-\\infty,\\infty)\\setminus\\{0\\}");
  EXPECT_EQ(domain_format_latex(RealDomain{}), "\\varnothing");
  // The excluded point must not show, because a domain without intervals is written as the empty
  // set alone.
  EXPECT_EQ(domain_format_latex(empty_with_exclusion), "\\varnothing");
  // Fixes the order of the output: intervals, then one set of single points, then a separate set
  // for each periodic family.
  EXPECT_EQ(domain_format_latex(mixed),
            "[0,1)\\cup (2,\\infty)\\setminus\\{3,\\frac{1}{2}\\}"
            "\\setminus\\{1+n(2):n\\in\\mathbb{Z}\\}\\setminus\\{\\frac{\\pi}{2}+n(\\pi):n\\in\\mathbb{Z}\\}");
}

}  // namespace
}  // namespace kelvra::core::function_latex_test
