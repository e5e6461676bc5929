#include "app/marking/function_lines.h"

#include <algorithm>
#include <utility>

#include "app/json/marking_json.h"
#include "app/reading/line_patterns.h"
#include "app/reading/written_lines.h"
#include "core/drawing/answer_texts.h"
#include "core/drawing/curve_fits.h"
#include "core/expr.h"
#include "core/json/codec.h"
#include "core/parser/item_reader.h"
#include "core/rational.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kFunctionLineAnd = "∧";
constexpr std::string_view kFunctionLineOr = "∨";

std::size_t count_equal_signs(std::string_view text) { return static_cast<std::size_t>(std::ranges::count(text, '=')); }

bool reads_with_letter_y(std::string_view text) {
  auto reading = core::read_scalar_item(text, "s");
  if (!reading) return false;
  return std::ranges::any_of(
      reading->symbols, [](const core::ScalarSymbol& symbol) { return core::symbol_display_name(symbol.id) == "y"; });
}

// The latest line of the most recent thread with a relation that passes
// `accept`.
template <typename Accept>
std::optional<PlaneEquationLine> latest_thread_line(const std::vector<WrittenLine>& lines,
                                                    const std::vector<WorkingThread>& threads,
                                                    const std::vector<std::size_t>& recent_threads, Accept accept) {
  for (auto it = recent_threads.rbegin(); it != recent_threads.rend(); ++it) {
    if (*it >= threads.size()) continue;
    const WorkingThread& thread = threads[*it];
    if (!thread.relation || thread.latest_line >= lines.size()) continue;
    if (!accept(lines[thread.latest_line].text)) continue;
    return PlaneEquationLine{thread.latest_line, thread.latest_item, thread.opening_line};
  }
  return std::nullopt;
}

}  // namespace

bool uses_only_x_and_y(std::string_view text, const core::Notation& notation) {
  auto reading = core::read_scalar_item(written_line_to_expression(text, notation), "s");
  if (!reading || reading->symbols.empty()) return false;
  return std::ranges::all_of(reading->symbols, [](const core::ScalarSymbol& symbol) {
    const std::string_view name = core::symbol_display_name(symbol.id);
    return name == "x" || name == "y";
  });
}

bool is_plane_equation_line(std::string_view text, const core::Notation& notation) {
  if (count_equal_signs(text) != 1) return false;
  // The letter y is read only where it is written: a line without one is
  // no equation in x and y, and need not be read to tell.
  if (text.find('y') == std::string_view::npos) return false;
  if (inequality_pattern_matches(text)) return false;
  if (text.find(kFunctionLineAnd) != std::string_view::npos || text.find(kFunctionLineOr) != std::string_view::npos) {
    return false;
  }
  return uses_only_x_and_y(text, notation) && reads_with_letter_y(text);
}

std::optional<PlaneEquationLine> latest_plane_equation_line(const std::vector<WrittenLine>& lines,
                                                            const std::vector<WorkingThread>& threads,
                                                            const std::vector<std::size_t>& recent_threads,
                                                            const core::Notation& notation) {
  return latest_thread_line(lines, threads, recent_threads, [&](std::string_view text) {
    return uses_only_x_and_y(text, notation) && !read_point_text(text, notation);
  });
}

std::optional<PlaneEquationLine> find_latest_xy_thread(const std::vector<std::size_t>& recent_threads,
                                                       const std::vector<WorkingThread>& threads,
                                                       const std::vector<WrittenLine>& lines,
                                                       const core::Notation& notation) {
  return latest_thread_line(lines, threads, recent_threads,
                            [&](std::string_view text) { return uses_only_x_and_y(text, notation); });
}

std::optional<QuadraticInForce> quadratic_in_force(const std::vector<WrittenLine>& lines,
                                                   const std::vector<WorkingThread>& threads,
                                                   const std::vector<std::size_t>& recent_threads,
                                                   const core::Notation& notation,
                                                   const std::optional<std::string>& answer_text) {
  std::string text;
  QuadraticInForce found;
  if (auto line = latest_plane_equation_line(lines, threads, recent_threads, notation)) {
    text = written_line_to_expression(lines[line->latest_line].text, notation);
    found.source = QuadraticFromLine{line->latest_line};
    found.opening_line = line->opening_line;
  } else if (answer_text) {
    text = *answer_text;
    found.source = QuadraticFromAnswer{};
  } else {
    return std::nullopt;
  }
  auto coefficients = core::drawing_fit_quadratic(text);
  if (!coefficients || core::rational_is_zero(coefficients->a)) return std::nullopt;
  found.coefficients = std::move(*coefficients);
  return found;
}

std::optional<VertexFormula> vertex_formula_text(std::string_view line_text,
                                                 const core::QuadraticCoefficients& coefficients) {
  static const re2::RE2 pattern(R"(^\s*([UW])\s*=)");
  std::string letter;
  if (!re2::RE2::PartialMatch(line_text, compiled_line_pattern(pattern, "the pattern of a vertex formula"), &letter)) {
    return std::nullopt;
  }
  const auto text_of = [](const core::BoundedRational& value) { return core::format_fraction_text(value); };
  if (letter == "U") {
    return VertexFormula{"U=-(" + text_of(coefficients.b) + ")/(2·(" + text_of(coefficients.a) + "))", "vertex-x"};
  }
  auto vertex = core::parabola_vertex(coefficients);
  if (!vertex) return std::nullopt;
  const std::string x = text_of(vertex->x);
  return VertexFormula{"W=(" + text_of(coefficients.a) + ")·(" + x + ")^2+(" + text_of(coefficients.b) + ")·(" + x +
                           ")+(" + text_of(coefficients.c) + ")",
                       "vertex-y"};
}

core::JsonBox quadratic_formula_value(std::string_view kind, std::optional<std::uint64_t> line,
                                      const core::QuadraticCoefficients& coefficients) {
  FormulaNote note{core::format_quadratic_text(coefficients), std::string(kind), {}};
  if (line) note.lines.push_back(*line);
  return core::write_json_box(note);
}

bool axis_line_matches(std::string_view expression_text) {
  static const re2::RE2 pattern(R"(^\s*x\s*=\s*[-−]?\d+(?:/\d+)?\s*$)");
  return re2::RE2::FullMatch(expression_text, compiled_line_pattern(pattern, "the pattern of an axis line"));
}

}  // namespace kelvra::app
