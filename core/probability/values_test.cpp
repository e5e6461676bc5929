/*
 * Checks how typed values, input statuses and outcome keys are read and written. Several functions
 * have a short path for common input beside a general one, and many tests exist to hold the two to
 * the same text, down to the error code and message. Outcomes are flattened to one string, "="
 * with the value or the code with its message, so a single comparison covers success and failure.
 * The status tests go both ways: values into JSON records, and records, malformed ones included,
 * back into values.
 */
#include "core/probability/values.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/json/format.h"

namespace kelvra::core::probability_values_test {
namespace {

// "=" and the canonical text, or "code: message".
std::string read_value_case(std::string_view text) {
  // Goes through the canonical reader, which tries the 64-bit path first and falls back to the
  // general reader, so callers see whichever path the text takes.
  const auto read = probability_canonical_value_text(text);
  return read ? "=" + *read : read.error().code + ": " + read.error().message;
}

TEST(ProbabilityValues, TypedTextsReadToOneCanonicalForm) {
  const std::string digits160(160, '9');
  // The texts take different roads to their form. "6/8" is divided by its gcd 2 in 64 bits; "2/-6"
  // becomes 1/-3 there, then both signs flip to give -1/3. " 3 / 4 " starts with a blank, so the
  // general reader trims the whole and then each part. The 20-digit number is over the 18 digits
  // of the short path and is read as a decimal without a point.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {" 3 / 4 ", "=3/4"},
      {"6/8", "=3/4"},
      {"4/2", "=2"},
      {"-0", "=0"},
      {"007", "=7"},
      // Whole numbers on either side of what 64 bits hold.
      {"+999999999999999999", "=999999999999999999"},
      {"-999999999999999999", "=-999999999999999999"},
      {"99999999999999999999", "=99999999999999999999"},
      {"+.50", "=1/2"},
      {"5.", "=5"},
      {"-0.25", "=-1/4"},
      {"\u00a0-3\u2003", "=-3"},
      {"2/-6", "=-1/3"},
      {"+", "invalid_probability: Use an exact numeric literal."},
      {"-", "invalid_probability: Use an exact numeric literal."},
      {".", "invalid_probability: Use an exact numeric literal."},
      {"1e3", "invalid_probability: Use an exact numeric literal."},
      {"1,5", "invalid_probability: Use an exact numeric literal."},
      {"1.2.3", "invalid_probability: Use an exact numeric literal."},
      {"+-1", "invalid_probability: Use an exact numeric literal."},
      {"", "invalid_probability: Use an exact integer, fraction or terminating decimal."},
      {"  \t", "invalid_probability: Use an exact integer, fraction or terminating decimal."},
      {"1/2/3", "invalid_probability: Use one rational denominator."},
      {digits160 + "9", "invalid_probability: Use an exact integer, fraction or terminating decimal."},
  };
  for (const auto& c : cases) EXPECT_EQ(read_value_case(c.text), c.expected) << c.text;
  // Fractions and the bound are the rational reader's: its code passes through.
  EXPECT_EQ(probability_read_value_text("1/0").error().code, "invalid_expression");
  // 160 bytes pass the length check of the value reader, so this refusal comes from the rational
  // reader behind it; one digit more, as in the table above, is refused earlier and with another
  // code.
  EXPECT_EQ(probability_read_value_text(digits160).error().code, "invalid_expression");
  // The limit counts bytes after trimming: these 162 bytes get the same answer as the 160 digits
  // alone.
  EXPECT_EQ(probability_read_value_text(" " + digits160 + " ").error().code, "invalid_expression");
  // The parts of a fraction go to the rational reader without a digit check here, so a letter
  // gives its code, whereas "1e3", which has no slash, is stopped by the decimal check with
  // invalid_probability.
  EXPECT_EQ(probability_read_value_text("x/2").error().code, "invalid_expression");
}

// Plain integers and fractions are reduced in 64 bits; the general reader
// and formatter must agree on every one of them, and on the texts just
// outside that form, which they answer themselves.
TEST(ProbabilityValues, PlainFractionsReadAsTheGeneralReaderReadsThem) {
  // Reads without the fraction shortcut and formats the result, which is the answer the shortcut
  // has to match.
  const auto general = [](std::string_view text) {
    const auto read = probability_read_value_text(text);
    return read ? "=" + format_fraction_text(*read) : read.error().code + ": " + read.error().message;
  };
  // Signs, zeros and lengths at the edge of the shortcut. "-0/-7" has gcd 7, giving 0/-1 and,
  // after the sign flip, "0"; "+6/-4" becomes 3/-2 and then "-3/2". 1000000000000000000 has 19
  // digits, one more than the shortcut takes, on either side of the slash. A zero denominator, a
  // missing part, an inner blank or a second slash must make the shortcut step aside, so that the
  // general reader words the answer.
  const std::string_view texts[] = {"0/7",
                                    "-0/-7",
                                    "+6/-4",
                                    "-6/-4",
                                    "12/4",
                                    "7/1",
                                    "-7/-1",
                                    "999999999999999999/3",
                                    "999999999999999999/999999999999999998",
                                    "-1/999999999999999999",
                                    "1000000000000000000/2",
                                    "2/1000000000000000000",
                                    "3/0",
                                    "-3/-0",
                                    "00/00",
                                    "3/",
                                    "/3",
                                    "+/3",
                                    "3/+",
                                    "3 /4",
                                    "3/ 4",
                                    "3/4 ",
                                    "3//4",
                                    "3/4/5",
                                    "-",
                                    "+0",
                                    "\u22123/4"};
  // Both sides are compared as text, so a changed error message on one path fails here just as a
  // wrong value does.
  for (const std::string_view text : texts) EXPECT_EQ(read_value_case(text), general(text)) << text;
}

// "=" and the value's canonical text, or "code: message".
std::string input_value_case(const MathOutcome<BoundedRational>& read) {
  return read ? "=" + format_fraction_text(*read) : read.error().code + ": " + read.error().message;
}

TEST(ProbabilityValues, StatusesRecordAndReadBack) {
  const auto half = probability_read_value_text("1/2");
  ASSERT_TRUE(half);
  // The printed text is compared, which fixes the member order of the record as well as its
  // content.
  EXPECT_EQ(print_json_value(write_input_status(*half)), R"({"status":"exact","value":"1/2"})");
  // A status written from the canonical text is the same record.
  EXPECT_EQ(write_canonical_input_status(probability_canonical_value_text("2/4")), write_input_status(*half));
  // A failure takes the same two roads: the canonical reader must hand on the code and message of
  // 2/0 unchanged for the records to be equal.
  EXPECT_EQ(write_canonical_input_status(probability_canonical_value_text("2/0")),
            write_input_status(probability_read_value_text("2/0")));
  EXPECT_EQ(print_json_value(write_input_status(std::unexpected(math_error_with_code("missing_input", "No.")))),
            R"({"diagnostic":{"code":"missing_input","message":"No."},"status":"missingInput"})");
  // A code other than missing_input is recorded as incompatibleInput, while the diagnostic keeps
  // the code itself.
  EXPECT_EQ(print_json_value(write_input_status(std::unexpected(math_error_with_code("integer_required", "Whole.")))),
            R"({"diagnostic":{"code":"integer_required","message":"Whole."},"status":"incompatibleInput"})");

  // Apart from "p", these records are written by hand to reach the branches of the status reader:
  // a number in place of the value text, no diagnostic, an unknown status, a value that does not
  // parse, and a message that is not a text.
  const nlohmann::json statuses = {
      {"p", write_input_status(*half)},
      {"q", {{"status", "exact"}, {"value", 0.5}}},
      {"r", {{"status", "missingInput"}}},
      {"s", {{"status", "pending"}}},
      {"t", {{"status", "incompatibleInput"}, {"diagnostic", {{"code", "x"}, {"message", "Bound to a list."}}}}},
      {"u", {{"status", "exact"}, {"value", "1/2/3"}}},
      {"v", {{"status", "missingInput"}, {"diagnostic", {{"message", 3}}}}},
  };
  const auto outcome = [&](std::string_view id) {
    const auto read = probability_input_value(statuses, id);
    return read ? "=" + format_fraction_text(*read) : read.error().code + ": " + read.error().message;
  };
  EXPECT_EQ(outcome("p"), "=1/2");
  // 0.5 is a JSON number, and an exact status must hold a text; it is refused rather than
  // converted.
  EXPECT_EQ(outcome("q"), "invalid_probability: Use an exact input value.");
  EXPECT_EQ(outcome("r"), "missing_input: This input is unavailable.");
  EXPECT_EQ(outcome("s"), "incompatible_input: This input is unavailable.");
  // The diagnostic's own code "x" is not passed on: the code of a read value follows from the
  // status name, and only the message comes from the diagnostic.
  EXPECT_EQ(outcome("t"), "incompatible_input: Bound to a list.");
  // The record is well formed, so this error comes from reading its value text.
  EXPECT_EQ(outcome("u"), "invalid_probability: Use one rational denominator.");
  EXPECT_EQ(outcome("v"), "missing_input: This input is unavailable.");
  EXPECT_EQ(outcome("w"), "missing_input: Input w is unset.");
  // An array has no members to look up, so each input counts as unset instead of the call failing.
  EXPECT_EQ(probability_input_value(nlohmann::json::array(), "p").error().message, "Input p is unset.");

  // Read once, well formed or not, each input answers what the object
  // answers, an absent one too.
  const ProbabilityInputs read = read_probability_input_statuses(statuses);
  // "w" is in neither form, so it also covers the lookup that finds nothing; that lookup is a
  // binary search and relies on the inputs being in key order.
  for (const std::string_view id : {"p", "q", "r", "s", "t", "u", "v", "w"}) {
    EXPECT_EQ(input_value_case(probability_inputs_value(read, id)), outcome(id)) << id;
  }
  EXPECT_TRUE(read_probability_input_statuses(nlohmann::json::array()).inputs.empty());
}

TEST(ProbabilityValues, InputsReadOnceAnswerAsTheirStatusesAnswer) {
  // Made from a status: written as that status, read as it reads.
  const std::string long_text(170, '9');
  // The 170-digit text is over the length limit: its status stays exact and is written with that
  // text, while its value is a failure. The last two failures carry codes that the value does not
  // keep; both read as incompatible_input, just as they would from the written record.
  const MathOutcome<std::string> made[] = {
      "1/2",
      "-7",
      long_text,
      std::unexpected(math_error_with_code("missing_input", "The linked value is unset.")),
      std::unexpected(math_error_with_code("exact_rational_required", "The linked value is not an exact rational.")),
      std::unexpected(math_error_with_code("invalid_probability", "Use one rational denominator.")),
  };
  for (const MathOutcome<std::string>& status : made) {
    // The list must be sorted by identity for the lookup and the writer; a single input meets that
    // without a sort.
    const ProbabilityInputs inputs{{probability_input_of("x", status)}};
    const nlohmann::json written = write_probability_input_statuses(inputs);
    EXPECT_EQ(written, nlohmann::json({{"x", write_canonical_input_status(status)}}));
    // The value computed when the input was made must equal the one parsed again from its written
    // record, or the two ways of reading an item would disagree.
    EXPECT_EQ(input_value_case(probability_inputs_value(inputs, "x")),
              input_value_case(probability_input_value(written, "x")))
        << print_json_value(written);
  }

  // The statuses the makers write come back byte for byte.
  const nlohmann::json well_formed = {
      {"a", write_canonical_input_status("3/4")},
      {"b", write_canonical_input_status(std::unexpected(math_error_with_code("missing_input", "No value.")))},
      {"c", write_canonical_input_status(std::unexpected(math_error_with_code("integer_required", "Whole.")))},
  };
  // "integer_required" shows why an input keeps its status apart from its value: the value's code
  // has become incompatible_input, and the original code survives in the status alone.
  EXPECT_EQ(print_json_value(write_probability_input_statuses(read_probability_input_statuses(well_formed))),
            print_json_value(well_formed));
}

TEST(ProbabilityValues, OutcomeKeysIgnoreKeyOrderButNotTypes) {
  // The parser stores object members sorted by key, so the order in which they were typed is gone
  // before the key is made.
  EXPECT_EQ(probability_outcome_key(nlohmann::json::parse(R"({"kind":"atom","id":"a"})")),
            probability_outcome_key(nlohmann::json::parse(R"({"id":"a","kind":"atom"})")));
  EXPECT_EQ(probability_outcome_key(nlohmann::json::parse(R"([{"b":[1,{"d":0,"c":1}],"a":null}])")),
            R"([{"a":null,"b":[1,{"c":1,"d":0}]}])");
  // The integer 1, the floating-point 1.0 and the text "1" must stay three different outcomes,
  // although the first two compare equal as JSON numbers.
  EXPECT_NE(probability_outcome_key(1), probability_outcome_key(1.0));
  EXPECT_NE(probability_outcome_key(1), probability_outcome_key("1"));
  // Atom outcomes take a shorter road to the same text as the writer's, as
  // do the shapes beside them.
  for (const char* text : {R"({"id":"a","kind":"atom"})", R"({"id":"q\"u\\o\u0001\u00e9","kind":"atom"})",
                           R"({"id":1,"kind":"atom"})", R"({"id":"a","kind":"other"})",
                           R"({"id":"a","kind":"atom","label":""})", R"({"id":"a","type":"atom"})"}) {
    // The first two texts have exactly an id and the kind "atom", both strings, and take the short
    // path, the second with characters that need escaping. The others miss one condition each: a
    // numeric id, another kind, a third member, or no kind at all.
    const auto value = nlohmann::json::parse(text);
    EXPECT_EQ(probability_outcome_key(value), print_json_value(value)) << text;
  }
  // The byte 0xff cannot occur in valid UTF-8, and the short path has to treat it exactly as the
  // writer does, or one outcome would have two keys.
  const nlohmann::json invalid_utf8 = {{"id", std::string("\xff")}, {"kind", "atom"}};
  EXPECT_EQ(probability_outcome_key(invalid_utf8), print_json_value(invalid_utf8));
  // 2^64 - 1 is the largest count and does not fit a signed 64-bit integer; the count is passed on
  // as decimal text, so it keeps its value.
  EXPECT_EQ(format_fraction_text(rational_from_count(18446744073709551615ULL)), "18446744073709551615");
  EXPECT_EQ(format_fraction_text(rational_from_count(0)), "0");
}

}  // namespace
}  // namespace kelvra::core::probability_values_test
