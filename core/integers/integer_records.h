#pragma once

// The shared vocabulary of the integer operation records: the record of one
// integer value with its status, the finishing of an operation record, and
// the two readers of request arguments.

#include <gmpxx.h>

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "core/errors.h"
#include "core/json/codec.h"

namespace kelvra::core {

// Input id -> the value record of that input (exact, or a status with its
// diagnostic), as the integer context's inputs were evaluated. Read-only for
// every operation.
using IntegerInputs = std::map<std::string, nlohmann::json, std::less<>>;

// The status an integer value record carries for an error of this code:
// "missingInput", "incompatibleInput", "limitExceeded", "undefined", or
// "unavailable" for every other code (compared byte for byte).
std::string_view integer_status_for_code(std::string_view code);

// The record of one integer value: {status "exact", value, latex} with the
// canonical text twice, or {status, diagnostic {code, message}} for an
// error.
struct IntegerValueRecord {
  std::string status;
  std::optional<MathError> diagnostic;
  std::optional<std::string> latex;
  std::optional<std::string> value;
};

const JsonRecord<IntegerValueRecord>& json_record(JsonType<IntegerValueRecord>);

IntegerValueRecord integer_value_record(const MathOutcome<mpz_class>& result);
nlohmann::json wire_write_integer_value_record(const MathOutcome<mpz_class>& result);

// A literal argument: the member `key` as a signed decimal text (see
// require_integer_value); any other value, or none, fails with
// integer_required "Supply exact <key>.".
MathOutcome<mpz_class> read_integer_argument(const nlohmann::json& arguments, std::string_view key);
// The same of a member read already: its text, or nullptr when it is none.
MathOutcome<mpz_class> read_integer_text(const std::string* text, std::string_view key);

// An argument naming an input: the member `key` must be a text naming an
// entry of `inputs` whose record is exact. An input without an exact value
// fails with its own diagnostic message: code missing_input for the status
// "missingInput", integer_required for any other.
MathOutcome<mpz_class> read_integer_input_argument(const IntegerInputs& inputs, const nlohmann::json& arguments,
                                                   std::string_view key);
// The same of a member read already: the input's id, or nullptr when the
// member is no text.
MathOutcome<mpz_class> read_integer_input_text(const IntegerInputs& inputs, const std::string* input_id,
                                               std::string_view key);

// Several arguments of one form, read in the order of `keys`; the first
// failure answers and the later keys are not read.
template <std::size_t N>
MathOutcome<std::array<mpz_class, N>> read_integer_input_arguments(const IntegerInputs& inputs,
                                                                   const nlohmann::json& arguments,
                                                                   const std::array<std::string_view, N>& keys) {
  std::array<mpz_class, N> values;
  for (std::size_t i = 0; i < N; ++i) {
    auto value = read_integer_input_argument(inputs, arguments, keys[i]);
    if (!value) return std::unexpected(std::move(value.error()));
    values[i] = std::move(*value);
  }
  return values;
}

template <std::size_t N>
MathOutcome<std::array<mpz_class, N>> read_integer_arguments(const nlohmann::json& arguments,
                                                             const std::array<std::string_view, N>& keys) {
  std::array<mpz_class, N> values;
  for (std::size_t i = 0; i < N; ++i) {
    auto value = read_integer_argument(arguments, keys[i]);
    if (!value) return std::unexpected(std::move(value.error()));
    values[i] = std::move(*value);
  }
  return values;
}

}  // namespace kelvra::core
