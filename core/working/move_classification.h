#pragma once

// Naming the move between two lines of working, exactly: from the
// polynomials of the two lines, never their texts (only the swap test and
// the choice between expanding, collecting and rewriting look at how the
// lines are written); and recognising a written step as one of the line
// moves.

#include <optional>
#include <string>
#include <vector>

#include "core/steps/line_terms.h"
#include "core/working/book_records.h"
#include "core/working/line_moves.h"

namespace kelvra::core {

// The move from `previous` to `next`, with its axioms and amount; none when
// the two lines are not one move apart (or the previous line holds for
// every x, or the arithmetic fails).
std::optional<WorkingMove> classify_working_move(const WorkingLine& previous, const WorkingLine& next);

// One entry per text: none for the first, and for a line where it or the
// line before does not read; else the move from the line before.
std::vector<std::optional<WorkingMove>> annotate_working(const std::vector<std::string>& texts);

// The first of the eighteen candidate moves, tried in a fixed order, that
// turns `previous` into a line with the plain text of `next`; none when no
// candidate does.
std::optional<LineMove> identify_line_move(const WorkingLine& previous, const WorkingLine& next);

}  // namespace kelvra::core
