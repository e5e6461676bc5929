#pragma once

// Exact multivariate polynomials with bounded rational coefficients: the
// arithmetic under every rational form, and the sums, products, long
// division and greatest common divisors that the algebra, working-line and
// steps engines use directly. Every operation that does work charges the
// computation budget, and every polynomial stays within the limits below.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

// A polynomial holds at most this many terms. Enough for any expansion a
// student writes out by hand, and it keeps the limit check and every walk
// over the terms small.
inline constexpr std::size_t kPolynomialTermLimit = 256;
// Distinct variable names over all terms, pseudo-symbols included: eight is
// already more unknowns than a school exercise has.
inline constexpr std::size_t kPolynomialVariableLimit = 8;
// The total degree of one monomial. Beyond twelve, the expansions a student
// asks for stop being readable as one line.
inline constexpr std::uint32_t kPolynomialDegreeLimit = 12;

// A variable name beginning with this stands for the square root of the
// whole number written after it ("surd:2" is √2).
inline constexpr std::string_view kSurdSymbolPrefix = "surd:";

// One variable raised to a power of at least 1.
struct MonomialFactor {
  std::string name;
  std::uint16_t exponent = 1;

  friend bool operator==(const MonomialFactor&, const MonomialFactor&) = default;
  // By name in byte order, then by exponent.
  friend auto operator<=>(const MonomialFactor&, const MonomialFactor&) = default;
};

// Factors sorted by name in byte order, each name once; empty is the
// constant monomial. Compared lexicographically over the factors with a
// prefix first, so the constant monomial is the smallest and, in x and y,
// x < x·y < x² < y.
using Monomial = std::vector<MonomialFactor>;

// The order of monomials above, spelled out so that the names (a few bytes
// each) are compared inline: the map lookups of a product spend most of
// their time here, and a library memcmp call per name dominated it.
struct MonomialLess {
  static int compare_names(std::string_view a, std::string_view b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
      const auto x = static_cast<unsigned char>(a[i]);
      const auto y = static_cast<unsigned char>(b[i]);
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }

  bool operator()(const Monomial& a, const Monomial& b) const {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
      if (const int names = compare_names(a[i].name, b[i].name); names != 0) return names < 0;
      if (a[i].exponent != b[i].exponent) return a[i].exponent < b[i].exponent;
    }
    return a.size() < b.size();
  }
};

// Variable name to exponent, sorted by name.
using ExponentMap = std::map<std::string, std::uint16_t, std::less<>>;

// A sum of terms monomial -> coefficient, walked in monomial order. No stored
// coefficient is zero (the zero polynomial has no terms). The limits are kept
// by the operations that add terms; the polynomial also remembers how many
// terms use each variable and how many terms are over the degree limit, so
// that the check after every single term is a few comparisons rather than a
// walk over all terms.
class Polynomial {
 public:
  using Terms = std::map<Monomial, BoundedRational, MonomialLess>;

  // The zero polynomial.
  Polynomial() = default;

  // A polynomial with exactly these terms, for builders whose terms are a
  // part or a rescaling of a polynomial already within the limits (the terms
  // with one exponent of a variable, the quotient by a common monomial).
  // Zero coefficients are dropped; the limits are not checked.
  static Polynomial from_terms(Terms terms);

  const Terms& terms() const { return terms_; }
  bool is_zero() const { return terms_.empty(); }
  std::size_t size() const { return terms_.size(); }

  friend bool operator==(const Polynomial& a, const Polynomial& b) { return a.terms_ == b.terms_; }

 private:
  friend struct PolynomialAccess;

  Terms terms_;
  // Number of terms in which each variable occurs; its keys are the variable
  // set of the polynomial.
  std::map<std::string, std::uint32_t, std::less<>> variable_uses_;
  // Number of terms whose total degree is above kPolynomialDegreeLimit.
  std::uint32_t over_degree_terms_ = 0;
};

// (degree of the unknown, coefficient of the pure power of that degree).
struct LeadingTerm {
  std::uint16_t degree = 0;
  BoundedRational coefficient;
};

struct PolynomialDivision {
  Polynomial quotient;
  Polynomial remainder;
};

// True for "surd:" followed by a nonempty run of decimal digits.
bool is_surd_symbol(std::string_view name);

// Adds coefficient · monomial into the polynomial (a sum that reaches zero
// removes the monomial), charging one budget step first, then checks the
// limits on the whole polynomial. After a limits or bound failure the
// polynomial may hold the new term; callers drop it.
MathOutcome<void> polynomial_add_term(Polynomial& polynomial, const Monomial& monomial,
                                      const BoundedRational& coefficient, ComputationBudget& budget);

