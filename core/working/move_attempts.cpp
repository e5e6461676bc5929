/*
 * Plays a move, named by its id, on one line of a working and carries the result on to an answer.
 * The id selects a maker that returns either the two lines of a correct move or the single line of
 * a wrong one. That outcome then decides whether a broken step is looked for, while the solving,
 * the check and the line records are the same for both.
 */
#include "core/working/move_attempts.h"

#include <utility>

#include "core/expression/expression_builders.h"
#include "core/rational.h"
#include "core/steps/line_terms.h"
#include "core/working/broken_steps.h"
#include "core/working/line_moves.h"
#include "core/working/solve_path.h"
#include "core/working/worked_lines.h"

namespace kelvra::core {
namespace {

// A maker that succeeds puts in at least one line, which the caller relies on when it takes the
// front and the back.
struct MadeLines {
  std::vector<WorkingLine> lines;
  bool right = false;
};

// A correct move: the amount taken from both sides, then like terms
// collected.
std::optional<MadeLines> taken_from_both_sides(const WorkingLine& line, std::uint8_t kind) {
  // Argument 2 writes the amount on both sides, so 2x+3=x+7 first shows 2x+3-3=x+7-3 before
  // anything is collected.
  std::optional<WorkingLine> taken = apply_line_move(kind, 2, line);
  if (!taken) return std::nullopt;
  std::optional<WorkingLine> collected = apply_line_move(kMoveCollectLikeTerms, 0, *taken);
  if (!collected) return std::nullopt;
  return MadeLines{{std::move(*taken), std::move(*collected)}, true};
}

// The one number of the left side carried to the right with its sign kept.
std::optional<MadeLines> number_kept_sign(const WorkingLine& line) {
  auto [x_terms, numbers] = partition_terms_by_symbol(line.left, kWorkingUnknownId);
  if (numbers.size() != 1) return std::nullopt;
  WorkingLine made{std::move(x_terms), line.right};
  // Pushed without negation, which is the mistake being shown: 2x+3=7 becomes 2x=7+3.
  made.right.push_back(std::move(numbers.front()));
  return MadeLines{{std::move(made)}, false};
}

// The one x-term of the right side carried to the left with its sign kept.
std::optional<MadeLines> x_term_kept_sign(const WorkingLine& line) {
  auto [x_terms, numbers] = partition_terms_by_symbol(line.right, kWorkingUnknownId);
  if (x_terms.size() != 1) return std::nullopt;
  // If the x-term was all the right side had, a zero takes its place: 2x+3=x becomes 2x+3+x=0.
  WorkingLine made{line.left, terms_or_zero(std::move(numbers))};
  made.left.push_back(std::move(x_terms.front()));
  return MadeLines{{std::move(made)}, false};
}

// a·x + b = v with only the x-term and the right side divided by a.
std::optional<MadeLines> divided_x_term_only(const WorkingLine& line) {
  if (line.left.size() != 2 || line.right.size() != 1) return std::nullopt;
  const std::optional<LetterMonomial> monomial = expr_as_monomial(line.left.front(), kWorkingUnknownId);
  const std::optional<BoundedRational> value = evaluate_constant_expr(line.right.front());
  if (!monomial || !value) return std::nullopt;
  auto quotient = rational_divide(*value, monomial->coefficient);
  if (!quotient) return std::nullopt;
  // The second left term is copied undivided, so 2x+3=7 becomes x+3=7/2.
  WorkingLine made{{make_symbol(std::string(kWorkingUnknownId)), line.left[1]}, {expr_from_rational(*quotient)}};
  return MadeLines{{std::move(made)}, false};
}

std::optional<MadeLines> make_offered_move(const WorkingLine& line, std::string_view id) {
  if (id == "numbers-right") return taken_from_both_sides(line, kMoveConstantsRight);
  if (id == "x-left") return taken_from_both_sides(line, kMoveXTermsLeft);
  if (id == "keep-sign") return number_kept_sign(line);
  if (id == "x-keep-sign") return x_term_kept_sign(line);
  if (id == "divide-one") return divided_x_term_only(line);
  return std::nullopt;
}

}  // namespace

BookOutcome<AttemptResult> attempt_working_move(const std::vector<std::string>& texts, std::size_t at,
                                                std::string_view id) {
  const auto given = read_working_texts(texts);
  if (!given) return std::unexpected(given.error());
  // This must come before the indexing below; as the index is unsigned, the upper bound is the
  // only one to test.
  if (at >= given->size()) return std::unexpected(RefusalReason::NoNumber);
  const WorkingLine& start = (*given)[at];
  std::optional<MadeLines> made = make_offered_move(start, id);
  if (!made) return std::unexpected(RefusalReason::NoRecipe);

  AttemptResult result;
  result.right = made->right;
  // The made line is formatted here while it is still whole, since the steps below move lines out
  // of the list.
  if (!made->right) {
    result.broken =
        find_broken_step(format_terms_equation_text(start), format_terms_equation_text(made->lines.front()));
  }
  // The working goes on from the move's last line to the answer.
  std::vector<WorkingLine> working{start};
  // The last made line is held back because it is the one handed to solve_path. Adding 1 to the
  // index avoids subtracting from an unsigned size.
  for (std::size_t i = 0; i + 1 < made->lines.size(); ++i) working.push_back(std::move(made->lines[i]));
  for (WorkingLine& line : solve_path(made->lines.back())) working.push_back(std::move(line));
  // The answer is tested against the first line given, not the chosen one, so it is measured by
  // the equation the working began with.
  result.check = check_solution_line(given->front(), working.back());
  result.lines = worked_line_records(working, nullptr);
  return result;
}

}  // namespace kelvra::core
