/*
 * Copies each text into its own WrittenLine, in the given order, leaving the other fields at their
 * defaults; the lines do not depend on the viewed texts afterwards.
 */
#pragma once

// Plain written lines for the marker's tests: texts only, none joined or
// drawn.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/marking/marker_records.h"

namespace kelvra::app::testing {

template <typename Texts>
std::vector<WrittenLine> written_lines_of(const Texts& texts) {
  std::vector<WrittenLine> lines;
  for (const std::string_view text : texts) {
    WrittenLine line;
    line.text = std::string(text);
    lines.push_back(std::move(line));
  }
  return lines;
}

// A braced list cannot deduce the template's parameter, so it needs this overload.
inline std::vector<WrittenLine> written_lines(std::initializer_list<std::string_view> texts) {
  return written_lines_of(texts);
}
inline std::vector<WrittenLine> written_lines(const std::vector<std::string_view>& texts) {
  return written_lines_of(texts);
}

}  // namespace kelvra::app::testing
