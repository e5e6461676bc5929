/*
 * Turns lines of working into display records and checks the final answer. A record joins a line's
 * text and LaTeX with the move from the line above. The check takes c from a last line x = c, puts
 * it into both sides of the first line and compares what they come to.
 */
#include "core/working/worked_lines.h"

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/rational_forms/polynomial.h"
#include "core/working/move_classification.h"

namespace kelvra::core {

// The LaTeX is made from the expression after x is replaced but before it is worked out, so 2x+1
// at 2 shows the sum with 2 written in for x, next to the value 5.
std::optional<SideValueAt> side_value_at(const BoundedRational& c, const std::vector<Expr>& terms) {
  const Expr replaced = substitute_unknown_x(flatten_sum_terms(terms), expr_from_rational(c));
  const std::optional<Polynomial> polynomial = evaluate_expr_value(replaced);
  if (!polynomial) return std::nullopt;
  const std::optional<BoundedRational> value = polynomial_constant_value(*polynomial);
  if (!value) return std::nullopt;
  return SideValueAt{format_marked_latex(replaced, nullptr, 0), format_rational_text(*value)};
}

BookOutcome<std::vector<WorkingLine>> read_working_texts(const std::vector<std::string>& texts) {
  std::vector<WorkingLine> lines;
  lines.reserve(texts.size());
  for (const std::string& text : texts) {
    std::optional<WorkingLine> line = read_working_line(text);
    if (!line) return std::unexpected(RefusalReason::Unread);
    lines.push_back(std::move(*line));
  }
  return lines;
}

std::optional<BoundedRational> solved_line_value(const WorkingLine& line) {
  // Makes front() below valid and turns away sums such as x+0=2.
  if (line.left.size() != 1) return std::nullopt;
  const auto* symbol = line.left.front().as<expr::Symbol>();
  // The term has to be the bare symbol, so 2x=4 is not a solved line although its right side is a
  // number.
  if (symbol == nullptr || symbol->id != kWorkingUnknownId) return std::nullopt;
  return side_constant_value(line.right);
}

std::optional<SolutionCheck> check_solution_line(const WorkingLine& equation, const WorkingLine& solution) {
  const std::optional<BoundedRational> c = solved_line_value(solution);
  if (!c) return std::nullopt;
  std::optional<SideValueAt> left = side_value_at(*c, equation.left);
  if (!left) return std::nullopt;
  std::optional<SideValueAt> right = side_value_at(*c, equation.right);
  if (!right) return std::nullopt;
  // The LaTeX of an exact value is unique, so equal texts are equal values.
  const bool holds = left->value_latex == right->value_latex;
  return SolutionCheck{rational_text(*c),
                       format_rational_text(*c),
                       std::move(left->latex),
                       std::move(left->value_latex),
                       std::move(right->latex),
                       std::move(right->value_latex),
                       holds};
}

std::vector<WorkedLine> worked_line_records(const std::vector<WorkingLine>& working,
                                            const std::vector<WorkingLine>* earlier) {
  std::vector<WorkedLine> records;
  records.reserve(working.size());
  for (std::size_t i = 0; i < working.size(); ++i) {
    // earlier may be shorter than working; positions past its end get a null line and therefore no
    // marks.
    const WorkingLine* before = earlier != nullptr && i < earlier->size() ? &(*earlier)[i] : nullptr;
    records.push_back(WorkedLine{format_terms_equation_text(working[i]), format_line_latex(working[i], before),
                                 i == 0 ? std::nullopt : classify_working_move(working[i - 1], working[i])});
  }
  return records;
}

WorkedLines work_lines_with_check(const std::vector<WorkingLine>& working, const std::vector<WorkingLine>* earlier) {
  // front() and back() need at least one line, so an empty working returns no records and no
  // check. With a single line both name that same line.
  if (working.empty()) return {};
  return WorkedLines{worked_line_records(working, earlier), check_solution_line(working.front(), working.back())};
}

}  // namespace kelvra::core
