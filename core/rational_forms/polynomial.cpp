/*
 * Holds polynomials as an ordered map from factor lists to nonzero rational coefficients and does
 * their arithmetic, division, gcd and conversion to expressions. Beside the terms, each polynomial
 * carries counts of the terms using each name and of the terms past the degree limit; they change
 * through PolynomialAccess as terms come and go. Sums, products and division rounds pass their
 * terms through add_term_into, which charges the budget, cancels and checks the limits. A surd is
 * a variable like others until a product squares it, when reduce_surds moves its radicand into the
 * coefficient.
 */
#include "core/rational_forms/polynomial.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kelvra::core {

// The one place allowed to change a polynomial's terms and bookkeeping
// together.
struct PolynomialAccess {
  // Gives the terms without touching the counts. Changing a coefficient to another nonzero value
  // is fine as it stands; adding or removing a term must go together with count_in or count_out.
  static Polynomial::Terms& terms(Polynomial& p) { return p.terms_; }

  static std::uint32_t total_degree(const Monomial& monomial) {
    std::uint32_t degree = 0;
    for (const MonomialFactor& factor : monomial) degree += factor.exponent;
    return degree;
  }

  // Counts terms, not exponents: x^2 + x records 2 for x. It relies on a name occurring at most
  // once in a monomial, which merge_factors upholds.
  static void count_in(Polynomial& p, const Monomial& monomial) {
    for (const MonomialFactor& factor : monomial) {
      auto uses = p.variable_uses_.find(factor.name);
      if (uses == p.variable_uses_.end()) {
        p.variable_uses_.emplace(factor.name, 1);
      } else {
        ++uses->second;
      }
    }
    if (total_degree(monomial) > kPolynomialDegreeLimit) ++p.over_degree_terms_;
  }

  // The monomial must have been counted in before, since the lookup is used without a check. A
  // name whose count falls to zero is erased, so the size of the map is the number of variables in
  // use.
  static void count_out(Polynomial& p, const Monomial& monomial) {
    for (const MonomialFactor& factor : monomial) {
      auto uses = p.variable_uses_.find(factor.name);
      if (--uses->second == 0) p.variable_uses_.erase(uses);
    }
    if (total_degree(monomial) > kPolynomialDegreeLimit) --p.over_degree_terms_;
  }

  // Reads sizes and one counter, so it is cheap enough to run after each added term.
  static bool within_limits(const Polynomial& p) {
    return p.terms_.size() <= kPolynomialTermLimit && p.variable_uses_.size() <= kPolynomialVariableLimit &&
           p.over_degree_terms_ == 0;
  }

  static const std::map<std::string, std::uint32_t, std::less<>>& variable_uses(const Polynomial& p) {
    return p.variable_uses_;
  }

  // Stores a term known to be absent and nonzero, with no limit check.
  static void place(Polynomial& p, Monomial monomial, BoundedRational coefficient) {
    // Counted first, because the next line moves the monomial away.
    count_in(p, monomial);
    p.terms_.emplace(std::move(monomial), std::move(coefficient));
  }

  // The same at the position lower_bound found for it.
  static void place_at(Polynomial& p, Polynomial::Terms::iterator hint, const Monomial& monomial,
                       const BoundedRational& coefficient) {
    count_in(p, monomial);
    // Copies both parts, since the monomial may be the scratch list that a product goes on to
    // reuse.
    p.terms_.emplace_hint(hint, monomial, coefficient);
  }
};

