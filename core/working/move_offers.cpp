#include "core/working/move_offers.h"

#include <optional>
#include <string>
#include <utility>

#include "core/expression/expression_builders.h"
#include "core/rational.h"
#include "core/steps/line_terms.h"

namespace kelvra::core {
namespace {

std::string offer_latex(const Expr& term) { return format_marked_latex(term, nullptr, 0); }

// The term's LaTeX without its sign (the number or x-term as a student
// names it), and whether a sign was dropped.
std::pair<std::string, bool> unsigned_latex(const Expr& term) {
  return {offer_latex(strip_leading_minus(term)), leads_with_minus(term)};
}

std::string truth_text(bool value) { return value ? "true" : "false"; }

// The coefficient a of a first left term a·x that dividing only that term
// by a would tempt a student into: a is neither 0 nor ±1, and the other
// left term holds no power of x.
std::optional<BoundedRational> lone_x_coefficient(const WorkingLine& line) {
  if (line.left.size() != 2 || line.right.size() != 1) return std::nullopt;
  const std::optional<LetterMonomial> first = expr_as_monomial(line.left[0], kWorkingUnknownId);
  if (!first || first->power != 1) return std::nullopt;
  const BoundedRational& a = first->coefficient;
  if (rational_is_zero(a) || rational_is_one(rational_abs(a))) return std::nullopt;
  const std::optional<LetterMonomial> second = expr_as_monomial(line.left[1], kWorkingUnknownId);
  if (second && second->power > 0) return std::nullopt;
  return a;
}

}  // namespace

std::vector<WorkingOffer> offer_working_moves(std::string_view text) {
  const std::optional<WorkingLine> line = read_working_line(text);
  if (!line) return {};
  const auto [x_left, numbers_left] = partition_terms_by_symbol(line->left, kWorkingUnknownId);
  const auto [x_right, numbers_right] = partition_terms_by_symbol(line->right, kWorkingUnknownId);
  const bool number_moves = !x_left.empty() && numbers_left.size() == 1;
  const bool x_moves = !x_left.empty() && x_right.size() == 1;

  std::vector<WorkingOffer> offers;
  if (number_moves) {
    // Moving the number across changes its sign: a number that leads with a
    // minus is added to both sides.
    const auto [by, subtracted] = unsigned_latex(negate_term(numbers_left.front()));
    offers.push_back({"numbers-right", true, {{"by", by}, {"adds", truth_text(!subtracted)}}});
  }
  if (x_moves) {
    const auto [by, negative] = unsigned_latex(x_right.front());
    offers.push_back({"x-left", true, {{"by", by}, {"takes", truth_text(!negative)}}});
  }
  if (number_moves) {
    const Expr& number = numbers_left.front();
    offers.push_back({"keep-sign", false, {{"term", unsigned_latex(number).first}, {"signed", offer_latex(number)}}});
  }
  if (x_moves) {
    offers.push_back({"x-keep-sign", false, {{"term", unsigned_latex(x_right.front()).first}}});
  }
  if (const std::optional<BoundedRational> a = lone_x_coefficient(*line)) {
    offers.push_back({"divide-one", false, {{"term", offer_latex(line->left[0])}, {"by", format_rational_text(*a)}}});
  }
  return offers;
}

}  // namespace kelvra::core
