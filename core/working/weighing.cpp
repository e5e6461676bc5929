/*
 * Finds x by solving the first equation through solve_path, then puts that value into both sides
 * of each given line and compares the two results as exact rationals.
 */
#include "core/working/weighing.h"

#include "core/steps/line_terms.h"
#include "core/working/solve_path.h"
#include "core/working/worked_lines.h"

namespace kelvra::core {

std::optional<WeighedLine> weigh_line_at(std::string_view text, const BoundedRational& c) {
  const std::optional<WorkingLine> line = read_working_line(text);
  if (!line) return std::nullopt;
  // Each side is evaluated under a budget of its own.
  const std::optional<BoundedRational> left = evaluate_terms_at(line->left, c);
  if (!left) return std::nullopt;
  const std::optional<BoundedRational> right = evaluate_terms_at(line->right, c);
  if (!right) return std::nullopt;
  return WeighedLine{format_rational_text(*left), format_rational_text(*right), *left == *right};
}

std::optional<WeighedWorking> weigh_working(std::string_view first, const std::vector<std::string>& texts) {
  const std::optional<WorkingLine> line = read_working_line(first);
  if (!line) return std::nullopt;
  // back() needs a non-empty path, which holds because solve_path puts the line itself first. A
  // path that ends without x alone, as x+1=x+2 does at 0=1, gives no value to weigh with.
  const std::optional<BoundedRational> c = solved_line_value(solve_path(*line).back());
  if (!c) return std::nullopt;
  WeighedWorking weighed{{}, format_rational_text(*c)};
  weighed.lines.reserve(texts.size());
  for (const std::string& text : texts) {
    std::optional<WeighedLine> weighed_line = weigh_line_at(text, *c);
    // Drops the lines already weighed, so a returned list matches texts one for one.
    if (!weighed_line) return std::nullopt;
    weighed.lines.push_back(std::move(*weighed_line));
  }
  return weighed;
}

}  // namespace kelvra::core
