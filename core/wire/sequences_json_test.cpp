/*
 * Pins the JSON form of sequence expressions, definitions and specifications. One sample
 * recurrence is written and compared with exact texts, and later serves as the sample for the
 * record sweep. Tables of JSON then check reading: `=` marks the text the read value is written
 * back as, anything else is the failure message, and the flags choose the roads of reading. The
 * last test reads stored lines and demands the same text back, which ties today's tables to data
 * already written.
 */
#include "core/wire/sequences_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::core::sequences_json_test {
namespace {

using test_support::kContentRoad;
using test_support::kEveryRoad;
using test_support::kTextRoad;
using test_support::kValueRoad;
namespace se = sequence_expr;
namespace sd = sequence_definition;

// Written with a denominator of `"1"`, so 2 becomes `{"numerator":"2","denominator":"1"}`.
SequenceExpr whole(std::int64_t n) { return se::Rational{rational_from_integer(n)}; }

// a(n) = 2·a(n-1) + n^2, from a(1) = 1/2.
SequenceSpecification recurrence_sample() {
  SequenceSpecification spec;
  spec.kind = "sequence";
  spec.name = "a";
  spec.index = "n";
  // `last` and `conversion` stay unset, which shows their two ways of being absent: `last` is
  // written as null, while the `conversion` key does not appear.
  spec.first = 1;
  // One seed gives a(1), and the body gives each later term from the one before it: a(2) = 2·1/2 +
  // 2^2 = 5. The offset 1 in `Previous` stands for a(n-1).
  spec.definition = SequenceDefinition(sd::Recurrence{
      {se::Rational{rational_from_parts("1", "2").value()}},
      se::Add{se::Multiply{whole(2), se::Previous{1}},
              se::IntegerPower{se::Index{"n"}, whole(2)}}});
  return spec;
}

TEST(SequenceJson, BothWritersOfASpecification) {
  SequenceSpecification spec = recurrence_sample();
  test_support::expect_both_writers(
      spec,
      R"({"kind":"sequence","name":"a","index":"n","first":1,"last":null,"definition":{"kind":"recurrence",)"
      R"("seeds":[{"kind":"rational","value":{"numerator":"1","denominator":"2"}}],"body":{"kind":"add",)"
      R"("left":{"kind":"multiply","left":{"kind":"rational","value":{"numerator":"2","denominator":"1"}},)"
      R"("right":{"kind":"previous","offset":1}},"right":{"kind":"integerPower","base":{"kind":"index","id":"n"},)"
      R"("exponent":{"kind":"rational","value":{"numerator":"2","denominator":"1"}}}}}})",
      R"({"definition":{"body":{"kind":"add","left":{"kind":"multiply","left":{"kind":"rational",)"
      R"("value":{"denominator":"1","numerator":"2"}},"right":{"kind":"previous","offset":1}},)"
      R"("right":{"base":{"id":"n","kind":"index"},"exponent":{"kind":"rational","value":{"denominator":"1",)"
      R"("numerator":"2"}},"kind":"integerPower"}},"kind":"recurrence","seeds":[{"kind":"rational",)"
      R"("value":{"denominator":"2","numerator":"1"}}]},"first":1,"index":"n","kind":"sequence","last":null,)"
      R"("name":"a"})");

  // A conversion is carried whole; a last index and an empty list of terms
  // are written as they are.
  spec.last = 9;
  // Replaces the whole definition, so nothing of the recurrence is left in the next texts.
  spec.definition = SequenceDefinition(sd::Terms{});
  // The null inside the conversion has to survive, although a conversion that is itself null
  // counts as absent.
  spec.conversion = nlohmann::json{{"from", "f"}, {"step", nullptr}};
  test_support::expect_both_writers(
      spec,
      R"({"kind":"sequence","name":"a","index":"n","first":1,"last":9,"definition":{"kind":"terms","values":[]},)"
      R"("conversion":{"from":"f","step":null}})",
      R"({"conversion":{"from":"f","step":null},"definition":{"kind":"terms","values":[]},"first":1,)"
      R"("index":"n","kind":"sequence","last":9,"name":"a"})");

  // Covers the two expression kinds that the sample leaves out of its body, negate and parameter,
  // with an empty list of seeds, which the writers accept.
  const SequenceDefinition empty_seeds = sd::Recurrence{{}, se::Negate{se::Parameter{"k"}}};
  test_support::expect_both_writers(
      empty_seeds, R"({"kind":"recurrence","seeds":[],"body":{"kind":"negate","value":{"kind":"parameter","id":"k"}}})",
      R"({"body":{"kind":"negate","value":{"id":"k","kind":"parameter"}},"kind":"recurrence","seeds":[]})");
  EXPECT_EQ(print_json_value(wire_write_definition_value(empty_seeds)),
            print_json_value(write_json_value(empty_seeds)));
}

TEST(SequenceJson, ReadingExpressions) {
  // Rationals are reduced on reading, with the sign moved to the numerator: 6/-4 is divided by 2
  // and written back as -3/2. Array lengths are counted without the tag, so
  // `["add",["index","n"]]` has length 1 of 2. A tag given as a number works on each road inside a
  // nested body, as in `["negate",[2,"k"]]`, but the case with an outermost number, 8 for
  // integerPower, is held to the content road. The duplicate key case leaves out the value road,
  // whose objects hold one value per key.
  test_support::run_wire_cases<SequenceExpr>({
      {kEveryRoad, R"({"kind":"previous","offset":1})", R"(={"kind":"previous","offset":1})"},
      {kEveryRoad, R"({"kind":"previous","offset":-1})", "invalid value: integer `-1`, expected u64"},
      {kEveryRoad, R"({"kind":"index","id":"n","name":"n"})", "unknown field `name`, expected `id`"},
      {kEveryRoad, R"({"id":"n"})", "missing field `kind`"},
      {kEveryRoad, R"({"kind":"Rational","value":["1","1"]})",
       "unknown variant `Rational`, expected one of `rational`, `index`, `parameter`, `previous`, `negate`, `add`, "
       "`multiply`, `divide`, `integerPower`"},
      {kEveryRoad, R"(["divide",["index","n"],["rational",["6","-4"]]])",
       R"(={"kind":"divide","left":{"kind":"index","id":"n"},)"
       R"("right":{"kind":"rational","value":{"numerator":"-3","denominator":"2"}}})"},
      {kEveryRoad, R"(["add",["index","n"]])", "invalid length 1, expected struct variant Expr::Add with 2 elements"},
      {kEveryRoad, R"(["negate"])", "invalid length 0, expected struct variant Expr::Negate with 1 element"},
      {kEveryRoad, R"({"kind":"rational","value":{"numerator":"1","denominator":"0"}})",
       "A rational denominator must be nonzero."},
      {kEveryRoad, R"({"kind":"add","left":{"kind":"index","id":"n"}})", "missing field `right`"},
      // A failure deep inside an operand is the failure of the whole tree.
      {kEveryRoad,
       R"({"kind":"negate","value":{"kind":"add","left":{"kind":"index","id":"n"},)"
       R"("right":{"kind":"parameter","id":"k","note":1}}})",
       "unknown field `note`, expected `id`"},
      {kEveryRoad, R"({"kind":"multiply","left":["index","n"],"right":"n"})",
       R"(invalid type: string "n", expected internally tagged enum Expr)"},
      {kEveryRoad, R"(7)", "invalid type: integer `7`, expected internally tagged enum Expr"},
      {kTextRoad | kContentRoad, R"({"kind":"index","id":"n","id":"m"})", "duplicate field `id`"},
      // Nested bodies are buffered content, where a tag may be its position.
      {kEveryRoad, R"(["negate",[2,"k"]])", R"(={"kind":"negate","value":{"kind":"parameter","id":"k"}})"},
      {kContentRoad, R"([8,["index","n"],["index","n"]])",
       R"(={"kind":"integerPower","base":{"kind":"index","id":"n"},"exponent":{"kind":"index","id":"n"}})"},
  });
}

TEST(SequenceJson, ReadingDefinitionsAndSpecifications) {
  // With both fields of a recurrence left out, the first declared one, `seeds`, is reported. Array
  // and object forms may be mixed, as in the explicit case, where an array holds a keyed body.
  // Terms have to be an array, so even an empty object is refused.
  test_support::run_wire_cases<SequenceDefinition>({
      {kEveryRoad, R"(["explicit",{"kind":"index","id":"n"}])", R"(={"kind":"explicit","body":{"kind":"index","id":"n"}})"},
      {kEveryRoad, R"({"kind":"recurrence","body":["index","n"]})", "missing field `seeds`"},
      {kEveryRoad, R"({"kind":"recurrence"})", "missing field `seeds`"},
      {kEveryRoad, R"({"kind":"terms","values":[],"body":["index","n"]})", "unknown field `body`, expected `values`"},
      {kEveryRoad, R"({"kind":"terms","values":{}})", "invalid type: map, expected a sequence"},
      {kEveryRoad, R"(["recurrence",[]])",
       "invalid length 1, expected struct variant Definition::Recurrence with 2 elements"},
      {kEveryRoad, R"({"kind":"formula"})",
       "unknown variant `formula`, expected one of `terms`, `explicit`, `recurrence`"},
      {kEveryRoad, R"(null)", "invalid type: null, expected internally tagged enum Definition"},
  });

  // A list holding the single term 1, in the short array form; the expected texts spell out the
  // keyed form it is written back as.
  const std::string definition = R"("definition":["terms",[["rational",["1","1"]]]])";
  // Both ends of the 64-bit signed range read, and one above the top, 9223372036854775808, is
  // refused. An index given as `2.0` is refused as well, since a floating point number is not
  // converted even when it is whole. The array form may stop after six elements, because only
  // `conversion` follows, but five lack the definition; the message still names all 7.
  test_support::run_wire_cases<SequenceSpecification>({
      {kEveryRoad, R"({"kind":"sequence","name":"a","index":"n","first":0,)" + definition + "}",
       R"(={"kind":"sequence","name":"a","index":"n","first":0,"last":null,)"
       R"("definition":{"kind":"terms","values":[{"kind":"rational","value":{"numerator":"1","denominator":"1"}}]}})"},
      // A null conversion is none, so it is not written back.
      {kEveryRoad,
       R"({"kind":"","name":"a","index":"n","first":-9223372036854775808,"last":9223372036854775807,)" + definition +
           R"(,"conversion":null})",
       R"(={"kind":"","name":"a","index":"n","first":-9223372036854775808,"last":9223372036854775807,)"
       R"("definition":{"kind":"terms","values":[{"kind":"rational","value":{"numerator":"1","denominator":"1"}}]}})"},
      {kEveryRoad, R"({"kind":"sequence","name":"a","index":"n","first":0,"note":1,)" + definition + "}",
       "unknown field `note`, expected one of `kind`, `name`, `index`, `first`, `last`, `definition`, `conversion`"},
      {kEveryRoad, R"({"kind":"sequence","name":"a","index":"n"})", "missing field `first`"},
      {kEveryRoad, R"({"kind":"sequence","name":"a","index":"n","first":2.0,)" + definition + "}",
       "invalid type: floating point `2.0`, expected i64"},
      {kEveryRoad, R"({"kind":"sequence","name":"a","index":"n","first":9223372036854775808,)" + definition + "}",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {kEveryRoad, R"(["sequence","a","n",1,null,["explicit",["index","n"]]])",
       R"(={"kind":"sequence","name":"a","index":"n","first":1,"last":null,)"
       R"("definition":{"kind":"explicit","body":{"kind":"index","id":"n"}}})"},
      {kEveryRoad, R"(["sequence","a","n",1,null])", "invalid length 5, expected struct Specification with 7 elements"},
      {kEveryRoad, R"("a")", R"(invalid type: string "a", expected struct Specification)"},
  });
}

TEST(SequenceJson, MatchersAndBoxedOperands) {
  EXPECT_EQ(wire_read_sequence_specification_field("kind").value(), 0u);
  EXPECT_EQ(wire_read_sequence_specification_field("conversion").value(), 6u);
  EXPECT_EQ(wire_read_sequence_specification_field("Kind").error().message,
            "unknown field `Kind`, expected one of `kind`, `name`, `index`, `first`, `last`, `definition`, "
            "`conversion`");
  EXPECT_EQ(wire_read_sequence_expr_variant("rational").value(), 0u);
  EXPECT_EQ(wire_read_sequence_expr_variant("integerPower").value(), 8u);
  // Tags match by exact case, so the lower-case `p` makes this name unknown.
  EXPECT_FALSE(wire_read_sequence_expr_variant("integerpower"));

  const JsonDocument good = parse_json_document(R"({"kind":"parameter","id":"k"})");
  auto boxed = wire_read_boxed_sequence_expr_content(good.root);
  ASSERT_TRUE(boxed);
  // The first star opens the result, the second the box, which is why the assertion above has to
  // stop the test if the read failed.
  EXPECT_EQ(**boxed, SequenceExpr(se::Parameter{"k"}));
  const JsonDocument bad = parse_json_document(R"({"kind":"parameter"})");
  // The boxed reader passes on the failure of the plain one with its message unchanged.
  EXPECT_EQ(wire_read_boxed_sequence_expr_content(bad.root).error().message, "missing field `id`");

  // Tag 1 is `index`, counted from 0. It is accepted though the definition is read from a JSON
  // value, because the body of a tagged record is read as buffered content.
  auto definition = wire_read_definition_value(parse_json_value(R"({"kind":"explicit","body":[1,"n"]})").value());
  ASSERT_TRUE(definition) << definition.error().message;
  EXPECT_EQ(*definition, SequenceDefinition(sd::Explicit{se::Index{"n"}}));
}

TEST(SequenceJson, SweepOfTheSpecification) {
  nlohmann::json sample = wire_write_sequence_specification_value(recurrence_sample());
  // The sample has no conversion and so writes no such key; adding one here gives the sweep all
  // seven keys. The double braces make an object, `{"from":"f"}`.
  sample["conversion"] = {{"from", "f"}};
  test_support::sweep_json_record<SequenceSpecification>(sample);
}

TEST(SequenceJson, StoredSpecificationsStillRead) {
  for (const auto& line : test_support::fixture_lines("stored/sequence_specification.jsonl")) {
    // Adds the stored line to any failure message, so the entry at fault can be found.
    SCOPED_TRACE(line);
    auto read = read_json_text<SequenceSpecification>(line);
    // An unreadable line ends the test here, before the failed result is dereferenced, while a
    // mismatch below lets the loop go on.
    ASSERT_TRUE(read) << read.error().message;
    // The comparison is of exact text, so stored lines must have their keys in declared order.
    // Renaming or reordering a key, or writing an absent conversion as null, would show up here.
    EXPECT_EQ(write_json_text(*read).value(), line);
  }
}

}  // namespace
}  // namespace kelvra::core::sequences_json_test
