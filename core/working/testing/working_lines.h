#pragma once

// Lines of working as the tests write them (texts read into lines, a failure
// recorded for a text that does not read) and readable failure output for
// the book-work records.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "core/steps/line_terms.h"
#include "core/working/book_records.h"

namespace kelvra::core {

inline void PrintTo(const SolutionCheck& check, std::ostream* out) {
  *out << "{" << check.value << " | " << check.value_latex << " | " << check.left << " = " << check.left_is << " | "
       << check.right << " = " << check.right_is << " | " << (check.holds ? "holds" : "fails") << "}";
}

inline void PrintTo(const WeighedLine& line, std::ostream* out) {
  *out << "{" << line.left << " | " << line.right << " | " << (line.level ? "level" : "not level") << "}";
}

inline void PrintTo(const WeighedWorking& working, std::ostream* out) {
  *out << "x = " << working.solution_latex << ":";
  for (const WeighedLine& line : working.lines) {
    *out << " ";
    PrintTo(line, out);
  }
}

}  // namespace kelvra::core

namespace kelvra::core::testing {

inline WorkingLine working_line(std::string_view text) {
  std::optional<WorkingLine> line = read_working_line(text);
  if (!line) ADD_FAILURE() << "not a line: " << text;
  return line.value_or(WorkingLine{});
}

inline std::vector<WorkingLine> working_lines(std::initializer_list<std::string_view> texts) {
  std::vector<WorkingLine> lines;
  lines.reserve(texts.size());
  for (std::string_view text : texts) lines.push_back(working_line(text));
  return lines;
}

}  // namespace kelvra::core::testing
