/*
 * Checks the tree builders by comparing whole trees, with expected values made from raw node
 * helpers so that a wrong fold in the tested code cannot hide in the expectation. Further tests
 * cover the child order, substitution scope, free symbols and the exact-form copy. The validation
 * and braced-group tests pin limits from both sides together with error messages, and the last
 * test covers the common domains and the application of a declared function.
 */
#include "core/functions/function_builders.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelvra::core::function_builders_test {
namespace {

namespace fe = function_expr;

// Raw nodes, built without folding, so that expectations show exact shapes.
FunctionExpr num(std::int64_t value) { return fe::Rational{rational_from_integer(value)}; }
FunctionExpr sym(std::string id) { return fe::Symbol{std::move(id)}; }
// Wraps anything, even 0 or another Negate, which functions_make_negate would fold away.
FunctionExpr neg(FunctionExpr value) { return fe::Negate{std::move(value)}; }
FunctionExpr add(FunctionExpr left, FunctionExpr right) { return fe::Add{std::move(left), std::move(right)}; }
FunctionExpr mul(FunctionExpr left, FunctionExpr right) { return fe::Multiply{std::move(left), std::move(right)}; }
FunctionExpr divide(FunctionExpr left, FunctionExpr right) { return fe::Divide{std::move(left), std::move(right)}; }
// Both texts are decimals held exactly as rationals. value() throws on text that does not parse,
// so a mistyped literal fails the test instead of passing a wrong number on.
FunctionExpr approx(std::string_view value, std::string_view precision) {
  return fe::Approximate{rational_from_decimal_text(value).value(), rational_from_decimal_text(precision).value()};
}
// Both ends belong to the interval, so closed(0, 1) contains 0 and 1.
RealDomain closed(std::int64_t lower, std::int64_t upper) {
  return domain_single_interval(num(lower), num(upper), true, true);
}
Piece piece(std::string argument, RealDomain domain, FunctionExpr value) {
  return Piece{std::move(argument), std::move(domain), std::move(value)};
}

struct ShapeCase {
  const char* name;
  FunctionExpr built;
  FunctionExpr expected;
};

TEST(FunctionsBuilders, FoldingConstructorsOnlyFoldTheirOwnRule) {
  // Rows where nothing folds matter as much as the others: 1+2, 0 times x and an approximate 1
  // times x must all keep their nodes. In the third row 4/-6 is reduced by 2 and the sign moves
  // up, giving -2/3.
  const ShapeCase cases[] = {
      {"zero", functions_zero(), num(0)},
      {"one", functions_one(), num(1)},
      {"small rational reduced, sign on numerator", functions_make_small_rational(4, -6),
       fe::Rational{rational_from_parts("-2", "3").value()}},
      {"symbol", functions_make_symbol("s:x"), sym("s:x")},
      {"negate of 3 stays a node", functions_make_negate(num(3)), neg(num(3))},
      {"negate of a negate unwraps", functions_make_negate(neg(sym("x"))), sym("x")},
      {"negate of 0 is 0", functions_make_negate(num(0)), num(0)},
      {"negate of -3 rational stays a node", functions_make_negate(num(-3)), neg(num(-3))},
      {"0 + x", functions_make_add(num(0), sym("x")), sym("x")},
      {"x + 0", functions_make_add(sym("x"), num(0)), sym("x")},
      {"1 + 2 stays a sum", functions_make_add(num(1), num(2)), add(num(1), num(2))},
      {"0 times x stays a product", functions_make_multiply(num(0), sym("x")), mul(num(0), sym("x"))},
      {"1 times x", functions_make_multiply(num(1), sym("x")), sym("x")},
      {"x times 1", functions_make_multiply(sym("x"), num(1)), sym("x")},
      {"x over 1", functions_make_divide(sym("x"), num(1)), sym("x")},
      {"1 over x stays a quotient", functions_make_divide(num(1), sym("x")), divide(num(1), sym("x"))},
      {"approximate 1 is not one", functions_make_multiply(approx("1", "0.1"), sym("x")),
       mul(approx("1", "0.1"), sym("x"))},
      {"power 1 is kept", functions_make_integer_power(sym("x"), 1), fe::IntegerPower{sym("x"), 1}},
      {"call name unchecked", functions_make_elementary_call("ln", sym("x")), fe::ElementaryCall{"ln", sym("x")}},
      {"restricted", functions_make_restricted(sym("y"), sym("x"), closed(0, 1)),
       fe::Restricted{sym("y"), sym("x"), closed(0, 1)}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.built, c.expected) << c.name;
  // -7/-7 reduces to 1/1 and so counts as one, while -1 has the parts -1 and 1 and does not.
  EXPECT_TRUE(functions_expr_is_one(functions_make_small_rational(-7, -7)));
  EXPECT_FALSE(functions_expr_is_one(num(-1)));
}

TEST(FunctionsBuilders, ChildrenFollowTheFixedOrderAndSkipDomains) {
  // This symbol sits in an interval end, and p below is an excluded point. Neither appears in an
  // expected list, so a walk that entered domains would fail the last three rows.
  const FunctionExpr bound_symbol = sym("hidden");
  RealDomain domain{{Interval{Box<FunctionExpr>(bound_symbol), std::nullopt, true, false}}, {sym("p")}, {}};
  struct Case {
    const char* name;
    FunctionExpr node;
    std::vector<FunctionExpr> children;
  };
  const Case cases[] = {
      {"leaf", sym("x"), {}},
      {"negate", neg(sym("a")), {sym("a")}},
      {"divide", divide(sym("a"), sym("b")), {sym("a"), sym("b")}},
      {"integer power", fe::IntegerPower{sym("a"), 2}, {sym("a")}},
      {"real power", fe::PositiveRealPower{sym("a"), sym("b")}, {sym("a"), sym("b")}},
      {"call", fe::FunctionCall{"f", sym("a")}, {sym("a")}},
      {"piecewise", fe::Piecewise{{piece("x", domain, sym("a")), piece("x", domain, sym("b"))}}, {sym("a"), sym("b")}},
      {"applied", fe::Applied{"t", sym("a"), sym("b"), domain}, {sym("a"), sym("b")}},
      {"restricted", fe::Restricted{sym("a"), sym("b"), domain}, {sym("a"), sym("b")}},
  };
  for (const auto& c : cases) {
    std::vector<FunctionExpr> children;
    // The nodes are copied out of the pointers so that the comparison goes by value and not by
    // address.
    for (const FunctionExpr* child : functions_children(c.node)) children.push_back(*child);
    EXPECT_EQ(children, c.children) << c.name;
  }
}

TEST(FunctionsBuilders, SubstitutionRenamesPiecesAndRespectsBindings) {
  const FunctionExpr piecewise =
      fe::Piecewise{{piece("x", closed(0, 1), mul(num(2), sym("x"))), piece("x", closed(2, 3), sym("y"))}};
  // Renaming x to t changes the name of both pieces, including the second one, whose value y does
  // not mention x.
  EXPECT_EQ(functions_substitute_symbols(piecewise, {{"x", sym("t")}}),
            FunctionExpr(
                fe::Piecewise{{piece("t", closed(0, 1), mul(num(2), sym("t"))), piece("t", closed(2, 3), sym("y"))}}));
  // A number cannot serve as an argument name, so the pieces stay named x. The product 2*2 is
  // neither computed nor folded, since no side is one.
  EXPECT_EQ(
      functions_substitute_symbols(piecewise, {{"x", num(2)}}),
      FunctionExpr(fe::Piecewise{{piece("x", closed(0, 1), mul(num(2), num(2))), piece("x", closed(2, 3), sym("y"))}}));

  // The binding stays bound in the body; only the input sees the map.
  const FunctionExpr applied = fe::Applied{"t", sym("t"), add(sym("t"), num(1)), closed(0, 1)};
  EXPECT_EQ(functions_substitute_symbols(applied, {{"t", num(5)}}),
            FunctionExpr(fe::Applied{"t", num(5), add(sym("t"), num(1)), closed(0, 1)}));

  // Arithmetic refolds; powers and calls of declared functions do not; domain
  // bounds are never substituted.
  RealDomain with_symbol_bound = domain_single_interval(sym("x"), num(9), true, true);
  // Traced with x = 1 and z = 0: 1*y folds to y, the negated 0 folds to 0, and y+0 folds to y. The
  // input keeps its power node and becomes f(1)^2, while the x in the domain's lower end stays.
  const FunctionExpr mixed = fe::Restricted{
      add(mul(sym("x"), sym("y")), neg(sym("z"))),
      fe::IntegerPower{fe::FunctionCall{"f", sym("x")}, 2},
      with_symbol_bound,
  };
  EXPECT_EQ(
      functions_substitute_symbols(mixed, {{"x", num(1)}, {"z", num(0)}}),
      FunctionExpr(fe::Restricted{sym("y"), fe::IntegerPower{fe::FunctionCall{"f", num(1)}, 2}, with_symbol_bound}));
}

TEST(FunctionsBuilders, FreeSymbolsAndApproximateTest) {
  using Ids = std::set<std::string, std::less<>>;
  // x comes from the input and y from the body; the t in the body is bound and must not be listed.
  EXPECT_EQ(functions_free_symbols(fe::Applied{"t", sym("x"), add(sym("t"), sym("y")), closed(0, 1)}), (Ids{"x", "y"}));
  // The binding is free again where it is the input.
  EXPECT_EQ(functions_free_symbols(fe::Applied{"t", sym("t"), sym("t"), closed(0, 1)}), (Ids{"t"}));
  // The symbol a and the measurement 2 occur only in this domain, so the free-symbol and
  // approximate checks on the piecewise below must both miss them.
  RealDomain symbolic = domain_single_interval(sym("a"), approx("2", "0.5"), true, true);
  const FunctionExpr piecewise = fe::Piecewise{{piece("x", symbolic, add(sym("s:b"), sym("B")))}};
  EXPECT_EQ(functions_free_symbols(piecewise), (Ids{"B", "s:b"}));
  // Byte-wise: upper case before lower case, UTF-8 letters after ASCII.
  const auto ordered = functions_free_symbols(add(sym("\xC3\xA9"), add(sym("z"), add(sym("Z"), sym("z")))));
  // The letter z occurs twice in the sum and is listed once. The accented letter starts with byte
  // C3, which is above every ASCII byte, so it comes last.
  EXPECT_EQ(std::vector<std::string>(ordered.begin(), ordered.end()), (std::vector<std::string>{"Z", "z", "\xC3\xA9"}));

  EXPECT_FALSE(functions_expr_is_approximate(piecewise));
  EXPECT_TRUE(functions_expr_is_approximate(approx("1.5", "0.1")));
  // Here a measurement also sits in the restriction's input, which is a child, so it is found
  // although the one in the domain still does not count.
  EXPECT_TRUE(functions_expr_is_approximate(fe::Restricted{sym("x"), add(sym("x"), approx("1.5", "0.1")), symbolic}));
}

TEST(FunctionsBuilders, ExactFormCopyReachesDomains) {
  // Puts measurements in a lower end, an excluded point and both parts of a periodic exclusion.
  // The same domain is then used by a piece, a Restricted and an Applied, so each place that
  // carries a domain is tried.
  RealDomain domain = domain_single_interval(approx("1.5", "0.1"), num(4), true, false);
  domain.excluded_points.push_back(approx("2", "0.5"));
  domain.periodic_exclusions.push_back(PeriodicExclusion{approx("0.5", "0.1"), approx("3", "0.1")});
  const FunctionExpr original =
      fe::Piecewise{{piece("x", domain, fe::Restricted{approx("7", "1"), sym("x"), domain}),
                     piece("x", closed(5, 6), fe::Applied{"t", approx("1", "0.1"), sym("t"), domain})}};

  auto frac = [](std::string_view n, std::string_view d) -> FunctionExpr {
    return fe::Rational{rational_from_parts(n, d).value()};
  };
  // The expected domain is written out separately: 1.5 becomes 3/2, 0.5 becomes 1/2, the
  // precisions disappear, and the open and closed flags stay as they were.
  RealDomain exact = domain_single_interval(frac("3", "2"), num(4), true, false);
  exact.excluded_points.push_back(num(2));
  exact.periodic_exclusions.push_back(PeriodicExclusion{frac("1", "2"), num(3)});
  const FunctionExpr expected = fe::Piecewise{{piece("x", exact, fe::Restricted{num(7), sym("x"), exact}),
                                               piece("x", closed(5, 6), fe::Applied{"t", num(1), sym("t"), exact})}};
  EXPECT_EQ(functions_expr_from_expr(original), expected);
  // The root itself is a measurement here, so the whole expression is replaced and not just a node
  // below it.
  EXPECT_EQ(functions_expr_from_expr(approx("0.25", "0.01")), frac("1", "4"));
}

// Puts `depth` Negates above one symbol, so the symbol lies exactly `depth` levels below the root
// and the tree has depth+1 nodes. The raw neg is needed, because functions_make_negate would
// cancel the layers in pairs.
FunctionExpr builders_chain(std::size_t depth) {
  FunctionExpr tree = sym("x");
  for (std::size_t level = 0; level < depth; ++level) tree = neg(std::move(tree));
  return tree;
}

// The pieces are identical, since only their number matters to the case limit.
std::vector<Piece> builders_pieces(std::size_t count) {
  std::vector<Piece> pieces;
  for (std::size_t index = 0; index < count; ++index) pieces.push_back(piece("x", closed(0, 1), num(1)));
  return pieces;
}

TEST(FunctionsValidateExpression, LimitsAndChecks) {
  const std::string limit = "The expression exceeds its node or depth limit.";
  const std::string measurement = "An approximate measurement needs a finite value and positive absolute precision.";
  struct Case {
    const char* name;
    FunctionExpr expression;
    std::size_t node_limit;
    std::string code;  // empty: passes
    std::string message;
  };
  // Each limit is tried at its edge and one step past it. A sum of x and y has exactly 3 nodes,
  // and negating y makes 4. The chain of depth 65 has 66 nodes, far below its node limit of 1024,
  // so the depth is what fails it. Likewise 17 pieces make 18 nodes, well within 128, which leaves
  // the case limit as the cause.
  const Case cases[] = {
      {"exponent 1024", fe::IntegerPower{sym("x"), 1024}, 128, "", ""},
      {"exponent -1024", fe::IntegerPower{sym("x"), -1024}, 128, "", ""},
      {"exponent 1025", fe::IntegerPower{sym("x"), 1025}, 128, "expression_limit",
       "Integer exponents are limited to 1,024."},
      {"exponent -1025", fe::IntegerPower{sym("x"), -1025}, 128, "expression_limit",
       "Integer exponents are limited to 1,024."},
      {"16 pieces", fe::Piecewise{builders_pieces(16)}, 128, "", ""},
      {"17 pieces", fe::Piecewise{builders_pieces(17)}, 128, "domain_limit",
       "A piecewise function admits at most 16 cases."},
      {"precision zero", approx("1", "0"), 128, "invalid_measurement", measurement},
      {"negative precision", approx("1", "-0.1"), 128, "invalid_measurement", measurement},
      {"ln is not elementary", fe::ElementaryCall{"ln", sym("x")}, 128, "invalid_function",
       "Unknown elementary function."},
      {"Sin is not elementary", fe::ElementaryCall{"Sin", sym("x")}, 128, "invalid_function",
       "Unknown elementary function."},
      {"all ten names",
       add(add(add(fe::ElementaryCall{"sqrt", sym("x")}, fe::ElementaryCall{"asin", sym("x")}),
               add(fe::ElementaryCall{"acos", sym("x")}, fe::ElementaryCall{"atan", sym("x")})),
           add(add(fe::ElementaryCall{"abs", sym("x")}, fe::ElementaryCall{"exp", sym("x")}),
               add(fe::ElementaryCall{"log", sym("x")},
                   add(fe::ElementaryCall{"sin", sym("x")},
                       add(fe::ElementaryCall{"cos", sym("x")}, fe::ElementaryCall{"tan", sym("x")}))))),
       128, "", ""},
      {"limit 1 with a child", neg(sym("x")), 1, "expression_limit", limit},
      {"limit 1 leaf", sym("x"), 1, "", ""},
      {"exactly the limit", add(sym("x"), sym("y")), 3, "", ""},
      {"one over the limit", add(sym("x"), neg(sym("y"))), 3, "expression_limit", limit},
      {"depth 64", builders_chain(64), 1024, "", ""},
      {"depth 65", builders_chain(65), 1024, "expression_limit", limit},
      {"domains are not walked",
       fe::Restricted{sym("x"), sym("x"), domain_single_interval(approx("1", "0"), num(2), true, true)}, 128, "", ""},
  };
  for (const auto& c : cases) {
    auto result = functions_validate_expression(c.expression, c.node_limit);
    if (c.code.empty()) {
      // The streamed text is evaluated only when the check fails, which is just when there is an
      // error to read.
      EXPECT_TRUE(result.has_value()) << c.name << ": " << result.error();
    } else {
      // Must be an ASSERT, because the next line reads the error and may do so only when the call
      // failed.
      ASSERT_FALSE(result.has_value()) << c.name;
      EXPECT_EQ(result.error(), math_error_with_code(c.code, c.message)) << c.name;
    }
  }
  // The last child is examined first, so the right-hand fault wins.
  auto first = functions_validate_expression(add(fe::ElementaryCall{"ln", sym("x")}, fe::IntegerPower{sym("x"), 2000}),
                                             kFunctionsExpressionNodeLimit);
  ASSERT_FALSE(first.has_value());
  // The sum itself passes, its left child is pushed before the right one, and the right one is
  // taken first. Its exponent 2000 is over 1024, so the unknown name "ln" on the left is never
  // reached.
  EXPECT_EQ(first.error().message, "Integer exponents are limited to 1,024.");
}

TEST(FunctionsReadBracedGroup, Groups) {
  // The group opens at index 2 and closes at index 8, so next is 9 and points at the d, which is
  // not part of the group.
  auto read = functions_read_braced_group("  {a{b}c}d", 0);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, (BracedGroup{"a{b}c", 9}));
  // An empty group is a success with empty text, unlike a missing group.
  EXPECT_EQ(functions_read_braced_group("{}", 0).value(), (BracedGroup{"", 2}));
  // A backslash does not escape a brace.
  EXPECT_EQ(functions_read_braced_group("\\frac{1}\t\r\n\f {x\\}}", 8).value(), (BracedGroup{"x\\", 17}));

  const std::string open = "Use braced LaTeX arguments.";
  const std::string close = "Close the LaTeX group.";
  struct Case {
    std::string text;
    std::size_t position;
    std::string message;
  };
  // The opening message covers text where no brace follows the blanks, including a start position
  // of 5 in a text of 3 bytes and a vertical tab, which is not skipped. In "{a{b}" the only
  // closing brace ends the inner group, so the outer one is reported as unclosed.
  const Case failures[] = {
      {"x{a}", 0, open}, {"", 0, open},       {"   ", 0, open}, {"\v{a}", 0, open},
      {"{a}", 5, open},  {"{a{b}", 0, close}, {"{", 0, close},
  };
  for (const auto& c : failures) {
    auto result = functions_read_braced_group(c.text, c.position);
    ASSERT_FALSE(result.has_value()) << c.text;
    EXPECT_EQ(result.error(), math_error_with_code("invalid_expression", c.message)) << c.text;
  }
}

TEST(FunctionsBuilders, DomainsAndDeclaredApplication) {
  EXPECT_EQ(domain_whole_line(), (RealDomain{{Interval{std::nullopt, std::nullopt, false, false}}, {}, {}}));
  // The ends differ in type and in closedness, so a swap of the two bounds or of the two flags
  // would show below.
  const RealDomain half_open = domain_single_interval(num(0), fe::Pi{}, true, false);
  ASSERT_EQ(half_open.intervals.size(), 1u);
  EXPECT_EQ(*half_open.intervals[0].upper, FunctionExpr(fe::Pi{}));
  EXPECT_TRUE(half_open.intervals[0].lower_closed);
  EXPECT_FALSE(half_open.intervals[0].upper_closed);

  FunctionSpec spec{"functionSpec", "f", "s:x", mul(num(2), sym("s:x")), closed(0, 5), domain_whole_line()};
  const FunctionSpec before = spec;
  // The argument 2 stays next to the body 2*s:x and is not put into it, and neither the name f nor
  // the codomain appears in the node.
  EXPECT_EQ(functions_apply_declared(spec, num(2)),
            FunctionExpr(fe::Applied{"s:x", num(2), mul(num(2), sym("s:x")), closed(0, 5)}));
  // The node holds copies, so building it must leave the declared function as it was.
  EXPECT_EQ(spec, before);
}

}  // namespace
}  // namespace kelvra::core::function_builders_test
