/*
 * Turns an exact expression into a sum of rational multiples of products of square roots, and
 * writes that sum back as an expression. A SurdField reads the tree from the leaves up; each
 * square root is first looked for among the sums over the roots already held, and is added as a
 * new root only when it is not there. Products, inverses and root searches all reduce against that
 * one growing list of roots, so a sum has meaning only together with the field that made it. The
 * first refusal or unsupported value stops the field, and the stop is passed up as an empty
 * result.
 */
#include "core/geometry/surd_forms.h"

#include <gmpxx.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <variant>
#include <vector>

#include "core/functions/function_builders.h"
#include "core/rational.h"

namespace kelvra::core {
namespace {

namespace fe = function_expr;

// Bit i of a monomial stands for the i-th root of the field.
using SurdMonomial = std::uint32_t;
// Σ coefficient · Π √(root i); zero coefficients are never kept, so the
// empty sum is zero.
using Surd = std::map<SurdMonomial, mpq_class>;

// A sign read from doubles is trusted only this far above the rounding of
// the terms that make it.
constexpr long double kSignMargin = 1e-12L;
// Square factors of a root's rational content are looked for up to here.
constexpr unsigned long kSquareFactorSearch = 1'000;

// The radicand uses only bits below this root's own index, since it was read before the root was
// added. The recursions in multiply, inverse and write_term end because of that.
struct Root {
  Surd radicand;     // a positive element of the field before this root
  long double value; // √radicand
};

// The coefficient must not be zero, because a new monomial is inserted without a test. A sum that
// cancels is erased, which keeps equality of maps the same as equality of sums.
void accumulate(Surd& into, SurdMonomial monomial, const mpq_class& coefficient) {
  auto [at, inserted] = into.try_emplace(monomial, coefficient);
  if (!inserted) {
    at->second += coefficient;
    if (at->second == 0) into.erase(at);
  }
}

// Only whether sign is positive counts: any other value subtracts b.
Surd sum(const Surd& a, const Surd& b, int sign = 1) {
  Surd result = a;
  for (const auto& [monomial, coefficient] : b) accumulate(result, monomial, sign > 0 ? coefficient : -coefficient);
  return result;
}

// A zero factor has to give the empty map; multiplying through would leave entries with
// coefficient zero.
Surd scaled(const Surd& a, const mpq_class& factor) {
  Surd result;
  if (factor == 0) return result;
  for (const auto& [monomial, coefficient] : a) result.emplace(monomial, coefficient * factor);
  return result;
}

Surd constant(const mpq_class& value) {
  Surd result;
  if (value != 0) result.emplace(SurdMonomial{0}, value);
  return result;
}

// The union of the roots used. It is 0 for a rational and for the empty sum alike, so callers that
// go on to read the first term rule out the empty sum beforehand.
SurdMonomial bits_of(const Surd& a) {
  SurdMonomial all = 0;
  for (const auto& [monomial, coefficient] : a) all |= monomial;
  return all;
}

// The part without root k, and the part with it (root k taken out).
std::pair<Surd, Surd> split_at(const Surd& a, std::size_t k) {
  const SurdMonomial bit = SurdMonomial{1} << k;
  std::pair<Surd, Surd> parts;
  for (const auto& [monomial, coefficient] : a) {
    if ((monomial & bit) != 0) {
      parts.second.emplace(monomial & ~bit, coefficient);
    } else {
      parts.first.emplace(monomial, coefficient);
    }
  }
  return parts;
}

// The value must be in lowest terms: 9/4 gives 3/2, while 18/8 would be turned down because 18 is
// no square. The roots of coprime squares are coprime, so the result is in lowest terms again.
std::optional<mpq_class> exact_rational_root(const mpq_class& value) {
  if (value < 0) return std::nullopt;
  if (mpz_perfect_square_p(value.get_num_mpz_t()) == 0 || mpz_perfect_square_p(value.get_den_mpz_t()) == 0) {
    return std::nullopt;
  }
  mpz_class numerator, denominator;
  mpz_sqrt(numerator.get_mpz_t(), value.get_num_mpz_t());
  mpz_sqrt(denominator.get_mpz_t(), value.get_den_mpz_t());
  return mpq_class(numerator, denominator);
}

// The field of one value: its roots in the order they were met. Every step
// answers nothing once `stopped` is set, by a refusal of the budget (kept in
// `refusal`) or by a value that has no form here.
class SurdField {
 public:
  explicit SurdField(ComputationBudget& budget) : budget_(budget) {}

