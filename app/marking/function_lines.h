#pragma once

// Work on functions of x, most often parabolas: whether a written line
// defines a function of x (an equation in x and y), the latest such line
// among the threads of working, the quadratic in force with its exact
// coefficients, and the formula texts the marker asks the working's document to
// compare with a line (the vertex coordinates the working names U and W).
// Nothing here touches the working's document. Plain rational texts (3, -3/2)
// are written by core::format_fraction_text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/marking/marker_records.h"
#include "core/json/json_box.h"
#include "core/notation.h"
#include "core/weigh.h"

namespace kelvra::app {

// Whether the text reads with at least one letter, every letter x or y.
bool uses_only_x_and_y(std::string_view text, const core::Notation& notation);

// A function line: one "=", no inequality sign, no "∧" or "∨", only the
// letters x and y, and y among them. y = 2x + 1 is one; x = 3 is not.
bool is_plane_equation_line(std::string_view text, const core::Notation& notation);

// The latest line of a thread that states a function line.
struct PlaneEquationLine {
  std::uint64_t latest_line = 0;
  ItemRef latest_item;
  std::uint64_t opening_line = 0;
};

// Walks the recent threads from the most recent back: the first with a
// relation whose latest line uses only x and y and is no point.
std::optional<PlaneEquationLine> latest_plane_equation_line(const std::vector<WrittenLine>& lines,
                                                            const std::vector<WorkingThread>& threads,
                                                            const std::vector<std::size_t>& recent_threads,
                                                            const core::Notation& notation);

// As above, but a point line is not passed over.
std::optional<PlaneEquationLine> find_latest_xy_thread(const std::vector<std::size_t>& recent_threads,
                                                       const std::vector<WorkingThread>& threads,
                                                       const std::vector<WrittenLine>& lines,
                                                       const core::Notation& notation);

// The quadratic in force comes from a line of the working or, when there is
// none, from the exercise's answer.
struct QuadraticFromLine {
  std::uint64_t line = 0;
};
struct QuadraticFromAnswer {};
using QuadraticSource = std::variant<QuadraticFromLine, QuadraticFromAnswer>;

struct QuadraticInForce {
  QuadraticSource source;
  core::QuadraticCoefficients coefficients;
  // 0 when the source is the answer.
  std::uint64_t opening_line = 0;
};

// The latest function line fitted as a parabola, or the answer text when the
// working has no function line; none when the text is no parabola (a
// straight line included).
std::optional<QuadraticInForce> quadratic_in_force(const std::vector<WrittenLine>& lines,
                                                   const std::vector<WorkingThread>& threads,
                                                   const std::vector<std::size_t>& recent_threads,
                                                   const core::Notation& notation,
                                                   const std::optional<std::string>& answer_text);

struct VertexFormula {
  std::string text;
  std::string kind;  // "vertex-x" or "vertex-y"
};

// For a line "U = ..." the formula -b/(2a) of the vertex's x, for "W = ..."
// the quadratic's value at it, each written with the coefficients; none for
// any other line, and for W when the quadratic has no vertex.
std::optional<VertexFormula> vertex_formula_text(std::string_view line_text,
                                                 const core::QuadraticCoefficients& coefficients);

// The formula record of a line's mark: {"function", "kind", "lines"}.
core::JsonBox quadratic_formula_value(std::string_view kind, std::optional<std::uint64_t> line,
                                      const core::QuadraticCoefficients& coefficients);

// Whether an expression text sets x to a number: x = 3, x = -3/2.
bool axis_line_matches(std::string_view expression_text);

}  // namespace kelvra::app
