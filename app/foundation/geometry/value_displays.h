#pragma once

// Exact answers carry a number beside their exact form, so the front end can
// typeset one and draw the other. A value display is one exact value with its
// LaTeX and its numerical rendering; an answer with expressions embedded
// anywhere inside can be copied with each expression replaced by its number;
// the rendering of a construction is its object reports copied that way.
// Every numerical failure becomes null: a number is only ever a rendering,
// never a result.

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "app/errors.h"
#include "app/json/geometry_answers.h"
#include "core/functions/function_expr.h"
#include "core/geometry/construction.h"

namespace kelvra::app {

// A value display itself is written by write_value_display
// (app/json/geometry_answers.h).

// A copy of `value` in which every object that has `kind` and reads as a
// function expression is replaced by its number (null when it has none);
// other objects and arrays are copied with their contents converted, the rest
// unchanged. Never fails.
nlohmann::json approximate_embedded_expressions(const nlohmann::json& value);

// The object reports as a JSON array with every exact expression replaced by
// its number: what drawing code receives as a construction's `rendering`.
Result<nlohmann::json> write_geometry_rendering(const std::vector<core::GeometryObjectReport>& reports);

}  // namespace kelvra::app
