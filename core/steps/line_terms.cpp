/*
 * Works on equations in x whose sides are held as lists of signed terms. read_working_line splits
 * a text into those lists, the term functions scale, negate, open or collect entries, and
 * flatten_sum_terms joins a list into one expression when a side has to be evaluated or written.
 * LaTeX is written by line_terms_marked_node and format_marked_latex calling each other, walking
 * an earlier expression alongside so that changed numbers can be marked. Exact arithmetic that
 * fails comes back as an empty optional, and functions that need a computation budget start their
 * own, so no state is shared between calls.
 */
#include "core/steps/line_terms.h"

#include <algorithm>
#include <set>
#include <type_traits>
#include <utility>

#include "core/budget.h"
#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/rational_form.h"
#include "core/slips/normal_forms.h"
#include "core/slips/scaling.h"

namespace kelvra::core {
namespace {

// Opens the mark around a changed number; the writer adds the closing brace. The same text is
// looked for again when a factor's first digit is sought, so writing and skipping must both use
// this constant.
constexpr std::string_view kLineTermsChangeMark = "\\htmlClass{lv-mudou}{";

// A written node with how tightly it holds together: 1 for a sum or a leading minus, 2 for a
// product, 3 for a fraction, 4 for the rest. A place that asks for a higher level gets the text in
// brackets.
struct MarkedLatex {
  std::string text;
  std::uint8_t level = 4;
};

// Gives the earlier node back only when it holds the same variant alternative. The writer relies
// on this: after it has matched the new node's kind, reading the earlier one as that kind cannot
// give null.
const Expr* line_terms_same_kind(const Expr& expression, const Expr* previous) {
  if (previous == nullptr || previous->variant().index() != expression.variant().index()) return nullptr;
  return previous;
}

// Numbers are the one thing that gets marked, and only against an earlier number of another value
// in the same place. With 5 before and 7 now, the 7 is wrapped; with no earlier number there, it
// is written plainly.
std::string line_terms_number_latex(const BoundedRational& value, const Expr* previous) {
  std::string text = format_rational_text(value);
  const auto* previous_number = previous == nullptr ? nullptr : previous->as<expr::Rational>();
  if (previous_number != nullptr && rational_compare(previous_number->value, value) != 0) {
    text = std::string(kLineTermsChangeMark) + text + "}";
  }
  return text;
}

// Whether the written factor starts with a digit once the change marks that
// open it are skipped: such a factor needs a sign after a number.
bool line_terms_starts_with_digit(std::string_view text) {
  while (text.starts_with(kLineTermsChangeMark)) text.remove_prefix(kLineTermsChangeMark.size());
  // With the marks skipped, a changed 3 counts as starting with a digit just as a plain 3 does.
  // Without that, the sign between two numbers would depend on whether the second had changed.
  return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

MarkedLatex line_terms_marked_node(const Expr& expression, const Expr* previous_any) {
  const Expr* previous = line_terms_same_kind(expression, previous_any);
  if (const auto* number = expression.as<expr::Rational>()) {
    // A negative number ranks as low as a sum, so as a later factor it is bracketed and its minus
    // does not read as a subtraction.
    const std::uint8_t level = rational_is_negative(number->value) ? 1 : (is_integer_rational(number->value) ? 4 : 3);
    return {line_terms_number_latex(number->value, previous), level};
  }
  if (const auto* symbol = expression.as<expr::Symbol>()) {
    // The part after the last colon is what gets shown, so the id "s:x" is written x. An id
    // without a colon is written whole.
    const std::size_t colon = symbol->id.rfind(':');
    return {colon == std::string::npos ? symbol->id : symbol->id.substr(colon + 1), 4};
  }
  if (const auto* negation = expression.as<expr::Negate>()) {
    const Expr* held = previous == nullptr ? nullptr : &previous->as<expr::Negate>()->value.get();
    // Asking for level 2 brackets a sum or a second minus, as in -(x+1), and leaves a product such
    // as 2x bare.
    return {"-" + format_marked_latex(*negation->value, held, 2), 1};
  }
  if (const auto* sum = expression.as<expr::Add>()) {
    const auto* previous_sum = previous == nullptr ? nullptr : previous->as<expr::Add>();
    // Terms are compared by position. After a term has been added or dropped the positions no
    // longer correspond, so the whole sum is written without marks.
    if (previous_sum != nullptr && previous_sum->terms.size() != sum->terms.size()) previous_sum = nullptr;
    std::string text;
    for (std::size_t i = 0; i < sum->terms.size(); ++i) {
      const Expr& term = sum->terms[i];
      const Expr* previous_term = previous_sum == nullptr ? nullptr : &previous_sum->terms[i];
      // The first term may keep its own minus, so level 1 is enough for it. Later terms follow a
      // sign and need level 2, or two signs would stand side by side.
      if (i == 0) {
        text += format_marked_latex(term, previous_term, 1);
      } else if (const auto* negated = term.as<expr::Negate>()) {
        const auto* previous_negated = previous_term == nullptr ? nullptr : previous_term->as<expr::Negate>();
        // The minus of the negation serves as the joining sign, and what it holds is written after
        // it. The earlier term lends its held value only if it was a negation too.
        text += " - " + format_marked_latex(*negated->value,
                                            previous_negated == nullptr ? nullptr : &previous_negated->value.get(), 2);
      } else if (const auto* number = term.as<expr::Rational>(); number && rational_is_negative(number->value)) {
        const auto* previous_number = previous_term == nullptr ? nullptr : previous_term->as<expr::Rational>();
        // A negative number is written as a subtraction, x - 4 and not x + (-4). Both magnitudes
        // are taken so that the comparison fits the digits written: -3 after -5 marks the 3, with
        // the minus outside the mark.
        const Expr magnitude = make_rational(rational_abs(number->value));
        // Held in a named optional because the call below takes a pointer to it, which must stay
        // valid until the text is written.
        const std::optional<Expr> previous_magnitude =
            previous_number == nullptr ? std::nullopt
                                       : std::optional<Expr>(make_rational(rational_abs(previous_number->value)));
        text += " - " + format_marked_latex(magnitude, previous_magnitude ? &*previous_magnitude : nullptr, 2);
      } else {
        text += " + " + format_marked_latex(term, previous_term, 2);
      }
    }
    return {std::move(text), 1};
  }
  if (const auto* product = expression.as<expr::Multiply>()) {
    const auto* previous_product = previous == nullptr ? nullptr : previous->as<expr::Multiply>();
    // As with sums, factors are compared by position, so a different number of factors ends the
    // comparison.
    if (previous_product != nullptr && previous_product->factors.size() != product->factors.size()) {
      previous_product = nullptr;
    }
    std::string text;
    for (std::size_t i = 0; i < product->factors.size(); ++i) {
      const Expr& factor = product->factors[i];
      std::string written =
          format_marked_latex(factor, previous_product == nullptr ? nullptr : &previous_product->factors[i], 3);
      // A sign is needed before a number that is not the first factor, and between a number and a
      // factor that opens with a digit. So 2 and 3 get one, while 2 and x are written side by
      // side.
      if (i > 0 &&
          (factor.as<expr::Rational>() != nullptr ||
           (product->factors[i - 1].as<expr::Rational>() != nullptr && line_terms_starts_with_digit(written)))) {
        text += " \\times ";
      }
      text += written;
    }
    return {std::move(text), 2};
  }
  if (const auto* quotient = expression.as<expr::Divide>()) {
    const auto* previous_quotient = previous == nullptr ? nullptr : previous->as<expr::Divide>();
    // The braces of the fraction already enclose both parts, so level 0 is asked for and no
    // brackets are added.
    return {"\\frac{" +
                format_marked_latex(*quotient->numerator,
                                    previous_quotient == nullptr ? nullptr : &previous_quotient->numerator.get(), 0) +
                "}{" +
                format_marked_latex(*quotient->denominator,
                                    previous_quotient == nullptr ? nullptr : &previous_quotient->denominator.get(), 0) +
                "}",
            3};
  }
  if (const auto* power = expression.as<expr::IntegerPower>()) {
    const auto* previous_power = previous == nullptr ? nullptr : previous->as<expr::IntegerPower>();
    // The earlier power is used for the base alone; the exponent is written without a mark.
    return {format_marked_latex(*power->base, previous_power == nullptr ? nullptr : &previous_power->base.get(), 5) +
                "^{" + std::to_string(power->exponent) + "}",
            4};
  }
  // Other kinds of node go to the general LaTeX writer, which is not given the earlier expression,
  // so nothing inside them is marked.
  return {expr_to_latex(expression), 4};
}

}  // namespace

// Follows the left edge of the term: the first factor of a product, the numerator of a quotient.
// So -2x and (-x)/2 lead with a minus, while a sum does not, even when its first term is negative.
bool leads_with_minus(const Expr& term) {
  if (const auto* number = term.as<expr::Rational>()) return rational_is_negative(number->value);
  if (term.as<expr::Negate>() != nullptr) return true;
  if (const auto* product = term.as<expr::Multiply>()) {
    return !product->factors.empty() && leads_with_minus(product->factors.front());
  }
  if (const auto* quotient = term.as<expr::Divide>()) return leads_with_minus(*quotient->numerator);
  return false;
}

// Takes off one minus, found along the same path that leads_with_minus follows, and returns a term
// without one unchanged. One call turns -(-x) into -x, not into x.
Expr strip_leading_minus(const Expr& term) {
  if (const auto* number = term.as<expr::Rational>()) {
    if (rational_is_negative(number->value)) return expr_from_rational(rational_negate(number->value));
    return term;
  }
  if (const auto* negation = term.as<expr::Negate>()) return *negation->value;
  if (const auto* product = term.as<expr::Multiply>()) {
    if (product->factors.empty() || !leads_with_minus(product->factors.front())) return term;
    Expr first = strip_leading_minus(product->factors.front());
    std::vector<Expr> rest(product->factors.begin() + 1, product->factors.end());
    const std::optional<BoundedRational> first_value = evaluate_constant_expr(first);
    // A first factor of -1 has become 1 and is dropped, so (-1)·x gives x. When it is the sole
    // factor it stays, since the product would otherwise be empty.
    if (first_value && rational_is_one(*first_value) && !rest.empty()) return flatten_product_factors(std::move(rest));
    rest.insert(rest.begin(), std::move(first));
    return flatten_product_factors(std::move(rest));
  }
  if (const auto* quotient = term.as<expr::Divide>()) {
    if (!leads_with_minus(*quotient->numerator)) return term;
    return expr::Divide{strip_leading_minus(*quotient->numerator), *quotient->denominator};
  }
  return term;
}

// Moves a minus inside the term to the outside, so that -3 held as a number becomes the negation
// of 3. Code that looks for a negation then finds the sign whichever way the term was built.
Expr term_sign_normal_form(const Expr& term) {
  if (!leads_with_minus(term) || term.as<expr::Negate>() != nullptr) return term;
  Expr magnitude = strip_leading_minus(term);
  // A magnitude that is itself a negation cancels with the minus just taken off, so the term it
  // holds is the answer.
  if (const auto* negation = magnitude.as<expr::Negate>()) return Expr(*negation->value);
  return expr::Negate{std::move(magnitude)};
}

// Keeps a side from being an empty list: a side from which everything has gone is written as 0.
std::vector<Expr> terms_or_zero(std::vector<Expr> terms) {
  if (terms.empty()) terms.push_back(make_integer(0));
  return terms;
}

// Multiplies one term by a number and simplifies it on the way. The kinds are tried in order:
// negation, quotient, term in x, plain number. A term that fits none of them, or arithmetic that
// fails, gives no answer.
std::optional<Expr> scale_term(const Expr& term, const BoundedRational& factor) {
  if (const auto* negation = term.as<expr::Negate>()) {
    std::optional<Expr> inside = scale_term(*negation->value, factor);
    if (!inside) return std::nullopt;
    // If the scaled inside comes back as a negation, the two minus signs cancel and no double
    // negation is built.
    if (const auto* double_negation = inside->as<expr::Negate>()) return Expr(*double_negation->value);
    return Expr(expr::Negate{std::move(*inside)});
  }
  if (const auto* quotient = term.as<expr::Divide>()) {
    const std::optional<BoundedRational> denominator = evaluate_constant_expr(*quotient->denominator);
    if (!denominator) return std::nullopt;
    // The factor is divided by the denominator before it meets the numerator, so the fraction goes
    // at once: x/2 times 6 has k = 3 and becomes 3x.
    MathOutcome<BoundedRational> k = rational_divide(factor, *denominator);
    if (!k) return std::nullopt;
    // A sum on top stays a bracket and is not multiplied out: (x+1)/2 times 6 gives 3(x+1). Times
    // 2, k is 1 and the sum is returned without a factor.
    if (quotient->numerator->as<expr::Add>() != nullptr) {
      if (rational_is_one(*k)) return Expr(*quotient->numerator);
      return flatten_product_factors({expr_from_rational(*k), *quotient->numerator});
    }
    return scale_expr(*k, *quotient->numerator, kWorkingUnknownId);
  }
  if (expr_mentions_symbol(term, kWorkingUnknownId)) {
    const std::optional<LetterMonomial> monomial = expr_as_monomial(term, kWorkingUnknownId);
    if (!monomial) return std::nullopt;
    MathOutcome<BoundedRational> coefficient = rational_multiply(monomial->coefficient, factor);
    if (!coefficient) return std::nullopt;
    return expr_from_monomial(*coefficient, monomial->power, kWorkingUnknownId);
  }
  // What is left has no x, so it is evaluated and replaced by one number, 3 times 1/2 giving 3/2.
  const std::optional<BoundedRational> value = evaluate_constant_expr(term);
  if (!value) return std::nullopt;
  MathOutcome<BoundedRational> scaled = rational_multiply(*value, factor);
  if (!scaled) return std::nullopt;
  return expr_from_rational(*scaled);
}

// Opens the bracket of one term into a list of terms, for a negated sum, a number times a sum, or
// the negation of such a product. For -(2(x+1)) the inner call gives 2x and 2, which are then
// negated to -2x and -2.
std::optional<std::vector<Expr>> expand_bracket_term(const Expr& term) {
  if (const auto* negation = term.as<expr::Negate>()) {
    std::vector<Expr> inside;
    // A sum directly under the minus is taken here because the recursive call answers nothing for
    // a bare sum.
    if (const auto* sum = negation->value->as<expr::Add>()) {
      inside = sum->terms;
    } else {
      std::optional<std::vector<Expr>> expanded = expand_bracket_term(*negation->value);
      if (!expanded) return std::nullopt;
      inside = std::move(*expanded);
    }
    std::vector<Expr> negated;
    negated.reserve(inside.size());
    for (const Expr& inner : inside) negated.push_back(negate_term(inner));
    return negated;
  }
  const auto* product = term.as<expr::Multiply>();
  if (product == nullptr) return std::nullopt;
  // The first sum among the factors is the one opened, and the others together must have a
  // constant value. So (x+1)(x+2) is refused, since x+2 is no constant.
  const auto bracket = std::find_if(product->factors.begin(), product->factors.end(),
                                    [](const Expr& factor) { return factor.as<expr::Add>() != nullptr; });
  if (bracket == product->factors.end()) return std::nullopt;
  std::vector<Expr> others;
  for (auto it = product->factors.begin(); it != product->factors.end(); ++it) {
    if (it != bracket) others.push_back(*it);
  }
  const std::optional<BoundedRational> multiplier = evaluate_constant_expr(flatten_product_factors(std::move(others)));
  if (!multiplier) return std::nullopt;
  std::vector<Expr> expanded;
  for (const Expr& inner : bracket->as<expr::Add>()->terms) {
    expanded.push_back(scale_expr(*multiplier, inner, kWorkingUnknownId));
  }
  return expanded;
}

// Merges terms with the same power of x and gives up on the whole list as soon as one term is not
// a monomial in x. For x, 2 and 3x the result is 4x and 2.
std::optional<std::vector<Expr>> collect_like_terms_in_x(const std::vector<Expr>& terms) {
  std::vector<LetterMonomial> entries;
  for (const Expr& term : terms) {
    std::optional<LetterMonomial> monomial = expr_as_monomial(term, kWorkingUnknownId);
    if (!monomial) return std::nullopt;
    // Entries hold at most one coefficient per power, so the first match is the sole one and a
    // linear search is enough.
    const auto same_power = std::find_if(entries.begin(), entries.end(),
                                         [&](const LetterMonomial& entry) { return entry.power == monomial->power; });
    if (same_power == entries.end()) {
      entries.push_back(std::move(*monomial));
      continue;
    }
    MathOutcome<BoundedRational> sum = rational_add(same_power->coefficient, monomial->coefficient);
    if (!sum) return std::nullopt;
    same_power->coefficient = std::move(*sum);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const LetterMonomial& a, const LetterMonomial& b) { return a.power > b.power; });
  // terms_or_zero covers the case in which no term is left, as for 3x-3x, so the result is not an
  // empty list.
  return terms_or_zero(nonzero_x_terms_to_exprs(std::move(entries)));
}

// Tells whether a term of the first list stands in the second with the opposite sign, as 3 before
// and -3 after. Both are brought to the same sign form first, because a minus can be held in a
// number, a factor or a negation.
bool has_crossed_term(const std::vector<Expr>& before, const std::vector<Expr>& after) {
  for (const Expr& a : before) {
    const Expr crossed = normalize_expr_signs(negate_term(a));
    for (const Expr& b : after) {
      if (normalize_expr_signs(b) == crossed) return true;
    }
  }
  return false;
}

// Looks for a sum under negations, products and powers. It does not go into quotients, so (x+1)/2
// counts as having no bracket.
bool term_has_bracket(const Expr& term) {
  if (term.as<expr::Add>() != nullptr) return true;
  if (const auto* negation = term.as<expr::Negate>()) return term_has_bracket(*negation->value);
  if (const auto* product = term.as<expr::Multiply>()) {
    return std::any_of(product->factors.begin(), product->factors.end(), term_has_bracket);
  }
  if (const auto* power = term.as<expr::IntegerPower>()) return term_has_bracket(*power->base);
  return false;
}

// Answers for a side that is already one number-valued term. A side of two terms such as 2+3 gives
// none, although its value is constant.
std::optional<BoundedRational> side_constant_value(const std::vector<Expr>& terms) {
  if (terms.size() != 1 || expr_mentions_symbol(terms.front(), kWorkingUnknownId)) return std::nullopt;
  return evaluate_constant_expr(terms.front());
}

// Takes an existing minus off before it would add one, so negating -2x gives 2x and no double
// negation.
Expr negate_term(const Expr& term) {
  if (leads_with_minus(term)) return strip_leading_minus(term);
  return expr::Negate{term};
}

std::optional<Polynomial> subtract_polynomials(const Polynomial& p, const Polynomial& q) {
  ComputationBudget budget = start_computation_budget();
  MathOutcome<Polynomial> difference = polynomial_add(p, polynomial_negate(q), budget);
  if (!difference) return std::nullopt;
  return std::move(*difference);
}

// The zero polynomial has no terms, so this is true for it, while some_coefficient_negative is
// false for it.
bool every_coefficient_negative(const Polynomial& polynomial) {
  return std::all_of(polynomial.terms().begin(), polynomial.terms().end(),
                     [](const auto& term) { return rational_is_negative(term.second); });
}

bool some_coefficient_negative(const Polynomial& polynomial) {
  return std::any_of(polynomial.terms().begin(), polynomial.terms().end(),
                     [](const auto& term) { return rational_is_negative(term.second); });
}

// Rebuilds the tree with x replaced and leaves other letters alone. The replacement goes in as a
// node of its own, so putting -3 into x^2 gives the square of -3 and not the negation of 3^2.
Expr substitute_unknown_x(const Expr& expression, const Expr& replacement) {
  return std::visit(
      [&](const auto& v) -> Expr {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, expr::Symbol>) {
          return v.id == kWorkingUnknownId ? replacement : Expr(v);
        } else if constexpr (std::is_same_v<V, expr::Negate>) {
          return expr::Negate{substitute_unknown_x(*v.value, replacement)};
        } else if constexpr (std::is_same_v<V, expr::Add> || std::is_same_v<V, expr::Multiply>) {
          // Sums and products differ here only in the name of their list, so this picks the list
          // and one loop rebuilds both.
          const std::vector<Expr>& parts = [&]() -> const std::vector<Expr>& {
            if constexpr (std::is_same_v<V, expr::Add>) {
              return v.terms;
            } else {
              return v.factors;
            }
          }();
          std::vector<Expr> rebuilt;
          rebuilt.reserve(parts.size());
          for (const Expr& part : parts) rebuilt.push_back(substitute_unknown_x(part, replacement));
          return V{std::move(rebuilt)};
        } else if constexpr (std::is_same_v<V, expr::Divide>) {
          return expr::Divide{substitute_unknown_x(*v.numerator, replacement),
                              substitute_unknown_x(*v.denominator, replacement)};
        } else if constexpr (std::is_same_v<V, expr::IntegerPower>) {
          return expr::IntegerPower{substitute_unknown_x(*v.base, replacement), v.exponent};
        } else {
          // Kinds not listed above are copied as they stand. A new kind that holds expressions
          // needs its own branch, or x inside it would stay.
          return v;
        }
      },
      expression.variant());
}

