#include "core/working/broken_steps.h"

#include <string>
#include <utility>

#include "core/expression/expression_builders.h"
#include "core/rational.h"
#include "core/steps/line_terms.h"
#include "core/working/move_classification.h"

namespace kelvra::core {
namespace {

BookSideMove side_move_by(std::string does, const Expr& amount) {
  MoveAmountTexts texts = move_amount_texts(amount);
  return BookSideMove{std::move(does), std::move(texts.text), std::move(texts.latex), std::nullopt};
}

BookSideMove side_move_without_amount(std::string does) {
  return BookSideMove{std::move(does), std::nullopt, std::nullopt, std::nullopt};
}

// The side multiplied or divided as a whole: `after` is k·`before` for the k
// read off the first monomial of `before`. None when it is not, or when the
// side is a constant (a constant can be scaled into any other, so the change
// would not tell a product from a sum).
std::optional<BookSideMove> scaled_side(const Polynomial& before, const Polynomial& after) {
  if (polynomial_constant_value(before)) return std::nullopt;
  const auto& [monomial, first_coefficient] = *before.terms().begin();
  const auto at = after.terms().find(monomial);
  if (at == after.terms().end()) return std::nullopt;
  const MathOutcome<BoundedRational> k = rational_divide(at->second, first_coefficient);
  if (!k) return std::nullopt;
  const std::optional<Polynomial> scaled = polynomial_scale_checked(before, *k);
  if (!scaled || !(*scaled == after)) return std::nullopt;
  if (is_integer_rational(*k)) return side_move_by("multiply", expr_from_rational(*k));
  const MathOutcome<BoundedRational> inverse = rational_divide(rational_one(), *k);
  if (!inverse) return std::nullopt;
  return side_move_by("divide", expr_from_rational(*inverse));
}

// The LaTeX of the first old term whose removal alone makes the change.
std::optional<std::string> removed_term_latex(const std::vector<Expr>& terms, const Polynomial& change) {
  for (const Expr& term : terms) {
    const std::optional<Polynomial> removal = evaluate_expr_value(negate_term(term));
    if (removal && *removal == change) return format_marked_latex(term, nullptr, 0);
  }
  return std::nullopt;
}

bool side_does(const BrokenStep& step, std::string_view does) {
  return step.left.does == does || step.right.does == does;
}

}  // namespace

BookSideMove classify_one_side_change(const Polynomial& before, const Polynomial& after,
                                      const std::vector<Expr>& terms) {
  const std::optional<Polynomial> change = subtract_polynomials(after, before);
  if (!change) return side_move_without_amount("other");
  if (change->is_zero()) return side_move_without_amount("none");
  if (std::optional<BookSideMove> scaled = scaled_side(before, after)) return std::move(*scaled);

  BookSideMove moved;
  if (every_coefficient_negative(*change)) {
    moved = side_move_by("subtract", polynomial_to_x_expr(polynomial_negate(*change)));
  } else if (!some_coefficient_negative(*change)) {
    moved = side_move_by("add", polynomial_to_x_expr(*change));
  } else {
    return side_move_without_amount("other");
  }
  moved.gone = removed_term_latex(terms, *change);
  return moved;
}

std::optional<BrokenStep> find_broken_step(std::string_view above, std::string_view below) {
  const std::optional<WorkingLine> previous = read_working_line(above);
  const std::optional<WorkingLine> next = read_working_line(below);
  if (!previous || !next) return std::nullopt;
  if (classify_working_move(*previous, *next)) return std::nullopt;
  const auto before = line_polynomials(*previous);
  const auto after = line_polynomials(*next);
  if (!before || !after) return std::nullopt;

  BrokenStep step{classify_one_side_change(before->first, after->first, previous->left),
                  classify_one_side_change(before->second, after->second, previous->right), 0};
  // The law to name is the first kind of change either side shows, adding
  // before subtracting before multiplying before dividing.
  if (step.left.does == "other" && step.right.does == "other") return std::nullopt;
  if (side_does(step, "add")) {
    step.axiom = kAxiomAddBoth;
  } else if (side_does(step, "subtract")) {
    step.axiom = kAxiomSubtractBoth;
  } else if (side_does(step, "multiply")) {
    step.axiom = kAxiomMultiplyBoth;
  } else if (side_does(step, "divide")) {
    step.axiom = kAxiomDivideBoth;
  } else {
    return std::nullopt;
  }
  return step;
}

}  // namespace kelvra::core