  bool stopped() const { return stopped_; }
  const std::optional<MathError>& refusal() const { return refusal_; }

  // Operands are read before the node that holds them, so the roots inside a radicand are in the
  // field before the outer root is looked for. Roots are only appended, so bits in sums read
  // earlier keep their meaning.
  std::optional<Surd> read(const FunctionExpr& expression) {
    if (stopped_) return std::nullopt;
    return std::visit([&](const auto& node) { return read_node(node); }, expression.variant());
  }

  // The map is ordered by monomial, so the rational term, monomial 0, comes first and the written
  // order is the same for equal sums of one field.
  std::optional<FunctionExpr> write(const Surd& value) const {
    if (value.empty()) return functions_zero();
    std::optional<FunctionExpr> total;
    for (const auto& [monomial, coefficient] : value) {
      std::optional<FunctionExpr> term = write_term(monomial, coefficient);
      if (!term) return std::nullopt;
      total = total ? functions_make_add(std::move(*total), std::move(*term)) : std::move(*term);
    }
    return total;
  }

 private:
  template <typename Node>
  std::optional<Surd> read_node(const Node& node) {
    if constexpr (std::is_same_v<Node, fe::Rational>) {
      return constant(node.value.as_mpq());
    } else if constexpr (std::is_same_v<Node, fe::Negate>) {
      std::optional<Surd> value = read(*node.value);
      if (!value) return std::nullopt;
      return scaled(*value, -1);
    } else if constexpr (std::is_same_v<Node, fe::Add>) {
      std::optional<Surd> left = read(*node.left);
      // The right operand is read only if the left one succeeded, and testing right alone then
      // covers both.
      std::optional<Surd> right = left ? read(*node.right) : std::nullopt;
      if (!right) return std::nullopt;
      return sum(*left, *right);
    } else if constexpr (std::is_same_v<Node, fe::Multiply> || std::is_same_v<Node, fe::Divide>) {
      std::optional<Surd> left = read(*node.left);
      std::optional<Surd> right = left ? read(*node.right) : std::nullopt;
      if (!right) return std::nullopt;
      if constexpr (std::is_same_v<Node, fe::Divide>) {
        right = inverse(*right);
        if (!right) return std::nullopt;
      }
      return multiply(*left, *right);
    } else if constexpr (std::is_same_v<Node, fe::IntegerPower>) {
      std::optional<Surd> base = read(*node.base);
      if (!base) return std::nullopt;
      // The base is inverted first, so power sees a non-negative exponent only; a zero base with a
      // negative exponent is declined by inverse. The cast widens before the sign change, so that
      // the lowest value of a narrower type does not overflow.
      if (node.exponent < 0) base = inverse(*base);
      if (!base) return std::nullopt;
      return power(*base, node.exponent < 0 ? -static_cast<std::int64_t>(node.exponent) : node.exponent);
    } else if constexpr (std::is_same_v<Node, fe::ElementaryCall>) {
      if (node.function != "sqrt") return decline();
      std::optional<Surd> radicand = read(*node.argument);
      if (!radicand) return std::nullopt;
      return square_root(*radicand);
    } else {
      return decline();
    }
  }

  // Stops the field without setting a refusal, which geometry_surd_form reports as "no form" and
  // not as an error.
  std::optional<Surd> decline() {
    stopped_ = true;
    return std::nullopt;
  }

  // Once this returns false the field stays stopped, so one refusal ends the recursions above it
  // and the first error is the one kept.
  bool charge(std::uint64_t amount) {
    if (stopped_) return false;
    if (MathOutcome<void> charged = check_computation_budget(budget_, amount); !charged) {
      refusal_ = std::move(charged.error());
      stopped_ = true;
      return false;
    }
    return true;
  }

