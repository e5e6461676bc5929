#include "core/working/solve_path.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/expression/expression_builders.h"
#include "core/slips/scaling.h"
#include "core/working/line_moves.h"
#include "core/working/move_classification.h"
#include "core/working/worked_lines.h"

namespace kelvra::core {
namespace {

// At most two candidates are ever tried for one line.
struct SolvePathCandidates {
  LineMove moves[2];
  std::size_t count = 0;
};

bool solve_path_mentions_x(const Expr& term) { return expr_mentions_symbol(term, kWorkingUnknownId); }

bool solve_path_side_mentions_x(const std::vector<Expr>& terms) {
  return std::any_of(terms.begin(), terms.end(), solve_path_mentions_x);
}

bool solve_path_line_mentions_x(const WorkingLine& line) {
  return solve_path_side_mentions_x(line.left) || solve_path_side_mentions_x(line.right);
}

bool solve_path_has_constant_divisor(const WorkingLine& line) {
  std::vector<BoundedRational> divisors;
  for (const std::vector<Expr>* side : {&line.left, &line.right}) {
    for (const Expr& term : *side) {
      collect_constant_divisors(term, divisors);
      if (!divisors.empty()) return true;
    }
  }
  return false;
}

bool solve_path_has_bracket(const WorkingLine& line) {
  return std::any_of(line.left.begin(), line.left.end(), term_has_bracket) ||
         std::any_of(line.right.begin(), line.right.end(), term_has_bracket);
}

// The school order read off the line's shape: fractions, brackets, x-terms
// to the left, numbers to the right, then collect and divide.
SolvePathCandidates solve_path_candidates(const WorkingLine& line) {
  if (solve_path_has_constant_divisor(line)) return {{{kMoveClearDivisors, 0}}, 1};
  if (solve_path_has_bracket(line)) return {{{kMoveMultiplyBrackets, 0}, {kMoveExpandBrackets, 0}}, 2};
  const bool left_x = solve_path_side_mentions_x(line.left);
  const bool right_x = solve_path_side_mentions_x(line.right);
  if (left_x && right_x) return {{{kMoveXTermsLeft, 0}}, 1};
  if (right_x) return {{{kMoveSwapSides, 0}}, 1};
  const bool left_constant = !std::all_of(line.left.begin(), line.left.end(), solve_path_mentions_x);
  if (left_x && left_constant) return {{{kMoveConstantsRight, 0}}, 1};
  return {{{kMoveCollectLikeTerms, 0}, {kMoveDivideByCoefficient, 0}}, 2};
}

// x = c with c written as the division by the coefficient writes it. Such a
// line is where the path ends: a fraction c is itself a constant divisor,
// and clearing it would only lead back to the line before (x = 1/3 to
// 3x = 1 and again) until the move limit.
bool solve_path_x_alone(const WorkingLine& line) {
  const std::optional<BoundedRational> c = solved_line_value(line);
  return c && line.right.front() == expr_from_rational(*c);
}

// The line after `line` on its solve path, with its plain text; none when
// x stands alone, no candidate applies or the move leaves the text as it
// was.
std::optional<std::pair<WorkingLine, std::string>> solve_path_step(const WorkingLine& line,
                                                                   const std::string& line_text) {
  if (solve_path_x_alone(line)) return std::nullopt;
  const SolvePathCandidates candidates = solve_path_candidates(line);
  for (std::size_t i = 0; i < candidates.count; ++i) {
    std::optional<WorkingLine> next = apply_line_move(candidates.moves[i].kind, candidates.moves[i].argument, line);
    if (!next) continue;
    std::string next_text = format_terms_equation_text(*next);
    if (next_text == line_text) return std::nullopt;
    return std::pair{std::move(*next), std::move(next_text)};
  }
  return std::nullopt;
}

}  // namespace

std::vector<WorkingLine> solve_path(const WorkingLine& line) {
  std::vector<WorkingLine> path{line};
  std::string text = format_terms_equation_text(line);
  while (path.size() <= kSolvePathMoveLimit) {
    std::optional<std::pair<WorkingLine, std::string>> step = solve_path_step(path.back(), text);
    if (!step) break;
    text = std::move(step->second);
    path.push_back(std::move(step->first));
  }
  return path;
}

BookOutcome<std::vector<WorkingLine>> run_move_recipe(const MoveRecipe& recipe, const WorkingLine& first) {
  std::vector<WorkingLine> lines{first};
  lines.reserve(recipe.size() + 1);
  for (const LineMove& move : recipe) {
    std::optional<WorkingLine> next = apply_line_move(move.kind, move.argument, lines.back());
    if (!next) {
      return std::unexpected(solve_path_line_mentions_x(lines.back()) ? RefusalReason::NoRecipe
                                                                      : RefusalReason::NoSingleSolution);
    }
    // x gone from both sides after anything but the division: the equation
    // holds for every x or for none.
    if (move.kind != kMoveDivideByCoefficient && !solve_path_line_mentions_x(*next)) {
      return std::unexpected(RefusalReason::NoSingleSolution);
    }
    lines.push_back(std::move(*next));
  }
  return lines;
}

std::optional<WorkedLine> next_working_line(std::string_view text) {
  const std::optional<WorkingLine> line = read_working_line(text);
  if (!line) return std::nullopt;
  // Only the first move of the path is shown, so only that one is made.
  std::optional<std::pair<WorkingLine, std::string>> step = solve_path_step(*line, format_terms_equation_text(*line));
  if (!step) return std::nullopt;
  std::optional<WorkingMove> moved = classify_working_move(*line, step->first);
  return WorkedLine{std::move(step->second), format_line_latex(step->first, nullptr), std::move(moved)};
}

}  // namespace kelvra::core
