/*
 * Pins the JSON forms of data table records by comparing exact text, printed values, read results
 * and failure messages. Two sample builders supply a specification and a row whose members are
 * filled in out of key order, so that declared order and sorted order give visibly different
 * output. The tests send these through the text writers and the value writers, then read the
 * results back and compare with the start. Later tests feed hand-written input to the readers,
 * mostly in tables of cases where a leading "=" marks a successful read and other text is the
 * expected failure message. The tests share no state and can run in any order.
 */
#include "core/data/data_json.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::core::data_json_test {
namespace {

using namespace data;

// GMP does not reduce a fraction built from text, and its equality assumes reduced parts. Pass
// lowest terms with a positive denominator: "-3/4" compares equal to what a reader returns, while
// "-6/8" would not. Text that is no number throws.
DataRational rational(const char* text) { return DataRational{mpq_class(text)}; }

// The two columns cover opposite cases: the first leaves its levels and interpretation at their
// defaults, the second sets most members. Changing a value here also changes the literal texts
// expected by the specification test.
DataSpecification sample_specification() {
  Column age;
  age.id = "c1";
  age.name = "Age";
  age.kind = ColumnKind::Numeric;
  age.unit_label = "years";
  Column colour;
  colour.id = "c2";
  colour.name = "Colour\n\x01";
  colour.kind = ColumnKind::Categorical;
  // Levels are a sequence, so "r" stays ahead of "b" in both writers, unlike the map keys set just
  // below.
  colour.category_levels = {{"r", "Red"}, {"b", "Blue"}};
  // The category tokens are given as b, a and come out as a, b because the map sorts them. The
  // last member is an empty boolean token map, which differs from the default interpretation's
  // true and false tokens.
  colour.interpretation = ColumnInterpretation{true, ",", {"NA"}, {{"b", "b"}, {"a", "r"}}, {}};
  return DataSpecification{"dataInvestigation", "Pets", "Which?", "a pet", "asked", "observed", {age, colour}};
}

// Holds one numeric and one invalid cell, so other tests that walk the kinds of cell value need to
// add just the remaining four.
Row sample_row() {
  Row row;
  row.id = "r1";
  // The keys are given as source, record but print as record, source, since the JSON object sorts
  // its keys. The same order therefore appears in the text writer's output, even though that
  // writer keeps declared order for record members.
  row.origin = nlohmann::json{{"source", "s1"}, {"record", 3}};
  // Inserted before "c1" to show that cells are written by key and not by insertion. It also
  // covers a null origin and an empty list of required sources, both of which are written out and
  // not dropped.
  row.cells["c2"] = Cell{"x", CellValue{cell_value::Invalid{"invalid_number"}}, nullptr, {}};
  // The required sources mix a plain string with an object whose keys are out of order, so
  // {"b":2,"a":1} must come out as {"a":1,"b":2}.
  row.cells["c1"] = Cell{"-0.75", CellValue{cell_value::Numeric{rational("-3/4")}},
                         nlohmann::json{{"field", 1}}, {nlohmann::json("s1"), nlohmann::json{{"b", 2}, {"a", 1}}}};
  return row;
}

// Fixes the bytes of the declared-order text and, separately, the sorted text of one column.
// Reordering members or changing a default breaks the literals here, which is the signal that
// existing digests of such text would no longer match.
TEST(DataJson, SpecificationTextIsFixedAndValueSorted) {
  const DataSpecification specification = sample_specification();
  const std::string expected_text =
      R"({"kind":"dataInvestigation","name":"Pets","question":"Which?","observationUnit":"a pet",)"
      R"("collectionDescription":"asked","originKind":"observed","columns":[)"
      R"({"id":"c1","name":"Age","kind":"numeric","unitLabel":"years","categoryLevels":[],)"
      R"("interpretation":{"trimWhitespace":false,"decimalMark":".","missingTokens":[],"categoryTokenMap":{},)"
      R"("booleanTokenMap":{"false":false,"true":true}}},)"
      R"({"id":"c2","name":"Colour\n\u0001","kind":"categorical","unitLabel":"",)"
      R"("categoryLevels":[{"id":"r","label":"Red"},{"id":"b","label":"Blue"}],)"
      R"("interpretation":{"trimWhitespace":true,"decimalMark":",","missingTokens":["NA"],)"
      R"("categoryTokenMap":{"a":"r","b":"b"},"booleanTokenMap":{}}}]})";
  // Starting from a non-empty string proves that the writer appends: the prefix must survive and
  // the record's text must follow it directly.
  std::string out = "prefix:";
  ASSERT_TRUE(wire_write_data_specification_json(specification, out));
  EXPECT_EQ(out, "prefix:" + expected_text);
  std::string again;
  ASSERT_TRUE(wire_write_data_specification_json(specification, again));
  EXPECT_EQ(again, expected_text);

  // The same column now starts with "categoryLevels" and has "id" second, where the declared-order
  // text starts with "id". The nested interpretation is sorted too.
  EXPECT_EQ(print_json_value(wire_write_column_value(specification.columns[1])),
            R"({"categoryLevels":[{"id":"r","label":"Red"},{"id":"b","label":"Blue"}],)"
            R"("id":"c2","interpretation":{"booleanTokenMap":{},"categoryTokenMap":{"a":"r","b":"b"},)"
            R"("decimalMark":",","missingTokens":["NA"],"trimWhitespace":true},"kind":"categorical",)"
            R"("name":"Colour\n\u0001","unitLabel":""})");
  // Both orders must read back to an equal specification, since readers find object members by
  // name and not by position.
  EXPECT_EQ(read_json_text<DataSpecification>(expected_text).value(), specification);
  EXPECT_EQ(read_json_value<DataSpecification>(wire_write_data_specification_value(specification)).value(),
            specification);
}

// The two writers emit the same members with the same escapes and differ just in order, so their
// lengths must agree. That lets a length found from one form stand for the other.
TEST(DataJson, RowTextHasTagFirstAndTheSameLengthAsTheSortedValue) {
  const Row row = sample_row();
  std::string text;
  ASSERT_TRUE(wire_write_data_row_json(row, text));
  EXPECT_EQ(text,
            R"({"id":"r1","cells":{"c1":{"rawText":"-0.75","value":{"kind":"numeric",)"
            R"("value":{"denominator":"4","numerator":"-3"}},"origin":{"field":1},)"
            R"("requiredSources":["s1",{"a":1,"b":2}]},)"
            R"("c2":{"rawText":"x","value":{"kind":"invalid","code":"invalid_number"},"origin":null,)"
            R"("requiredSources":[]}},"origin":{"record":3,"source":"s1"}})");
  const std::string sorted = print_json_value(wire_write_data_row_value(row));
  EXPECT_EQ(sorted.size(), text.size());
  // Chunks are stored as the sorted writer writes rows: the printed value,
  // byte for byte, for every kind of cell.
  EXPECT_EQ(write_json_sorted_text(row).value(), sorted);
  // A copy keeps `row` unchanged for the reading checks further down. Its "c2" value is replaced
  // in turn, while the raw text stays "x"; the comparison is between two writers of one row, so
  // the two need not match.
  Row kinds = row;
  for (const CellValue& value :
       {CellValue{cell_value::Categorical{"r"}}, CellValue{cell_value::Boolean{false}},
        CellValue{cell_value::Text{"t\"\n é"}}, CellValue{cell_value::Missing{"blank"}},
        CellValue{cell_value::Numeric{rational("-123456789012345678901234567891/2")}}}) {
    kinds.cells.at("c2").value = value;
    EXPECT_EQ(write_json_sorted_text(kinds).value(), print_json_value(wire_write_data_row_value(kinds)));
  }
  // A measuring writer counts a number's digits without writing them, for
  // machine-word parts and longer ones alike.
  Row numbers = row;
  // The values sit around the edges of a 64-bit word: zero, the lowest signed value, a numerator
  // one above the highest signed value, and a 30-digit numerator that needs more than one word.
  // The minus sign must be counted as well.
  for (const char* value : {"0", "-9223372036854775808", "9223372036854775808/7", "-123456789012345678901234567891/2"}) {
    numbers.cells.at("c1").value = cell_value::Numeric{rational(value)};
    std::string written;
    ASSERT_TRUE(wire_write_data_row_json(numbers, written));
    // `written` is fresh for each value, so its size is that of this row alone and can be compared
    // with the measured size directly.
    EXPECT_EQ(json_text_size(numbers).value(), written.size()) << value;
  }
  EXPECT_EQ(print_json_value(wire_write_data_cell_value(row.cells.at("c2"))),
            R"({"origin":null,"rawText":"x","requiredSources":[],"value":{"code":"invalid_number","kind":"invalid"}})");
  EXPECT_EQ(print_json_value(wire_write_cell_value_value(CellValue{cell_value::Missing{"notRecorded"}})),
            R"({"kind":"missing","reason":"notRecorded"})");
  EXPECT_EQ(read_json_text<Row>(text).value(), row);
  EXPECT_EQ(read_json_value<Row>(wire_write_data_row_value(row)).value(), row);
  // These four kinds, together with the numeric and invalid cells of the row read back just above,
  // cover the six kinds of cell value.
  for (const CellValue& value : {CellValue{cell_value::Categorical{"r"}}, CellValue{cell_value::Boolean{true}},
                                 CellValue{cell_value::Text{"t"}}, CellValue{cell_value::Missing{"m"}}}) {
    EXPECT_EQ(wire_read_cell_value_value(wire_write_cell_value_value(value)).value(), value);
  }
}

// A table cell's origin is kept as its parts, and both writers, the
// measure, equality and a change in place treat it as the object it stands
// for: cell by cell the same as that object held as a JSON value.
TEST(DataJson, TableCellOriginsActAsTheirObjects) {
  const std::string source(40, 's');  // longer than a short string's own storage
  // The line feed and the quote at the end force escapes, so a writer that copied the source text
  // straight from the parts, or a measure that counted its raw bytes, would disagree with the
  // object's output.
  const CellOrigin parts(CellOrigin::TableField{12, 3456, std::make_shared<const std::string>(source + "\n\"")});
  const nlohmann::json object = {{"field", 12}, {"record", 3456}, {"sourceId", source + "\n\""}};
  // A non-null result shows that the origin is still held as parts. Without this check the
  // comparisons below could pass by comparing one JSON object with another.
  ASSERT_NE(parts.table_field(), nullptr);
  EXPECT_EQ(parts.value(), object);
  Cell held = sample_row().cells.at("c1");
  // `held` carries the origin as a JSON object and `kept` carries it as parts; the cells are
  // otherwise equal, so a difference in output can come just from how the origin is held.
  held.origin = object;
  Cell kept = held;
  kept.origin = parts;
  const std::string held_text = write_json_text(held).value();
  const std::string kept_text = write_json_text(kept).value();
  EXPECT_EQ(kept_text, held_text);
  EXPECT_EQ(json_text_size(kept).value(), kept_text.size());
  EXPECT_EQ(print_json_value(wire_write_data_cell_value(kept)), print_json_value(wire_write_data_cell_value(held)));
  EXPECT_EQ(kept, held);
  // Shows that a cell read back from text equals one built from parts, whichever way the reader
  // holds the origin.
  EXPECT_EQ(read_json_text<Cell>(kept_text).value(), kept);
  EXPECT_TRUE(data_origins_strictly_equal(kept.origin, held.origin));
  EXPECT_TRUE(data_origins_strictly_equal(parts, parts));
  // 3456.0 equals 3456 but is not written as it is.
  nlohmann::json loose = object;
  loose["record"] = 3456.0;
  // Ordinary equality compares the numbers by value, so it accepts 3456.0 for 3456. Strict
  // equality must refuse it, and is asked in both directions because parts on the left and parts
  // on the right are different cases.
  EXPECT_EQ(parts, CellOrigin(loose));
  EXPECT_FALSE(data_origins_strictly_equal(parts, loose));
  EXPECT_FALSE(data_origins_strictly_equal(loose, parts));
  for (const CellOrigin& other :
       {CellOrigin(CellOrigin::TableField{12, 3457, parts.table_field()->source_id}),
        CellOrigin(CellOrigin::TableField{12, 3456, std::make_shared<const std::string>(source)}),
        CellOrigin(nullptr)}) {
    // The three others differ in the record number, in the source text, and in being null. The
    // second shares the first 40 characters of the source and lacks just the two at the end.
    EXPECT_NE(parts, other);
    EXPECT_FALSE(data_origins_strictly_equal(parts, other));
  }
  CellOrigin changed = parts;
  // Adding a key that the parts have no place for needs a full object, so edit() leaves the origin
  // held as JSON and table_field() returns null from then on. Field, record and source must
  // survive the switch.
  changed.edit()["assetId"] = "a";
  EXPECT_EQ(changed.table_field(), nullptr);
  nlohmann::json expected = object;
  expected["assetId"] = "a";
  EXPECT_EQ(changed.value(), expected);
}

// Runs the shared sweep over each record type, starting from a value the writers produce, or a
// literal for Level. The second column is used because its levels, missing tokens and category
// tokens are filled in.
TEST(DataJson, RecordRulesOnEveryRoad) {
  const DataSpecification specification = sample_specification();
  const Row row = sample_row();
  test_support::sweep_json_record<DataSpecification>(wire_write_data_specification_value(specification));
  test_support::sweep_json_record<Column>(wire_write_column_value(specification.columns[1]));
  test_support::sweep_json_record<ColumnInterpretation>(
      wire_write_column_interpretation_value(specification.columns[1].interpretation));
  test_support::sweep_json_record<Level>(nlohmann::json{{"id", "r"}, {"label", "Red"}});
  // An origin is read as any JSON value, so no type of value is wrong for it; the member is named
  // to the sweep for that reason, here and for the row.
  test_support::sweep_json_record<Cell>(wire_write_data_cell_value(row.cells.at("c1")), {"origin"});
  test_support::sweep_json_record<Row>(wire_write_data_row_value(row), {"origin"});
}

// Separates two cases that are easy to merge: a column without an interpretation gets the default
// reading options, while one with an empty interpretation gets each setting's own default. They
// differ in the boolean tokens.
TEST(DataJson, AbsentSettingsAndTheDefaultInterpretation) {
  const Column bare = read_json_text<Column>(R"({"id":"c1","name":"Age","kind":"numeric"})").value();
  EXPECT_EQ(bare.unit_label, "");
  EXPECT_TRUE(bare.category_levels.empty());
  // With the member absent, the tokens "true" and "false" are understood, as the next check spells
  // out.
  EXPECT_EQ(bare.interpretation, data_default_read_options());
  EXPECT_EQ(bare.interpretation.boolean_token_map, (std::map<std::string, bool>{{"false", false}, {"true", true}}));
  // An interpretation that is given but says nothing has no boolean tokens, on
  // every road.
  for (const auto& read : {read_json_text<Column>(R"({"id":"c1","name":"A","kind":"boolean","interpretation":{}})"),
                           read_json_text<Column>(R"(["c1","A","boolean","",[],{}])"),
                           read_json_value<Column>(parse_json_value(
                               R"({"id":"c1","name":"A","kind":"boolean","interpretation":{}})").value())}) {
    ASSERT_TRUE(read) << read.error().message;
    // Equality with a value-initialized interpretation means that the boolean token map is empty.
    // Filling it from the default reading options would turn `{}` into a different record and
    // change its text.
    EXPECT_EQ(read->interpretation, ColumnInterpretation{});
    EXPECT_EQ(read->interpretation.decimal_mark, ".");
  }
  const auto specification = read_json_text<DataSpecification>(R"({"kind":"k","name":"n","columns":[]})");
  ASSERT_TRUE(specification);
  EXPECT_EQ(specification->question, "");
  // An empty `columns` array is accepted above but an absent one is refused, whereas an absent
  // `question` simply reads as empty text.
  EXPECT_EQ(read_json_text<DataSpecification>(R"({"kind":"k","name":"n"})").error().message,
            "missing field `columns`");
}

// The schema and the reading settings go by their short names in failures.
TEST(DataJson, FailuresNameTheRecordsByTheirShortNames) {
  struct Case {
    std::string_view input;
    std::string_view failure;
  };
  // The array form reports how many elements it found before the first required one was missing:
  // ["k"] supplies the kind but no name, hence length 1 of 7.
  const Case specification_cases[] = {
      {R"("pets")", R"(invalid type: string "pets", expected struct Specification)"},
      {R"(["k"])", "invalid length 1, expected struct Specification with 7 elements"},
  };
  for (const auto& c : specification_cases) {
    EXPECT_EQ(read_json_value<DataSpecification>(parse_json_value(c.input).value()).error().message, c.failure);
  }
  EXPECT_EQ(read_json_value<Column>(
                parse_json_value(R"({"id":"c1","name":"A","kind":"text","interpretation":7})").value())
                .error()
                .message,
            "invalid type: integer `7`, expected struct Interpretation");
}

TEST(DataJson, ReadingCellValuesColumnKindsAndDataNumbers) {
  struct Case {
    // An owning string is needed because some inputs are joined at run time to reach 160 or 161
    // digits.
    std::string input;
    std::string expected;  // "=" and the printed value of what was read, or the failure
  };
  // The numerator is judged first, so "x" over "0" fails on the numerator. The 161-digit pair
  // would reduce to 1 but is refused for its text length, while 1 followed by 159 zeros fits in
  // 160 bytes and fails later, since 10^159 needs 529 bits. In ["numeric"] the tag is not counted,
  // hence length 0.
  const Case cell_values[] = {
      {R"({"kind":"numeric","value":{"numerator":"6","denominator":"4"}})",
       R"(={"kind":"numeric","value":{"denominator":"2","numerator":"3"}})"},
      {R"({"kind":"numeric","value":{"numerator":"6","denominator":"4","note":"x"}})",
       R"(={"kind":"numeric","value":{"denominator":"2","numerator":"3"}})"},
      {R"({"kind":"numeric","value":"0.25"})", R"(={"kind":"numeric","value":{"denominator":"4","numerator":"1"}})"},
      {R"({"kind":"numeric","value":"0,25"})", "Use an exact integer, fraction or finite decimal."},
      {R"({"kind":"numeric","value":"-3/4"})", R"(={"kind":"numeric","value":{"denominator":"4","numerator":"-3"}})"},
      {R"({"kind":"numeric","value":{"numerator":"6","denominator":"-4"}})", "Invalid positive denominator"},
      {R"({"kind":"numeric","value":{"numerator":"6","denominator":"0"}})", "Invalid positive denominator"},
      {R"({"kind":"numeric","value":{"numerator":"6","denominator":"+4"}})",
       R"(={"kind":"numeric","value":{"denominator":"2","numerator":"3"}})"},
      {R"({"kind":"numeric","value":{"numerator":3,"denominator":"4"}})", "Invalid numerator"},
      {R"({"kind":"numeric","value":{"numerator":"x","denominator":"0"}})", "Invalid numerator"},
      {R"({"kind":"numeric","value":{"numerator":"+-3","denominator":"4"}})", "Invalid numerator"},
      {R"({"kind":"numeric","value":{"denominator":"4"}})", "Invalid numerator"},
      {R"({"kind":"numeric","value":["3","4"]})", "Invalid numerator"},
      {R"({"kind":"numeric","value":3})", "Invalid numerator"},
      {R"({"kind":"numeric","value":{"numerator":")" + std::string(161, '1') + R"(","denominator":")" +
           std::string(161, '1') + R"("}})",
       "Invalid numerator"},
      {R"({"kind":"numeric","value":{"numerator":"1)" + std::string(159, '0') + R"(","denominator":"1"}})",
       "Data arithmetic exceeds 512 bits."},
      {R"({"kind":"numeric"})", "missing field `value`"},
      {R"({"kind":"text","value":"x","note":"y"})", "unknown field `note`, expected `value`"},
      {R"({"kind":"date","value":"x"})",
       "unknown variant `date`, expected one of `numeric`, `categorical`, `boolean`, `text`, `missing`, `invalid`"},
      {R"("text")", R"(invalid type: string "text", expected internally tagged enum CellValue)"},
      {R"({"kind":"boolean","value":"yes"})", R"(invalid type: string "yes", expected a boolean)"},
      {R"({"kind":"missing","reason":"notRecorded"})", R"(={"kind":"missing","reason":"notRecorded"})"},
      {R"(["invalid","invalid_number"])", R"(={"code":"invalid_number","kind":"invalid"})"},
      {R"(["numeric"])", "invalid length 0, expected struct variant CellValue::Numeric with 1 element"},
  };
  for (const auto& c : cell_values) {
    SCOPED_TRACE(c.input.substr(0, 80));
    // Each input is read straight from text and again from a parsed value, and both must give the
    // same result or the same message.
    for (const auto& read : {read_json_text<CellValue>(c.input),
                             wire_read_cell_value_value(parse_json_value(c.input).value())}) {
      if (c.expected.starts_with("=")) {
        ASSERT_TRUE(read) << read.error().message;
        // The result is compared as sorted text, so 6/4 must appear as denominator "2" before
        // numerator "3", and "code" comes before "kind".
        EXPECT_EQ(print_json_value(wire_write_cell_value_value(*read)), c.expected.substr(1));
      } else {
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().message, c.expected);
      }
    }
  }
  EXPECT_EQ(wire_read_rational(nlohmann::json{{"numerator", "-3"}, {"denominator", "4"}}).value(),
            rational("-3/4"));
  EXPECT_EQ(print_json_value(wire_write_data_rational_value(rational("-3/4"))),
            R"({"denominator":"4","numerator":"-3"})");

  EXPECT_EQ(wire_read_column_kind_value("boolean").value(), ColumnKind::Boolean);
  // A kind may also be written as an object with one key whose value is null. A value other than
  // null, or a second key, is refused by the checks that follow.
  EXPECT_EQ(wire_read_column_kind_value(nlohmann::json{{"boolean", nullptr}}).value(), ColumnKind::Boolean);
  EXPECT_EQ(wire_read_column_kind_value(nlohmann::json{{"boolean", 1}}).error().message,
            "invalid type: integer `1`, expected unit");
  EXPECT_EQ(wire_read_column_kind_value(nlohmann::json{{"boolean", nullptr}, {"text", nullptr}}).error().message,
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(wire_read_column_kind_value("date").error().message,
            "unknown variant `date`, expected one of `numeric`, `categorical`, `boolean`, `text`");
}