namespace {

MathError polynomial_limits_error() {
  return math_error_with_code(kCodeComputationLimit,
                              "Polynomial arithmetic admits eight variables, degree twelve and 256 terms.");
}

MathError needs_context_error() {
  return math_error_with_code("needs_context", "Give values to the remaining parameters or choose a symbolic operation.");
}

// An absent monomial has coefficient zero, served from one shared constant. Otherwise the
// reference points into the polynomial and lasts only as long as that term does.
const BoundedRational& coefficient_of(const Polynomial& a, const Monomial& monomial) {
  static const BoundedRational zero;
  const auto found = a.terms().find(monomial);
  return found == a.terms().end() ? zero : found->second;
}

std::uint16_t exponent_in(const Monomial& monomial, std::string_view name) {
  for (const MonomialFactor& factor : monomial) {
    if (factor.name == name) return factor.exponent;
  }
  return 0;
}

// The monomial name^exponent, or the constant monomial for exponent 0.
Monomial power_monomial(std::string_view name, std::uint16_t exponent) {
  Monomial monomial;
  if (exponent > 0) monomial.push_back(MonomialFactor{std::string(name), exponent});
  return monomial;
}

// The added term is copied into the map only when its monomial is new, so a
// product that mostly lands on existing monomials reuses one scratch list.
MathOutcome<void> add_term_into(Polynomial& polynomial, const Monomial& monomial,
                                const BoundedRational& coefficient, ComputationBudget& budget) {
  // Charged ahead of the search, so a refusal here leaves the polynomial as it was.
  if (auto charged = check_computation_budget(budget, 1); !charged) return charged;
  Polynomial::Terms& terms = PolynomialAccess::terms(polynomial);
  // One search serves both the lookup and the insertion.
  const auto found = terms.lower_bound(monomial);
  // lower_bound gives the first key not less than the monomial, so the monomial is absent exactly
  // when that is the end or a greater key. A zero coefficient is then dropped, because stored
  // terms are kept nonzero.
  if (found == terms.end() || terms.key_comp()(monomial, found->first)) {
    if (!rational_is_zero(coefficient)) PolynomialAccess::place_at(polynomial, found, monomial, coefficient);
  } else {
    MathOutcome<BoundedRational> sum = rational_add(found->second, coefficient);
    if (!sum) return std::unexpected(std::move(sum.error()));
    if (rational_is_zero(*sum)) {
      // The counts must be lowered before the erase, as the monomial read here lives in the erased
      // entry. Adding -1 to 2x + 1 takes this path and leaves 2x alone.
      PolynomialAccess::count_out(polynomial, found->first);
      terms.erase(found);
    } else {
      found->second = std::move(*sum);
    }
  }
  // Checked after the change, so on this error the term has already been stored. The arithmetic
  // functions here work on local results and drop them on failure.
  if (!PolynomialAccess::within_limits(polynomial)) return std::unexpected(polynomial_limits_error());
  return {};
}

// Merges two factor lists by name into `out`, adding the exponents of a
// shared name. False when an exponent leaves 16 bits, which only operands
// already far past the degree limit can reach.
bool merge_factors(const Monomial& left, const Monomial& right, Monomial& out) {
  // Both lists must be sorted by name, and the result is sorted too, so equal products give equal
  // map keys: x·y^2 times y·z gives x·y^3·z. The output is cleared first and must therefore not be
  // one of the inputs.
  out.clear();
  auto l = left.begin();
  auto r = right.begin();
  while (l != left.end() || r != right.end()) {
    if (r == right.end() || (l != left.end() && l->name < r->name)) {
      out.push_back(*l++);
    } else if (l == left.end() || r->name < l->name) {
      out.push_back(*r++);
    } else {
      // Added in 32 bits so that the sum of two 16-bit exponents cannot wrap before it is tested.
      const std::uint32_t exponent = std::uint32_t{l->exponent} + r->exponent;
      if (exponent > std::numeric_limits<std::uint16_t>::max()) return false;
      out.push_back(MonomialFactor{l->name, static_cast<std::uint16_t>(exponent)});
      ++l;
      ++r;
    }
  }
  return true;
}

// A surd squared is its radicand: every whole pair in a surd's exponent
// moves into the coefficient, and the factor stays only for an odd exponent.
// A "surd:" name whose rest is not an integer is an ordinary variable.
MathOutcome<void> reduce_surds(Monomial& monomial, BoundedRational& coefficient) {
  // Compacts the list in place: kept marks where the next surviving factor goes and never runs
  // ahead of factor, so order is preserved.
  auto kept = monomial.begin();
  for (auto factor = monomial.begin(); factor != monomial.end(); ++factor) {
    // With exponent 1 the factor stays as it is, radicand or not.
    if (factor->exponent >= 2 && factor->name.starts_with(kSurdSymbolPrefix)) {
      MathOutcome<BoundedRational> radicand =
          rational_from_parts(std::string_view(factor->name).substr(kSurdSymbolPrefix.size()), "1");
      if (radicand) {
        // One multiplication per whole pair. A surd of 2 with exponent 5 and coefficient 3 has two
        // pairs, giving 3·2·2 = 12, and the factor stays with exponent 1.
        for (std::uint16_t pair = 0; pair < factor->exponent / 2; ++pair) {
          MathOutcome<BoundedRational> scaled = rational_multiply(coefficient, *radicand);
          if (!scaled) return std::unexpected(std::move(scaled.error()));
          coefficient = std::move(*scaled);
        }
        // Skipping without advancing kept is what drops the factor; its slot is overwritten or cut
        // off by the final erase.
        if (factor->exponent % 2 == 0) continue;
        factor->exponent = 1;
      }
    }
    // The test avoids moving a factor onto itself, which could lose its name.
    if (kept != factor) *kept = std::move(*factor);
    ++kept;
  }
  monomial.erase(kept, monomial.end());
  return {};
}

}  // namespace

