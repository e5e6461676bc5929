#pragma once

// What the walk of a working asks about points, slopes and pairs of lines:
// the slope a line m = … must equal after the two points written last,
// whether a line restates a named point, which threads to try a relation
// against, the system two lines make and how many solutions it has, and
// whether two lines use the same letters or are the same item. All pure:
// none of them touches the working's document, and a text that does not read
// gives none, false or "not a pair".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/marking/marker_records.h"
#include "core/algebra/equation_pair.h"
#include "core/notation.h"

namespace kelvra::app {

// The slope through the two points written last, m=(y2-y1)/(x2-x1), with the
// line indexes of the first and the second point.
struct SlopeFormula {
  std::string text;
  std::uint64_t first_line = 0;
  std::uint64_t second_line = 0;

  friend bool operator==(const SlopeFormula&, const SlopeFormula&) = default;
};

// The slope formula a line m = … is checked against: none unless the line
// begins with "m =" and the last two point lines both read as points.
// Negative coordinates are bracketed, written with "-".
std::optional<SlopeFormula> slope_formula_from_points(std::string_view line_text,
                                                      const std::vector<WrittenLine>& lines,
                                                      const std::vector<std::uint64_t>& point_lines,
                                                      const core::Notation& notation);

// False only when the line reads as a point named `name`; a point written
// again under its name thereby replaces the earlier one in the point lines.
bool line_is_not_named_point(const std::vector<WrittenLine>& lines, const core::Notation& notation,
                             std::string_view name, std::uint64_t line_index);

// The threads to try a relation against: `first` when given (taken as it
// is), then the recent threads from the most recent back, each whose opening
// line holds a relation sign, leaving `skip` out.
std::vector<std::size_t> collect_flagged_threads(std::optional<std::size_t> first,
                                                 const std::vector<std::size_t>& recent_threads,
                                                 std::optional<std::size_t> skip,
                                                 const std::vector<WorkingThread>& threads);

// The two lines' expression texts joined as one system, "A ∧ B".
std::string system_text_of_pair(std::string_view a, std::string_view b, const core::Notation& notation);

// The two equations' expression texts of a line that writes a system on its
// own, its equations parted as the notation parts them (2x + y = 5,
// x − y = 1 or 2x + y = 5 ∧ x − y = 1); none for a point, a check line or a
// line that is not two members joined by "∧".
std::optional<std::pair<std::string, std::string>> system_on_one_line(const WrittenLine& line,
                                                                      const core::Notation& notation);

// How many solutions the system text has; a text that does not read, or
// that the solver fails on, is not a pair.
core::EquationPairSolution classify_system_text(std::string_view text);

// Whether the letters of one text include all the letters of the other. A
// text that does not read has no letters.
bool letter_sets_nested(std::string_view a, std::string_view b);

// Whether both texts read and are the same item, signs normalised.
bool scalar_texts_match(std::string_view a, std::string_view b);

// The one letter of a text that reads with exactly one symbol whose name is
// a single character; none otherwise.
std::optional<std::string> single_letter_of_text(std::string_view text);

// A written in B's letter, 2t + 1 = 5 with x = 2 giving 2x + 1 = 5: none
// unless each text has a single letter, the two differ and B's letter does
// not occur anywhere in A. The letter is replaced where it stands alone or
// repeated (tt), never inside a word such as "cos".
std::optional<std::string> rename_single_letter(std::string_view a, std::string_view b);

// The text when it holds no "∧"; none when it does or when there is none.
std::optional<std::string> text_without_and_sign(const std::optional<std::string>& text);

}  // namespace kelvra::app
