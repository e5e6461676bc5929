#include "core/probability/values.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/json/format.h"
#include "core/json/member.h"
#include "core/json/member_lookups.h"
#include "core/probability/errors.h"
#include "core/probability/limits.h"
#include "core/text/trim.h"

namespace kelvra::core {
namespace {

constexpr std::string_view kMissingInputCode = "missing_input";
constexpr std::string_view kIncompatibleInputCode = "incompatible_input";

bool probability_is_ascii_digits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A decimal: one optional sign, then one or two runs of ASCII digits split
// by a point, not both empty.
MathOutcome<BoundedRational> probability_read_decimal_text(std::string_view text) {
  std::string sign;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    if (text.front() == '-') sign = "-";
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  if (!probability_is_ascii_digits(whole) || !probability_is_ascii_digits(fraction) ||
      (whole.empty() && fraction.empty())) {
    return std::unexpected(invalid_probability_error("Use an exact numeric literal."));
  }
  return rational_from_decimal_text(sign + std::string(text));
}

// A whole number of at most 18 digits with an optional sign, the usual
// input, read straight into 64 bits; every such text reads to the same value
// by the general reader, which the others take.
std::optional<std::int64_t> probability_small_integer_text(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 18 || !probability_is_ascii_digits(text)) return std::nullopt;
  std::int64_t value = 0;
  for (const char digit : text) value = value * 10 + (digit - '0');
  return negative ? -value : value;
}

// Whether trimming leaves `text` as it is: its first and last bytes are
// printable ASCII, which no white space begins or ends with.
bool probability_is_untrimmed(std::string_view text) {
  const auto printable = [](char c) { return c > ' ' && c < '\x7f'; };
  return !text.empty() && printable(text.front()) && printable(text.back());
}

// The canonical text of an integer or a fraction whose parts are whole
// numbers of at most 18 digits, without blanks: the usual typed value,
// reduced in 64-bit arithmetic to what the general reader and
// format_fraction_text give. None for every other text, a zero denominator
// included, which the general reader answers.
std::optional<std::string> probability_small_canonical_text(std::string_view text) {
  if (!probability_is_untrimmed(text)) return std::nullopt;
  const std::size_t slash = text.find('/');
  const auto numerator = probability_small_integer_text(text.substr(0, slash));
  if (!numerator) return std::nullopt;
  std::int64_t reduced_numerator = *numerator;
  std::int64_t reduced_denominator = 1;
  if (slash != std::string_view::npos) {
    const auto denominator = probability_small_integer_text(text.substr(slash + 1));
    if (!denominator || *denominator == 0) return std::nullopt;
    const std::int64_t divisor = std::gcd(*numerator, *denominator);
    reduced_numerator = *numerator / divisor;
    reduced_denominator = *denominator / divisor;
    if (reduced_denominator < 0) {
      reduced_numerator = -reduced_numerator;
      reduced_denominator = -reduced_denominator;
    }
  }
  char digits[48];
  char* end = std::to_chars(digits, digits + sizeof digits, reduced_numerator).ptr;
  if (reduced_denominator != 1) {
    *end++ = '/';
    end = std::to_chars(end, digits + sizeof digits, reduced_denominator).ptr;
  }
  return std::string(digits, end);
}

MathOutcome<BoundedRational> probability_unset_input(std::string_view input_id) {
  return std::unexpected(math_error_with_code(kMissingInputCode, "Input " + std::string(input_id) + " is unset."));
}

// The value one status reads to: an exact status must hold its value as a
// text; any other status answers its own diagnostic message.
MathOutcome<BoundedRational> probability_status_value(const nlohmann::json& status) {
  const std::string* kind = json_text_member(status, "status");
  if (kind != nullptr && *kind == "exact") {
    const std::string* value = json_text_member(status, "value");
    if (value == nullptr) return std::unexpected(invalid_probability_error("Use an exact input value."));
    return probability_read_value_text(*value);
  }
  std::string message = "This input is unavailable.";
  if (const nlohmann::json* diagnostic = json_member(status, "diagnostic")) {
    if (const std::string* text = json_text_member(*diagnostic, "message")) message = *text;
  }
  const bool missing = kind != nullptr && *kind == "missingInput";
  return std::unexpected(math_error_with_code(missing ? kMissingInputCode : kIncompatibleInputCode, message));
}

// What write_canonical_input_status is given to write one status: an exact
// status's text, else its failure, named by its diagnostic's code where it
// has one.
MathOutcome<std::string> probability_written_status(const nlohmann::json& status,
                                                    const MathOutcome<BoundedRational>& value) {
  const std::string* kind = json_text_member(status, "status");
  const std::string* text = json_text_member(status, "value");
  if (kind != nullptr && *kind == "exact" && text != nullptr) return *text;
  MathError failure = value ? invalid_probability_error("Use an exact input value.") : value.error();
  if (const nlohmann::json* diagnostic = json_member(status, "diagnostic")) {
    if (const std::string* code = json_text_member(*diagnostic, "code")) failure.code = *code;
  }
  return std::unexpected(std::move(failure));
}

nlohmann::json write_failed_input_status(const MathError& error) {
  return json_object_of("diagnostic", json_object_of("code", error.code, "message", error.message), "status",
                        error.code == kMissingInputCode ? "missingInput" : "incompatibleInput");
}

}  // namespace

