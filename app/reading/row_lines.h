#pragma once

// A row written on the screen, as the marking takes it in: the strokes of
// the row sent for reading, the lines its LaTeX reading holds, and whether
// the row looks finished or the student is still writing it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/page_marking_json.h"

namespace kelvra::app {

// Whether a row's text, trailing white space ignored, is not empty, does not
// end in a sign that asks for more (an operator, a relation, "^", "/", "(",
// ",") and closes every "(", "[" and "{" it opens.
bool is_row_finished(std::string_view text);

// The lines of one row's LaTeX reading, in the marking's spelling. `above`,
// the text of the row above, is context only: its own lines are not
// answered, and without it leading "=" signs of the row are dropped. Empty
// when the row holds nothing past its leading "=" signs.
std::vector<std::string> read_row_lines(std::string_view latex, const std::optional<std::string>& above);

// The strokes of a row sent for reading, each {x, y} or [x, y]: from 1 to
// 400 strokes, at most 20,000 points, each stroke's lists of one length and
// not empty, every coordinate a finite number from 0 to 10,000; else
// invalid_request "Supply the strokes of the row.".
Result<std::vector<HandStroke>> marking_read_row_strokes(const nlohmann::json& strokes);

}  // namespace kelvra::app
