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

#include "core/functions/function_expr.h"
#include "core/geometry/construction.h"

namespace kelvra::app {

// The diagnostic of every object a nominal construction gives a value.
inline constexpr const char* kNominalConstructionMessage =
    "Nominal construction from measured inputs; exact relations are unavailable.";

// The number drawing code gets for an exact value, with no symbol values:
// null when it has none. Never fails.
nlohmann::json write_numerical_rendering_value(const core::FunctionExpr& value);

// {approximation (the numerical rendering), approximationKind
// "numerical-rendering", exact (the expression's JSON), latex}. Never fails.
nlohmann::json write_value_display(const core::FunctionExpr& value);

// A copy of `value` in which every object that has `kind` and reads as a
// function expression is replaced by its number (null when it has none);
// other objects and arrays are copied with their contents converted, the rest
// unchanged. Never fails.
nlohmann::json approximate_embedded_expressions(const nlohmann::json& value);

// The object reports as a JSON array with every exact expression replaced by
// its number: what drawing code receives as a construction's `rendering`.
nlohmann::json write_geometry_rendering(const std::vector<core::GeometryObjectReport>& reports);

// The reports as a JSON array, a construction's `evaluation`. When measured,
// each report that has a value moves it to `nominalValue`, leaves `value`
// null and is marked "approximate" with the diagnostic approximate_inputs.
nlohmann::json write_construction_evaluation_value(const std::vector<core::GeometryObjectReport>& reports,
                                                   bool measured);

}  // namespace kelvra::app
