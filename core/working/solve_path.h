#pragma once

// Finishing an equation in the usual school order (clear fractions, remove
// brackets, x-terms to the left, numbers to the right, collect, divide by
// the coefficient), replaying a list of moves on another first line, and
// the one line that should follow a given line.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/steps/line_terms.h"
#include "core/working/book_records.h"

namespace kelvra::core {

// A solve path makes at most this many moves: school equations of the book
// work take five or six, and a line that keeps changing without reaching x
// alone must still end.
inline constexpr std::size_t kSolvePathMoveLimit = 10;

// The path from `line`: the line itself first, then one line per move made,
// until x stands alone, nothing changes or the move limit is reached.
std::vector<WorkingLine> solve_path(const WorkingLine& line);

// The first line and one line per move of the recipe; "no-recipe" when a
// move does not apply while x remains, "no-single-solution" when x has
// vanished from both sides.
BookOutcome<std::vector<WorkingLine>> run_move_recipe(const MoveRecipe& recipe, const WorkingLine& first);

// The second line of the solve path of the text, with its move; none when
// the text does not read or the path does not move.
std::optional<WorkedLine> next_working_line(std::string_view text);

}  // namespace kelvra::core
