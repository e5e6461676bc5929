#pragma once

// The displayed records of a working and the check of its answer: the value
// found for x put back into the first equation.

#include <optional>
#include <string>
#include <vector>

#include "core/rational.h"
#include "core/steps/line_terms.h"
#include "core/working/book_records.h"

namespace kelvra::core {

// Every text read as a line of working, in order; "unread" at the first that
// does not read.
BookOutcome<std::vector<WorkingLine>> read_working_texts(const std::vector<std::string>& texts);

// A side with c in place of x, in LaTeX, and what it comes to.
struct SideValueAt {
  std::string latex;
  std::string value_latex;
  friend bool operator==(const SideValueAt&, const SideValueAt&) = default;
};

// The side's terms joined, x replaced by c, worked out exactly; none when
// the result is not a number (a zero denominator, a letter left over).
std::optional<SideValueAt> side_value_at(const BoundedRational& c, const std::vector<Expr>& terms);

// The c of a line that reads x = c: the left side is the one term x, the
// right side one term free of x with an exact value; none for any other
// line.
std::optional<BoundedRational> solved_line_value(const WorkingLine& line);

// The solution line x = c checked against the equation; none when the
// solution line has another shape or a side does not come to a number.
std::optional<SolutionCheck> check_solution_line(const WorkingLine& equation, const WorkingLine& solution);

// One record per line of `working`, in order: its plain text, its LaTeX
// marked against the line at the same position of `earlier` (unmarked
// without one), and the move from the line above.
std::vector<WorkedLine> worked_line_records(const std::vector<WorkingLine>& working,
                                            const std::vector<WorkingLine>* earlier);

// The records of a non-empty working with the check of its last line
// against its first.
WorkedLines work_lines_with_check(const std::vector<WorkingLine>& working, const std::vector<WorkingLine>* earlier);

}  // namespace kelvra::core