  // A root found in one monomial only stays, by the exclusive or; a root found in both is replaced
  // by its radicand. With roots √2 and √3, √2 · √2√3 has monomials 01 and 11: the term starts as
  // 10, that is √3, and the common bit 01 multiplies it by 2. The inner call meets lower roots
  // only, so it ends.
  std::optional<Surd> multiply(const Surd& a, const Surd& b) {
    Surd result;
    for (const auto& [m1, c1] : a) {
      for (const auto& [m2, c2] : b) {
        if (!charge(1)) return std::nullopt;
        Surd term{{m1 ^ m2, mpq_class(c1 * c2)}};
        // √r · √r = r, an element of the field below root r.
        for (SurdMonomial common = m1 & m2; common != 0; common &= common - 1) {
          std::optional<Surd> next = multiply(term, roots_[static_cast<std::size_t>(std::countr_zero(common))].radicand);
          if (!next) return std::nullopt;
          term = std::move(*next);
        }
        result = sum(result, term);
      }
    }
    return result;
  }

  // Squares and multiplies along the bits of the exponent, which must not be negative. For 5 it
  // takes base, then base⁴, and the last squaring is skipped because nothing would use it.
  // Exponent 0 gives 1 for any base.
  std::optional<Surd> power(Surd base, std::int64_t exponent) {
    Surd result = constant(1);
    for (; exponent != 0; exponent >>= 1) {
      if ((exponent & 1) != 0) {
        std::optional<Surd> product = multiply(result, base);
        if (!product) return std::nullopt;
        result = std::move(*product);
      }
      if (exponent > 1) {
        std::optional<Surd> square = multiply(base, base);
        if (!square) return std::nullopt;
        base = std::move(*square);
      }
    }
    return result;
  }

  // 1/(p + q√r) = (p − q√r)/(p² − q²r), whose denominator lies below root r.
  std::optional<Surd> inverse(const Surd& a) {
    // Zero has no inverse. Because like terms are collected, √2·√3 − √6 arrives here as the empty
    // sum and is caught without any numeric test.
    if (a.empty()) return decline();
    const SurdMonomial all = bits_of(a);
    if (all == 0) return constant(1 / a.begin()->second);
    const std::size_t top = static_cast<std::size_t>(std::bit_width(all) - 1);
    const SurdMonomial bit = SurdMonomial{1} << top;
    Surd conjugate;
    for (const auto& [monomial, coefficient] : a) {
      conjugate.emplace(monomial, (monomial & bit) != 0 ? mpq_class(-coefficient) : coefficient);
    }
    // The cross terms cancel, so the product no longer holds the top root and each further call
    // works on a lower one. For 1 + √2 the conjugate is 1 − √2, the product −1, and the result −1
    // + √2.
    std::optional<Surd> denominator = multiply(a, conjugate);
    if (!denominator) return std::nullopt;
    if ((bits_of(*denominator) & bit) != 0) return decline();
    std::optional<Surd> inverted = inverse(*denominator);
    if (!inverted) return std::nullopt;
    return multiply(conjugate, *inverted);
  }

  // Besides the approximate value it can give the sum of the absolute terms. Terms may nearly
  // cancel, so callers measure the rounding against that size and not against the total.
  long double numeric(const Surd& a, long double* magnitude = nullptr) const {
    long double total = 0;
    long double size = 0;
    for (const auto& [monomial, coefficient] : a) {
      long double term = static_cast<long double>(coefficient.get_d());
      for (SurdMonomial rest = monomial; rest != 0; rest &= rest - 1) {
        term *= roots_[static_cast<std::size_t>(std::countr_zero(rest))].value;
      }
      total += term;
      size += std::fabs(term);
    }
    if (magnitude) *magnitude = size;
    return total;
  }

