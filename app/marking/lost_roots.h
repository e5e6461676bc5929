#pragma once

// A root a working left behind. A product set to zero splits into cases, one
// per factor; a working that took some of them as lines and went no further
// with the product as a whole has lost the others' roots, even though every
// line it wrote is right. The end of a group names the first such root as the
// slip "root-lost".

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/marking/judging_state.h"
#include "app/run_time/run_time.h"
#include "core/json/json_box.h"
#include "core/notation.h"

namespace kelvra::app {

// The "root-lost" slip of the first product line (in line order) whose cases
// were taken only in part: {"kind", "line" (the product line's index),
// "right" (every case, x=2 ∨ x=3), "symbol", "values" {"equation", "kept",
// "lost", "place"}}. None when every product's cases were all taken, when
// the product's own thread went on past it, or when the cases left have no
// root the taken ones lack, or when a line before the product is not right
// (a step left unchecked may have brought in roots), or when a factor's roots
// are not all rational (they could not be named). Else, when the working
// ends on values checked by putting them into its first line, the first of
// that line's solutions they leave out, the slip's "line" 0. Solving is
// asked of the working's document.
Task<Result<std::optional<core::JsonBox>>> find_lost_root(JudgingState& state);

// The "root-lost" slip of a line refuted against the line above it when
// every value the line gives solves that line and the witness is a solution
// of it the line lacks: x = 4 after x − 4 = 0 ∨ 2x + 3 = 0, x = √11 after
// x² = 11. {"kind", "right" (the values kept and the one lost, when they are
// every solution of the line above), "values" {"equation", "kept", "lost",
// "place"}}. `above` is the line above as written, `above_expression` and
// `expression` the expression texts of both lines, `witness` the refutation's
// witness as the check answered it. None for any other refutation.
// The "solution-lost" slip of a line refuted against a periodic line above
// it when it gives some members of that line's solution families and no
// other value: x = 0 after sin(x) = 0. {"kind", "right" (the whole solution),
// "values" {"function", "kept" (the line as written), "lost" (the families
// of the whole solution the line gives no member of), "among" (those it
// gives only some members of) with "how" ("both" beside "lost", "others"
// alone), "place"}}, the whole solution as "lost" when the families cannot
// be told apart; none for any other refutation.
std::optional<core::JsonBox> solution_lost_by_answer(std::string_view above, std::string_view above_expression,
                                                     std::string_view line, std::string_view expression);

// The value the function of the trigonometric equation above takes at the
// one angle the line gives, when it is not the equation's value (x = π/4
// after cos(x) = 1/2); `above_expression` and `expression` are the
// expression texts of both lines. None for any other pair of lines.
std::optional<AngleValue> angle_value_by_answer(std::string_view above_expression, std::string_view expression,
                                                const core::Notation& notation);

std::optional<core::JsonBox> root_lost_by_answer(std::string_view above, std::string_view above_expression,
                                                 std::string_view expression, const nlohmann::json& witness);

}  // namespace kelvra::app