// Gives the exact polynomial value by way of a rational form. A form with a surd or with a letter
// left in its denominator, such as 1/x, has no answer, and neither has one whose computation fails
// or runs out of budget.
std::optional<Polynomial> evaluate_expr_value(const Expr& expression) {
  ComputationBudget budget = start_computation_budget();
  MathOutcome<RationalForm> form = expr_to_rational_form(expression, budget);
  if (!form) return std::nullopt;
  if (rational_form_mentions_surd(*form)) return std::nullopt;
  const std::optional<BoundedRational> denominator = polynomial_constant_value(form->denominator);
  if (!denominator) return std::nullopt;
  MathOutcome<BoundedRational> reciprocal = rational_divide(rational_one(), *denominator);
  if (!reciprocal) return std::nullopt;
  // A form is kept monic, so a constant denominator is 1: the numerator is
  // the value, its product by 1 charged as polynomial_scale would charge it.
  if (rational_is_one(*reciprocal) && product_by_one_is_itself(form->numerator)) {
    if (!charge_product_by_one(form->numerator, budget)) return std::nullopt;
    return std::move(form->numerator);
  }
  MathOutcome<Polynomial> value = polynomial_scale(form->numerator, *reciprocal, budget);
  if (!value) return std::nullopt;
  return std::move(*value);
}