  // A square root of v among the sums over the first k roots, of either sign.
  std::optional<Surd> root_within(const Surd& v, std::size_t k) {
    if (!charge(1)) return std::nullopt;
    if (v.empty()) return Surd{};
    if (k == 0) {
      if (bits_of(v) != 0) return std::nullopt;
      std::optional<mpq_class> root = exact_rational_root(v.begin()->second);
      if (!root) return std::nullopt;
      return constant(*root);
    }
    const std::size_t j = k - 1;
    const Surd& r = roots_[j].radicand;
    const Surd root_j{{SurdMonomial{1} << j, mpq_class(1)}};
    auto [p, q] = split_at(v, j);
    if (q.empty()) {
      // Without the stopped_ test a refusal would look like "not found". With √2 in the field, √8
      // fails among the rationals, then 8 · 2 = 16 has the root 4, and 4/2 · √2 gives 2√2.
      if (std::optional<Surd> found = root_within(p, j); found || stopped_) return found;
      // √p = √(p·r) / √r = √(p·r) · √r / r.
      std::optional<Surd> times_r = multiply(p, r);
      std::optional<Surd> found = times_r ? root_within(*times_r, j) : std::nullopt;
      if (!found) return std::nullopt;
      std::optional<Surd> over_r = inverse(r);
      std::optional<Surd> quotient = over_r ? multiply(*found, *over_r) : std::nullopt;
      return quotient ? multiply(*quotient, root_j) : std::nullopt;
    }
    // √(p + q√r) = a + b√r with a² + b²r = p and 2ab = q, so a² is
    // (p ± δ)/2 where δ² = p² − q²r.
    std::optional<Surd> p_square = multiply(p, p);
    std::optional<Surd> q_square = p_square ? multiply(q, q) : std::nullopt;
    std::optional<Surd> q_square_r = q_square ? multiply(*q_square, r) : std::nullopt;
    if (!q_square_r) return std::nullopt;
    // The sign of δ does not matter, because the loop below tries both. For 3 + 2√2, δ² = 9 − 8 =
    // 1; the plus sign gives a² = 2, which has no rational root, and the minus sign gives a² = 1,
    // so a = 1, b = 2/2 = 1 and the root is 1 + √2.
    std::optional<Surd> delta = root_within(sum(*p_square, *q_square_r, -1), j);
    if (!delta) return std::nullopt;
    for (const int sign : {1, -1}) {
      const Surd a_square = scaled(sum(p, *delta, sign), mpq_class(1, 2));
      // Here q is not zero and 2ab = q, so a cannot be zero. Going on would also have inverse
      // decline 0 and stop the whole field, although the other sign may still work.
      if (a_square.empty()) continue;
      std::optional<Surd> a = root_within(a_square, j);
      if (stopped_) return std::nullopt;
      if (!a) continue;
      std::optional<Surd> over_2a = inverse(scaled(*a, 2));
      std::optional<Surd> b = over_2a ? multiply(q, *over_2a) : std::nullopt;
      std::optional<Surd> b_root = b ? multiply(*b, root_j) : std::nullopt;
      if (!b_root) return std::nullopt;
      Surd candidate = sum(*a, *b_root);
      // The candidate is returned only if its square is v term by term, so a root found here is
      // exact and rests on no numeric value.
      std::optional<Surd> check = multiply(candidate, candidate);
      if (!check) return std::nullopt;
      if (*check == v) return candidate;
    }
    return std::nullopt;
  }