nlohmann::json write_input_status(const MathOutcome<BoundedRational>& outcome) {
  // One record per input of an item, hundreds for a large model: built
  // member by member, without a braced list's copies.
  if (outcome) return json_object_of("status", "exact", "value", format_fraction_text(*outcome));
  return write_failed_input_status(outcome.error());
}

nlohmann::json write_canonical_input_status(MathOutcome<std::string> canonical) {
  if (canonical) return json_object_of("status", "exact", "value", std::move(*canonical));
  return write_failed_input_status(canonical.error());
}

MathOutcome<BoundedRational> probability_input_value(const nlohmann::json& statuses, std::string_view input_id) {
  const auto found = statuses.is_object() ? statuses.find(input_id) : statuses.end();
  if (!statuses.is_object() || found == statuses.end()) return probability_unset_input(input_id);
  return probability_status_value(*found);
}

ProbabilityInput probability_input_of(std::string id, MathOutcome<std::string> status) {
  MathOutcome<BoundedRational> value =
      status ? probability_read_value_text(*status)
             : std::unexpected(math_error_with_code(
                   status.error().code == kMissingInputCode ? kMissingInputCode : kIncompatibleInputCode,
                   status.error().message));
  return {std::move(id), std::move(status), std::move(value)};
}

ProbabilityInputs read_probability_input_statuses(const nlohmann::json& statuses) {
  ProbabilityInputs read;
  if (!statuses.is_object()) return read;
  read.inputs.reserve(statuses.size());
  // The object's members come in key order, as the inputs are kept.
  for (const auto& [id, status] : statuses.items()) {
    auto value = probability_status_value(status);
    auto written = probability_written_status(status, value);
    read.inputs.push_back({id, std::move(written), std::move(value)});
  }
  return read;
}

nlohmann::json write_probability_input_statuses(const ProbabilityInputs& inputs) {
  nlohmann::json statuses = nlohmann::json::object();
  auto& members = statuses.get_ref<nlohmann::json::object_t&>();
  for (const ProbabilityInput& input : inputs.inputs) {
    members.emplace_hint(members.end(), input.id, write_canonical_input_status(input.status));
  }
  return statuses;
}

const ProbabilityInput* probability_find_input(const ProbabilityInputs& inputs, std::string_view input_id) {
  const auto found = std::ranges::lower_bound(inputs.inputs, input_id, std::less<>(), &ProbabilityInput::id);
  if (found == inputs.inputs.end() || found->id != input_id) return nullptr;
  return &*found;
}

MathOutcome<BoundedRational> probability_inputs_value(const ProbabilityInputs& inputs, std::string_view input_id) {
  const ProbabilityInput* input = probability_find_input(inputs, input_id);
  if (input == nullptr) return probability_unset_input(input_id);
  return input->value;
}

MathOutcome<BoundedRational> probability_read_value_text(std::string_view text) {
  // A small whole number has no blank to trim and is well within the
  // length limit, so it is read as it stands, without a trimmed copy.
  if (const auto whole = probability_small_integer_text(text)) return rational_from_integer(*whole);
  const std::string trimmed = trimmed_utf8(text);
  if (trimmed.empty() || trimmed.size() > kProbabilityValueTextByteLimit) {
    return std::unexpected(invalid_probability_error("Use an exact integer, fraction or terminating decimal."));
  }
  if (const auto whole = probability_small_integer_text(trimmed)) return rational_from_integer(*whole);
  const std::size_t slash = trimmed.find('/');
  if (slash == std::string::npos) return probability_read_decimal_text(trimmed);
  const std::string_view rest = std::string_view(trimmed).substr(slash + 1);
  if (rest.find('/') != std::string_view::npos) {
    return std::unexpected(invalid_probability_error("Use one rational denominator."));
  }
  return rational_from_parts(trimmed_utf8(std::string_view(trimmed).substr(0, slash)), trimmed_utf8(rest));
}

MathOutcome<std::string> probability_canonical_value_text(std::string_view text) {
  if (auto small = probability_small_canonical_text(text)) return std::move(*small);
  auto value = probability_read_value_text(text);
  if (!value) return std::unexpected(std::move(value.error()));
  return format_fraction_text(*value);
}

BoundedRational rational_from_count(std::uint64_t count) {
  return rational_from_parts(std::to_string(count), "1").value();
}

std::string probability_outcome_key(const nlohmann::json& value) {
  // An atom outcome, the key of every outcome of a listed space, is written
  // straight from its id: the same text the writer gives, its keys in
  // byte-wise order.
  if (value.is_object() && value.size() == 2) {
    const auto id = value.find("id");
    const auto kind = value.find("kind");
    if (id != value.end() && kind != value.end() && id->is_string() && kind->is_string() &&
        kind->get_ref<const std::string&>() == "atom") {
      const std::string& text = id->get_ref<const std::string&>();
      std::string key;
      key.reserve(text.size() + 24);
      key += "{\"id\":";
      append_json_string(key, text);
      key += ",\"kind\":\"atom\"}";
      return key;
    }
  }
  return print_json_value(value);
}

}  // namespace kelvra::core