// Puts a number in for x and evaluates the sum: 2x and 1 at x = 3 give 7. There is no answer when
// the value cannot be computed or is not constant afterwards.
std::optional<BoundedRational> evaluate_terms_at(const std::vector<Expr>& terms, const BoundedRational& x) {
  const Expr substituted = substitute_unknown_x(flatten_sum_terms(terms), expr_from_rational(x));
  const std::optional<Polynomial> value = evaluate_expr_value(substituted);
  if (!value) return std::nullopt;
  return polynomial_constant_value(*value);
}

std::string format_side_text(const std::vector<Expr>& terms) { return format_expr_text(flatten_sum_terms(terms), 0); }

// Accepts a single "eq" relation with no letter but x; a line without letters passes too. Anything
// else gives none, which the functions that work in x alone rely on.
std::optional<WorkingLine> read_working_line(std::string_view text) {
  MathOutcome<ScalarReading> reading = read_scalar_item(text, "s");
  if (!reading) return std::nullopt;
  const auto* relation = std::get_if<item::Relation>(&reading->item);
  if (relation == nullptr || relation->op != "eq") return std::nullopt;
  std::set<std::string> symbols;
  collect_expr_symbols(relation->left, symbols);
  collect_expr_symbols(relation->right, symbols);
  for (const std::string& symbol : symbols) {
    if (symbol != kWorkingUnknownId) return std::nullopt;
  }
  const auto side_terms = [](const Expr& side) {
    // Flattening comes first so that nested sums fall apart into separate terms. Each term then
    // gets its sign form, so a minus at its front is held as a negation.
    std::vector<Expr> terms = collect_sum_terms(flatten_expr(side));
    for (Expr& term : terms) term = term_sign_normal_form(term);
    return terms;
  };
  return WorkingLine{side_terms(relation->left), side_terms(relation->right)};
}

