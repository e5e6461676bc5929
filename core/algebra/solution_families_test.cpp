/*
 * Checks the solution families of elementary trigonometric equations, where a family is an offset
 * and a period, both counted in multiples of π, so that {1/6, 2} stands for x = π/6 + 2kπ. The
 * tests follow a family from the base angle, through the change from the argument αx + β to x
 * itself, to the merging of families and the written line. Expected families are compared as
 * ordered lists, so the order in which the families come out is part of what is checked.
 */
#include "core/algebra/solution_families.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "core/algebra/angle_forms.h"
#include "core/expression/plain_text.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::solution_families_test {
namespace {

using Families = std::vector<SolutionFamily>;

// Takes the offset p/q and the period period_p/period_q without the factor π: family(5, 6, 2, 1)
// is 5π/6 + 2kπ.
SolutionFamily family(std::int64_t p, std::int64_t q, std::int64_t period_p, std::int64_t period_q) {
  return {rational_fraction(p, q), rational_fraction(period_p, period_q)};
}

TEST(SolutionFamilies, BaseFamiliesAndTheirMappingToTheUnknown) {
  // The second sine offset is the supplement, 1 − 1/6 = 5/6; cosine pairs an angle with its
  // negative, and the tangent has one family of period 1.
  EXPECT_EQ(base_families_of("sen", rational_fraction(1, 6)), (Families{family(1, 6, 2, 1), family(5, 6, 2, 1)}));
  EXPECT_EQ(base_families_of("cos", rational_fraction(2, 3)), (Families{family(2, 3, 2, 1), family(-2, 3, 2, 1)}));
  EXPECT_EQ(base_families_of("tg", rational_fraction(1, 4)), (Families{family(1, 4, 1, 1)}));
  EXPECT_FALSE(base_families_of("ln", rational_fraction(1, 4)));

  // sen(2x) = 1/2: the period is divided by α, or left as it was.
  const Families sine = *base_families_of("sen", rational_fraction(1, 6));
  // The coefficient α of x; it later serves as the period 2 in the last expectation of this test.
  const BoundedRational two = rational_from_integer(2);
  EXPECT_EQ(map_families_to_unknown(sine, two, rational_zero()),
            (Families{family(1, 12, 1, 1), family(5, 12, 1, 1)}));
  EXPECT_EQ(map_families_undivided(sine, two, rational_zero()),
            (Families{family(1, 12, 2, 1), family(5, 12, 2, 1)}));
  // tg(x − π/4) = 1, and a negative α keeps the period positive.
  EXPECT_EQ(map_families_to_unknown(*base_families_of("tg", rational_fraction(1, 4)), rational_one(),
                                    rational_fraction(-1, 4)),
            (Families{family(1, 2, 1, 1)}));
  // Dividing by −2 turns the offsets 1/6 and 5/6 into −1/12 and −5/12, while the period becomes
  // 2/|−2| = 1.
  EXPECT_EQ(map_families_to_unknown(sine, rational_from_integer(-2), rational_zero()),
            (Families{family(-1, 12, 1, 1), family(-5, 12, 1, 1)}));
  // With α = 0 the argument no longer depends on the unknown, so both mappings must answer nothing
  // instead of dividing by zero.
  EXPECT_FALSE(map_families_to_unknown(sine, rational_zero(), rational_zero()));
  EXPECT_FALSE(map_families_undivided(sine, rational_zero(), rational_zero()));

  // sen(x/N) = 0 with N = 2^256 − 1, the largest bounded numerator: the offsets
  // 0 and N fit, and so does the undivided period 2, though the divided one
  // (2N) would not.
  const Families at_zero = *base_families_of("sen", rational_zero());
  const BoundedRational n = *rational_check_bound(mpq_class((mpz_class(1) << 256) - 1));
  const BoundedRational one_over_n = *rational_divide(rational_one(), n);
  // This mapping fails as a whole because of its period alone; the offsets by themselves would not
  // have stopped it.
  EXPECT_FALSE(map_families_to_unknown(at_zero, one_over_n, rational_zero()));
  EXPECT_EQ(map_families_undivided(at_zero, one_over_n, rational_zero()), (Families{{rational_zero(), two}, {n, two}}));
}

TEST(SolutionFamilies, MergesHalfPeriodPairsAndDropsRepeats) {
  struct Case {
    Families given;
    Families merged;
  };
  // Two families fuse when they share a period and their offsets differ by half of it: 0 and 1
  // with period 2 become 0 with period 1, and for 1/2 and −1/2 the smaller offset stays. Offsets
  // 2/3 apart, unequal periods and zero periods leave the pair as it was, and so does a list of
  // three, although 0 and 1 in it are half a period apart.
  const Case merges[] = {
      {{family(0, 1, 2, 1), family(1, 1, 2, 1)}, {family(0, 1, 1, 1)}},        // sen x = 0
      {{family(1, 2, 2, 1), family(-1, 2, 2, 1)}, {family(-1, 2, 1, 1)}},      // cos x = 0
      {{family(1, 6, 2, 1), family(5, 6, 2, 1)}, {family(1, 6, 2, 1), family(5, 6, 2, 1)}},
      {{family(0, 1, 2, 1), family(1, 1, 1, 1)}, {family(0, 1, 2, 1), family(1, 1, 1, 1)}},
      {{family(0, 1, 0, 1), family(0, 1, 0, 1)}, {family(0, 1, 0, 1), family(0, 1, 0, 1)}},
      {{family(0, 1, 2, 1), family(1, 1, 2, 1), family(2, 1, 2, 1)},
       {family(0, 1, 2, 1), family(1, 1, 2, 1), family(2, 1, 2, 1)}},
  };
  for (const Case& c : merges) EXPECT_EQ(merge_half_period_families(c.given), c.merged);

  // Here `merged` holds the families that survive. Offsets 0 and 4 with period 2 differ by two
  // whole periods, so the later one goes; families with unequal periods or a zero period stay,
  // even when they are identical.
  const Case drops[] = {
      {{family(1, 2, 2, 1), family(1, 2, 2, 1)}, {family(1, 2, 2, 1)}},  // sen x = 1
      {{family(0, 1, 2, 1), family(4, 1, 2, 1), family(1, 1, 2, 1)}, {family(0, 1, 2, 1), family(1, 1, 2, 1)}},
      {{family(0, 1, 2, 1), family(2, 1, 1, 1)}, {family(0, 1, 2, 1), family(2, 1, 1, 1)}},
      {{family(1, 1, 0, 1), family(1, 1, 0, 1)}, {family(1, 1, 0, 1), family(1, 1, 0, 1)}},
  };
  for (const Case& c : drops) EXPECT_EQ(drop_equivalent_families(c.given), c.merged);
}

TEST(SolutionFamilies, WritesSolutionLines) {
  struct Case {
    Families families;
    bool in_degrees;
    std::string_view text;
  };
  // In degrees both numbers are multiplied by 180: 1/12 gives 15 and the period 1 gives 180k. In
  // radians a unit coefficient is left out, and a zero offset disappears from the line.
  const Case cases[] = {
      {{family(1, 6, 2, 1), family(5, 6, 2, 1)}, false, "x=π/6+2kπ∨x=5π/6+2kπ"},
      {{family(0, 1, 1, 1)}, false, "x=kπ"},
      {{family(-5, 6, 2, 3)}, false, "x=-5π/6+2kπ/3"},
      {{family(1, 12, 1, 1), family(5, 12, 1, 1)}, true, "x=15+180k∨x=75+180k"},
      {{family(-1, 6, 1, 2)}, true, "x=-30+90k"},
  };
  for (const Case& c : cases) {
    const auto line = write_solution_line("s:x", "s:k", c.families, c.in_degrees);
    // The assertion has to end the test here, since the next line dereferences the result.
    ASSERT_TRUE(line) << c.text;
    EXPECT_EQ(format_scalar_item_text(*line), c.text);
  }
  // Without a family there is no line to write, and the caller gets no value.
  EXPECT_FALSE(write_solution_line("s:x", "s:k", Families{}, false));
  // 180 times an offset at the bound does not fit.
  const BoundedRational huge = *rational_check_bound(mpq_class(mpz_class(1) << 255));
  EXPECT_FALSE(write_solution_line("s:x", "s:k", Families{{huge, rational_one()}}, true));
}

TEST(SolutionFamilies, AnglesAndPeriodTerms) {
  const Expr pi = expr::Constant{"pi"};
  // The sign is taken out in front of the whole fraction, giving −(5π/6) and not (−5)π/6.
  EXPECT_EQ(angle_expr(rational_fraction(-5, 6), false),
            (Expr{expr::Negate{expr::Divide{expr::Multiply{{make_integer(5), pi}}, make_integer(6)}}}));
  EXPECT_EQ(angle_expr(rational_one(), false), pi);
  EXPECT_EQ(angle_expr(rational_zero(), false), make_integer(0));
  EXPECT_EQ(angle_expr(rational_fraction(1, 4), true), make_integer(45));
  EXPECT_EQ(angle_expr(rational_fraction(-1, 4), true), (Expr{expr::Negate{make_integer(45)}}));

  EXPECT_EQ(angle_latex(rational_fraction(-5, 6), false), "-\\frac{5\\pi}{6}");
  EXPECT_EQ(angle_latex(rational_fraction(1, 6), false), "\\frac{\\pi}{6}");
  EXPECT_EQ(angle_latex(rational_from_integer(-1), false), "-\\pi");
  EXPECT_EQ(angle_latex(rational_from_integer(2), false), "2\\pi");
  EXPECT_EQ(angle_latex(rational_zero(), false), "0");
  EXPECT_EQ(angle_latex(rational_fraction(1, 4), true), "45^\\circ");

  const Expr k = make_symbol("s:k");
  // The symbol k stands between the number and π, and a coefficient of 1 is dropped. In degrees π
  // disappears and the number absorbs 180, so the period 2 becomes 360k.
  EXPECT_EQ(period_term_expr(rational_one(), "s:k", false), (Expr{expr::Multiply{{k, pi}}}));
  EXPECT_EQ(period_term_expr(rational_fraction(2, 3), "s:k", false),
            (Expr{expr::Divide{expr::Multiply{{make_integer(2), k, pi}}, make_integer(3)}}));
  EXPECT_EQ(period_term_expr(rational_from_integer(2), "s:k", true), (Expr{expr::Multiply{{make_integer(360), k}}}));
}

}  // namespace
}  // namespace kelvra::core::solution_families_test
