#pragma once

// What a marked line says, for tests that compare whole verdicts: null and
// empty members, the flags that are false and the reading are left out; a
// witness counts only as being there. An optional false (problem false) is
// kept.

#include <nlohmann/json_fwd.hpp>

namespace kelvra::app::testing {

nlohmann::json marked_line_gist(const nlohmann::json& line);

// The gist of every line of a marker's answer, in order.
nlohmann::json marked_lines_gist(const nlohmann::json& answer);

}  // namespace kelvra::app::testing