// The lenient reader of records and the reader of numbers sent in requests
// differ only in how they read an integer text.
TEST(DataJson, BothNumberReadersSideBySide) {
  // 160 nines pass the limit on text length but make a number of 532 bits, so the failure comes
  // from the size bound and not from the parser.
  const std::string nines(160, '9');
  // Leading zeros count toward the length: 159 zeros and a 1 read as 1, and one more zero makes
  // the text too long although the value is the same.
  const std::string one_in_160 = std::string(159, '0') + "1";
  const std::string one_in_161 = std::string(160, '0') + "1";
  struct Case {
    std::string input;
    std::string lenient;  // "=n/d" or the failure's message
    std::string request;
  };
  // The readers part ways in the three rows with well-placed underscores. A trailing one is
  // accepted, so "1_" over "1_0" is 1/10. Grouping applies to the integer texts of a pair and not
  // to a written number, so both readers refuse the plain string "1_000".
  const Case cases[] = {
      {R"("0.5")", "=1/2", "=1/2"},
      {R"({"numerator":"2","denominator":"4"})", "=1/2", "=1/2"},
      {R"({"numerator":"6","denominator":"4","note":"x"})", "=3/2", "=3/2"},
      {R"({"numerator":"1_000","denominator":"1"})", "Invalid numerator", "=1000"},
      {R"({"numerator":"1_","denominator":"1_0"})", "Invalid numerator", "=1/10"},
      {R"({"numerator":"-1_5","denominator":"+1"})", "Invalid numerator", "=-15"},
      {R"({"numerator":"_1","denominator":"1"})", "Invalid numerator", "Invalid numerator"},
      {R"({"numerator":"-_1","denominator":"1"})", "Invalid numerator", "Invalid numerator"},
      {R"({"numerator":"-+5","denominator":"1"})", "Invalid numerator", "Invalid numerator"},
      {R"({"numerator":"++5","denominator":"1"})", "Invalid numerator", "Invalid numerator"},
      {R"({"numerator":"+5","denominator":"1"})", "=5", "=5"},
      {R"({"numerator":"-0","denominator":"5"})", "=0", "=0"},
      {R"({"numerator":"-","denominator":"5"})", "Invalid numerator", "Invalid numerator"},
      {R"({"numerator":"1 000","denominator":"1"})", "Invalid numerator", "Invalid numerator"},
      {R"({"numerator":"","denominator":"1"})", "Invalid numerator", "Invalid numerator"},
      {R"({"numerator":"5","denominator":"-2"})", "Invalid positive denominator", "Invalid positive denominator"},
      {R"({"numerator":"5","denominator":"-0"})", "Invalid positive denominator", "Invalid positive denominator"},
      {R"({"numerator":"5","denominator":"0_0"})", "Invalid positive denominator", "Invalid positive denominator"},
      {R"({"numerator":"5","denominator":"+_1"})", "Invalid positive denominator", "Invalid positive denominator"},
      {R"({"numerator":"5"})", "Invalid positive denominator", "Invalid positive denominator"},
      {R"({"numerator":"x","denominator":"0"})", "Invalid numerator", "Invalid numerator"},
      {R"({"numerator":")" + one_in_160 + R"(","denominator":"1"})", "=1", "=1"},
      {R"({"numerator":")" + one_in_161 + R"(","denominator":"1"})", "Invalid numerator", "Invalid numerator"},
      {R"({"numerator":"1","denominator":")" + one_in_161 + R"("})", "Invalid positive denominator",
       "Invalid positive denominator"},
      {R"({"numerator":")" + nines + R"(","denominator":"1"})", "Data arithmetic exceeds 512 bits.",
       "Data arithmetic exceeds 512 bits."},
      {"3", "Invalid numerator", "Invalid numerator"},
      {R"({"numerator":3,"denominator":"1"})", "Invalid numerator", "Invalid numerator"},
      {R"(["6","4"])", "Invalid numerator", "Invalid numerator"},
      {"null", "Invalid numerator", "Invalid numerator"},
      {R"("1_000")", "Use an exact integer, fraction or finite decimal.",
       "Use an exact integer, fraction or finite decimal."},
      {R"("1/0")", "A fraction needs a nonzero denominator.", "A fraction needs a nonzero denominator."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 60));
    const nlohmann::json value = parse_json_value(c.input).value();
    // The expected texts are held by pointer into the current case, which outlives this array, so
    // each reader is paired with its own column without copying.
    const std::pair<JsonResult<DataRational>, const std::string*> reads[] = {
        {wire_read_rational(value), &c.lenient}, {wire_read_data_rational(value), &c.request}};
    for (const auto& [read, expected] : reads) {
      if (expected->starts_with("=")) {
        ASSERT_TRUE(read) << read.error().message;
        // GMP prints a whole number without a denominator, so 1000/1 is expected as "=1000" and
        // -0/5 as "=0".
        EXPECT_EQ(read->value.get_str(), expected->substr(1));
      } else {
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().message, *expected);
      }
    }
  }
}

