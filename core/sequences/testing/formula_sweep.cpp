/*
 * Generates repeatable test cases that pair a sequence with a claimed formula for its terms or
 * prefix sums, and compares the two by exact arithmetic. A seeded generator picks a family, whose
 * function draws a sequence, derives candidates from its known values and adds altered ones. The
 * comparison functions then evaluate the sequence and the candidate separately under one
 * computation budget. All draws use the same random state in turn, so adding, removing or
 * reordering a draw changes every case after it for a given seed.
 */
#include "core/sequences/testing/formula_sweep.h"

#include <optional>
#include <sstream>
#include <type_traits>
#include <variant>
#include <utility>

#include "core/budget.h"

namespace kelvra::test_support::seq {
namespace {

using core::BoundedRational;

// xorshift64*: the same stream on every platform, unlike the standard
// distributions.
struct SweepRandom {
  // Must not be zero: shifts and exclusive-ors would keep it zero forever.
  // draw_formula_sweep_cases therefore replaces a zero seed with 1.
  std::uint64_t state;
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // The multiplication scrambles only the returned number, wrapping modulo 2^64; the stored
    // state stays the plain shifted value.
    return state * 2685821657736338717ULL;
  }
  // Uniform enough in [lo, hi] for test cases.
  std::int64_t between(std::int64_t lo, std::int64_t hi) {
    // Needs lo <= hi, and both ends can be drawn. For between(-2, 3) the remainder modulo 6 is 0
    // to 5, which gives −2 to 3. The span must fit in a signed 64-bit integer.
    return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool chance(int percent) { return between(1, 100) <= percent; }
};

// The denominator must not be zero, because the quotient is unwrapped without a check. The same
// holds for the helpers below: they are meant for the small numbers drawn here, where no operation
// should fail.
BoundedRational sweep_q(std::int64_t numerator, std::int64_t denominator = 1) {
  return core::rational_divide(core::rational_from_integer(numerator), core::rational_from_integer(denominator))
      .value();
}
BoundedRational sweep_add(const BoundedRational& a, const BoundedRational& b) {
  return core::rational_add(a, b).value();
}
BoundedRational sweep_multiply(const BoundedRational& a, const BoundedRational& b) {
  return core::rational_multiply(a, b).value();
}
E sweep_constant(const BoundedRational& value) { return core::SequenceExpr(core::sequence_expr::Rational{value}); }

// The polynomial Σ c_k·x^k at x.
BoundedRational sweep_polynomial_at(const std::vector<BoundedRational>& coefficients, std::int64_t x) {
  BoundedRational total = core::rational_zero();
  // Horner's scheme from the highest coefficient down. For {1, 0, 2} at x = 3 the total runs 2, 6,
  // 19, which is 1 + 2·9. The decrement inside the condition lets the unsigned counter stop after
  // index 0, and an empty list gives zero.
  for (auto k = coefficients.size(); k-- > 0;) {
    total = sweep_add(sweep_multiply(total, core::rational_from_integer(x)), coefficients[k]);
  }
  return total;
}

// The polynomial through (base + i, values[i]) in Newton's form, nested
// so that it stays within an expression's node limit:
// c_0 + (x − base)·(c_1 + (x − base − 1)·(c_2 + …)), c_j = Δ^j v_0 / j!.
E sweep_newton_form(std::vector<BoundedRational> values, const std::string& var, std::int64_t base) {
  // The values must not be empty, since the last coefficient starts the nested form. They are
  // taken by value because the difference table overwrites them. For 1, 4, 9 at base 0 the leading
  // differences are 1, 3 and 2; divided by 0!, 1! and 2! they give 1, 3 and 1, so the form is 1 +
  // x·(3 + (x − 1)·1) = (x + 1)^2.
  std::vector<BoundedRational> coefficients;
  BoundedRational factorial = core::rational_one();
  for (std::size_t j = 0; j < values.size(); ++j) {
    if (j > 0) factorial = sweep_multiply(factorial, core::rational_from_integer(static_cast<std::int64_t>(j)));
    coefficients.push_back(core::rational_divide(values.front(), factorial).value());
    // Each pass replaces the row by its differences, one entry shorter, so values.front() is the
    // next leading difference when the outer loop comes round. Going upwards is essential, as
    // values[i + 1] must still hold the old row when it is read.
    for (std::size_t i = 0; i + 1 < values.size() - j; ++i) {
      values[i] = core::rational_subtract(values[i + 1], values[i]).value();
    }
  }
  E form = sweep_constant(coefficients.back());
  // Builds from the innermost factor outwards, so each step wraps the form made so far. The form
  // is moved, not copied, into the new product.
  for (std::size_t j = coefficients.size() - 1; j-- > 0;) {
    const E factor = idx(var) + sweep_constant(core::rational_from_integer(-base - static_cast<std::int64_t>(j)));
    form = sweep_constant(coefficients[j]) + factor * std::move(form);
  }
  return form;
}

std::vector<BoundedRational> sweep_prefix_sums(const std::vector<BoundedRational>& terms) {
  // Starts with the empty sum, so the result has one entry more than the terms and sums[m] is the
  // sum of the first m terms: 1, 4, 9 gives 0, 1, 5, 14.
  std::vector<BoundedRational> sums{core::rational_zero()};
  for (const BoundedRational& term : terms) sums.push_back(sweep_add(sums.back(), term));
  return sums;
}

std::string sweep_rational_text(const BoundedRational& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// A term formula and a sum formula from the polynomial's values, and their
// mutants: a Newton coefficient changed (one value moved by one), the
// variable shifted by one, the first index moved.
void add_polynomial_candidates(std::vector<SweepCase>& cases, SweepRandom& random, const std::string& family,
                               const core::SequenceSpecification& spec, const std::vector<BoundedRational>& terms,
                               bool provable_term, bool provable_sum) {
  // terms[i] is the term at first + i; a degree d needs d + 1 of them (the
  // sum one more).
  const std::vector<BoundedRational> sums = sweep_prefix_sums(terms);
  const std::int64_t first = spec.first;
  // The last term is left out, since terms holds one more than the degree needs. At least two
  // terms must therefore be passed, or there would be no point to interpolate. The sums use all
  // the terms.
  std::vector<BoundedRational> term_points(terms.begin(), terms.end() - 1);
  cases.push_back({family + " term", spec, sweep_newton_form(term_points, "n", first), "term", provable_term});
  // The sum formula is written in m, the number of terms added, so its base is 0 whatever the
  // first index is. For m = 0 it must give zero.
  cases.push_back({family + " sum", spec, sweep_newton_form(sums, "m", 0), "prefixSum", provable_sum});

  // Moving one value by one leaves the points before it on the curve and changes the polynomial
  // from there on. The mutants leave the last field of the case at its default. The label names
  // the change made, not a proof that the claim is false.
  std::vector<BoundedRational> moved = term_points;
  auto& moved_term = moved[static_cast<std::size_t>(random.between(0, static_cast<std::int64_t>(moved.size()) - 1))];
  moved_term = sweep_add(moved_term, core::rational_one());
  cases.push_back({family + " term, coefficient", spec, sweep_newton_form(moved, "n", first), "term"});
  std::vector<BoundedRational> moved_sums = sums;
  auto& moved_sum =
      moved_sums[static_cast<std::size_t>(random.between(1, static_cast<std::int64_t>(moved_sums.size()) - 1))];
  moved_sum = sweep_add(moved_sum, core::rational_one());
  cases.push_back({family + " sum, coefficient", spec, sweep_newton_form(moved_sums, "m", 0), "prefixSum"});
  // Moving the base by one turns P(n) into P(n − 1), which is still right when P is constant. The
  // sum mutant moves the other way, from S(m) to S(m + 1).
  cases.push_back({family + " term, shift", spec, sweep_newton_form(term_points, "n", first + 1), "term"});
  cases.push_back({family + " sum, shift", spec, sweep_newton_form(sums, "m", -1), "prefixSum"});
  // Here the formulas stay as they were and the sequence starts one index later. A copy is changed
  // because the earlier cases keep the original specification.
  core::SequenceSpecification later = spec;
  later.first = first + 1;
  cases.push_back({family + " term, first index", later, sweep_newton_form(term_points, "n", first), "term"});
  cases.push_back({family + " sum, first index", later, sweep_newton_form(sums, "m", 0), "prefixSum"});
}

void draw_explicit_polynomial(std::vector<SweepCase>& cases, SweepRandom& random) {
  const auto degree = random.between(0, 6);
  const auto first = random.between(0, 3);
  std::vector<BoundedRational> coefficients;
  for (std::int64_t k = 0; k <= degree; ++k) coefficients.push_back(sweep_q(random.between(-3, 3), random.between(1, 2)));
  // A zero leading coefficient would lower the degree below the one named in the label and used to
  // count points.
  if (core::rational_is_zero(coefficients.back())) coefficients.back() = core::rational_one();
  E body = 0;
  for (std::int64_t k = 0; k <= degree; ++k) body = std::move(body) + sweep_constant(coefficients[k]) * pow(idx(), k);
  std::vector<BoundedRational> terms;
  // Degree + 2 terms are made: add_polynomial_candidates drops one and is left with the degree + 1
  // points that fix the polynomial.
  for (std::int64_t i = 0; i <= degree + 1; ++i) terms.push_back(sweep_polynomial_at(coefficients, first + i));
  add_polynomial_candidates(cases, random, "explicit degree " + std::to_string(degree), explicit_spec(body, first),
                            terms, true, degree + 1 <= 6);
}

// a_n = c1·a_(n−1) [+ c2·a_(n−2)] + R(n), with R chosen so that the
// polynomial P solves it from the initial terms P(first), P(first + 1).
void draw_polynomial_recurrence(std::vector<SweepCase>& cases, SweepRandom& random) {
  const auto order = random.between(1, 2);
  const auto degree = random.between(0, 4);
  const auto first = random.between(0, 3);
  std::vector<BoundedRational> coefficients;
  for (std::int64_t k = 0; k <= degree; ++k) coefficients.push_back(sweep_q(random.between(-3, 3)));
  const auto c1 = random.between(-2, 2);
  const auto c2 = order == 2 ? random.between(-2, 2) : 0;
  auto p_at = [&](std::int64_t n) { return sweep_polynomial_at(coefficients, n); };
  std::vector<BoundedRational> rest;
  // The remainder R has at most the degree of P, so degree + 1 points fix it. They begin at first
  // + order, the first index the recurrence computes. With P(n) = n, c1 = 2 and order 1, R(n) = n
  // − 2(n − 1) = 2 − n.
  for (std::int64_t i = 0; i <= degree; ++i) {
    const std::int64_t n = first + order + i;
    BoundedRational r = p_at(n);
    r = core::rational_subtract(r, sweep_multiply(core::rational_from_integer(c1), p_at(n - 1))).value();
    // At order 1 the coefficient c2 is zero, so this changes nothing. The index n − 2 may then lie
    // before the first term, which does no harm because P can be evaluated at any integer.
    r = core::rational_subtract(r, sweep_multiply(core::rational_from_integer(c2), p_at(n - 2))).value();
    rest.push_back(r);
  }
  E body = c1 * prev(1) + sweep_newton_form(rest, "n", first + order);
  if (order == 2) body = std::move(body) + c2 * prev(2);
  std::vector<E> seeds;
  // One initial term for each step the recurrence looks back. They come from P itself; other
  // values would start a sequence that P need not solve.
  for (std::int64_t j = 0; j < order; ++j) seeds.push_back(sweep_constant(p_at(first + j)));
  std::vector<BoundedRational> terms;
  for (std::int64_t i = 0; i <= degree + 1; ++i) terms.push_back(p_at(first + i));
  add_polynomial_candidates(cases, random,
                            "order " + std::to_string(order) + " recurrence of degree " + std::to_string(degree),
                            recurrence_spec(std::move(seeds), std::move(body), first), terms, true, degree + 1 <= 6);
}

// A·q^(n+s) or a_n = q·a_(n−1); its first term A0. Candidates A0·q^(n−first)
// and A0·(q^m − 1)/(q − 1) (A0·m for q = 1), and their mutants.
void draw_geometric(std::vector<SweepCase>& cases, SweepRandom& random) {
  static const std::pair<std::int64_t, std::int64_t> ratios[] = {{2, 1}, {3, 1}, {-2, 1}, {1, 2}, {-1, 3},
                                                                 {1, 1}, {-1, 1}, {0, 1},  {5, 2}};
  static const std::pair<std::int64_t, std::int64_t> initials[] = {{1, 1}, {2, 1}, {3, 1}, {-1, 1}, {1, 2}, {5, 3}};
  const auto& [qn, qd] = ratios[random.between(0, std::size(ratios) - 1)];
  const auto& [an, ad] = initials[random.between(0, std::size(initials) - 1)];
  const BoundedRational q = sweep_q(qn, qd);
  const BoundedRational a = sweep_q(an, ad);
  const auto first = random.between(0, 3);
  const auto shift = random.between(0, 2);
  const bool recurrence = random.chance(50);
  BoundedRational initial = a;
  core::SequenceSpecification spec;
  if (recurrence) {
    spec = recurrence_spec({sweep_constant(a)}, sweep_constant(q) * prev(1), first);
  } else {
    // The explicit rule does not begin at A, so its first term has to be worked out. With A = 3, q
    // = 2, first = 1 and shift = 2, it is 3·2^3 = 24, and 24·2^(n − 1) equals the rule 3·2^(n +
    // 2).
    initial = sweep_multiply(a, core::rational_power(q, first + shift).value());
    spec = explicit_spec(sweep_constant(a) * pow(sweep_constant(q), idx() + shift), first);
  }
  const std::string family = std::string(recurrence ? "geometric recurrence" : "geometric rule") + " q=" +
                             sweep_rational_text(q) + " A=" + sweep_rational_text(a);
  const bool ratio_one = core::rational_is_one(q);
  // The extra argument moves the exponent and is zero for the true formula. With a ratio of 1 the
  // moved term formula is unchanged in value, so that mutant is still right.
  auto term_form = [&](const BoundedRational& coefficient, std::int64_t extra) {
    return sweep_constant(coefficient) * pow(sweep_constant(q), idx() - first + extra);
  };
  auto sum_form = [&](const BoundedRational& coefficient, std::int64_t extra) -> E {
    // A ratio of 1 needs its own form, since q − 1 would be a zero divisor below. Equal terms add
    // up to the coefficient times their number.
    if (ratio_one) return sweep_constant(coefficient) * (idx("m") + extra);
    const BoundedRational scale =
        core::rational_divide(coefficient, core::rational_subtract(q, core::rational_one()).value()).value();
    // With first term 3, q = 2 and m = 3 this gives 3·(8 − 1) = 21, the sum of 3, 6 and 12.
    return sweep_constant(scale) * (pow(sweep_constant(q), idx("m") + extra) - 1);
  };
  const BoundedRational changed = sweep_add(initial, core::rational_one());
  cases.push_back({family + " term", spec, term_form(initial, 0), "term", true});
  cases.push_back({family + " sum", spec, sum_form(initial, 0), "prefixSum", true});
  cases.push_back({family + " term, coefficient", spec, term_form(changed, 0), "term"});
  cases.push_back({family + " sum, coefficient", spec, sum_form(changed, 0), "prefixSum"});
  cases.push_back({family + " term, shift", spec, term_form(initial, 1), "term"});
  cases.push_back({family + " sum, shift", spec, sum_form(initial, 1), "prefixSum"});
  core::SequenceSpecification later = spec;
  later.first = first + 1;
  cases.push_back({family + " term, first index", later, term_form(initial, 0), "term"});
  cases.push_back({family + " sum, first index", later, sum_form(initial, 0), "prefixSum"});
}

// a_n = c·a_(n−1) + d with c ∉ {0, 1} and d ≠ 0: K·c^(n − first) + L, which
// neither route covers.
void draw_affine_recurrence(std::vector<SweepCase>& cases, SweepRandom& random) {
  // c is 2, 3 or −2, so both 1 − c and c − 1 are nonzero divisors further down.
  const std::int64_t c = random.chance(50) ? random.between(2, 3) : -2;
  const auto d = random.chance(50) ? random.between(1, 3) : -1;
  const auto seed = random.between(-2, 3);
  const auto first = random.between(0, 2);
  // L = d/(1 − c), K = seed − L.
  const BoundedRational l = sweep_q(d, 1 - c);
  const BoundedRational k = core::rational_subtract(sweep_q(seed), l).value();
  const core::SequenceSpecification spec = recurrence_spec({seed}, c * prev(1) + d, first);
  const std::string family = "affine recurrence c=" + std::to_string(c) + " d=" + std::to_string(d);
  // These formulas are true by construction, yet the provable flag is left at its default, as no
  // route covers them.
  cases.push_back({family + " term", spec,
                   sweep_constant(k) * pow(c, idx() - first) + sweep_constant(l), "term"});
  // The geometric part and the constant part are summed separately. For the terms 0, 1, 3 and m =
  // 3 this is 1·(8 − 1) − 1·3 = 4.
  cases.push_back({family + " sum", spec,
                   sweep_constant(core::rational_divide(k, sweep_q(c - 1)).value()) * (pow(c, idx("m")) - 1) +
                       sweep_constant(l) * idx("m"),
                   "prefixSum"});
  // Raising K by one makes the very first term wrong by one, because the power of c there is 1.
  cases.push_back({family + " term, coefficient", spec,
                   sweep_constant(sweep_add(k, core::rational_one())) * pow(c, idx() - first) + sweep_constant(l),
                   "term"});
}

// a_n = c1·a_(n−1) + c2·a_(n−2) with random initial terms (Fibonacci among
// them), whose terms are in general no polynomial: the candidates are the
// polynomials through their first three terms or sums, true only by chance.
void draw_second_order_recurrence(std::vector<SweepCase>& cases, SweepRandom& random) {
  const auto c1 = random.between(-2, 2);
  const auto c2 = random.between(-2, 2);
  const std::vector<BoundedRational> seeds{sweep_q(random.between(-2, 3)), sweep_q(random.between(-2, 3))};
  const auto first = random.between(0, 2);
  std::vector<BoundedRational> terms = seeds;
  // Four terms are needed: add_polynomial_candidates interpolates the first three for the term
  // claim, and all five prefix sums for the sum claim. For 1, 1, 2, 3 the term polynomial gives 4
  // at the fourth place, so that claim fails there.
  while (terms.size() < 4) {
    const std::size_t k = terms.size();
    terms.push_back(sweep_add(sweep_multiply(core::rational_from_integer(c1), terms[k - 1]),
                              sweep_multiply(core::rational_from_integer(c2), terms[k - 2])));
  }
  add_polynomial_candidates(cases, random,
                            "second-order recurrence c1=" + std::to_string(c1) + " c2=" + std::to_string(c2),
                            recurrence_spec({sweep_constant(seeds[0]), sweep_constant(seeds[1])}, c1 * prev(1) + c2 * prev(2), first),
                            {terms[0], terms[1], terms[2], terms[3]}, false, false);
}

}  // namespace

// Every compound node gets its own parentheses, so the text shows the exact tree and not merely
// its value. The recursion ends at constants, names and earlier terms.
std::string sweep_candidate_text(const core::SequenceExpr& expression) {
  namespace se = core::sequence_expr;
  return std::visit(
      [](const auto& node) -> std::string {
        using V = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<V, se::Rational>) {
          return "(" + sweep_rational_text(node.value) + ")";
        } else if constexpr (std::is_same_v<V, se::Index> || std::is_same_v<V, se::Parameter>) {
          return node.id;
        } else if constexpr (std::is_same_v<V, se::Previous>) {
          return "a_{n-" + std::to_string(node.offset) + "}";
        } else if constexpr (std::is_same_v<V, se::Negate>) {
          return "(-" + sweep_candidate_text(*node.value) + ")";
        } else if constexpr (std::is_same_v<V, se::IntegerPower>) {
          return "(" + sweep_candidate_text(*node.base) + "^" + sweep_candidate_text(*node.exponent) + ")";
        } else {
          // Whatever is neither a sum nor a product is printed as a quotient, so a new node type
          // with left and right needs its own branch here.
          const char* operation = std::is_same_v<V, se::Add> ? "+" : std::is_same_v<V, se::Multiply> ? "*" : "/";
          return "(" + sweep_candidate_text(*node.left) + operation + sweep_candidate_text(*node.right) + ")";
        }
      },
      expression.variant());
}

std::vector<SweepCase> draw_formula_sweep_cases(std::uint64_t seed, int count) {
  SweepRandom random{seed == 0 ? 1 : seed};
  std::vector<SweepCase> cases;
  // The size is tested only before a whole family is added, so the result can exceed count by up
  // to seven: a family adds eight cases, or three for the affine one. A count of zero or less
  // gives no cases.
  while (static_cast<int>(cases.size()) < count) {
    switch (random.between(0, 4)) {
      case 0: draw_explicit_polynomial(cases, random); break;
      case 1: draw_polynomial_recurrence(cases, random); break;
      case 2: draw_geometric(cases, random); break;
      case 3: draw_second_order_recurrence(cases, random); break;
      default: draw_affine_recurrence(cases, random); break;
    }
  }
  return cases;
}

// Returns both outcomes, failures included, without comparing them. Each call starts with a new
// budget and evaluator, so one call does not use up the allowance of another.
SweepSides sweep_sides_at(const SweepCase& sweep_case, std::int64_t at) {
  core::ComputationBudget budget = core::start_computation_budget();
  core::SequenceMeter meter(budget);
  core::SequenceEvaluator evaluator = core::sequences_new_evaluator(sweep_case.spec, {}, meter);
  SweepSides sides{core::rational_zero(), core::rational_zero()};
  if (sweep_case.claim == "term") {
    sides.sequence = core::sequences_term(evaluator, at);
  } else {
    // For a sum claim, at is the number of terms, so 0 leaves the zero set above. The condition
    // also ends the loop at the first failed term or addition, which keeps that error as the
    // result and avoids reading a value that is not there.
    for (std::int64_t k = 0; k < at && sides.sequence; ++k) {
      auto term = core::sequences_term(evaluator, sweep_case.spec.first + k);
      sides.sequence = term ? core::rational_add(*sides.sequence, *term) : term;
    }
  }
  sides.candidate = core::sequences_evaluate_expression(sweep_case.candidate.x, at, {}, {}, meter);
  return sides;
}

// Checks count successive places and returns the first at which the sides differ. No result means
// either that all of them agreed or that a computation bound was met first, so it does not prove
// the claim. One budget serves the whole run.
std::optional<SweepDifference> first_sweep_difference(const SweepCase& sweep_case, int count) {
  core::ComputationBudget budget = core::start_computation_budget();
  core::SequenceMeter meter(budget);
  core::SequenceEvaluator evaluator = core::sequences_new_evaluator(sweep_case.spec, {}, meter);
  const bool term_claim = sweep_case.claim == "term";
  BoundedRational running = core::rational_zero();
  for (std::int64_t i = 0; i < count; ++i) {
    // Term claims start at the first index of the sequence, sum claims at the empty sum m = 0.
    const std::int64_t at = term_claim ? sweep_case.spec.first + i : i;
    core::MathOutcome<BoundedRational> sequence = running;
    if (term_claim) {
      sequence = core::sequences_term(evaluator, at);
    } else if (i > 0) {
      // Only the newest term is added to the previous sum: for i = 3 it is the term at first + 2.
      // Adding from the start at each place would repeat the work.
      auto term = core::sequences_term(evaluator, sweep_case.spec.first + i - 1);
      sequence = term ? core::rational_add(running, *term) : term;
    }
    const auto candidate = core::sequences_evaluate_expression(sweep_case.candidate.x, at, {}, {}, meter);
    const auto beyond_bound = [](const core::MathOutcome<BoundedRational>& side) {
      return !side && (side.error().code == "computation_limit" || side.error().code == "invalid_expression");
    };
    // Must come before the two failure checks, or reaching a limit would be reported as a
    // difference. Any other failure counts as one, even when both sides fail; the sequence's
    // message is then the one given.
    if (beyond_bound(sequence) || beyond_bound(candidate)) return std::nullopt;
    if (!sequence) return SweepDifference{at, "sequence: " + sequence.error().message};
    if (!candidate) return SweepDifference{at, "candidate: " + candidate.error().message};
    if (*sequence != *candidate) {
      return SweepDifference{at, sweep_rational_text(*sequence) + " against " + sweep_rational_text(*candidate)};
    }
    // Reached only when both sides agree, so the next sum builds on a checked value. For a term
    // claim the stored value is overwritten before it is used.
    running = *sequence;
  }
  return std::nullopt;
}

}  // namespace kelvra::test_support::seq