  std::optional<Surd> square_root(const Surd& v) {
    if (v.empty()) return Surd{};
    if (!charge(1)) return std::nullopt;
    long double magnitude = 0;
    // A radicand that is negative, or too close to zero for its sign to be read, is declined. √2 −
    // 2 is about −0.59 and stops here. Past this line v counts as positive.
    if (numeric(v, &magnitude) <= kSignMargin * magnitude) return decline();
    // The search must come before a root is added. If √6 were added beside √2 and √3, then √2·√3 −
    // √6 would no longer collect to zero.
    std::optional<Surd> root = root_within(v, roots_.size());
    if (stopped_) return std::nullopt;
    if (root) {
      long double size = 0;
      const long double value = numeric(*root, &size);
      if (std::fabs(value) <= kSignMargin * size) return decline();
      // root_within may return either root, while sqrt means the positive one.
      return value < 0 ? scaled(*root, -1) : *root;
    }
    // Reached only when the field lacks the root, so any number of dependent roots can be read
    // after the limit is met.
    if (roots_.size() == kSurdRootLimit) return decline();
    // v = g·u with g the positive rational content; g = s²·t with t free of
    // the small square factors, so √v = s·√(t·u).
    mpz_class numerators = 0;
    mpz_class denominators = 1;
    for (const auto& [monomial, coefficient] : v) {
      mpz_gcd(numerators.get_mpz_t(), numerators.get_mpz_t(), coefficient.get_num_mpz_t());
      mpz_lcm(denominators.get_mpz_t(), denominators.get_mpz_t(), coefficient.get_den_mpz_t());
    }
    mpz_class whole = numerators * denominators;  // g = whole / denominators²
    mpz_class square_part = 1;
    // The comparison includes equality so that a whole of 4 still gives up its factor 2. The bound
    // is tested against whole as it shrinks, which ends the search early.
    for (unsigned long factor = 2; factor <= kSquareFactorSearch && factor * factor <= whole; ++factor) {
      const mpz_class factor_square = factor * factor;
      while (mpz_divisible_p(whole.get_mpz_t(), factor_square.get_mpz_t()) != 0) {
        whole /= factor_square;
        square_part *= factor;
      }
    }
    const mpq_class s(square_part, denominators);
    const mpq_class to_radicand = mpq_class(whole) / (mpq_class(numerators) / denominators);  // t / g
    Surd radicand = scaled(v, to_radicand);
    const long double value = std::sqrt(numeric(radicand));
    roots_.push_back(Root{std::move(radicand), value});
    return Surd{{SurdMonomial{1} << (roots_.size() - 1), s}};
  }

  // Each radicand is written through write, which comes back here for the roots inside it. A
  // coefficient of 1 is left out before a product of roots, but a term without roots always writes
  // its rational. A coefficient outside the rational bounds gives no form.
  std::optional<FunctionExpr> write_term(SurdMonomial monomial, const mpq_class& coefficient) const {
    std::optional<FunctionExpr> product;
    for (SurdMonomial rest = monomial; rest != 0; rest &= rest - 1) {
      std::optional<FunctionExpr> radicand = write(roots_[static_cast<std::size_t>(std::countr_zero(rest))].radicand);
      if (!radicand) return std::nullopt;
      FunctionExpr root = functions_make_elementary_call("sqrt", std::move(*radicand));
      product = product ? functions_make_multiply(std::move(*product), std::move(root)) : std::move(root);
    }
    if (product && coefficient == 1) return product;
    MathOutcome<BoundedRational> bounded = rational_check_bound(coefficient);
    if (!bounded) return std::nullopt;
    FunctionExpr factor = fe::Rational{std::move(*bounded)};
    return product ? functions_make_multiply(std::move(factor), std::move(*product)) : std::move(factor);
  }

  ComputationBudget& budget_;
  std::vector<Root> roots_;
  bool stopped_ = false;
  std::optional<MathError> refusal_;
};

// Counts the tree as written: a radicand that appears in several terms is counted each time.
std::size_t node_count(const FunctionExpr& expression) {
  std::size_t count = 1;
  for (const FunctionExpr* child : functions_children(expression)) count += node_count(*child);
  return count;
}

}  // namespace

MathOutcome<std::optional<FunctionExpr>> geometry_surd_form(const FunctionExpr& value, ComputationBudget& budget) {
  SurdField field(budget);
  std::optional<Surd> sum_form = field.read(value);
  // The refusal is tested first, because a refused read also has an empty sum and would otherwise
  // pass for a value without a form.
  if (field.refusal()) return std::unexpected(*field.refusal());
  if (!sum_form) return std::nullopt;
  std::optional<FunctionExpr> written = field.write(*sum_form);
  if (!written || node_count(*written) > kSurdWrittenNodeLimit) return std::nullopt;
  return written;
}

}  // namespace kelvra::core