// The sign is written in front of the whole fraction, so -3/4 becomes -\frac{3}{4}, with the minus
// outside the numerator. Whole numbers are written without a fraction.
std::string format_rational_text(const BoundedRational& value) {
  const BoundedRational magnitude = rational_abs(value);
  std::string body = is_integer_rational(magnitude)
                         ? magnitude.numerator().get_str()
                         : "\\frac{" + magnitude.numerator().get_str() + "}{" + magnitude.denominator().get_str() + "}";
  return rational_is_negative(value) ? "-" + body : body;
}

// Adds brackets when the node holds together less tightly than its place asks: the sum x+1 has
// level 1 and as a factor is asked for 3, so it is bracketed. A null previous means that nothing
// is marked.
std::string format_marked_latex(const Expr& expression, const Expr* previous, std::uint8_t level) {
  MarkedLatex written = line_terms_marked_node(expression, previous);
  if (written.level < level) return "\\left(" + written.text + "\\right)";
  return std::move(written.text);
}

std::string format_side_latex(const std::vector<Expr>& terms, const std::vector<Expr>* previous) {
  const Expr side = flatten_sum_terms(terms);
  if (previous == nullptr) return format_marked_latex(side, nullptr, 0);
  // Both sides are joined in the same way, so that their terms stand at matching positions when
  // they are compared.
  const Expr previous_side = flatten_sum_terms(*previous);
  return format_marked_latex(side, &previous_side, 0);
}

