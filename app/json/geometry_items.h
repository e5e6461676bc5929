#pragma once

// Function items and geometry object items of the math document: which
// items they are, and the parts of their payloads that the store and the
// functions and geometry foundation both read. A function item's meaning
// has the family {"id": "scalar-v1", "version": 3} and a payload of a
// function specification beside its `scopeRef` and optional `measurement`;
// a geometry object item has the family {"id": "plane-geometry-v1",
// "version": 1}.
//
// The family tests are strict: the family must be an object of exactly
// these two members, the version an integer (a version stored as 3.0 or
// "3" names no family of this build).

#include <optional>

#include "app/errors.h"
#include "app/json/geometry_json.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "core/functions/function_spec.h"

namespace kelvra::app {

bool is_scalar_family_v3(const Item& item);
bool is_plane_geometry_family_v1(const Item& item);
// The same tests on a meaning's `family` value itself.
bool is_scalar_family_v3_value(const nlohmann::json& family);
bool is_plane_geometry_family_v1_value(const nlohmann::json& family);

// The whole payload read as a function specification: invalid_request
// "Choose a real function specification." for an item of another family,
// invalid_data for a payload that does not read.
Result<core::FunctionSpec> read_function_spec(const Item& item);

// The payload's required `scopeRef`: invalid_request "Interpret the
// function." without a meaning, invalid_data when absent or malformed. The
// family is not tested.
Result<ScopeRef> read_function_scope_ref(const Item& item);

// The payload's `measurement`: none when absent or null, invalid_data when
// it does not read; invalid_request "Interpret the function." without a
// meaning.
Result<std::optional<Measurement>> read_item_measurement(const Item& item);

}  // namespace kelvra::app
