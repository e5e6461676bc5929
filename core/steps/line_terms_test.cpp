/*
 * Checks the term and line helpers mostly through tables, each row pairing an input with the
 * result it must give. Inputs are either built node by node, where the exact shape of the tree
 * matters, or read from text through the parser. Results are compared as trees, as polynomials or
 * as written text. Many rows lean on format_side_text, both for the expected text and for the
 * failure message, so a change in how it writes terms shows up in several tests at once.
 */
#include "core/steps/line_terms.h"

#include <gtest/gtest.h>

#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::core::line_terms_test {
namespace {

using testing::poly;
using testing::var;

// Reads one expression from text. A text that does not read, or that reads as another kind of
// item, is recorded as a failure and a default Expr comes back, so the test runs on; a fatal
// ASSERT cannot be used in a function that returns a value.
Expr read(std::string_view text) {
  const MathOutcome<ScalarReading> reading = read_scalar_item(text, "s");
  if (!reading) {
    ADD_FAILURE() << "not read: " << text;
    return Expr();
  }
  const auto* expression = std::get_if<item::Expression>(&reading->item);
  if (expression == nullptr) {
    ADD_FAILURE() << "not an expression: " << text;
    return Expr();
  }
  return expression->value;
}

const Expr x = make_symbol("s:x");
const Expr y = make_symbol("s:y");

// Reads each text on its own, so each stays a separate term: {"x^2", "-1/4"} is two terms, not one
// sum. The terms are left as the reader built them, without the sign normal form that
// read_working_line applies.
std::vector<Expr> read_terms(std::initializer_list<std::string_view> texts) {
  std::vector<Expr> terms;
  for (const std::string_view text : texts) terms.push_back(read(text));
  return terms;
}

Expr num(std::int64_t value) { return make_integer(value); }
// Builds the node as asked and folds nothing: neg(num(3)) is a negation holding 3, a different
// tree from num(-3). The sign tests depend on that difference.
Expr neg(Expr inside) { return expr::Negate{std::move(inside)}; }
// Also takes a single factor or none, which the sign table uses for its edge cases.
Expr times(std::vector<Expr> factors) { return expr::Multiply{std::move(factors)}; }
Expr over(Expr numerator, Expr denominator) { return expr::Divide{std::move(numerator), std::move(denominator)}; }
Expr plus(std::vector<Expr> terms) { return expr::Add{std::move(terms)}; }

// In each row that leads with a minus, the normal form is the negation of the stripped term, and
// the negated term is the stripped term itself. For (-3)·x these are 3·x, -(3·x) and 3·x. In the
// other rows the normal form is the term unchanged and negating wraps it. A factor of -1 vanishes
// when other factors remain, but a product of -1 alone strips to the number 1.
TEST(LineTerms, SignsOfATerm) {
  struct {
    Expr term;
    bool leads;
    Expr stripped;
    Expr normal;
    Expr negated;
  } const cases[] = {
      {num(-5), true, num(5), neg(num(5)), num(5)},
      {neg(x), true, x, neg(x), x},
      {times({num(-1), x}), true, x, neg(x), x},
      {times({num(-3), x}), true, times({num(3), x}), neg(times({num(3), x})), times({num(3), x})},
      {times({num(-1)}), true, num(1), neg(num(1)), num(1)},
      {over(neg(x), num(4)), true, over(x, num(4)), neg(over(x, num(4))), over(x, num(4))},
      {times({neg(num(2)), neg(x)}), true, times({num(2), neg(x)}), neg(times({num(2), neg(x)})),
       times({num(2), neg(x)})},
      // Only the leading minus goes: the one below it stays.
      {times({neg(neg(num(2))), x}), true, times({neg(num(2)), x}), neg(times({neg(num(2)), x})),
       times({neg(num(2)), x})},
      {x, false, x, x, neg(x)},
      {times({}), false, times({}), times({}), neg(times({}))},
      {plus({neg(x), num(1)}), false, plus({neg(x), num(1)}), plus({neg(x), num(1)}), neg(plus({neg(x), num(1)}))},
      {expr::IntegerPower{neg(x), 2}, false, expr::IntegerPower{neg(x), 2}, expr::IntegerPower{neg(x), 2},
       neg(expr::IntegerPower{neg(x), 2})},
  };
  for (const auto& [term, leads, stripped, normal, negated] : cases) {
    SCOPED_TRACE(format_side_text({term}));
    EXPECT_EQ(leads_with_minus(term), leads);
    if (leads) {
      EXPECT_EQ(strip_leading_minus(term), stripped);
    }
    EXPECT_EQ(term_sign_normal_form(term), normal);
    EXPECT_EQ(negate_term(term), negated);
  }
}

TEST(LineTerms, TermsOrZeroFillsOnlyAnEmptySide) {
  EXPECT_EQ(terms_or_zero({}), std::vector<Expr>{num(0)});
  EXPECT_EQ(terms_or_zero({x}), std::vector<Expr>{x});
}

// The factor is first used up against the denominator: (x+1)/3 by 6 leaves 6/3 = 2 in front of the
// bracket. What counts is whether the term is a monomial or an exact constant, so |-2| by 2 gives
// 4, while √2, x·y and x/x give none.
TEST(LineTerms, ScaleTermKeepsTheShape) {
  struct {
    Expr term;
    BoundedRational factor;
    std::optional<std::string_view> text;
  } const cases[] = {
      {over(x, num(2)), testing::q("2"), "x"},
      {over(plus({x, num(1)}), num(3)), testing::q("3"), "x+1"},
      {over(plus({x, num(1)}), num(3)), testing::q("6"), "2(x+1)"},
      {times({num(3), x}), testing::q("-2"), "-6x"},
      {neg(times({num(3), x})), testing::q("-2"), "6x"},
      {neg(num(4)), testing::q("1", "2"), "-2"},
      {num(7), testing::q("3"), "21"},
      {expr::IntegerPower{x, 2}, testing::q("5"), "5x^2"},
      {over(x, x), testing::q("2"), std::nullopt},
      {times({x, y}), testing::q("2"), std::nullopt},
      {expr::Absolute{num(-2)}, testing::q("2"), "4"},
      {expr::Root{num(2)}, testing::q("2"), std::nullopt},
  };
  for (const auto& [term, factor, text] : cases) {
    SCOPED_TRACE(format_side_text({term}));
    const std::optional<Expr> scaled = scale_term(term, factor);
    // Both must be present or both absent. This is fatal because the next step reads the expected
    // text, which a row expecting none does not have.
    ASSERT_EQ(scaled.has_value(), text.has_value());
    if (scaled) {
      EXPECT_EQ(format_side_text({*scaled}), *text);
    }
  }
  // The sum is kept as written when the factor clears the denominator.
  EXPECT_EQ(scale_term(over(plus({x, num(1)}), num(3)), testing::q("3")), plus({x, num(1)}));
}

// Compared as trees, because the shape of the signs matters: -(2·(x+1)) becomes -(2·x) and -(2),
// while -(x + (-1)) gives a plain 1 and not a double negation. A bare sum is refused, since only a
// negation or a product has something to spread over the bracket, and x·(x+2) is refused because
// its multiplier is not constant.
TEST(LineTerms, ExpandBracketTerm) {
  struct {
    Expr term;
    std::optional<std::vector<Expr>> terms;
  } const cases[] = {
      {times({num(3), plus({x, num(2)})}), std::vector<Expr>{times({num(3), x}), num(6)}},
      {neg(plus({x, num(-1)})), std::vector<Expr>{neg(x), num(1)}},
      {neg(times({num(2), plus({x, num(1)})})), std::vector<Expr>{neg(times({num(2), x})), neg(num(2))}},
      {times({x, plus({x, num(2)})}), std::nullopt},
      {times({num(3), x}), std::nullopt},
      {plus({x, num(2)}), std::nullopt},
      {neg(x), std::nullopt},
  };
  for (const auto& [term, terms] : cases) {
    SCOPED_TRACE(format_side_text({term}));
    EXPECT_EQ(expand_bracket_term(term), terms);
  }
}

// In the third row the x terms add to 1 + 2 = 3 and the constants to 1 - 4 = -3, giving x^2+3x-3
// whatever order the terms came in.
TEST(LineTerms, CollectLikeTermsInX) {
  struct {
    std::vector<Expr> terms;
    std::optional<std::string_view> text;
  } const cases[] = {
      {{times({num(2), x}), num(3), neg(times({num(2), x}))}, "3"},
      {{x, neg(x)}, "0"},
      {{num(1), x, expr::IntegerPower{x, 2}, times({num(2), x}), num(-4)}, "x^2+3x-3"},
      {{times({x, y})}, std::nullopt},
  };
  for (const auto& [terms, text] : cases) {
    const std::optional<std::vector<Expr>> collected = collect_like_terms_in_x(terms);
    ASSERT_EQ(collected.has_value(), text.has_value()) << format_side_text(terms);
    if (collected) {
      EXPECT_EQ(format_side_text(*collected), *text);
    }
  }
  // An empty list is also written as "0", so the text in the table cannot tell it from a list
  // holding 0. This compares the list itself: one term, 0, must remain.
  EXPECT_EQ(collect_like_terms_in_x({x, neg(x)}), std::vector<Expr>{num(0)});
}

// One match is enough. In the third row -2·x became 2·x, which counts although x is gone and 7 is
// new, and although the sign sits in the number rather than in a negation.
TEST(LineTerms, CrossedTermChangedItsSign) {
  struct {
    std::vector<Expr> before;
    std::vector<Expr> after;
    bool crossed;
  } const cases[] = {
      {{num(3)}, {neg(num(3))}, true},
      {{num(3)}, {num(3)}, false},
      {{x, times({num(-2), x})}, {num(7), times({num(2), x})}, true},
      {{}, {x}, false},
  };
  for (const auto& [before, after, crossed] : cases) {
    EXPECT_EQ(has_crossed_term(before, after), crossed) << format_side_text(before) << " / " << format_side_text(after);
  }
}

TEST(LineTerms, BracketTestNeverLooksIntoAQuotient) {
  EXPECT_TRUE(term_has_bracket(times({num(3), plus({x, num(2)})})));
  EXPECT_TRUE(term_has_bracket(neg(plus({x, num(1)}))));
  EXPECT_TRUE(term_has_bracket(neg(neg(plus({x, num(1)})))));
  EXPECT_TRUE(term_has_bracket(expr::IntegerPower{plus({x, num(1)}), 2}));
  EXPECT_FALSE(term_has_bracket(over(x, plus({x, num(1)}))));
  EXPECT_FALSE(term_has_bracket(times({num(3), x})));
}

// The side is not added up: [2, 3] gives none rather than 5. An empty side gives none too,
// although it stands for 0 elsewhere, so callers that want 0 must fill it first, as terms_or_zero
// does.
TEST(LineTerms, SideConstantValueNeedsOneConstantTerm) {
  EXPECT_EQ(side_constant_value({num(5)}), testing::q("5"));
  EXPECT_EQ(side_constant_value({neg(over(num(1), num(2)))}), testing::q("-1", "2"));
  EXPECT_EQ(side_constant_value({x}), std::nullopt);
  EXPECT_EQ(side_constant_value({num(2), num(3)}), std::nullopt);
  EXPECT_EQ(side_constant_value({}), std::nullopt);
}

// In poly each entry is a coefficient followed by its letters with their exponents, and an entry
// without letters is the constant. Here p is 2x + 4. Subtracting it from itself must equal the
// default polynomial, so terms that cancel may not linger with a zero coefficient.
TEST(LineTerms, SubtractPolynomials) {
  const Polynomial p = poly({{2, {{"s:x", 1}}}, {4}});
  EXPECT_EQ(subtract_polynomials(p, p), Polynomial());
  EXPECT_EQ(subtract_polynomials(p, var("s:x")), poly({{1, {{"s:x", 1}}}, {4}}));
}

// The tree holds x once in each kind of node. Those inside the absolute value, the call and the
// root must survive, and so must "w:x", which is a different symbol from "s:x".
TEST(LineTerms, SubstituteUnknownLooksOnlyThroughArithmetic) {
  const Expr two = make_integer(2);
  const Expr tree = expr::Add{{expr::IntegerPower{x, 3}, expr::Negate{expr::Multiply{{two, x, y}}},
                               expr::Divide{x, expr::Add{{x, two}}}, expr::Absolute{x}, expr::Call{"s:f", x},
                               expr::Root{x}, make_symbol("w:x")}};
  const Expr expected = expr::Add{{expr::IntegerPower{two, 3}, expr::Negate{expr::Multiply{{two, two, y}}},
                                   expr::Divide{two, expr::Add{{two, two}}}, expr::Absolute{x}, expr::Call{"s:f", x},
                                   expr::Root{x}, make_symbol("w:x")}};
  EXPECT_EQ(substitute_unknown_x(tree, two), expected);
  // The replacement contains x itself. It goes in once and is not searched again, otherwise the
  // substitution would never end.
  EXPECT_EQ(substitute_unknown_x(x, tree), tree);
}

TEST(LineTerms, ExactValueIsAPolynomialOverAConstantDenominator) {
  const Polynomial two_x_plus_four = poly({{2, {{"s:x", 1}}}, {4}});
  ASSERT_EQ(evaluate_expr_value(read("(4x+8)/2")), two_x_plus_four);
  EXPECT_EQ(evaluate_expr_value(read("2x+4")), two_x_plus_four);
  EXPECT_EQ(evaluate_expr_value(read("x^2-1")), evaluate_expr_value(read("(x-1)(x+1)")));
  EXPECT_EQ(evaluate_expr_value(read("0/1")), Polynomial());
  // Letters other than x are allowed here; the constant denominator moves into the coefficient,
  // 1/3.
  EXPECT_EQ(evaluate_expr_value(read("x\\cdot y/3")), poly({{testing::q("1", "3"), {{"s:x", 1}, {"s:y", 1}}}}));
  // The reader refuses x/0 as written, so the tree is built here.
  EXPECT_EQ(evaluate_expr_value(expr::Divide{x, make_integer(0)}), std::nullopt);
  // The first two keep a denominator with x in it, and the third keeps a square root. The last
  // stays without a value even though its two halves are the same.
  for (const std::string_view text : {"1/x", "x/(x+1)", "\\sqrt{2}x", "|x|", "(x+\\sqrt{2})/(x+\\sqrt{2})"}) {
    EXPECT_EQ(evaluate_expr_value(read(text)), std::nullopt) << text;
  }
  EXPECT_EQ(evaluate_expr_value(x), var("s:x"));
}

// An empty side is written as 0, so x with nothing on the right reads the same as x=0. Brackets
// appear only where a sum sits below another node, as in -(x+1).
TEST(LineTerms, EquationTextJoinsEachSideIntoOneSum) {
  struct {
    WorkingLine line;
    std::string_view text;
  } const cases[] = {
      {{{expr::Multiply{{make_integer(2), x}}, expr::Negate{make_integer(3)}}, {make_integer(5)}}, "2x-3=5"},
      {{{x}, {}}, "x=0"},
      {{{}, {}}, "0=0"},
      // A sum among the terms is spliced in, so it gets no brackets.
      {{{expr::Add{{x, make_integer(1)}}, make_integer(-2)}, {expr::Divide{x, make_integer(2)}}}, "x+1-2=x/2"},
      {{{expr::Negate{expr::Add{{x, make_integer(1)}}}}, {make_integer(0)}}, "-(x+1)=0"},
  };
  for (const auto& [line, text] : cases) EXPECT_EQ(format_terms_equation_text(line), text);
}

// An equation needs no x at all, so 3=3 is accepted. The refused texts cover another letter alone
// or beside x, an expression without a relation, an inequality and a missing side.
TEST(LineTerms, ReadWorkingLine) {
  EXPECT_EQ(read_working_line("2x+3=7"), (WorkingLine{{times({num(2), x}), num(3)}, {num(7)}}));
  EXPECT_EQ(read_working_line("3=3"), (WorkingLine{{num(3)}, {num(3)}}));
  const std::optional<WorkingLine> signed_terms = read_working_line("-3-2x=x/4");
  ASSERT_TRUE(signed_terms.has_value());
  // Both -3 and -2x must arrive as negations, whatever tree the reader built for them, because
  // lines hold their terms in sign normal form.
  for (const Expr& term : signed_terms->left) EXPECT_TRUE(term.as<expr::Negate>() != nullptr);
  for (const std::string_view text : {"y=2", "2x+3", "x<3", "x=", "2x+y=1"}) {
    EXPECT_EQ(read_working_line(text), std::nullopt) << text;
  }
}

// The minus stands before the whole fraction, not in its numerator, and a whole number gets no
// denominator.
TEST(LineTerms, RationalText) {
  EXPECT_EQ(format_rational_text(testing::q("3")), "3");
  EXPECT_EQ(format_rational_text(testing::q("-3")), "-3");
  EXPECT_EQ(format_rational_text(testing::q("-1", "2")), "-\\frac{1}{2}");
  EXPECT_EQ(format_rational_text(testing::q("0")), "0");
}

// The mark wraps only the digits, so the minus of a changed -7 stays outside it. Sums with
// different numbers of parts are not matched at all: 5 against 4 goes unmarked once the earlier
// sum has a third part. The times sign is written before a factor that is a number, as in 2 × 3
// and x × 3, and a mark around that number must not suppress it; a bracketed power after 2 needs
// none.
TEST(LineTerms, MarkedLatex) {
  // One exact rational number, not a quotient node, so it also covers how a fraction held as a
  // number is written as a factor.
  const Expr half = make_rational(testing::q("1", "2"));
  struct {
    Expr expression;
    std::optional<Expr> previous;
    std::string latex;
  } const cases[] = {
      {plus({times({num(3), x}), num(5)}), plus({times({num(3), x}), num(4)}), "3x + \\htmlClass{lv-mudou}{5}"},
      {plus({times({num(3), x}), num(5)}), plus({times({num(3), x}), num(4), num(1)}), "3x + 5"},
      {plus({x, num(-7)}), plus({x, num(-7)}), "x - 7"},
      {plus({x, num(-7)}), plus({x, num(-9)}), "x - \\htmlClass{lv-mudou}{7}"},
      {plus({x, neg(num(7))}), plus({x, neg(num(7))}), "x - 7"},
      {plus({x, neg(num(7))}), plus({x, neg(num(9))}), "x - \\htmlClass{lv-mudou}{7}"},
      // A changed kind of node hides every change below it.
      {plus({x, neg(num(7))}), plus({x, num(-9)}), "x - 7"},
      {times({num(2), num(3)}), std::nullopt, "2 \\times 3"},
      {times({num(2), x}), std::nullopt, "2x"},
      {times({x, num(3)}), std::nullopt, "x \\times 3"},
      {times({plus({x, num(1)}), plus({x, num(-1)})}), std::nullopt, "\\left(x + 1\\right)\\left(x - 1\\right)"},
      {neg(plus({x, num(1)})), std::nullopt, "-\\left(x + 1\\right)"},
      {over(x, num(2)), std::nullopt, "\\frac{x}{2}"},
      {expr::IntegerPower{x, 2}, std::nullopt, "\\left(x\\right)^{2}"},
      {times({half, x}), std::nullopt, "\\frac{1}{2}x"},
      {times({num(2), num(-3)}), std::nullopt, "2 \\times \\left(-3\\right)"},
      // The sign goes between a number and a factor that was changed into a number.
      {times({num(2), num(5)}), times({num(2), num(4)}), "2 \\times \\htmlClass{lv-mudou}{5}"},
      {times({num(2), expr::IntegerPower{num(5), 2}}), times({num(2), expr::IntegerPower{num(4), 2}}),
       "2\\left(\\htmlClass{lv-mudou}{5}\\right)^{2}"},
      {over(num(3), num(4)), over(num(3), num(5)), "\\frac{3}{\\htmlClass{lv-mudou}{4}}"},
      {expr::Absolute{x}, std::nullopt, expr_to_latex(expr::Absolute{x})},
  };
  for (const auto& [expression, previous, latex] : cases) {
    // A row without a previous expression passes a null pointer, which marks nothing. Level 0 asks
    // for no outer bracket.
    EXPECT_EQ(format_marked_latex(expression, previous ? &*previous : nullptr, 0), latex) << latex;
  }
}

TEST(LineTerms, SideAndLineLatex) {
  const WorkingLine line = *read_working_line("2x+3=7");
  const WorkingLine changed = *read_working_line("2x+4=7");
  EXPECT_EQ(format_line_latex(line, nullptr), "2x + 3 = 7");
  // Compared with itself, a line has no changed number and must come out exactly as it does
  // without a previous line.
  EXPECT_EQ(format_line_latex(line, &line), "2x + 3 = 7");
  EXPECT_EQ(format_line_latex(changed, &line), "2x + \\htmlClass{lv-mudou}{4} = 7");
  EXPECT_EQ(format_side_latex({}, nullptr), "0");
  const WorkingLine empty_right{{x}, {}};
  EXPECT_EQ(format_terms_equation_text(empty_right), "x=0");
  EXPECT_EQ(format_side_text({}), "0");
  EXPECT_EQ(format_side_text({x}), "x");
  EXPECT_EQ(move_amount_texts(neg(over(num(1), num(2)))), (MoveAmountTexts{"-1/2", "-\\frac{1}{2}"}));
}

// 2(x+1) is multiplied out to 2x + 2. The quotient x/(x+1) is tried on each side in turn, since
// either one without a polynomial makes the whole result none. An empty side counts as the zero
// polynomial.
TEST(LineTerms, LinePolynomials) {
  EXPECT_EQ(line_polynomials(*read_working_line("2(x+1)=4")), (std::pair{poly({{2, {{"s:x", 1}}}, {2}}), poly({{4}})}));
  EXPECT_EQ(line_polynomials(*read_working_line("x/(x+1)=4")), std::nullopt);
  EXPECT_EQ(line_polynomials(*read_working_line("4=x/(x+1)")), std::nullopt);
  EXPECT_EQ(line_polynomials(WorkingLine{{x}, {}}), (std::pair{var("s:x"), Polynomial()}));
}

// p is 3 + 2x². Halving it gives 3/2 and 1, and scaling by 0 must equal the default polynomial
// rather than keep zero coefficients. Written back, the highest degree comes first and the zero
// polynomial becomes the number 0. Since x·y has degree 2 and turns into x^2, the way back keeps
// the value only for polynomials in x alone.
TEST(LineTerms, PolynomialScaleAndBackToX) {
  const Polynomial p = poly({{3}, {2, {{"s:x", 2}}}});
  EXPECT_EQ(polynomial_scale_checked(p, testing::q("0")), Polynomial());
  EXPECT_EQ(polynomial_scale_checked(p, testing::q("1", "2")), poly({{testing::q("3", "2")}, {1, {{"s:x", 2}}}}));
  EXPECT_EQ(format_side_text({polynomial_to_x_expr(p)}), "2x^2+3");
  EXPECT_EQ(polynomial_to_x_expr(Polynomial()), num(0));
  // Every monomial is rebuilt in x by its degree.
  EXPECT_EQ(format_side_text({polynomial_to_x_expr(poly({{1, {{"s:x", 1}, {"s:y", 1}}}}))}), "x^2");
}

// Counts terms, not bracket pairs, and adds both sides: two on the left and one on the right give
// 3.
TEST(LineTerms, CountBracketTerms) {
  EXPECT_EQ(count_bracket_terms(*read_working_line("2(x+1)+3(x-1)=4(x+2)")), 3U);
  EXPECT_EQ(count_bracket_terms(*read_working_line("2x+1=5")), 0U);
}

TEST(LineTerms, RemovesEveryEquationThatReadsTheSame) {
  const Expr x = make_symbol("s:x");
  const Expr two_x = expr::Multiply{{make_integer(2), x}};
  const WorkingLine target{{two_x}, {make_integer(4)}};
  // Built another way but written the same: it goes too.
  const WorkingLine same_text{{Expr(expr::Add{{two_x}})}, {make_integer(4)}};
  const WorkingLine other{{x}, {make_integer(2)}};
  // Same equation with its sides exchanged. Its text is 4=2x rather than 2x=4, so it must stay.
  const WorkingLine swapped{{make_integer(4)}, {two_x}};
  // The target stands at both ends, so removing only the first match would fail, and the two
  // survivors must keep their order.
  std::vector<WorkingLine> equations{target, other, same_text, swapped, target};
  remove_equations_with_text(equations, target);
  EXPECT_EQ(equations, (std::vector<WorkingLine>{other, swapped}));
}

// At x = 1/2 the second row gives 2·(1/2) + (3/2)/3 = 1 + 1/2 = 3/2, and no terms at all add up to
// 0. The rows without a value cover a letter that remains, a denominator 2x-1 that becomes 0, and
// a square root that leaves no exact rational.
TEST(LineTerms, TermsAtAValueOfX) {
  struct {
    std::vector<Expr> terms;
    std::optional<BoundedRational> at_one_half;
  } const cases[] = {
      {read_terms({"x^2", "-1/4"}), rational_zero()},
      {read_terms({"2x", "(x+1)/3"}), rational_from_parts("3", "2").value()},
      {{}, rational_zero()},
      {read_terms({"x", "y"}), std::nullopt},
      {read_terms({"1/(2x-1)"}), std::nullopt},
      {read_terms({"\\sqrt{2}x"}), std::nullopt},
  };
  const BoundedRational half = rational_from_parts("1", "2").value();
  for (const auto& [terms, value] : cases) EXPECT_EQ(evaluate_terms_at(terms, half), value);
  EXPECT_EQ(evaluate_terms_at(read_terms({"x^2", "-1"}), rational_one()), rational_zero());
  // A negative x goes in as a whole: (-3)^2, not -(3^2).
  EXPECT_EQ(evaluate_terms_at(read_terms({"x^2"}), rational_from_integer(-3)), rational_from_integer(9));
}

}  // namespace
}  // namespace kelvra::core::line_terms_test