std::string format_line_latex(const WorkingLine& line, const WorkingLine* previous) {
  return format_side_latex(line.left, previous == nullptr ? nullptr : &previous->left) + " = " +
         format_side_latex(line.right, previous == nullptr ? nullptr : &previous->right);
}

MoveAmountTexts move_amount_texts(const Expr& amount) {
  return {format_expr_text(amount, 0), format_marked_latex(amount, nullptr, 0)};
}

// Both sides must have an exact value; if one has none, there is no pair.
std::optional<std::pair<Polynomial, Polynomial>> line_polynomials(const WorkingLine& line) {
  std::optional<Polynomial> left = evaluate_expr_value(flatten_sum_terms(line.left));
  if (!left) return std::nullopt;
  std::optional<Polynomial> right = evaluate_expr_value(flatten_sum_terms(line.right));
  if (!right) return std::nullopt;
  return std::pair{std::move(*left), std::move(*right)};
}

std::optional<Polynomial> polynomial_scale_checked(const Polynomial& polynomial, const BoundedRational& factor) {
  ComputationBudget budget = start_computation_budget();
  MathOutcome<Polynomial> scaled = polynomial_scale(polynomial, factor, budget);
  if (!scaled) return std::nullopt;
  return std::move(*scaled);
}

// The power is the total of a monomial's exponents and is always written on x. The polynomial must
// therefore hold no other letter: x^2·y would come out as x^3.
Expr polynomial_to_x_expr(const Polynomial& polynomial) {
  std::vector<LetterMonomial> entries;
  for (const auto& [monomial, coefficient] : polynomial.terms()) {
    std::int32_t degree = 0;
    for (const MonomialFactor& factor : monomial) degree += factor.exponent;
    entries.push_back({coefficient, degree});
  }
  // Highest power first, so the side reads as 2x^2 + 3x + 1 whatever order the polynomial stores
  // its terms in.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const LetterMonomial& a, const LetterMonomial& b) { return a.power > b.power; });
  return flatten_sum_terms(x_terms_to_exprs(std::move(entries)));
}

// Counts terms and not brackets: (x+1)(x+3) adds one to the total, not two.
std::size_t count_bracket_terms(const WorkingLine& line) {
  const auto count = [](const std::vector<Expr>& terms) {
    return static_cast<std::size_t>(std::count_if(terms.begin(), terms.end(), term_has_bracket));
  };
  return count(line.left) + count(line.right);
}

std::string format_terms_equation_text(const WorkingLine& line) {
  std::string text = format_side_text(line.left);
  text += '=';
  text += format_side_text(line.right);
  return text;
}

// Equations count as the same when their plain texts agree, and all such entries are removed. The
// sides are not swapped for this, so 4=2x stays when 2x=4 is removed.
void remove_equations_with_text(std::vector<WorkingLine>& equations, const WorkingLine& equation) {
  const std::string text = format_terms_equation_text(equation);
  std::erase_if(equations, [&text](const WorkingLine& other) { return format_terms_equation_text(other) == text; });
}

}  // namespace kelvra::core
