/*
 * Finds real roots of one-variable polynomials with exact rational arithmetic on coefficient
 * lists. Long division is the base: the gcd and the Sturm chain loop over its remainders, and
 * factor removal takes its quotient. Counting reads signs from the chain, while both root searches
 * scale to integers first and test signs there, so large values cannot fail them. The code relies
 * on lists ending in a nonzero entry, because back() serves as leading coefficient and divisor.
 * The caller's budget is passed down by reference, and a failed charge ends the work with its
 * error.
 */
#include "core/algebra/real_roots.h"
#include "core/numeric.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace kelvra::core {
namespace {

// Products of two divisors of numbers up to 10^12 need 80 bits.
__extension__ using WideProduct = unsigned __int128;

// Restores the rule that a list ends in a nonzero entry, so the length gives the degree. {1, 2, 0,
// 0} becomes {1, 2}; a list of zeros becomes empty, the zero polynomial.
void trim(CoefficientList& coefficients) {
  while (!coefficients.empty() && rational_is_zero(coefficients.back())) coefficients.pop_back();
}

int sign_of(const BoundedRational& value) { return sgn(value.numerator()); }

// A positive integer multiple of a coefficient list: the same signs
// everywhere, and no fractions to reduce while evaluating.
std::vector<mpz_class> scaled_to_integers(const CoefficientList& coefficients) {
  // The least common multiple of the denominators: {3/2, 1} gives 2 and the integers {3, 2}. The
  // division below is therefore exact.
  mpz_class multiple = 1;
  for (const BoundedRational& coefficient : coefficients) {
    mpz_lcm(multiple.get_mpz_t(), multiple.get_mpz_t(), coefficient.denominator().get_mpz_t());
  }
  std::vector<mpz_class> integers;
  integers.reserve(coefficients.size());
  for (const BoundedRational& coefficient : coefficients) {
    integers.push_back(coefficient.numerator() * (multiple / coefficient.denominator()));
  }
  return integers;
}

// The sign of the polynomial at m/d (d > 0) from d^(n−1)·p(m/d), which is an
// integer: Horner's rule with the powers of d brought in term by term.
int sign_at(const std::vector<mpz_class>& integers, const BoundedRational& x) {
  if (integers.empty()) return 0;
  const mpz_class& m = x.numerator();
  const mpz_class& d = x.denominator();
  mpz_class value = integers.back();
  mpz_class power = d;
  // For x² − 2 at 3/2, value starts at 1 with power 2, becomes 1·3 + 0·2 = 3, then 3·3 − 2·4 = 1,
  // which is 4·(9/4 − 2). The test k-- > 0 ends the unsigned count after entry 0.
  for (std::size_t k = integers.size() - 1; k-- > 0;) {
    value *= m;
    value += integers[k] * power;
    if (k > 0) power *= d;
  }
  return sgn(value);
}

std::size_t count_changes(const std::vector<int>& signs) {
  std::size_t changes = 0;
  int previous = 0;
  for (const int sign : signs) {
    // A zero leaves previous as it was, so {1, 0, −1, −1, 1} has two changes.
    if (sign == 0) continue;
    if (previous != 0 && sign != previous) ++changes;
    previous = sign;
  }
  return changes;
}

// Applies Sturm's theorem to the whole line without evaluating, since far out a member has the
// sign of its leading term. For x³ − x the leading coefficients 1, 3, 2/3, 1 give no change at
// plus infinity and −, +, −, + with three at minus infinity: three roots. Members must not be
// empty.
std::size_t count_from_chain(const SturmChain& chain) {
  std::vector<int> at_plus;
  std::vector<int> at_minus;
  for (const CoefficientList& member : chain) {
    const int leading = sign_of(member.back());
    at_plus.push_back(leading);
    // An odd degree (even length) changes sign towards minus infinity.
    at_minus.push_back(member.size() % 2 == 0 ? -leading : leading);
  }
  const std::size_t minus = count_changes(at_minus);
  const std::size_t plus = count_changes(at_plus);
  // The counts are unsigned, so a plain subtraction would wrap if plus were larger.
  return minus > plus ? minus - plus : 0;
}

using IntegerChain = std::vector<std::vector<mpz_class>>;

// Done once per chain, so that a bisection can evaluate many points without clearing denominators
// again.
IntegerChain scaled_chain(const SturmChain& chain) {
  IntegerChain integers;
  integers.reserve(chain.size());
  for (const CoefficientList& member : chain) integers.push_back(scaled_to_integers(member));
  return integers;
}

// Charges before each member, so a canceled budget stops between members. For a < b, neither a
// repeated root, the result at a minus the result at b is the number of distinct roots in (a, b].
MathOutcome<std::size_t> sign_changes_at(const IntegerChain& chain, const BoundedRational& x,
                                         ComputationBudget& budget) {
  std::vector<int> signs;
  signs.reserve(chain.size());
  for (const std::vector<mpz_class>& member : chain) {
    if (auto charged = check_computation_budget(budget, 1); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    signs.push_back(sign_at(member, x));
  }
  return count_changes(signs);
}

// One sign of the polynomial itself, charged as one evaluation.
MathOutcome<int> charged_sign_at(const std::vector<mpz_class>& integers, const BoundedRational& x,
                                 ComputationBudget& budget) {
  if (auto charged = check_computation_budget(budget, 1); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  return sign_at(integers, x);
}

MathOutcome<BoundedRational> midpoint(const BoundedRational& lo, const BoundedRational& hi) {
  MathOutcome<BoundedRational> sum = rational_add(lo, hi);
  if (!sum) return sum;
  return rational_divide(*sum, rational_from_integer(2));
}

// Counts trial divisions and charges one budget step per
// kTrialDivisionsPerStep of them.
class TrialCounter {
 public:
  explicit TrialCounter(ComputationBudget& budget) : budget_(budget) {}

  MathOutcome<void> count() {
    // The first 1,023 calls return here; the next one resets the count and charges. Work shorter
    // than that charges nothing through this counter.
    if (++since_charge_ < kTrialDivisionsPerStep) return {};
    since_charge_ = 0;
    return check_computation_budget(budget_, 1);
  }

 private:
  ComputationBudget& budget_;
  std::uint64_t since_charge_ = 0;
};

}  // namespace

MathOutcome<CoefficientList> coefficients_in_unknown(const Polynomial& polynomial, std::string_view unknown) {
  MathOutcome<std::vector<BoundedRational>> coefficients = polynomial_coefficients_in(polynomial, unknown);
  if (!coefficients) return std::unexpected(std::move(coefficients.error()));
  trim(*coefficients);
  return std::move(*coefficients);
}

MathOutcome<BoundedRational> evaluate_coefficients_at(const CoefficientList& coefficients, const BoundedRational& x,
                                                      ComputationBudget& budget) {
  if (auto charged = check_computation_budget(budget, 1); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  BoundedRational value;
  // Evaluating x³ − 2 at 2 runs through 1, 2, 4 and 6. Unlike in sign_at, the intermediate values
  // must fit bounded rationals here.
  for (auto coefficient = coefficients.rbegin(); coefficient != coefficients.rend(); ++coefficient) {
    MathOutcome<BoundedRational> scaled = rational_multiply(value, x);
    if (!scaled) return scaled;
    MathOutcome<BoundedRational> sum = rational_add(*scaled, *coefficient);
    if (!sum) return sum;
    value = std::move(*sum);
  }
  return value;
}

MathOutcome<CoefficientList> differentiate_coefficients(const CoefficientList& coefficients,
                                                        ComputationBudget& budget) {
  if (auto charged = check_computation_budget(budget, 1); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  CoefficientList derivative;
  // Starting at 1 drops the constant and shifts the rest down one place: {−1, 0, 3} becomes {0,
  // 6}. A constant gives the empty list.
  for (std::size_t k = 1; k < coefficients.size(); ++k) {
    MathOutcome<BoundedRational> term =
        rational_multiply(rational_from_integer(static_cast<std::int64_t>(k)), coefficients[k]);
    if (!term) return std::unexpected(std::move(term.error()));
    derivative.push_back(std::move(*term));
  }
  trim(derivative);
  return derivative;
}

MathOutcome<CoefficientDivision> divide_coefficients(const CoefficientList& dividend, const CoefficientList& divisor,
                                                     ComputationBudget& budget) {
  // Checked first because n − 1 below would wrap for an empty divisor.
  if (divisor.empty()) {
    return std::unexpected(math_error_with_code("undefined_expression", "Polynomial division by zero is undefined."));
  }
  const std::size_t m = dividend.size();
  const std::size_t n = divisor.size();
  // A shorter dividend is already the remainder. coefficients_gcd relies on this: if a is shorter
  // than b, its first round just swaps them.
  if (m < n) return CoefficientDivision{{}, dividend};
  CoefficientDivision division{CoefficientList(m - n + 1), {}};
  CoefficientList rest = dividend;
  // k is the power of the quotient term, from the highest down. Dividing x³ − 3x − 2 by 2x, k = 2
  // gives 1/2, k = 1 gives 0, k = 0 gives −3/2, and −2 stays as the remainder.
  for (std::size_t k = m - n + 1; k-- > 0;) {
    if (auto charged = check_computation_budget(budget, 1); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    // This entry of rest is the highest one not yet cancelled; the divisor's last entry must be
    // nonzero.
    MathOutcome<BoundedRational> factor = rational_divide(rest[k + n - 1], divisor[n - 1]);
    if (!factor) return std::unexpected(std::move(factor.error()));
    if (!rational_is_zero(*factor)) {
      for (std::size_t i = 0; i < n; ++i) {
        MathOutcome<BoundedRational> product = rational_multiply(*factor, divisor[i]);
        if (!product) return std::unexpected(std::move(product.error()));
        MathOutcome<BoundedRational> difference = rational_subtract(rest[k + i], *product);
        if (!difference) return std::unexpected(std::move(difference.error()));
        rest[k + i] = std::move(*difference);
      }
    }
    division.quotient[k] = std::move(*factor);
  }
  // The loop has brought the entries from n − 1 up to zero, so the remainder is shorter than the
  // divisor. Euclid's algorithm ends because of this.
  rest.resize(n - 1);
  division.remainder = std::move(rest);
  trim(division.quotient);
  trim(division.remainder);
  return division;
}

MathOutcome<CoefficientList> make_monic(const CoefficientList& coefficients) {
  if (coefficients.empty()) return CoefficientList{};
  CoefficientList monic;
  monic.reserve(coefficients.size());
  for (const BoundedRational& coefficient : coefficients) {
    MathOutcome<BoundedRational> scaled = rational_divide(coefficient, coefficients.back());
    if (!scaled) return std::unexpected(std::move(scaled.error()));
    monic.push_back(std::move(*scaled));
  }
  return monic;
}

MathOutcome<CoefficientList> coefficients_gcd(const CoefficientList& a, const CoefficientList& b,
                                              ComputationBudget& budget) {
  CoefficientList previous = a;
  CoefficientList current = b;
  // Each round replaces the pair by divisor and remainder. For x² − 1 and x² + 2x + 1 the
  // remainders are −2x − 2 and then zero, so −2x − 2 is left and make_monic turns it into x + 1.
  while (!current.empty()) {
    MathOutcome<CoefficientDivision> division = divide_coefficients(previous, current, budget);
    if (!division) return std::unexpected(std::move(division.error()));
    previous = std::move(current);
    current = std::move(division->remainder);
  }
  return make_monic(previous);
}

MathOutcome<CoefficientList> square_free_part(const CoefficientList& coefficients, ComputationBudget& budget) {
  if (coefficients.size() <= 1) return coefficients;
  MathOutcome<CoefficientList> derivative = differentiate_coefficients(coefficients, budget);
  if (!derivative) return derivative;
  // A root of multiplicity k has multiplicity k − 1 in the derivative, so the gcd holds the
  // surplus copies. For (x + 1)²(x − 2) it is x + 1, and the quotient is x² − x − 2.
  MathOutcome<CoefficientList> common = coefficients_gcd(coefficients, *derivative, budget);
  if (!common) return common;
  MathOutcome<CoefficientList> quotient = divide_out_factor(coefficients, *common, budget);
  if (!quotient) return quotient;
  return make_monic(*quotient);
}

MathOutcome<CoefficientList> remove_common_roots(const CoefficientList& p, const CoefficientList& c,
                                                 ComputationBudget& budget) {
  if (c.size() <= 1) return p;
  MathOutcome<CoefficientList> common = coefficients_gcd(p, c, budget);
  if (!common) return common;
  if (common->size() <= 1) return p;
  return divide_out_factor(p, *common, budget);
}

MathOutcome<CoefficientList> multiply_coefficients(const CoefficientList& a, const CoefficientList& b,
                                                   ComputationBudget& budget) {
  if (a.empty() || b.empty()) return CoefficientList{};
  // Entries are accumulated, so they must start at zero. The top entry is a product of two nonzero
  // leading coefficients, so no trim is needed.
  CoefficientList product(a.size() + b.size() - 1, rational_zero());
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (auto step = check_computation_budget(budget, 1); !step) return std::unexpected(std::move(step.error()));
    for (std::size_t j = 0; j < b.size(); ++j) {
      auto term = rational_multiply(a[i], b[j]);
      if (!term) return std::unexpected(std::move(term.error()));
      auto sum = rational_add(product[i + j], *term);
      if (!sum) return std::unexpected(std::move(sum.error()));
      product[i + j] = std::move(*sum);
    }
  }
  return product;
}

MathOutcome<CoefficientList> divide_out_factor(const CoefficientList& p, const CoefficientList& g,
                                               ComputationBudget& budget) {
  // The callers here pass a gcd or the last chain member as g, which divides p, so the dropped
  // remainder is zero.
  MathOutcome<CoefficientDivision> division = divide_coefficients(p, g, budget);
  if (!division) return std::unexpected(std::move(division.error()));
  return std::move(division->quotient);
}

MathOutcome<SturmChain> build_sturm_chain(const CoefficientList& coefficients, ComputationBudget& budget) {
  MathOutcome<CoefficientList> derivative = differentiate_coefficients(coefficients, budget);
  if (!derivative) return std::unexpected(std::move(derivative.error()));
  SturmChain chain{coefficients, std::move(*derivative)};
  // Stops at a constant, which would leave no remainder, or at an empty derivative, which cannot
  // be a divisor.
  while (chain.back().size() > 1) {
    MathOutcome<CoefficientDivision> division = divide_coefficients(chain[chain.size() - 2], chain.back(), budget);
    if (!division) return std::unexpected(std::move(division.error()));
    // The last member now divides the one before it, so it is the gcd of p and p′ up to a
    // constant. A length above one reveals a repeated factor.
    if (division->remainder.empty()) break;
    // Sturm's theorem needs this sign flip: for x³ − x the remainder −2x/3 enters as 2x/3, and the
    // next one, −1, as 1.
    for (BoundedRational& coefficient : division->remainder) coefficient = rational_negate(coefficient);
    chain.push_back(std::move(division->remainder));
  }
  // A constant polynomial has an empty derivative, which must go because count_from_chain reads
  // back() of the members.
  std::erase_if(chain, [](const CoefficientList& member) { return member.empty(); });
  return chain;
}

MathOutcome<std::size_t> count_distinct_real_roots(const CoefficientList& coefficients, ComputationBudget& budget) {
  if (coefficients.size() <= 1) return 0;
  MathOutcome<SturmChain> chain = build_sturm_chain(coefficients, budget);
  if (!chain) return std::unexpected(std::move(chain.error()));
  return count_from_chain(*chain);
}

MathOutcome<std::size_t> count_sign_changes_at(const SturmChain& chain, const BoundedRational& x,
                                               ComputationBudget& budget) {
  return sign_changes_at(scaled_chain(chain), x, budget);
}

MathOutcome<std::optional<std::vector<std::uint64_t>>> positive_divisors(const mpz_class& n,
                                                                         ComputationBudget& budget) {
  const mpz_class magnitude = abs(n);
  // fits_ulong_p is asked before get_ui, which would cut a larger number down to its low bits.
  if (sgn(magnitude) == 0 || !magnitude.fits_ulong_p() || magnitude.get_ui() > kRationalRootCoefficientBound) {
    return std::nullopt;
  }
  // Factoring first and multiplying the prime powers out gives the same list
  // as trying every i up to √n, with far fewer divisions for the highly
  // composite coefficients that have many divisors.
  std::uint64_t rest = magnitude.get_ui();
  std::vector<std::uint64_t> divisors{1};
  TrialCounter trials(budget);
  // Multiplies the divisors found so far by each power of a new prime. before is fixed first, so
  // products added here are not multiplied again: for 12, the prime 2 twice gives {1, 2, 4}, then
  // 3 adds 3, 6 and 12.
  const auto multiply_out = [&divisors](std::uint64_t prime, unsigned times) {
    const std::size_t before = divisors.size();
    std::uint64_t power = 1;
    for (unsigned t = 0; t < times; ++t) {
      power *= prime;
      for (std::size_t i = 0; i < before; ++i) divisors.push_back(divisors[i] * power);
    }
  };
  // rest shrinks as factors are removed, so the end of the loop moves closer. A composite
  // candidate never divides, since its primes are already gone. The square stays near 10^12 at
  // most and fits 64 bits.
  for (std::uint64_t candidate = 2; candidate * candidate <= rest; ++candidate) {
    if (auto counted = trials.count(); !counted) return std::unexpected(std::move(counted.error()));
    unsigned times = 0;
    while (rest % candidate == 0) {
      rest /= candidate;
      ++times;
    }
    if (times > 0) multiply_out(candidate, times);
  }
  // What is left has no divisor up to its square root, so it is a prime: 12 leaves 3, and a prime
  // n arrives here whole.
  if (rest > 1) multiply_out(rest, 1);
  std::ranges::sort(divisors);
  return divisors;
}

MathOutcome<std::vector<RootCandidate>> smallest_root_candidates(const std::vector<std::uint64_t>& numerators,
                                                                 const std::vector<std::uint64_t>& denominators,
                                                                 std::size_t limit, ComputationBudget& budget) {
  // One lane per denominator walks the numerators upwards, so each lane is
  // increasing and a heap over the lanes' fronts merges them into one
  // increasing order. Equal values are reductions of one fraction, of which
  // only the coprime pair is kept, so the order among them does not matter.
  struct Front {
    std::size_t numerator;
    std::size_t denominator;
  };
  const auto later = [&numerators, &denominators](const Front& a, const Front& b) {
    // p/q > p′/q′ as p·q′ > p′·q; divisors of 10^12 multiply within 128 bits.
    return static_cast<WideProduct>(numerators[a.numerator]) * denominators[b.denominator] >
           static_cast<WideProduct>(numerators[b.numerator]) * denominators[a.denominator];
  };
  std::vector<RootCandidate> candidates;
  // The comparison reads the first numerator of each lane, so an empty list has to leave before
  // the heap is built. Empty denominators just give no lanes.
  if (numerators.empty()) return candidates;
  std::vector<Front> fronts;
  fronts.reserve(denominators.size());
  for (std::size_t j = 0; j < denominators.size(); ++j) fronts.push_back({0, j});
  // The heap functions keep the largest element in front; with a comparison that says greater,
  // that is the lane with the smallest fraction.
  std::ranges::make_heap(fronts, later);
  TrialCounter trials(budget);
  while (candidates.size() < limit && !fronts.empty()) {
    if (auto counted = trials.count(); !counted) return std::unexpected(std::move(counted.error()));
    // The smallest lane moves to the back, where it is advanced in place and pushed again, or
    // removed at its end. Numerators {1, 3} and denominators {1, 2} give 1/2, 1, 3/2, 3.
    std::ranges::pop_heap(fronts, later);
    Front& front = fronts.back();
    const std::uint64_t p = numerators[front.numerator];
    const std::uint64_t q = denominators[front.denominator];
    if (std::gcd(p, q) == 1) candidates.push_back({p, q});
    if (++front.numerator < numerators.size()) {
      std::ranges::push_heap(fronts, later);
    } else {
      fronts.pop_back();
    }
  }
  return candidates;
}

MathOutcome<std::optional<BoundedRational>> find_rational_root(const CoefficientList& coefficients,
                                                               ComputationBudget& budget) {
  if (coefficients.size() <= 1) return std::nullopt;
  // No root is smaller in size than zero. Taking it here also leaves a nonzero constant term, so
  // positive_divisors returns none below just for numbers over its bound.
  if (rational_is_zero(coefficients.front())) return rational_zero();
  const std::vector<mpz_class> integers = scaled_to_integers(coefficients);
  // By the rational root theorem, a reduced root p/q has p dividing the constant and q dividing
  // the leading integer. 2x² − 3x + 1 allows 1/2 and 1 in size, tried in that order.
  MathOutcome<std::optional<std::vector<std::uint64_t>>> numerators = positive_divisors(integers.front(), budget);
  if (!numerators) return std::unexpected(std::move(numerators.error()));
  if (!*numerators) return std::nullopt;
  MathOutcome<std::optional<std::vector<std::uint64_t>>> denominators = positive_divisors(integers.back(), budget);
  if (!denominators) return std::unexpected(std::move(denominators.error()));
  if (!*denominators) return std::nullopt;
  MathOutcome<std::vector<RootCandidate>> candidates =
      smallest_root_candidates(**numerators, **denominators, kRationalRootCandidateLimit, budget);
  if (!candidates) return std::unexpected(std::move(candidates.error()));
  for (const RootCandidate& candidate : *candidates) {
    if (auto charged = check_computation_budget(budget, 1); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    // mpq_class does not reduce a pair given to it, but these pairs are coprime with a positive
    // denominator, so the fraction is already in lowest terms.
    MathOutcome<BoundedRational> positive =
        rational_check_bound(mpq_class(mpz_class(candidate.numerator), mpz_class(candidate.denominator)));
    if (!positive) return std::unexpected(std::move(positive.error()));
    // Only whether the value is zero matters, so it is tested with unbounded
    // integers: at 1/10^8 a degree-12 value already needs 290 bits.
    for (const BoundedRational& x : {*positive, rational_negate(*positive)}) {
      MathOutcome<int> sign = charged_sign_at(integers, x, budget);
      if (!sign) return std::unexpected(std::move(sign.error()));
      if (*sign == 0) return x;
    }
  }
  return std::nullopt;
}

MathOutcome<std::optional<BoundedRational>> approximate_smallest_real_root(const CoefficientList& coefficients,
                                                                           ComputationBudget& budget) {
  if (coefficients.size() <= 1) return std::nullopt;
  MathOutcome<SturmChain> chain = build_sturm_chain(coefficients, budget);
  if (!chain) return std::unexpected(std::move(chain.error()));
  if (count_from_chain(*chain) == 0) return std::nullopt;
  // The last member is the gcd of p and p′. Without dividing it out, every
  // member would vanish at a repeated root, so its sign changes would read 0
  // there, and p keeps its sign across a root of even multiplicity: the
  // bisection would lose the root. The square-free part has the same roots.
  CoefficientList polynomial = coefficients;
  if (chain->back().size() > 1) {
    MathOutcome<CoefficientList> reduced = divide_out_factor(coefficients, chain->back(), budget);
    if (!reduced) return std::unexpected(std::move(reduced.error()));
    polynomial = std::move(*reduced);
    // The old chain belongs to the undivided polynomial. The new one ends in a constant, so its
    // members no longer vanish together.
    chain = build_sturm_chain(polynomial, budget);
    if (!chain) return std::unexpected(std::move(chain.error()));
  }
  const IntegerChain integers = scaled_chain(*chain);

  // Cauchy's bound: every root lies strictly inside (−B, B).
  BoundedRational largest = rational_zero();
  // The leading coefficient is left out. For x³ − 2 the largest ratio is 2, so the search starts
  // on (−3, 3].
  for (std::size_t i = 0; i + 1 < polynomial.size(); ++i) {
    MathOutcome<BoundedRational> ratio = rational_divide(polynomial[i], polynomial.back());
    if (!ratio) return std::unexpected(std::move(ratio.error()));
    if (rational_abs(*ratio) > largest) largest = rational_abs(*ratio);
  }
  MathOutcome<BoundedRational> bound = rational_add(largest, rational_one());
  if (!bound) return std::unexpected(std::move(bound.error()));
  BoundedRational lo = rational_negate(*bound);
  BoundedRational hi = *bound;

  // Isolation: halve towards the left while the interval holds two roots or
  // more. lo is never a root (−B is not, and lo only moves to a midpoint with
  // no root up to it), so the counts of (lo, hi] stay exact.
  MathOutcome<std::size_t> changes_lo = sign_changes_at(integers, lo, budget);
  if (!changes_lo) return std::unexpected(std::move(changes_lo.error()));
  MathOutcome<std::size_t> changes_hi = sign_changes_at(integers, hi, budget);
  if (!changes_hi) return std::unexpected(std::move(changes_hi.error()));
  // The first comparison guards the unsigned subtraction. For x³ − x on (−2, 2], the midpoint 0
  // has 1 change against 3 at lo and becomes hi; then −1 has 2 and becomes hi, leaving one root.
  while (*changes_lo > *changes_hi && *changes_lo - *changes_hi >= 2) {
    MathOutcome<BoundedRational> mid = midpoint(lo, hi);
    if (!mid) return std::unexpected(std::move(mid.error()));
    MathOutcome<std::size_t> changes_mid = sign_changes_at(integers, *mid, budget);
    if (!changes_mid) return std::unexpected(std::move(changes_mid.error()));
    // Fewer changes at mid than at lo mean a root in (lo, mid], so the smallest root is there.
    // Otherwise that half is empty and lo moves up.
    if (*changes_mid < *changes_lo) {
      hi = std::move(*mid);
      changes_hi = changes_mid;
    } else {
      lo = std::move(*mid);
      changes_lo = changes_mid;
    }
  }

  // Refinement of the one root in (lo, hi] by the sign of p.
  MathOutcome<int> sign_hi = charged_sign_at(integers.front(), hi, budget);
  if (!sign_hi) return std::unexpected(std::move(sign_hi.error()));
  // The interval includes hi, so hi can be the root, as −1 is for x³ − x. Past this point p has
  // opposite signs at the two ends.
  if (*sign_hi == 0) return hi;
  MathOutcome<BoundedRational> width_goal =
      rational_divide(rational_one(), rational_from_integer(kApproximationDenominator));
  if (!width_goal) return std::unexpected(std::move(width_goal.error()));
  while (true) {
    MathOutcome<BoundedRational> width = rational_subtract(hi, lo);
    if (!width) return std::unexpected(std::move(width.error()));
    MathOutcome<BoundedRational> mid = midpoint(lo, hi);
    if (!mid) return std::unexpected(std::move(mid.error()));
    // mid is the answer once the interval is narrow enough. x³ − 2 starts with width 6 and gets
    // there after 23 halvings.
    if (*width <= *width_goal) return std::move(*mid);
    MathOutcome<int> sign_mid = charged_sign_at(integers.front(), *mid, budget);
    if (!sign_mid) return std::unexpected(std::move(sign_mid.error()));
    if (*sign_mid == 0) return std::move(*mid);
    // The root lies between unlike signs. hi is replaced just by points of its own sign, so
    // sign_hi stays valid without another evaluation.
    if (*sign_mid == *sign_hi) {
      hi = std::move(*mid);
    } else {
      lo = std::move(*mid);
    }
  }
}

std::string format_approximate_root(const BoundedRational& value) {
  std::string text = fixed_decimal_text(rational_to_f64(value), 3);
  // The text is compared, not the value, because rounding makes the zero: −1/10^7 is negative but
  // has no digit left at three decimals.
  if (text == "-0.000") return "0.000";
  return text;
}

}  // namespace kelvra::core