MathOutcome<Polynomial> polynomial_add(const Polynomial& a, const Polynomial& b, ComputationBudget& budget);
Polynomial polynomial_negate(const Polynomial& a);
MathOutcome<Polynomial> polynomial_subtract(const Polynomial& a, const Polynomial& b,
                                            ComputationBudget& budget);
// One budget step per pair of terms and one per term added; a surd squared
// becomes its radicand.
MathOutcome<Polynomial> polynomial_multiply(const Polynomial& a, const Polynomial& b,
                                            ComputationBudget& budget);
// Whether the polynomial is the constant 1.
bool polynomial_is_one(const Polynomial& a);
// Whether a·1 is a as it stands (a within the limits, with no surd a product
// would reduce), so that a caller may keep a in place of the product.
bool product_by_one_is_itself(const Polynomial& a);
// Charges at once the two steps a term that polynomial_multiply charges for
// a·1 (nothing, and no check, for the zero polynomial), failing as its
// charges would: the one charge passes the step limit exactly when the last
// of them would.
MathOutcome<void> charge_product_by_one(const Polynomial& a, ComputationBudget& budget);
MathOutcome<Polynomial> polynomial_scale(const Polynomial& a, const BoundedRational& factor,
                                         ComputationBudget& budget);
// Square-and-multiply; the zeroth power of anything, zero included, is 1.
MathOutcome<Polynomial> polynomial_power(const Polynomial& a, std::uint32_t exponent, ComputationBudget& budget);

Polynomial polynomial_one();
Polynomial polynomial_from_symbol(std::string name);

// The constant coefficient (zero for the zero polynomial), or none when a
// term has a variable.
std::optional<BoundedRational> polynomial_constant_value(const Polynomial& a);
std::uint16_t polynomial_degree_in(const Polynomial& a, std::string_view name);
// Sorted, each name once.
std::vector<std::string> polynomial_variables(const Polynomial& a);
// How many names polynomial_variables gives.
std::size_t polynomial_variable_count(const Polynomial& a);
// The variables present in every term with their smallest exponents.
ExponentMap polynomial_common_monomial(const Polynomial& a);
// Whether a variable's name begins with "surd:". Wider than is_surd_symbol on
// purpose: a check that refuses square roots refuses every name of the
// pseudo-symbols' kind, whether or not its rest reads as a number.
bool symbols_include_surd(const Polynomial& a);

// Coefficients by power of the unknown, length degree + 1 ([0] for zero);
// needs_context when another variable occurs.
MathOutcome<std::vector<BoundedRational>> polynomial_coefficients_in(const Polynomial& a,
                                                                     std::string_view unknown);
LeadingTerm polynomial_leading_term_in(const Polynomial& a, std::string_view unknown);
// Horner's rule, two budget steps per coefficient.
MathOutcome<BoundedRational> polynomial_evaluate_in(const Polynomial& a, std::string_view unknown,
                                                    const BoundedRational& x, ComputationBudget& budget);
// Long division in one unknown.
MathOutcome<PolynomialDivision> polynomial_divide_in(const Polynomial& dividend, const Polynomial& divisor,
                                                     std::string_view unknown, ComputationBudget& budget);
// Euclid's algorithm, made monic; 1 when both are zero.
MathOutcome<Polynomial> polynomial_gcd_in(const Polynomial& a, const Polynomial& b, std::string_view unknown,
                                          ComputationBudget& budget);
// The terms in which the name has this exponent (0: the terms without it),
// with the name removed from their monomials.
Polynomial polynomial_terms_with_exponent(const Polynomial& a, std::string_view name, std::uint16_t exponent);

// Lowers every entry to the monomial's exponent of that name when smaller (0
// when the monomial lacks it) and removes the entries that reach 0.
void lower_exponents_to_monomial(ExponentMap& exponents, const Monomial& monomial);
// The same against a second map.
void lower_exponents_to_map(ExponentMap& exponents, const ExponentMap& other);

// One term as an expression: the coefficient first unless it is 1 with a
// variable, then one factor per variable in name order (a surd as the square
// root of its radicand, an exponent above 1 as an integer power); one factor
// alone, several as a product.
Expr polynomial_term_to_expr(const Monomial& monomial, const BoundedRational& coefficient);
// The terms from the greatest monomial down; zero is the rational 0.
Expr polynomial_to_expr(const Polynomial& a);

}  // namespace kelvra::core