// Zero coefficients are neither counted nor kept, so the counts match the terms that remain. The
// limits are not checked here, so the result may lie past them until an operation that checks them
// meets it.
Polynomial Polynomial::from_terms(Terms terms) {
  Polynomial p;
  for (auto& [monomial, coefficient] : terms) {
    if (rational_is_zero(coefficient)) continue;
    PolynomialAccess::count_in(p, monomial);
  }
  std::erase_if(terms, [](const auto& term) { return rational_is_zero(term.second); });
  p.terms_ = std::move(terms);
  return p;
}

bool is_surd_symbol(std::string_view name) {
  // The prefix alone is turned down explicitly, since all_of over an empty rest would answer true.
  if (!name.starts_with(kSurdSymbolPrefix) || name.size() == kSurdSymbolPrefix.size()) return false;
  return std::all_of(name.begin() + kSurdSymbolPrefix.size(), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

MathOutcome<void> polynomial_add_term(Polynomial& polynomial, const Monomial& monomial,
                                      const BoundedRational& coefficient, ComputationBudget& budget) {
  return add_term_into(polynomial, monomial, coefficient, budget);
}

MathOutcome<Polynomial> polynomial_add(const Polynomial& a, const Polynomial& b, ComputationBudget& budget) {
  // The charge is one step for each term of b and none for those of a, so the order of the
  // operands affects the cost but not the sum.
  Polynomial sum = a;
  for (const auto& [monomial, coefficient] : b.terms()) {
    if (auto added = add_term_into(sum, monomial, coefficient, budget); !added) {
      return std::unexpected(std::move(added.error()));
    }
  }
  return sum;
}

// Negation leaves the monomials as they are and cannot make a coefficient zero, so the copied
// counts still hold. It takes no budget.
Polynomial polynomial_negate(const Polynomial& a) {
  Polynomial negated = a;
  for (auto& term : PolynomialAccess::terms(negated)) term.second = rational_negate(term.second);
  return negated;
}

MathOutcome<Polynomial> polynomial_subtract(const Polynomial& a, const Polynomial& b,
                                            ComputationBudget& budget) {
  // a + (−b), each of b's terms negated as it is added rather than in a copy.
  Polynomial difference = a;
  for (const auto& [monomial, coefficient] : b.terms()) {
    if (auto added = add_term_into(difference, monomial, rational_negate(coefficient), budget); !added) {
      return std::unexpected(std::move(added.error()));
    }
  }
  return difference;
}

bool polynomial_is_one(const Polynomial& a) {
  return a.size() == 1 && a.terms().begin()->first.empty() && rational_is_one(a.terms().begin()->second);
}

// The shortcut holds only where the full product would give the same answer. A polynomial past the
// limits would be refused there, and a squared surd would be reduced, so both must go the long
// way.
bool product_by_one_is_itself(const Polynomial& a) {
  return PolynomialAccess::within_limits(a) && !symbols_include_surd(a);
}

// Two steps per term, as in the full product: one for the pair and one for adding it, so three
// terms cost 6. Zero has no pairs and passes without asking the budget.
MathOutcome<void> charge_product_by_one(const Polynomial& a, ComputationBudget& budget) {
  if (a.is_zero()) return {};
  return check_computation_budget(budget, 2 * std::uint64_t{a.size()});
}

MathOutcome<Polynomial> polynomial_multiply(const Polynomial& a, const Polynomial& b,
                                            ComputationBudget& budget) {
  // Most products a line's form takes are by a denominator of 1.
  for (const auto& [other, one] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    // Both orders are tried, so a 1 on either side is found. If the other operand does not
    // qualify, the general loops below do the work.
    if (!polynomial_is_one(*one) || !product_by_one_is_itself(*other)) continue;
    if (auto charged = charge_product_by_one(*other, budget); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    return *other;
  }
  Polynomial product;
  Monomial merged;
  for (const auto& [left_monomial, left_coefficient] : a.terms()) {
    for (const auto& [right_monomial, right_coefficient] : b.terms()) {
      // A pair is charged here and again in add_term_into, so a full product costs twice the
      // number of pairs: (x + 1)(x - 1) has four pairs and costs 8.
      if (auto charged = check_computation_budget(budget, 1); !charged) {
        return std::unexpected(std::move(charged.error()));
      }
      if (!merge_factors(left_monomial, right_monomial, merged)) {
        return std::unexpected(polynomial_limits_error());
      }
      MathOutcome<BoundedRational> coefficient = rational_multiply(left_coefficient, right_coefficient);
      if (!coefficient) return std::unexpected(std::move(coefficient.error()));
      // Reduced before it is added, so that a surd of 2 times itself lands on the constant
      // monomial and can merge there, and the degree limit sees the reduced exponents.
      if (auto reduced = reduce_surds(merged, *coefficient); !reduced) {
        return std::unexpected(std::move(reduced.error()));
      }
      if (auto added = add_term_into(product, merged, *coefficient, budget); !added) {
        return std::unexpected(std::move(added.error()));
      }
    }
  }
  return product;
}

MathOutcome<Polynomial> polynomial_scale(const Polynomial& a, const BoundedRational& factor,
                                         ComputationBudget& budget) {
  // A zero factor leaves this polynomial empty, and the product then comes out as zero. The guard
  // is needed because place expects a nonzero coefficient.
  Polynomial constant;
  if (!rational_is_zero(factor)) PolynomialAccess::place(constant, Monomial{}, factor);
  return polynomial_multiply(a, constant, budget);
}

// Squares the base and multiplies it in for each binary digit 1 of the exponent. For exponent 5
// the result becomes a, the base goes to a^2 and a^4, and the result ends as a^5. Exponent 0 gives
// 1, even for the zero polynomial.
MathOutcome<Polynomial> polynomial_power(const Polynomial& a, std::uint32_t exponent, ComputationBudget& budget) {
  Polynomial result = polynomial_one();
  Polynomial base = a;
  while (exponent > 0) {
    if (auto checked = check_computation_budget(budget, 0); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
    if (exponent % 2 == 1) {
      MathOutcome<Polynomial> next = polynomial_multiply(result, base, budget);
      if (!next) return next;
      result = std::move(*next);
    }
    // The square after the last digit is left out because it could fail without being needed: x^8
    // fits the limits, but one more squaring would form x^16, past degree twelve.
    if (exponent > 1) {
      MathOutcome<Polynomial> squared = polynomial_multiply(base, base, budget);
      if (!squared) return squared;
      base = std::move(*squared);
    }
    exponent /= 2;
  }
  return result;
}

Polynomial polynomial_one() {
  Polynomial one;
  PolynomialAccess::place(one, Monomial{}, rational_one());
  return one;
}

Polynomial polynomial_from_symbol(std::string name) {
  Polynomial symbol;
  PolynomialAccess::place(symbol, Monomial{MonomialFactor{std::move(name), 1}}, rational_one());
  return symbol;
}

// With no names in use there is at most the constant term. The zero polynomial therefore gives 0,
// and only a polynomial that still has a variable gives nothing.
std::optional<BoundedRational> polynomial_constant_value(const Polynomial& a) {
  if (!PolynomialAccess::variable_uses(a).empty()) return std::nullopt;
  return coefficient_of(a, Monomial{});
}

// Zero and nonzero constants both answer 0, so a caller that must tell them apart has to ask
// is_zero.
std::uint16_t polynomial_degree_in(const Polynomial& a, std::string_view name) {
  std::uint16_t degree = 0;
  for (const auto& term : a.terms()) degree = std::max(degree, exponent_in(term.first, name));
  return degree;
}

// The names come from the ordered map of uses, so they are sorted and without repeats.
std::vector<std::string> polynomial_variables(const Polynomial& a) {
  std::vector<std::string> names;
  const auto& uses = PolynomialAccess::variable_uses(a);
  names.reserve(uses.size());
  for (const auto& entry : uses) names.push_back(entry.first);
  return names;
}

std::size_t polynomial_variable_count(const Polynomial& a) { return PolynomialAccess::variable_uses(a).size(); }

// Starts from the first term's exponents and lowers them against each later term: x^2·y + x·y^3
// leaves x and y with exponent 1 each. It stops early once nothing is shared, and zero gives an
// empty map.
ExponentMap polynomial_common_monomial(const Polynomial& a) {
  ExponentMap common;
  auto term = a.terms().begin();
  if (term == a.terms().end()) return common;
  for (const MonomialFactor& factor : term->first) common.emplace(factor.name, factor.exponent);
  for (++term; term != a.terms().end() && !common.empty(); ++term) {
    lower_exponents_to_monomial(common, term->first);
  }
  return common;
}

// Looks at the prefix only, so a prefixed name that is an ordinary variable also counts. For a
// product by 1 that merely means taking the full multiplication.
bool symbols_include_surd(const Polynomial& a) {
  const auto& uses = PolynomialAccess::variable_uses(a);
  return std::any_of(uses.begin(), uses.end(),
                     [](const auto& entry) { return entry.first.starts_with(kSurdSymbolPrefix); });
}

// The list is indexed by exponent, with zeros in the gaps: 3x^2 + 1 gives 1, 0, 3. Any other name
// is refused, surds included, since they count as variables. Zero gives a single zero entry.
MathOutcome<std::vector<BoundedRational>> polynomial_coefficients_in(const Polynomial& a,
                                                                     std::string_view unknown) {
  for (const auto& entry : PolynomialAccess::variable_uses(a)) {
    if (entry.first != unknown) return std::unexpected(needs_context_error());
  }
  std::vector<BoundedRational> coefficients(std::size_t{polynomial_degree_in(a, unknown)} + 1);
  for (const auto& [monomial, coefficient] : a.terms()) {
    coefficients[exponent_in(monomial, unknown)] = coefficient;
  }
  return coefficients;
}

// Looks up the pure power of the unknown, so the coefficient is the leading one only for a
// polynomial in that unknown alone. For x^2·y it would answer degree 2 with coefficient 0.
LeadingTerm polynomial_leading_term_in(const Polynomial& a, std::string_view unknown) {
  const std::uint16_t degree = polynomial_degree_in(a, unknown);
  return LeadingTerm{degree, coefficient_of(a, power_monomial(unknown, degree))};
}

// Works from the highest coefficient down, multiplying by x and adding the next. For 2x^2 + 3x + 1
// at 2 the value goes 2, 7, 15. Gaps in the exponents are charged as well, two steps for each
// entry.
MathOutcome<BoundedRational> polynomial_evaluate_in(const Polynomial& a, std::string_view unknown,
                                                    const BoundedRational& x, ComputationBudget& budget) {
  MathOutcome<std::vector<BoundedRational>> coefficients = polynomial_coefficients_in(a, unknown);
  if (!coefficients) return std::unexpected(std::move(coefficients.error()));
  BoundedRational value;
  for (auto coefficient = coefficients->rbegin(); coefficient != coefficients->rend(); ++coefficient) {
    if (auto charged = check_computation_budget(budget, 2); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    MathOutcome<BoundedRational> scaled = rational_multiply(value, x);
    if (!scaled) return scaled;
    MathOutcome<BoundedRational> sum = rational_add(*scaled, *coefficient);
    if (!sum) return sum;
    value = std::move(*sum);
  }
  return value;
}

MathOutcome<PolynomialDivision> polynomial_divide_in(const Polynomial& dividend, const Polynomial& divisor,
                                                     std::string_view unknown, ComputationBudget& budget) {
  // Only the check that both are polynomials in the unknown alone.
  if (auto read = polynomial_coefficients_in(dividend, unknown); !read) {
    return std::unexpected(std::move(read.error()));
  }
  if (auto read = polynomial_coefficients_in(divisor, unknown); !read) {
    return std::unexpected(std::move(read.error()));
  }
  // Must come before the leading term is used, since the zero polynomial would supply a divisor
  // coefficient of 0.
  if (divisor.is_zero()) {
    return std::unexpected(math_error_with_code("undefined_expression", "Polynomial division by zero is undefined."));
  }
  // Starts with quotient 0 and remainder equal to the dividend. After each full round, divisor
  // times quotient plus remainder is again the dividend. Dividing x^2 - 1 by x - 1 gives quotient
  // x with remainder x - 1, then x + 1 with remainder 0.
  PolynomialDivision division{Polynomial{}, dividend};
  const LeadingTerm divisor_lead = polynomial_leading_term_in(divisor, unknown);
  Monomial step_monomial;
  // The zero test is needed beside the degree test: zero reports degree 0, so with a constant
  // divisor the degrees alone would keep the loop going.
  while (!division.remainder.is_zero() &&
         polynomial_degree_in(division.remainder, unknown) >= divisor_lead.degree) {
    if (auto charged = check_computation_budget(budget, 1); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    const LeadingTerm lead = polynomial_leading_term_in(division.remainder, unknown);
    MathOutcome<BoundedRational> step_coefficient = rational_divide(lead.coefficient, divisor_lead.coefficient);
    if (!step_coefficient) return std::unexpected(std::move(step_coefficient.error()));
    // The loop condition guarantees that the difference is not negative, so the narrowing keeps
    // its value.
    step_monomial = power_monomial(unknown, static_cast<std::uint16_t>(lead.degree - divisor_lead.degree));
    // The quotient and the remainder are changed in place: the charges and
    // checks are those of adding the one-term polynomial and the negated
    // product with polynomial_add, without copying either each round.
    if (auto added = add_term_into(division.quotient, step_monomial, *step_coefficient, budget); !added) {
      return std::unexpected(std::move(added.error()));
    }
    Polynomial step_term;
    if (!rational_is_zero(*step_coefficient)) {
      // Placed with its sign turned, so that adding the product below takes it off the remainder.
      // The leading term cancels exactly in rational arithmetic, which lowers the degree and
      // brings the loop to an end.
      PolynomialAccess::place(step_term, step_monomial, rational_negate(*step_coefficient));
    }
    MathOutcome<Polynomial> removed = polynomial_multiply(step_term, divisor, budget);
    if (!removed) return std::unexpected(std::move(removed.error()));
    for (const auto& [monomial, coefficient] : removed->terms()) {
      if (auto added = add_term_into(division.remainder, monomial, coefficient, budget); !added) {
        return std::unexpected(std::move(added.error()));
      }
    }
  }
  return division;
}

// Euclid's algorithm, with the last nonzero remainder scaled to leading coefficient 1. For x^2 - 1
// and x^2 - 2x + 1 the first remainder is 2x - 2 and the next is 0, so the answer is x - 1.
MathOutcome<Polynomial> polynomial_gcd_in(const Polynomial& a, const Polynomial& b, std::string_view unknown,
                                          ComputationBudget& budget) {
  Polynomial previous = a;
  Polynomial current = b;
  while (!current.is_zero()) {
    MathOutcome<PolynomialDivision> division = polynomial_divide_in(previous, current, unknown, budget);
    if (!division) return std::unexpected(std::move(division.error()));
    previous = std::move(current);
    current = std::move(division->remainder);
  }
  // Reached when both inputs are zero. Answering 1 avoids inverting a leading coefficient of 0
  // below.
  if (previous.is_zero()) return polynomial_one();
  MathOutcome<BoundedRational> inverse =
      rational_divide(rational_one(), polynomial_leading_term_in(previous, unknown).coefficient);
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  return polynomial_scale(previous, *inverse, budget);
}

// Collects the terms with exactly that exponent of the name and strips the name from them. For
// x^2·y + 3x^2 + y with x and exponent 2 this gives y + 3; with exponent 0 it gives y.
Polynomial polynomial_terms_with_exponent(const Polynomial& a, std::string_view name, std::uint16_t exponent) {
  Polynomial selected;
  for (const auto& [monomial, coefficient] : a.terms()) {
    if (exponent_in(monomial, name) != exponent) continue;
    Monomial rest;
    rest.reserve(monomial.size());
    for (const MonomialFactor& factor : monomial) {
      if (factor.name != name) rest.push_back(factor);
    }
    // Distinct monomials with the same exponent of the name stay distinct
    // once it is removed, so every placement is new.
    PolynomialAccess::place(selected, std::move(rest), coefficient);
  }
  return selected;
}

// Takes the smaller exponent for each name and removes names that reach 0: x^3·y against x^2·z
// leaves x^2. Both sides are sorted by name, so factor only moves forward and one pass is enough.
void lower_exponents_to_monomial(ExponentMap& exponents, const Monomial& monomial) {
  auto factor = monomial.begin();
  for (auto entry = exponents.begin(); entry != exponents.end();) {
    while (factor != monomial.end() && factor->name < entry->first) ++factor;
    const std::uint16_t other = (factor != monomial.end() && factor->name == entry->first) ? factor->exponent : 0;
    entry->second = std::min(entry->second, other);
    // An erased entry invalidates its iterator, so the walk goes on from the one erase returns.
    entry = entry->second == 0 ? exponents.erase(entry) : std::next(entry);
  }
}

// The same lowering against another map, finding each name by lookup. A name missing there counts
// as exponent 0 and is removed.
void lower_exponents_to_map(ExponentMap& exponents, const ExponentMap& other) {
  for (auto entry = exponents.begin(); entry != exponents.end();) {
    const auto found = other.find(entry->first);
    const std::uint16_t limit = found == other.end() ? 0 : found->second;
    entry->second = std::min(entry->second, limit);
    entry = entry->second == 0 ? exponents.erase(entry) : std::next(entry);
  }
}

Expr polynomial_term_to_expr(const Monomial& monomial, const BoundedRational& coefficient) {
  std::vector<Expr> factors;
  factors.reserve(monomial.size() + 1);
  // A coefficient of 1 is left unwritten unless it is the whole term, so the factor list is never
  // empty. A coefficient of -1 is written out as a factor.
  if (!(rational_is_one(coefficient) && !monomial.empty())) factors.push_back(make_rational(coefficient));
  for (const MonomialFactor& factor : monomial) {
    Expr base = make_symbol(factor.name);
    // A "surd:" name whose rest does not read as an integer stays a symbol.
    if (factor.name.starts_with(kSurdSymbolPrefix)) {
      MathOutcome<BoundedRational> radicand =
          rational_from_parts(std::string_view(factor.name).substr(kSurdSymbolPrefix.size()), "1");
      // Turns a surd back into a root of its radicand, so the internal name does not appear in the
      // expression.
      if (radicand) base = expr::Root{make_rational(std::move(*radicand))};
    }
    if (factor.exponent != 1) {
      base = expr::IntegerPower{std::move(base), static_cast<std::int32_t>(factor.exponent)};
    }
    factors.push_back(std::move(base));
  }
  // A lone factor is returned bare, so x does not become a product with one operand.
  if (factors.size() == 1) return std::move(factors.front());
  return expr::Multiply{std::move(factors)};
}

Expr polynomial_to_expr(const Polynomial& a) {
  // Zero has no terms to write, so it needs an explicit 0 in place of an empty sum.
  if (a.is_zero()) return make_integer(0);
  std::vector<Expr> terms;
  terms.reserve(a.size());
  // Goes from the greatest monomial down. The constant, whose factor list is empty, sorts first in
  // the map and so is written last, as in x + 6.
  for (auto term = a.terms().rbegin(); term != a.terms().rend(); ++term) {
    terms.push_back(polynomial_term_to_expr(term->first, term->second));
  }
  if (terms.size() == 1) return std::move(terms.front());
  return expr::Add{std::move(terms)};
}

}  // namespace kelvra::core
