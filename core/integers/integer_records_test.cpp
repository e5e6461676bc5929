/*
 * Pins the printed form of integer value records and the answers of the argument readers. The
 * first test covers the writer and its mapping from error codes to statuses. The second feeds
 * records, some from that writer and some handwritten and malformed, to the input readers, then
 * tries the literal readers on the same arguments object.
 */
#include "core/integers/integer_records.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/format.h"

namespace kelvra::core::integer_records_test {
namespace {

using nlohmann::json;

// Flattens success and failure into one string, so a single table can hold both and a changed code
// or message shows up as a mismatch.
std::string outcome_text(const MathOutcome<mpz_class>& read) {
  return read ? read->get_str() : read.error().code + ": " + read.error().message;
}

TEST(IntegerValueRecord, ExactValuesAndStatusesOfErrors) {
  // The whole printed text is compared, so key order and the absence of a diagnostic are pinned
  // along with the values.
  EXPECT_EQ(print_json_value(wire_write_integer_value_record(mpz_class(0))),
            R"({"latex":"0","status":"exact","value":"0"})");
  EXPECT_EQ(print_json_value(wire_write_integer_value_record(mpz_class(-42))),
            R"({"latex":"-42","status":"exact","value":"-42"})");
  EXPECT_EQ(print_json_value(wire_write_integer_value_record(
                std::unexpected(math_error_with_code("canceled", "The calculation was canceled.")))),
            R"({"diagnostic":{"code":"canceled","message":"The calculation was canceled."},"status":"unavailable"})");
  // "Missing_input" differs from a known code only in case and must land in "unavailable".
  const std::vector<std::pair<std::string, std::string>> statuses = {
      {"missing_input", "missingInput"},     {"integer_required", "incompatibleInput"},
      {"computation_limit", "limitExceeded"}, {"undefined_operation", "undefined"},
      {"certificate_error", "unavailable"},   {"input_required", "unavailable"},
      {"Missing_input", "unavailable"},       {"modulus_domain", "unavailable"},
  };
  for (const auto& [code, status] : statuses) {
    const json written = wire_write_integer_value_record(std::unexpected(math_error_with_code(code, "m")));
    EXPECT_EQ(written["status"], status) << code;
    EXPECT_EQ(written["diagnostic"], json({{"code", code}, {"message", "m"}})) << code;
  }
}

TEST(IntegerArgumentReaders, LiteralsAndInputs) {
  // The last entries break the record shape one step at a time: "bare" has a status that is no
  // text, "odd" a value that is no text, and "text" a value that is no integer.
  const IntegerInputs inputs = {
      {"x", wire_write_integer_value_record(mpz_class(-17))},
      {"gone", json::parse(R"({"status":"missingInput","diagnostic":{"code":"missing_input",)"
                           R"("message":"This input has no value."}})")},
      {"big", wire_write_integer_value_record(std::unexpected(
                  math_error_with_code("computation_limit", "The exact result exceeds 256 bits.")))},
      {"silent", json::parse(R"({"status":"undefined","diagnostic":{"code":"x","message":""}})")},
      {"bare", json::parse(R"({"status":7})")},
      {"odd", json::parse(R"({"status":"exact","value":5})")},
      {"text", json::parse(R"({"status":"exact","value":"1.5"})")},
  };
  // Members a to h name inputs, with "nowhere" matching none; i and exponent hold numbers where a
  // text is expected.
  const json arguments = json::parse(R"({"a":"x","b":"gone","c":"big","d":"silent","e":"bare","f":"odd",)"
                                     R"("g":"text","h":"nowhere","i":3,"start":"-007","exponent":3})");
  // Case c shows a computation_limit diagnostic coming back as integer_required with its message
  // intact. Case d ends after the colon and space because its empty message is kept. Case z has no
  // member at all and answers in the same form as i, whose member is no text.
  const std::vector<std::pair<std::string, std::string>> input_cases = {
      {"a", "-17"},
      {"b", "missing_input: This input has no value."},
      {"c", "integer_required: The exact result exceeds 256 bits."},
      {"d", "integer_required: "},
      {"e", "integer_required: This input needs an exact integer."},
      {"f", "integer_required: Supply exact value."},
      {"g", "integer_required: Supply a signed decimal integer."},
      {"h", "input_required: Choose an input from this Numbers item."},
      {"i", "input_required: Choose input i."},
      {"z", "input_required: Choose input z."},
  };
  for (const auto& [key, expected] : input_cases) {
    EXPECT_EQ(outcome_text(read_integer_input_argument(inputs, arguments, key)), expected) << key;
  }
  EXPECT_EQ(outcome_text(read_integer_argument(arguments, "start")), "-7");
  EXPECT_EQ(outcome_text(read_integer_argument(arguments, "exponent")), "integer_required: Supply exact exponent.");
  // An array has no members to look up, so it answers as an object without the key would.
  EXPECT_EQ(outcome_text(read_integer_argument(json::array(), "start")), "integer_required: Supply exact start.");
  // The literal reader does not consult the inputs: "x" is judged as digits and refused, although
  // it names an exact input.
  EXPECT_EQ(outcome_text(read_integer_argument(arguments, "a")), "integer_required: Supply a signed decimal integer.");
}

}  // namespace
}  // namespace kelvra::core::integer_records_test
