#pragma once

// JSON forms of the polynomial analysis. Stored text (the math results
// table) keeps the declared order below; the value form reaches the front
// end with sorted keys. Exact numbers travel as {"numerator","denominator"}
// strings, approximations as doubles (a non-finite one as null).
//
// MathResult, declared order: dependsOnC (left out when absent), fragment,
// expression, parameter, domain, degree, coefficients,
// approximateCoefficients, discriminant, rootSet, roots, vertex, forms,
// checks; degree, discriminant and vertex are written as null when absent.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/json/codec.h"
#include "core/polynomial_lines/math_result.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {

const JsonEnum<Domain>& json_enum(JsonType<Domain>);
const JsonRecord<Coefficients>& json_record(JsonType<Coefficients>);
const JsonRecord<ApproximateCoefficients>& json_record(JsonType<ApproximateCoefficients>);
const JsonRecord<Root>& json_record(JsonType<Root>);
const JsonRecord<Vertex>& json_record(JsonType<Vertex>);
const JsonRecord<Forms>& json_record(JsonType<Forms>);
const JsonRecord<IdentityCheck>& json_record(JsonType<IdentityCheck>);
const JsonRecord<MathResult>& json_record(JsonType<MathResult>);

nlohmann::json wire_write_math_result_value(const MathResult& result);
JsonResult<std::string> wire_write_math_result_json(const MathResult& result);

// The stored analysis (`result_json` of the math results table): one whole
// text, nothing but whitespace after it. The store turns any failure into
// its own invalid-data error.
JsonResult<MathResult> wire_parse_math_result(std::string_view text);

// The position of a MathResult key in declared order; any other key gives
// kMathResultOtherField (it is skipped, never refused).
inline constexpr std::size_t kMathResultOtherField = 14;
std::size_t wire_read_math_result_field(std::string_view key);

// The number domain of a command argument or a stored record: "real" or
// "complex", or an object with that name as its one key and null as value.
JsonResult<Domain> wire_read_domain_value(const nlohmann::json& value);
JsonResult<Domain> wire_read_domain_json(std::string_view text);

}  // namespace kelvra::core