// Covers the column's array form, escapes, defaults and refusals. A null is not taken as an absent
// member: `unitLabel`, `categoryLevels` and `categoryTokenMap` each fail on it with a type
// message.
TEST(DataJson, ColumnRecordsOnTheWire) {
  using test_support::kEveryRoad;
  // The three closing braces end the token map, the interpretation and the column itself, so this
  // piece fits just at the very end of an expected column.
  const std::string default_interpretation =
      R"("interpretation":{"trimWhitespace":false,"decimalMark":".","missingTokens":[],"categoryTokenMap":{},)"
      R"("booleanTokenMap":{"false":false,"true":true}}})";
  test_support::run_wire_cases<Column>({
      // The array form may stop after `kind`: the rest takes its defaults.
      {kEveryRoad, R"(["c1","Pets","categorical"])",
       R"(={"id":"c1","name":"Pets","kind":"categorical","unitLabel":"","categoryLevels":[],)" + default_interpretation},
      // Quotes and backslashes in tokens and map keys are written escaped.
      {kEveryRoad,
       R"({"id":"c1","name":"A","kind":"boolean","interpretation":{"missingTokens":["\"-\"","a\\b"],)"
       R"("categoryTokenMap":{"z\"":"l2","a\\":"l1"},"booleanTokenMap":{"S\u00edm":true,"N\\o":false}}})",
       R"(={"id":"c1","name":"A","kind":"boolean","unitLabel":"","categoryLevels":[],"interpretation":)"
       R"({"trimWhitespace":false,"decimalMark":".","missingTokens":["\"-\"","a\\b"],)"
       R"("categoryTokenMap":{"a\\":"l1","z\"":"l2"},"booleanTokenMap":{"N\\o":false,"Sím":true}}})"},
      {kEveryRoad, R"({"id":"c1","name":"A","kind":"text","unitLabel":null})",
       "invalid type: null, expected a string"},
      {kEveryRoad, R"({"id":"c1","name":"A","kind":"text","categoryLevels":null})",
       "invalid type: null, expected a sequence"},
      {kEveryRoad, R"({"id":"c1","name":"A","kind":"text","interpretation":{"categoryTokenMap":null}})",
       "invalid type: null, expected a map"},
      {kEveryRoad, R"({"id":"c1","name":"A","kind":"date"})",
       "unknown variant `date`, expected one of `numeric`, `categorical`, `boolean`, `text`"},
      {kEveryRoad, R"({"id":"c1","name":"A","kind":"text","unit":"cm"})",
       "unknown field `unit`, expected one of `id`, `name`, `kind`, `unitLabel`, `categoryLevels`, `interpretation`"},
      {kEveryRoad, R"({"id":"c1","name":"A","kind":"text","categoryLevels":[{"id":"l1","label":"Red","order":1}]})",
       "unknown field `order`, expected `id` or `label`"},
      {kEveryRoad, R"({"id":"c1","name":"A","kind":"text","categoryLevels":[{"label":"Red"}]})", "missing field `id`"},
      // An empty interpretation array takes every setting's own default: no boolean tokens.
      {kEveryRoad, R"(["c1","A","text","",[],[]])",
       R"(={"id":"c1","name":"A","kind":"text","unitLabel":"","categoryLevels":[],"interpretation":)"
       R"({"trimWhitespace":false,"decimalMark":".","missingTokens":[],"categoryTokenMap":{},"booleanTokenMap":{}}})"},
  });
}

// Guards columns that were stored earlier: each line must be readable and must be written back
// byte for byte. Fixture lines therefore need to be in the writer's own form, with declared order,
// no extra spaces and defaults spelled out.
TEST(DataJson, StoredColumnsStillRead) {
  for (const auto& line : test_support::fixture_lines("stored/data_column.jsonl")) {
    SCOPED_TRACE(line);
    auto read = read_json_text<Column>(line);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(write_json_text(*read).value(), line);
  }
}

}  // namespace
}  // namespace kelvra::core::data_json_test
