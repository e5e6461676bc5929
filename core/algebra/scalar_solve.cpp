#include "core/algebra/scalar_solve.h"

#include <array>
#include <cstddef>
#include <utility>
#include <variant>

#include "core/algebra/rational_form_json.h"
#include "core/algebra/real_root.h"
#include "core/algebra/solving_helpers.h"
#include "core/latex.h"
#include "core/polynomial_lines/polynomial_analysis.h"

namespace kelvra::core {
namespace {

constexpr std::string_view kCodeRelationUnavailable = "relation_unavailable";
constexpr std::string_view kCodeCheckFailed = "check_failed";

// Units charged once the analyses are done, for the checks that follow.
constexpr std::uint64_t kSolveCheckWork = 4;
// The highest power the analysis of a polynomial line accepts.
constexpr std::uint32_t kSolvableDegree = 2;

MathError joined_refusal() {
  return math_error_with_code(kCodeRelationUnavailable,
                              "Relations joined by ∧ or ∨ are compared as sets, not calculated here.");
}

MathError inequality_refusal() {
  return math_error_with_code(kCodeRelationUnavailable,
                              "This relation is preserved; inequality solving is not available in this profile.");
}

MathError degree_refusal() {
  return math_error_with_code(kCodeDegreeUnavailable, "Polynomial calculation currently supports degree at most two.");
}

bool has_power_above_two(const TargetPolynomial& polynomial) {
  return !polynomial.terms.empty() && polynomial.terms.rbegin()->first > kSolvableDegree;
}

// The analysis writes its forms in the letter x; every x stands for the
// target (no LaTeX command the analysis writes contains an x).
void rename_letter_x(std::string& text, std::string_view name) {
  if (name == "x" || text.find('x') == std::string::npos) return;
  std::string renamed;
  renamed.reserve(text.size() + 8);
  for (const char ch : text) {
    if (ch == 'x') {
      renamed += name;
    } else {
      renamed += ch;
    }
  }
  text = std::move(renamed);
}

void rename_forms_and_checks(MathResult& result, std::string_view name) {
  rename_letter_x(result.forms.expanded, name);
  if (result.forms.completed_square) rename_letter_x(*result.forms.completed_square, name);
  if (result.forms.factored) rename_letter_x(*result.forms.factored, name);
  for (IdentityCheck& check : result.checks) {
    rename_letter_x(check.left, name);
    rename_letter_x(check.right, name);
  }
}

// The units reading the term "(n)*x^p" or "(n/d)*x^p" of a polynomial line
// charges, in the reader's order: a negative literal is negated (its
// polynomial, then the literal), a fraction divided (the literal, then the
// polynomial), x² multiplied out, the bracket times the power multiplied,
// and every term after the first merged into the sum.
MathOutcome<void> charge_term_reading(std::uint32_t power, const BoundedRational& coefficient, bool first,
                                      std::uint64_t& work) {
  const bool nonzero = !rational_is_zero(coefficient);
  const std::uint64_t terms = nonzero ? 1 : 0;
  std::array<std::uint64_t, 7> charges{};
  std::size_t count = 0;
  if (rational_sign(coefficient) < 0) {
    charges[count++] = terms;
    charges[count++] = 1;
  }
  if (coefficient.denominator() != 1) {
    charges[count++] = 1;
    charges[count++] = terms;
  }
  if (power == 2) charges[count++] = 2;
  if (nonzero) charges[count++] = 2;
  if (!first) charges[count++] = terms;
  for (std::size_t k = 0; k < count; ++k) {
    if (auto charged = charge_work(work, charges[k]); !charged) return charged;
  }
  return {};
}

// The analysis of the polynomial's line, written into `result`. What
// reading the line, the definition's own charge and collecting the
// coefficients would charge is charged in their order, and the coefficients
// are the polynomial's own terms (of degree at most two, none in c): the
// line is neither read back nor built as a polynomial in x and c.
MathOutcome<void> analyze_polynomial(const TargetPolynomial& polynomial, Domain domain, MathResult& result,
                                     std::uint64_t& counter) {
  bool first = true;
  std::uint64_t nonzero_terms = 0;
  std::array<BoundedRational, 3> collected;
  for (const auto& [power, coefficient] : polynomial.terms) {
    if (auto charged = charge_term_reading(power, coefficient, first, counter); !charged) return charged;
    first = false;
    if (rational_is_zero(coefficient)) continue;
    ++nonzero_terms;
    collected[power] = coefficient;
  }
  if (auto charged = charge_work(counter, kAnalysisWork); !charged) return charged;
  if (auto charged = charge_work(counter, 2 * nonzero_terms); !charged) return charged;
  return polynomial_analyze_coefficients(target_polynomial_to_text(polynomial), std::move(collected), false,
                                         rational_zero(), domain, result, counter);
}

// A side's analysis with the target's name in every text, its expression
// the side's polynomial line.
void name_side_analysis(MathResult& analysis, std::string_view target) {
  const std::string_view name = symbol_display_name(target);
  rename_letter_x(analysis.expression, name);
  rename_forms_and_checks(analysis, name);
}

// The analysis of one side written into `analysis`, left empty when the side
// has a power above two.
MathOutcome<void> analyze_side_into(Domain domain, std::uint64_t& counter, std::string_view target,
                                    const TargetPolynomial& side, std::optional<MathResult>& analysis) {
  if (has_power_above_two(side)) return {};
  if (auto analysed = analyze_polynomial(side, domain, analysis.emplace(), counter); !analysed) return analysed;
  name_side_analysis(*analysis, target);
  return {};
}

// The analysis of one side of the equation `equation`, whose analysis
// `whole` (as analysed, before any renaming) charged `whole_work`. A side
// that is the equation's very polynomial (the other side is zero) has that
// analysis: it is taken again and charged again what it cost, which fails
// exactly where analysing it anew would, the same arithmetic having passed.
MathOutcome<void> analyze_side_of(Domain domain, std::uint64_t& counter, std::string_view target,
                                  const TargetPolynomial& side, const TargetPolynomial& equation,
                                  const MathResult& whole, std::uint64_t whole_work,
                                  std::optional<MathResult>& analysis) {
  if (side != equation) return analyze_side_into(domain, counter, target, side, analysis);
  if (auto charged = charge_work(counter, whole_work); !charged) return charged;
  name_side_analysis(analysis.emplace(whole), target);
  return {};
}

TargetPolynomial negated(const TargetPolynomial& polynomial) {
  TargetPolynomial result = polynomial;
  for (auto& [power, coefficient] : result.terms) coefficient = rational_negate(coefficient);
  return result;
}

}  // namespace

std::string target_polynomial_to_text(const TargetPolynomial& polynomial) {
  if (polynomial.terms.empty()) return "0";
  std::string text;
  for (const auto& [power, coefficient] : polynomial.terms) {
    if (!text.empty()) text += '+';
    text += '(';
    text += format_fraction_text(coefficient);
    text += ")*x^";
    text += std::to_string(power);
  }
  return text;
}

MathOutcome<XcPolynomial> target_polynomial_to_xc(const TargetPolynomial& polynomial, std::uint64_t& work) {
  XcPolynomial sum;
  bool first = true;
  for (const auto& [power, coefficient] : polynomial.terms) {
    if (auto charged = charge_term_reading(power, coefficient, first, work); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    first = false;
    if (!rational_is_zero(coefficient)) {
      sum.emplace_hint(sum.end(), XcMonomial{.x_degree = power, .c_degree = 0}, coefficient);
    }
  }
  return sum;
}

MathOutcome<TargetPolynomial> target_polynomial_remainder(TargetPolynomial dividend, const TargetPolynomial& divisor,
                                                          std::uint64_t& counter) {
  if (divisor.terms.empty()) {
    return std::unexpected(math_error_with_code(kCodeCheckFailed, "A root equation is required."));
  }
  const auto& [divisor_power, divisor_lead] = *divisor.terms.rbegin();
  while (!dividend.terms.empty() && dividend.terms.rbegin()->first >= divisor_power) {
    if (counter > kExpansionLimit - 1) return std::unexpected(work_limit_error());
    ++counter;
    const auto& [dividend_power, dividend_lead] = *dividend.terms.rbegin();
    auto quotient = rational_divide(dividend_lead, divisor_lead);
    if (!quotient) return std::unexpected(std::move(quotient.error()));
    const std::uint32_t shift = dividend_power - divisor_power;
    // −q·x^shift·divisor, added in.
    TargetPolynomial subtrahend;
    for (const auto& [power, coefficient] : divisor.terms) {
      auto product = rational_multiply(*quotient, coefficient);
      if (!product) return std::unexpected(std::move(product.error()));
      subtrahend.terms.emplace_hint(subtrahend.terms.end(), power + shift, rational_negate(*product));
    }
    auto reduced = target_polynomial_add_into(std::move(dividend), subtrahend, counter);
    if (!reduced) return std::unexpected(std::move(reduced.error()));
    dividend = std::move(*reduced);
  }
  return dividend;
}

MathOutcome<BoundedRational> scalar_pick_rational_root(const BoundedRational& a, const BoundedRational& b,
                                                       std::string_view root_text, const BoundedRational& s) {
  const BoundedRational minus_b = rational_negate(b);
  auto two_a = rational_add(a, a);
  if (!two_a) return two_a;
  auto lower_numerator = rational_subtract(minus_b, s);
  if (!lower_numerator) return lower_numerator;
  auto first = rational_divide(*lower_numerator, *two_a);
  if (!first) return first;
  auto upper_numerator = rational_add(minus_b, s);
  if (!upper_numerator) return upper_numerator;
  auto second = rational_divide(*upper_numerator, *two_a);
  if (!second) return second;
  if (rational_to_latex(*first) == root_text) return first;
  return second;
}

MathOutcome<std::optional<MathResult>> scalar_analyze_side(Domain domain, std::uint64_t& counter,
                                                           std::string_view target, const TargetPolynomial& side) {
  MathOutcome<std::optional<MathResult>> outcome(std::in_place);
  if (auto analysed = analyze_side_into(domain, counter, target, side, *outcome); !analysed) {
    outcome = std::unexpected(std::move(analysed.error()));
  }
  return outcome;
}

namespace {

// scalar_solve_equation's work, written into the answer's own `solution`.
MathOutcome<void> solve_into(ScalarSolution& solution, const ScalarItem& item, std::string_view target,
                             const ScalarContext& context, Domain domain, const std::optional<BoundedRational>& point,
                             std::uint64_t& counter) {
  if (std::holds_alternative<item::Joined>(item)) return std::unexpected(joined_refusal());

  std::vector<TargetPolynomial> weighed;
  weighed.reserve(2);
  for (const Expr* expression : scalar_item_expressions(item)) {
    auto polynomial = scalar_weigh_expression(*expression, target, context, counter);
    if (!polynomial) return std::unexpected(std::move(polynomial.error()));
    weighed.push_back(std::move(*polynomial));
  }

  const auto* relation = std::get_if<item::Relation>(&item);
  TargetPolynomial equation;
  if (relation) {
    if (relation->op != "eq") return std::unexpected(inequality_refusal());
    auto difference = target_polynomial_add_into(weighed[0], negated(weighed[1]), counter);
    if (!difference) return std::unexpected(std::move(difference.error()));
    equation = std::move(*difference);
  } else {
    // Without a relation the one expression is read only as the equation.
    equation = std::move(weighed[0]);
  }
  if (has_power_above_two(equation)) return std::unexpected(degree_refusal());

  const std::string_view name = symbol_display_name(target);
  solution.target_id = target;
  solution.target_name = name;
  solution.item_latex = scalar_item_to_latex(item);

  const std::uint64_t before_analysis = counter;
  if (auto analysed = analyze_polynomial(equation, domain, solution.analysis, counter); !analysed) return analysed;
  const std::uint64_t analysis_work = counter - before_analysis;

  if (relation) {
    if (auto left = analyze_side_of(domain, counter, target, weighed[0], equation, solution.analysis, analysis_work,
                                    solution.left_analysis);
        !left) {
      return left;
    }
    if (auto right = analyze_side_of(domain, counter, target, weighed[1], equation, solution.analysis,
                                     analysis_work, solution.right_analysis);
        !right) {
      return right;
    }
  }

  solution.analysis.expression = solution.item_latex;
  rename_forms_and_checks(solution.analysis, name);

  if (auto charged = charge_work(counter, kSolveCheckWork); !charged) return charged;

  const MathResult& result = solution.analysis;
  if (point) {
    auto value = polynomial_evaluate_at(result.coefficients, *point);
    if (!value) return std::unexpected(std::move(value.error()));
    solution.value_at_point = std::move(*value);
  }

  const BoundedRational& a = result.coefficients.a;
  const BoundedRational& b = result.coefficients.b;
  const BoundedRational& c = result.coefficients.constant;
  std::optional<BoundedRational> discriminant_root;
  if (result.discriminant) discriminant_root = rational_exact_sqrt(*result.discriminant);

  std::vector<ScalarSolutionValue> values;
  values.reserve(result.roots.size());
  for (const Root& root : result.roots) {
    BoundedRational rational_root;
    bool is_rational = true;
    // The analysis writes a line's root as the LaTeX of −c/b: the check
    // line quotes that text rather than writing the same value again.
    bool root_written = false;
    if (sgn(a.numerator()) == 0) {
      // −c/b as c/b negated: the same magnitude, so the same bound.
      auto linear = rational_divide(c, b);
      if (!linear) return std::unexpected(std::move(linear.error()));
      rational_root = std::move(*linear);
      rational_negate_into(rational_root, rational_root);
      root_written = true;
    } else if (discriminant_root) {
      auto picked = scalar_pick_rational_root(a, b, root.exact, *discriminant_root);
      if (!picked) return std::unexpected(std::move(picked.error()));
      rational_root = std::move(*picked);
    } else {
      is_rational = false;
    }

    if (is_rational) {
      if (relation) {
        auto left_value = target_polynomial_value_at(weighed[0], rational_root, counter);
        if (!left_value) return std::unexpected(std::move(left_value.error()));
        auto right_value = target_polynomial_value_at(weighed[1], rational_root, counter);
        if (!right_value) return std::unexpected(std::move(right_value.error()));
        if (*left_value != *right_value) {
          return std::unexpected(
              math_error_with_code(kCodeCheckFailed, "The original equation sides disagree at this solution."));
        }
        std::string line(name);
        line += " = ";
        if (root_written) {
          line += root.exact;
        } else {
          line += rational_to_latex(rational_root);
        }
        line += ": both original sides = ";
        line += rational_to_latex(*left_value);
        solution.check_lines.push_back(std::move(line));
      }
      // A value holds a rational root until it is given another kind.
      ScalarSolutionValue& value = values.emplace_back();
      std::get<real_root::Rational>(value.exact).value = std::move(rational_root);
      value.multiplicity = root.multiplicity;
      continue;
    }

    if (relation) {
      auto left_remainder = target_polynomial_remainder(weighed[0], equation, counter);
      if (!left_remainder) return std::unexpected(std::move(left_remainder.error()));
      auto right_remainder = target_polynomial_remainder(weighed[1], equation, counter);
      if (!right_remainder) return std::unexpected(std::move(right_remainder.error()));
      if (*left_remainder != *right_remainder) {
        return std::unexpected(
            math_error_with_code(kCodeCheckFailed, "The original sides do not agree modulo the exact root equation."));
      }
      solution.check_lines.emplace_back(
          "Exact substitution: the original sides have equal remainders modulo the quadratic root equation.");
    }
    // The first root of the analysis is the one with the minus sign in front
    // of the radical over |2a|; written over 2a that is the "minus" branch
    // only when a is positive.
    const double leading = rational_to_f64(a);
    const bool first = values.empty();
    const bool minus = first ? leading > 0 : leading < 0;
    values.push_back({RealRoot{real_root::QuadraticRoot{a, b, c, minus ? "minus" : "plus"}}, root.multiplicity});
  }

  ScalarSolutionSet& solutions = solution.solutions;
  solutions.domain = solving_domain_value(domain == Domain::Complex);
  solutions.target_symbol_id = solution.target_id;
  solutions.set = result.root_set;
  solutions.values = std::move(values);
  return {};
}

}  // namespace

MathOutcome<ScalarSolution> scalar_solve_equation(const ScalarItem& item, std::string_view target,
                                                  const ScalarContext& context, Domain domain,
                                                  const std::optional<BoundedRational>& point,
                                                  std::uint64_t& counter) {
  // Built in the answer's own storage: moving a solution moves each exact
  // value of its analyses, and moving an exact value allocates.
  MathOutcome<ScalarSolution> outcome(std::in_place);
  if (auto solved = solve_into(*outcome, item, target, context, domain, point, counter); !solved) {
    outcome = std::unexpected(std::move(solved.error()));
  }
  return outcome;
}

}  // namespace kelvra::core
