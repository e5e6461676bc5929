/*
 * Builds the solution families of a trigonometric equation in exact half-turns, carries them from
 * the function's argument to the unknown, simplifies the list and writes it as expressions or
 * text. Values stay in half-turns throughout and become degrees only while being written. A value
 * that leaves the rational bound makes mapping and writing return nothing, whereas the two
 * simplifying steps then keep the families they were given.
 */
#include "core/algebra/solution_families.h"

#include <utility>

#include "core/algebra/angle_forms.h"
#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"

namespace kelvra::core {
namespace {

// The whole number |n| of a bounded value's numerator or denominator as a
// rational; a part of a bounded value is always within the bound.
BoundedRational family_whole_part(const mpz_class& part) { return *rational_check_bound(mpq_class(abs(part))); }

Expr family_pi() { return expr::Constant{"pi"}; }

// Turns 1/3 into 60. The product can pass the bound although the input is within it; callers only
// need to know that, so the error's details are dropped.
std::optional<BoundedRational> family_degrees(const BoundedRational& half_turns) {
  auto degrees = rational_multiply(half_turns, rational_from_integer(180));
  if (!degrees) return std::nullopt;
  return std::move(*degrees);
}

// All or nothing: one family that cannot be mapped discards the whole list, because a shorter list
// would pass for a complete answer with solutions missing.
template <typename Map>
std::optional<std::vector<SolutionFamily>> map_each_family(std::span<const SolutionFamily> families, const Map& map) {
  std::vector<SolutionFamily> mapped;
  mapped.reserve(families.size());
  for (const SolutionFamily& family : families) {
    MathOutcome<SolutionFamily> one = map(family);
    if (!one) return std::nullopt;
    mapped.push_back(std::move(*one));
  }
  return mapped;
}

}  // namespace

std::optional<std::vector<SolutionFamily>> base_families_of(std::string_view function, const BoundedRational& angle) {
  // The tangent repeats every half-turn, so one family with period 1 covers its solutions; the
  // other two functions need period 2 and a second, mirrored family.
  if (function == "tg") return std::vector<SolutionFamily>{{angle, rational_one()}};
  const BoundedRational two = rational_from_integer(2);
  // The cosine is even, so 1/3 pairs with −1/3. For the angle 0 both families are the same; they
  // are returned as they are, and drop_equivalent_families can remove the repeat.
  if (function == "cos") return std::vector<SolutionFamily>{{angle, two}, {rational_negate(angle), two}};
  if (function != "sen") return std::nullopt;
  // π − y has the same sine as y, so 1/6 pairs with 5/6. At 1/2 the two coincide and both are
  // still returned.
  auto supplement = rational_subtract(rational_one(), angle);
  if (!supplement) return std::nullopt;
  return std::vector<SolutionFamily>{{angle, two}, {std::move(*supplement), two}};
}

std::optional<std::vector<SolutionFamily>> map_families_to_unknown(std::span<const SolutionFamily> families,
                                                                   const BoundedRational& alpha,
                                                                   const BoundedRational& beta) {
  return map_each_family(families,
                         [&](const SolutionFamily& family) { return rescale_periodic_family(alpha, beta, family); });
}

std::optional<std::vector<SolutionFamily>> map_families_undivided(std::span<const SolutionFamily> families,
                                                                  const BoundedRational& alpha,
                                                                  const BoundedRational& beta) {
  // Only the offset is rescaled: dividing the period as well could fail (P/α
  // beyond the bound) for a line whose own values are all representable.
  return map_each_family(families, [&](const SolutionFamily& family) -> MathOutcome<SolutionFamily> {
    // The shift comes off before the division, as y = αx + β requires. With α = 2 and β = 1/3 the
    // family (1, 2) becomes (1/3, 2): the offset is (1 − 1/3)/2 and the period stays 2.
    auto shifted = rational_subtract(family.base, beta);
    if (!shifted) return std::unexpected(std::move(shifted.error()));
    auto base = rational_divide(*shifted, alpha);
    if (!base) return std::unexpected(std::move(base.error()));
    // Since k runs over negative numbers too, the sign of a period does not change the set, and
    // the absolute value gives one form.
    return SolutionFamily{std::move(*base), rational_abs(family.period)};
  });
}

std::vector<SolutionFamily> merge_half_period_families(std::vector<SolutionFamily> families) {
  if (families.size() != 2) return families;
  const SolutionFamily& a = families[0];
  const SolutionFamily& b = families[1];
  // The zero test also keeps the division by the period below from dividing by zero.
  if (a.period != b.period || rational_is_zero(a.period)) return families;
  auto gap = rational_subtract(b.base, a.base);
  if (!gap) return families;
  // The absolute gap makes the order of the families irrelevant. For (0, 2) and (1, 2) the gap is
  // 1 and the ratio 1/2, so they merge into (0, 1). The ratio must be exactly 1/2: offsets are not
  // reduced first, so a gap of one and a half periods leaves both families.
  auto ratio = rational_divide(rational_abs(*gap), a.period);
  if (!ratio || *ratio != rational_fraction(1, 2)) return families;
  auto half = rational_divide(a.period, rational_from_integer(2));
  if (!half) return families;
  return {SolutionFamily{a.base < b.base ? a.base : b.base, std::move(*half)}};
}

std::vector<SolutionFamily> drop_equivalent_families(std::span<const SolutionFamily> families) {
  std::vector<SolutionFamily> kept;
  for (const SolutionFamily& family : families) {
    bool repeated = false;
    for (const SolutionFamily& earlier : kept) {
      // Only equal, nonzero periods are compared. A family contained in one with a shorter period
      // is kept, and so are repeated single angles with period 0.
      if (earlier.period != family.period || rational_is_zero(earlier.period)) continue;
      auto gap = rational_subtract(earlier.base, family.base);
      // A gap beyond the bound proves no repetition, so the family is kept.
      if (!gap) continue;
      auto periods = rational_divide(*gap, family.period);
      // A whole ratio of either sign, or zero, means the same set: for 1/2 and 5/2 with period 2
      // the ratio is −2/2 = −1. The test relies on the quotient being in lowest terms.
      if (periods && periods->denominator() == 1) {
        repeated = true;
        break;
      }
    }
    if (!repeated) kept.push_back(family);
  }
  return kept;
}

std::optional<Expr> angle_expr(const BoundedRational& angle, bool in_degrees) {
  if (in_degrees) {
    auto degrees = family_degrees(angle);
    if (!degrees) return std::nullopt;
    return expr_from_rational(*degrees);
  }
  // Zero is settled first; the steps below would otherwise write it as 0·π.
  if (rational_is_zero(angle)) return make_integer(0);
  // The expression grows from the inside out: −5/6 becomes 5·π, then that over 6, then its
  // negation. Factors and divisors of 1 are left out, and the parts are taken without sign so that
  // the minus appears once, outside the fraction.
  Expr written = family_pi();
  if (abs(angle.numerator()) != 1) {
    written = expr::Multiply{{expr_from_rational(family_whole_part(angle.numerator())), family_pi()}};
  }
  if (angle.denominator() != 1) {
    written = expr::Divide{std::move(written), expr_from_rational(family_whole_part(angle.denominator()))};
  }
  if (rational_is_negative(angle)) return Expr{expr::Negate{std::move(written)}};
  return written;
}

std::optional<Expr> period_term_expr(const BoundedRational& period, std::string_view parameter, bool in_degrees) {
  const Expr k = make_symbol(std::string(parameter));
  if (in_degrees) {
    auto degrees = family_degrees(rational_abs(period));
    if (!degrees) return std::nullopt;
    return Expr{expr::Multiply{{expr_from_rational(*degrees), k}}};
  }
  // A period of 2/3 gives 2·k·π over 3, and a period of 1 gives k·π without a leading 1. Number,
  // parameter and π sit side by side in one product.
  Expr written = abs(period.numerator()) == 1
                     ? Expr{expr::Multiply{{k, family_pi()}}}
                     : Expr{expr::Multiply{{expr_from_rational(family_whole_part(period.numerator())), k, family_pi()}}};
  if (period.denominator() != 1) {
    written = expr::Divide{std::move(written), expr_from_rational(family_whole_part(period.denominator()))};
  }
  return written;
}

std::optional<std::string> angle_latex(const BoundedRational& angle, bool in_degrees) {
  if (in_degrees) {
    auto degrees = family_degrees(angle);
    if (!degrees) return std::nullopt;
    return rational_to_latex(*degrees) + "^\\circ";
  }
  if (rational_is_zero(angle)) return std::string("0");
  // The sign stands before the fraction, so −5/6 gives "-\frac{5\pi}{6}" and −1 gives "-\pi".
  const std::string sign = rational_is_negative(angle) ? "-" : "";
  const mpz_class magnitude = abs(angle.numerator());
  const std::string numerator = magnitude == 1 ? std::string("\\pi") : magnitude.get_str() + "\\pi";
  if (angle.denominator() == 1) return sign + numerator;
  return sign + "\\frac{" + numerator + "}{" + angle.denominator().get_str() + "}";
}

std::optional<std::string> write_degree_solution_text(std::string_view unknown, std::string_view parameter,
                                                      std::span<const SolutionFamily> families) {
  std::string written;
  for (const SolutionFamily& family : families) {
    auto offset = family_degrees(family.base);
    auto period = family_degrees(rational_abs(family.period));
    if (!offset || !period) return std::nullopt;
    // The text is empty only before the first family, so the sign goes between families and never
    // in front.
    if (!written.empty()) written += "∨";
    written += std::string(symbol_display_name(unknown)) + "=";
    const bool repeats = !rational_is_zero(*period);
    // A zero offset is written only when no period term follows, so that something stands after
    // the equals sign: (0, 0) gives x=0° and (0, 2) gives x=k·360°.
    if (!rational_is_zero(*offset) || !repeats) written += rational_text(*offset) + "°";
    if (repeats) {
      if (!rational_is_zero(*offset)) written += "+";
      written += std::string(symbol_display_name(parameter)) + "·" + rational_text(*period) + "°";
    }
  }
  // Each family writes at least its name and value, so an empty text means an empty list.
  if (written.empty()) return std::nullopt;
  return written;
}

std::optional<ScalarRelation> write_solution_relation(std::string_view unknown, std::string_view parameter,
                                                      const SolutionFamily& family, bool in_degrees) {
  auto period = period_term_expr(family.period, parameter, in_degrees);
  if (!period) return std::nullopt;
  Expr right = std::move(*period);
  // The offset goes in front of the period term: (1/3, 2) in radians becomes π/3 + 2·k·π, while
  // (0, 2) stays 2·k·π with no leading zero.
  if (!rational_is_zero(family.base)) {
    auto offset = angle_expr(family.base, in_degrees);
    if (!offset) return std::nullopt;
    right = expr::Add{{std::move(*offset), std::move(right)}};
  }
  return ScalarRelation{"eq", make_symbol(std::string(unknown)), std::move(right)};
}

std::optional<ScalarItem> write_solution_line(std::string_view unknown, std::string_view parameter,
                                              std::span<const SolutionFamily> families, bool in_degrees) {
  std::vector<ScalarRelation> relations;
  relations.reserve(families.size());
  for (const SolutionFamily& family : families) {
    auto relation = write_solution_relation(unknown, parameter, family, in_degrees);
    // One relation that cannot be written gives up the whole line, since the remaining ones would
    // state fewer solutions.
    if (!relation) return std::nullopt;
    relations.push_back(std::move(*relation));
  }
  if (relations.empty()) return std::nullopt;
  // A single family becomes a plain relation; the joined form is used only for two or more.
  if (relations.size() == 1) {
    ScalarRelation& only = relations.front();
    return ScalarItem{item::Relation{std::move(only.op), std::move(only.left), std::move(only.right)}};
  }
  return ScalarItem{item::Joined{"or", std::move(relations)}};
}

}  // namespace kelvra::core
