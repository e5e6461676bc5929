/*
 * Holds the math result's JSON to exact text, because stored analyses must read back and be
 * written again unchanged. One filled record and one default record fix the output, including
 * which absent parts vanish and which become null. The reading tests build inputs by joining a
 * case's fragment to shared pieces of a valid record, so each case differs in one spot and its
 * failure message can be compared whole. Further tests cover reordered keys, the array form,
 * stored fixture lines and the lookup of field positions.
 */
#include "core/wire/math_result_json.h"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "core/json/testing/fixture.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::core::math_result_json_test {
namespace {

// Shorthand for an exact number, whole unless a denominator is given. Parts that do not form a
// rational fail at value(), so a bad literal stops the test that uses it.
BoundedRational q(std::string_view numerator, std::string_view denominator = "1") {
  return rational_from_parts(numerator, denominator).value();
}

// Fills every optional part except `factored`, which stays empty so that a null shows up inside a
// nested record. The numbers are there for their shape and need not agree: x^2-2x+1 has its vertex
// at y = 0, not -1/3, and the codec does not compare them.
MathResult full_result() {
  MathResult result;
  // Set to false rather than left empty. An absent value would drop the key from the output, while
  // false has to be written.
  result.depends_on_c = false;
  result.fragment = "x^2-2x+1";
  result.expression = "x^2-2x+c";
  result.parameter = q("1");
  result.domain = Domain::Complex;
  result.degree = 2;
  result.coefficients = Coefficients{q("1"), q("-2"), q("1")};
  result.approximate_coefficients = ApproximateCoefficients{1.0, -2.0, 0.5};
  result.discriminant = q("0");
  result.root_set = "{1}";
  result.roots = {Root{"1", 1.0, 0.0, 2}};
  result.vertex = Vertex{q("1"), q("-1", "3")};
  result.forms = Forms{"x^2-2x+1", "(x-1)^2", std::nullopt};
  result.checks = {IdentityCheck{"Expanded coefficients", "x^2-2x+1", "x^2-2x+1", true}};
  return result;
}

TEST(MathResultJson, WritersKeepTheirKeyOrder) {
  const MathResult result = full_result();
  const std::string text = wire_write_math_result_json(result).value();
  // Whole doubles keep their `.0`, as in `1.0`, while the degree and the multiplicity print as
  // integers. Exact numbers are strings, so they do not pass through a double.
  EXPECT_EQ(
      text,
      R"({"dependsOnC":false,"fragment":"x^2-2x+1","expression":"x^2-2x+c",)"
      R"("parameter":{"numerator":"1","denominator":"1"},"domain":"complex","degree":2,)"
      R"("coefficients":{"a":{"numerator":"1","denominator":"1"},"b":{"numerator":"-2","denominator":"1"},)"
      R"("constant":{"numerator":"1","denominator":"1"}},"approximateCoefficients":{"a":1.0,"b":-2.0,"constant":0.5},)"
      R"("discriminant":{"numerator":"0","denominator":"1"},"rootSet":"{1}",)"
      R"("roots":[{"exact":"1","real":1.0,"imaginary":0.0,"multiplicity":2}],)"
      R"("vertex":{"x":{"numerator":"1","denominator":"1"},"y":{"numerator":"-1","denominator":"3"}},)"
      R"("forms":{"expanded":"x^2-2x+1","completedSquare":"(x-1)^2","factored":null},)"
      R"("checks":[{"label":"Expanded coefficients","left":"x^2-2x+1","right":"x^2-2x+1","verified":true}]})");
  // The same record with the keys sorted at every level, so `denominator` now comes before
  // `numerator`. The elements inside arrays keep their order.
  EXPECT_EQ(
      print_json_value(wire_write_math_result_value(result)),
      R"({"approximateCoefficients":{"a":1.0,"b":-2.0,"constant":0.5},"checks":[{"label":"Expanded coefficients",)"
      R"("left":"x^2-2x+1","right":"x^2-2x+1","verified":true}],"coefficients":{"a":{"denominator":"1",)"
      R"("numerator":"1"},"b":{"denominator":"1","numerator":"-2"},"constant":{"denominator":"1","numerator":"1"}},)"
      R"("degree":2,"dependsOnC":false,"discriminant":{"denominator":"1","numerator":"0"},"domain":"complex",)"
      R"("expression":"x^2-2x+c","forms":{"completedSquare":"(x-1)^2","expanded":"x^2-2x+1","factored":null},)"
      R"("fragment":"x^2-2x+1","parameter":{"denominator":"1","numerator":"1"},"rootSet":"{1}",)"
      R"("roots":[{"exact":"1","imaginary":0.0,"multiplicity":2,"real":1.0}],)"
      R"("vertex":{"x":{"denominator":"1","numerator":"1"},"y":{"denominator":"3","numerator":"-1"}}})");
  // Each form goes back through its own reader, and both must give the record that was written.
  EXPECT_EQ(read_json_text<MathResult>(text).value(), result);
  EXPECT_EQ(read_json_value<MathResult>(wire_write_math_result_value(result)).value(), result);
}

TEST(MathResultJson, AbsentPartsAreLeftOutOrNullAsDeclared) {
  MathResult result;
  // JSON has no NaN or infinity, so `a` and `constant` come out as null, while the finite 2.0
  // between them is kept.
  result.approximate_coefficients.a = std::numeric_limits<double>::quiet_NaN();
  result.approximate_coefficients.b = 2.0;
  result.approximate_coefficients.constant = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(wire_write_math_result_json(result).value(),
            R"({"fragment":"","expression":"","parameter":{"numerator":"0","denominator":"1"},"domain":"real",)"
            R"("degree":null,"coefficients":{"a":{"numerator":"0","denominator":"1"},)"
            R"("b":{"numerator":"0","denominator":"1"},"constant":{"numerator":"0","denominator":"1"}},)"
            R"("approximateCoefficients":{"a":null,"b":2.0,"constant":null},"discriminant":null,"rootSet":"",)"
            R"("roots":[],"vertex":null,"forms":{"expanded":"","completedSquare":null,"factored":null},"checks":[]})");
  const nlohmann::json value = wire_write_math_result_value(result);
  // Looks for the key itself, since a null `dependsOnC` would be a different output from a missing
  // one. The vertex below is the opposite case: present and null.
  EXPECT_FALSE(value.contains("dependsOnC"));
  EXPECT_TRUE(value.at("vertex").is_null());
}

TEST(MathResultJson, ReadingRules) {
  struct Case {
    std::string_view text;
    std::string_view failure;  // empty: reads
  };
  // The pieces are joined as plain text, so each must be complete JSON by itself; `r` is the exact
  // number 1.
  const std::string r = R"({"numerator":"1","denominator":"1"})";
  const std::string coefficients = R"({"a":)" + r + R"(,"b":)" + r + R"(,"constant":)" + r + "}";
  // Everything but degree, appended to each case.
  const std::string rest = R"("fragment":"f","expression":"e","parameter":)" + r +
                           R"(,"domain":"real","coefficients":)" + coefficients +
                           R"(,"approximateCoefficients":{"a":1,"b":2.5,"constant":0},"rootSet":"",)"
                           R"("roots":[["1",1,0,1]],"forms":{"expanded":"x"},"checks":[],"note":[[[{"x":1}]]]})";
  // Each text opens the object and ends in a comma, and `rest` supplies the other members and the
  // closing brace. Members are read in order, so a fault in the opening part is met first: the
  // `Complex` case also repeats `domain`, yet the bad name is what gets reported. The degree must
  // fit in 0 to 255, so 255 reads and 256 does not, and 2.0 is refused although it is whole. A
  // repeated key is refused even when its first value was null.
  const Case cases[] = {
      {R"({"degree":255,)", ""},
      {R"({"degree":null,"dependsOnC":null,"vertex":null,"discriminant":null,)", ""},
      {R"({"degree":256,)", "invalid value: integer `256`, expected u8"},
      {R"({"degree":-1,)", "invalid value: integer `-1`, expected u8"},
      {R"({"degree":2.0,)", "invalid type: floating point `2.0`, expected u8"},
      {R"({"dependsOnC":null,"dependsOnC":true,)", "duplicate field `dependsOnC`"},
      {R"({"domain":"Complex",)", "unknown variant `Complex`, expected `real` or `complex`"},
      {R"({"discriminant":{"numerator":"4","denominator":"0"},)", "A rational denominator must be nonzero."},
      {R"({"vertex":{"x":{"numerator":"1.5","denominator":"1"},"y":{"numerator":"1","denominator":"1"}},)",
       "A rational numerator and denominator must be decimal integers."},
      {R"({"vertex":{"x":{"numerator":"1","denominator":"1","note":1},"y":{"numerator":"1","denominator":"1"}},)",
       "unknown field `note`, expected `numerator` or `denominator`"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(c.text) + rest;
    SCOPED_TRACE(text);
    auto read = read_json_text<MathResult>(text);
    // The cases that read also accept what `rest` carries: a root given as an array, integers
    // where doubles are due, forms without their optional keys, and an unknown nested `note`.
    if (c.failure.empty()) {
      EXPECT_TRUE(read) << read.error().message;
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, c.failure);
    }
  }
  // The first of several missing keys in declared order is the one named.
  EXPECT_EQ(read_json_text<MathResult>(R"({"domain":"real"})").error().message, "missing field `fragment`");
}

TEST(MathResultJson, DomainNames) {
  EXPECT_EQ(wire_read_domain_value("complex").value(), Domain::Complex);
  EXPECT_EQ(wire_read_domain_value(nlohmann::json{{"complex", nullptr}}).value(), Domain::Complex);
  // Whitespace around the value is allowed. The object form needs exactly one key with null under
  // it, so two keys or an empty object as the value are refused below.
  EXPECT_EQ(wire_read_domain_json(R"( {"real":null} )").value(), Domain::Real);
  EXPECT_EQ(wire_read_domain_value("Complex").error().message,
            "unknown variant `Complex`, expected `real` or `complex`");
  EXPECT_EQ(wire_read_domain_value(nlohmann::json{{"real", nullptr}, {"complex", nullptr}}).error().message,
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(wire_read_domain_value(1).error().message, "invalid type: integer `1`, expected string or map");
  EXPECT_EQ(wire_read_domain_value(nlohmann::json{{"complex", nlohmann::json::object()}}).error().message,
            "invalid type: map, expected unit");
}

TEST(MathResultJson, SweepOfTheDeclarations) {
  using test_support::sweep_json_record;
  // A braced list of pairs that each start with a string becomes a JSON object, so this is the
  // exact number -1/2.
  const nlohmann::json r{{"numerator", "-1"}, {"denominator", "2"}};
  const nlohmann::json coefficients{{"a", r}, {"b", r}, {"constant", r}};
  // Mixes integers with a fraction, since a whole number is also accepted where a double is
  // expected.
  const nlohmann::json approximate{{"a", 1.5}, {"b", -2}, {"constant", 0}};
  const nlohmann::json root{{"exact", "1"}, {"real", 1}, {"imaginary", 0.5}, {"multiplicity", 1}};
  const nlohmann::json vertex{{"x", r}, {"y", r}};
  const nlohmann::json forms{{"expanded", "e"}, {"completedSquare", "c"}, {"factored", "f"}};
  const nlohmann::json check{{"label", "l"}, {"left", "a"}, {"right", "b"}, {"verified", false}};
  sweep_json_record<Coefficients>(coefficients);
  sweep_json_record<ApproximateCoefficients>(approximate);
  sweep_json_record<Root>(root);
  sweep_json_record<Vertex>(vertex);
  sweep_json_record<Forms>(forms);
  sweep_json_record<IdentityCheck>(check);
  // Every key is present with a non-null value, the optional ones included. `{root}` and `{check}`
  // stand for arrays of one element.
  sweep_json_record<MathResult>({{"dependsOnC", true},
                                 {"fragment", "f"},
                                 {"expression", "e"},
                                 {"parameter", r},
                                 {"domain", "real"},
                                 {"degree", 2},
                                 {"coefficients", coefficients},
                                 {"approximateCoefficients", approximate},
                                 {"discriminant", r},
                                 {"rootSet", "s"},
                                 {"roots", {root}},
                                 {"vertex", vertex},
                                 {"forms", forms},
                                 {"checks", {check}}});
}

TEST(MathResultJson, StoredTextsReadAndWriteBackUnchanged) {
  // Each fixture line must already be in the writer's own form, with declared key order and no
  // extra spaces or unknown keys, because the output is compared with the line character by
  // character. Changing the order of the MathResult table would show up here.
  for (const auto& line : test_support::fixture_lines("stored/math_result.jsonl")) {
    SCOPED_TRACE(line);
    auto read = wire_parse_math_result(line);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(wire_write_math_result_json(*read).value(), line);
    // The value form must carry the same information, so the record also makes the trip through
    // sorted keys.
    EXPECT_EQ(read_json_value<MathResult>(wire_write_math_result_value(*read)).value(), *read);
  }
}

TEST(MathResultJson, KeyOrderAndShapeDoNotMatter) {
  const MathResult result = full_result();
  const nlohmann::json value = wire_write_math_result_value(result);
  // The same members, last key first.
  std::vector<std::string> members;
  // Iterating gives the keys in sorted order. Printing the key as a JSON value adds its quotes and
  // any escapes.
  for (const auto& [key, member] : value.items()) members.push_back(print_json_value(key) + ":" + print_json_value(member));
  std::string reversed = "{";
  // The string starts as a lone brace, so its size is 1 only before the first member, and that one
  // gets no comma.
  for (auto it = members.rbegin(); it != members.rend(); ++it) reversed += (reversed.size() > 1 ? "," : "") + *it;
  reversed += "}";
  // Only the outermost keys are reversed; the nested records keep their sorted order.
  EXPECT_EQ(wire_parse_math_result(reversed).value(), result);

  // The sequence form, the nested records as arrays too.
  const auto from_array = wire_parse_math_result(
      R"([null,"f","e",["4","-6"],"real",null,[["1","1"],["0","1"],["0","1"]],[1,0,0],null,"",)"
      R"([["1",1,0,2]],null,["x",null,null],[["l","a","b",true]]])");
  // Stops here on failure, because the checks below dereference the result.
  ASSERT_TRUE(from_array) << from_array.error().message;
  // The input was 4 over -6: the fraction is reduced and the sign moves to the numerator.
  EXPECT_EQ(from_array->parameter, q("-2", "3"));
  EXPECT_EQ(from_array->roots, (std::vector<Root>{Root{"1", 1.0, 0.0, 2}}));
  EXPECT_EQ(from_array->checks, (std::vector<IdentityCheck>{IdentityCheck{"l", "a", "b", true}}));
  // Tests whether a value is there, not whether it is false: the null in first place reads as
  // absent.
  EXPECT_FALSE(from_array->depends_on_c);
}

TEST(MathResultJson, WholeRecordFailures) {
  const std::string r = R"({"numerator":"1","denominator":"1"})";
  const std::string coefficients = R"({"a":)" + r + R"(,"b":)" + r + R"(,"constant":)" + r + "}";
  // Holds the members no case varies and ends in a comma. Each case adds `parameter`, the
  // approximations, the roots, the checks and the forms, with one of them wrong or missing.
  const std::string head = R"({"fragment":"f","expression":"e","domain":"real","coefficients":)" + coefficients +
                           R"(,"rootSet":"",)";
  const std::string forms = R"("forms":{"expanded":"x"})";
  const std::string approximate = R"("approximateCoefficients":{"a":1,"b":2,"constant":3})";
  struct Case {
    std::string text;
    std::string_view failure;
  };
  // A null is not taken for an empty list or a missing number: `parameter`, `roots` and an
  // approximate coefficient all refuse it. The empty array reports length 1 and not 0 because
  // `dependsOnC` in first place may be absent, so `fragment` in second place is the first one
  // missed.
  const Case cases[] = {
      {"null", "invalid type: null, expected struct MathResult"},
      {head + R"("parameter":null,)" + approximate + R"(,"roots":[],"checks":[],)" + forms + "}",
       "invalid type: null, expected struct WireRational"},
      {head + R"("parameter":)" + r + "," + approximate + R"(,"roots":null,"checks":[],)" + forms + "}",
       "invalid type: null, expected a sequence"},
      {head + R"("parameter":)" + r + "," + approximate + R"(,"roots":[],"checks":[])" + "}",
       "missing field `forms`"},
      {head + R"("parameter":)" + r + "," + approximate + R"(,"roots":[],"checks":[],"forms":{}})",
       "missing field `expanded`"},
      {head + R"("parameter":)" + r + R"(,"approximateCoefficients":{"a":null,"b":2,"constant":3},)" +
           R"("roots":[],"checks":[],)" + forms + "}",
       "invalid type: null, expected f64"},
      {head + R"("parameter":)" + r + "," + approximate + R"(,"roots":[],"checks":[7],)" + forms + "}",
       "invalid type: integer `7`, expected struct IdentityCheck"},
      {"[]", "invalid length 1, expected struct MathResult with 14 elements"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = wire_parse_math_result(c.text);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, c.failure);
  }
  // The same pieces with nothing wrong. `degree`, `discriminant`, `vertex` and `dependsOnC` are
  // missing, which is allowed.
  const std::string whole = head + R"("parameter":)" + r + "," + approximate + R"(,"roots":[],"checks":[],)" + forms + "}";
  // Shows that the text reads by itself, so the failure below can only come from the added ` x`.
  ASSERT_TRUE(wire_parse_math_result(whole));
  // Only the start of the message is compared, so what follows it is left open.
  EXPECT_TRUE(wire_parse_math_result(whole + " x").error().message.starts_with("trailing characters"));
  // An unknown member is skipped however it nests, within the depth every
  // stored text is held to.
  const std::string nested = std::string(100, '[') + R"({"a":1})" + std::string(100, ']');
  // Drops the closing brace, appends the unknown member and closes the object again. The result
  // must equal the one read without that member.
  EXPECT_EQ(wire_parse_math_result(whole.substr(0, whole.size() - 1) + R"(,"note":)" + nested + "}").value(),
            wire_parse_math_result(whole).value());
}

TEST(MathResultJson, FieldPositions) {
  // Written out in declared order, so each index is the position expected for its key, from 0 for
  // `dependsOnC` to 13 for `checks`. Reordering the table or adding a key in the middle breaks
  // this list.
  const std::string_view keys[] = {"dependsOnC",   "fragment",  "expression",
                                   "parameter",    "domain",    "degree",
                                   "coefficients", "approximateCoefficients", "discriminant",
                                   "rootSet",      "roots",     "vertex",
                                   "forms",        "checks"};
  for (std::size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(wire_read_math_result_field(keys[i]), i) << keys[i];
  // Near misses around `forms`: wrong case, one letter short and one letter long. None may match,
  // and neither may the empty key or a name used by other records.
  for (const std::string_view other : {"", "Forms", "form", "formss", "kind"}) {
    EXPECT_EQ(wire_read_math_result_field(other), kMathResultOtherField) << other;
  }
}

}  // namespace
}  // namespace kelvra::core::math_result_json_test
