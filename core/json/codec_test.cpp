/*
 * Runs the JSON codec over a set of small types and checks the readers and writers against each
 * other and against nlohmann's dump(). The types come first, each with an overload of json_record,
 * json_tagged or json_enum that takes a JsonType tag and returns a description built once. The
 * reading tests then pass tables of texts to run_wire_cases, which takes the roads (stored text,
 * parsed value, buffered content), the input, and either an error message or "=" followed by the
 * text the value is written back as. The writing tests compare plain, sorted, measured, streamed
 * and reply output for the same value. The last tests cover JsonBox, whose copies share a value
 * until one is written, and json_object_of.
 */
#include "core/json/codec_value.h"
#include "core/json/member.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/json/format.h"
#include "core/json/parse.h"
#include "core/json/testing/record_sweep.h"
#include "core/json/testing/read_cases.h"

namespace kelvra::core::codec_test {

// Gives the record tests one field of each kind. A missing x is an error and a missing label reads
// as absent, while tags and flag fall back to the initial values given here.
struct Point {
  std::int64_t x = 0;
  std::optional<std::string> label;
  std::vector<std::uint32_t> tags;
  bool flag = false;
};

// Overloaded on the JsonType tag, so the tests name only the C++ type. The order of the fields is
// part of the format: it fixes the positions of the sequence form, the order of the written text
// and the order of names in the unknown-field message.
const JsonRecord<Point>& json_record(JsonType<Point>) {
  // The function-local static is built on the first call and lives on, so the returned reference
  // stays valid. The two Defaulted fields are also omitted on writing when empty or false, while
  // label has no such option and is written as null: {"flag":false,"x":-3} comes back as
  // {"x":-3,"label":null}.
  static const JsonRecord<Point> record(
      "Point", JsonUnknownKeys::Refuse,
      {json_field<&Point::x>("x"), json_field<&Point::label>("label"),
       json_field<&Point::tags>("tags", {JsonPresence::Defaulted, JsonOmit::WhenEmpty}),
       json_field<&Point::flag>("flag", {JsonPresence::Defaulted, JsonOmit::WhenFalse})});
  return record;
}

// One record twice: with its generic values held in place and in boxes.
template <typename Value>
struct Kept {
  // Value is nlohmann::json in one instantiation and JsonBox in the other. Field names and options
  // are the same for both, so a difference in their output can come only from how the value is
  // held.
  Value given;
  std::optional<Value> copied;
  Value extra;
};

// As a template, this serves both instantiations from one list of fields, and each instantiation
// has a static record of its own. The texts in the box tests omit copied and extra freely, since
// both may be missing on reading and are left out again on writing.
template <typename Value>
const JsonRecord<Kept<Value>>& json_record(JsonType<Kept<Value>>) {
  static const JsonRecord<Kept<Value>> record(
      "Kept", JsonUnknownKeys::Refuse,
      {json_field<&Kept<Value>::given>("given"), json_field<&Kept<Value>::copied>("copied", kJsonLeftOutWhenAbsent),
       json_field<&Kept<Value>::extra>("extra", kJsonLeftOutWhenEmpty)});
  return record;
}

struct Circle {
  std::uint32_t radius = 0;
};
// The optional corner nests a whole record inside a tagged body, so a Point's own rules are
// applied one level down as well.
struct Square {
  std::uint32_t side = 0;
  std::optional<Point> corner;
};
struct Dot {};
// Being a struct and not an alias for the variant gives Shape a type of its own to hang a
// description on. The inherited constructors still allow Shape{Circle{4}}.
struct Shape : std::variant<Circle, Square, Dot> {
  using variant::variant;
};

// The entries stand in the order of the variant's alternatives, and that order can be seen from
// outside: buffered content may name a variant by its position, so 1 selects the square.
// Reordering them would change what such input means.
const JsonTaggedFamily<Shape>& json_tagged(JsonType<Shape>) {
  // Each entry has its own rule for unknown keys, so the same surplus "extra" is refused in a
  // circle and skipped in a square. The second name of an entry shows up in messages such as
  // "struct variant Shape::Circle".
  static const JsonTaggedFamily<Shape> family(
      "Shape", {json_variant("circle", "Circle", JsonUnknownKeys::Refuse, {json_field<&Circle::radius>("radius")}),
                json_variant("square", "Square", JsonUnknownKeys::Skip,
                             {json_field<&Square::side>("side"), json_field<&Square::corner>("corner")}),
                json_unit_variant("dot", "Dot")});
  return family;
}

// A family whose body holds another tagged value, to show the road switch.
struct Boxed {
  Shape shape;
};
struct Holder : std::variant<Boxed> {
  using variant::variant;
};

const JsonTaggedFamily<Holder>& json_tagged(JsonType<Holder>) {
  static const JsonTaggedFamily<Holder> family(
      "Holder", {json_variant("boxed", "Boxed", JsonUnknownKeys::Refuse, {json_field<&Boxed::shape>("shape")})});
  return family;
}

// Holds the same member as Boxed but is a plain record with no tag, so any difference in how the
// inner shape reads comes from the surrounding form alone.
struct Framed {
  Shape shape;
};

const JsonRecord<Framed>& json_record(JsonType<Framed>) {
  static const JsonRecord<Framed> record("Framed", JsonUnknownKeys::Refuse, {json_field<&Framed::shape>("shape")});
  return record;
}

enum class Colour { Red, Green, Blue };

// Names are paired with enumerators by position, since nothing else links them. An enumerator
// added in the middle needs its name at the same place in this list.
const JsonEnum<Colour>& json_enum(JsonType<Colour>) {
  static const JsonEnum<Colour> names{"red", "green", "blue"};
  return names;
}

using Entry = std::variant<std::string, Point>;

// Passed to run_wire_cases as its second template argument, because Entry is only an alias for a
// std::variant and its reading is defined here and not by a description found through JsonType.
struct EntryCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, Entry& out) {
    // The attempts are tried in the order listed. A failed attempt's own message is not what the
    // caller sees: {"x":"no"} fails as a string and then as a Point, and the result is the single
    // message that names Entry.
    return read_json_untagged<Entry>(
        node, context, out, "Entry",
        {[](const JsonNode& n, JsonReadContext& c, Entry& e) {
           // Each attempt reads into a local and assigns to the entry only after success, so a
           // form that fails halfway leaves nothing behind for the next one.
           std::string text;
           if (!JsonCodec<std::string>::read(n, c, text)) return false;
           e = std::move(text);
           return true;
         },
         [](const JsonNode& n, JsonReadContext& c, Entry& e) {
           // For a Point this matters more than for a string, since some of its fields may already
           // be filled when a later one fails.
           Point point;
           if (!JsonCodec<Point>::read(n, c, point)) return false;
           e = std::move(point);
           return true;
         }});
  }
  static void write_text(const Entry& entry, JsonTextWriter& writer) {
    // get_if gives null when the entry holds something other than a string. With two alternatives
    // that leaves the Point, which is why the std::get below needs no check.
    if (const auto* text = std::get_if<std::string>(&entry)) {
      JsonCodec<std::string>::write_text(*text, writer);
    } else {
      JsonCodec<Point>::write_text(std::get<Point>(entry), writer);
    }
  }
  static nlohmann::json write_value(const Entry&) { return nullptr; }
};

using test_support::kContentRoad;
using test_support::kEveryRoad;
using test_support::kTextRoad;
using test_support::kValueRoad;
using test_support::run_wire_cases;

// In the object form the entries may come in any order and are checked as they are met; whether x
// is missing can be known only once the object has ended.
TEST(JsonRecordReading, ObjectFormOnEveryRoad) {
  // A parsed value can't hold a key twice, so the duplicate cases split by road: {"x":1,"x":2} is
  // an error on the text and content roads but reads as x = 2 on the value road. The integer
  // 9223372036854775808 is one past the largest i64 and so an invalid value, while 1.0 and 1e3 are
  // of the wrong type although they are whole.
  run_wire_cases<Point>({
      {kEveryRoad, R"({"x":1,"label":"a","tags":[2],"flag":true})", R"(={"x":1,"label":"a","tags":[2],"flag":true})"},
      {kEveryRoad, R"({"flag":false,"x":-3})", R"(={"x":-3,"label":null})"},
      {kEveryRoad, R"({"x":1,"label":null})", R"(={"x":1,"label":null})"},
      {kEveryRoad, R"({"label":"a"})", "missing field `x`"},
      {kEveryRoad, R"({})", "missing field `x`"},
      {kTextRoad | kContentRoad, R"({"x":1,"x":2})", "duplicate field `x`"},
      {kValueRoad, R"({"x":1,"x":2})", R"(={"x":2,"label":null})"},
      {kTextRoad | kContentRoad, R"({"x":1,"label":null,"label":"late"})", "duplicate field `label`"},
      {kEveryRoad, R"({"x":1,"y":2})", "unknown field `y`, expected one of `x`, `label`, `tags`, `flag`"},
      {kEveryRoad, R"({"X":1})", "unknown field `X`, expected one of `x`, `label`, `tags`, `flag`"},
      // An entry's failure beats a missing field; of two failing entries the
      // first in road order wins (sorted keys on a parsed value).
      {kEveryRoad, R"({"label":5})", "invalid type: integer `5`, expected a string"},
      {kTextRoad | kContentRoad, R"({"y":1,"x":"bad"})", "unknown field `y`, expected one of `x`, `label`, `tags`, `flag`"},
      {kValueRoad, R"({"y":1,"x":"bad"})", R"(invalid type: string "bad", expected i64)"},
      {kEveryRoad, R"({"x":1.0})", "invalid type: floating point `1.0`, expected i64"},
      {kEveryRoad, R"({"x":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {kEveryRoad, R"({"x":1e3})", "invalid type: floating point `1000.0`, expected i64"},
      {kEveryRoad, R"({"x":1,"tags":[4294967296]})", "invalid value: integer `4294967296`, expected u32"},
      {kEveryRoad, R"({"x":1,"tags":[-1]})", "invalid value: integer `-1`, expected u32"},
      {kEveryRoad, R"({"x":1,"tags":{}})", "invalid type: map, expected a sequence"},
      // A defaulted field given null is not absent.
      {kEveryRoad, R"({"x":1,"tags":null})", "invalid type: null, expected a sequence"},
      {kEveryRoad, R"({"x":1,"flag":1})", "invalid type: integer `1`, expected a boolean"},
      {kEveryRoad, R"({"x":"a\"b\\c\td"})", R"(invalid type: string "a\"b\\c\td", expected i64)"},
      {kEveryRoad, "null", "invalid type: null, expected struct Point"},
      {kEveryRoad, "true", "invalid type: boolean `true`, expected struct Point"},
  });
}

TEST(JsonRecordReading, SequenceFormCountsByPositionAndRefusesSurplusByRoad) {
  // Elements are matched to the fields in declared order. [5,"a"] is enough because tags and flag
  // have defaults, but [5] is not: label may be missing from an object, yet its position must be
  // filled here, if only by null. With five elements for four fields, the text road stops at the
  // surplus element as a syntax error, while the other two roads have the whole list and can
  // report its length.
  run_wire_cases<Point>({
      {kEveryRoad, R"([5,"a"])", R"(={"x":5,"label":"a"})"},
      {kEveryRoad, R"([5,null,[1],true])", R"(={"x":5,"label":null,"tags":[1],"flag":true})"},
      {kEveryRoad, R"([5])", "invalid length 1, expected struct Point with 4 elements"},
      {kEveryRoad, R"([])", "invalid length 0, expected struct Point with 4 elements"},
      {kEveryRoad, R"(["5"])", R"(invalid type: string "5", expected i64)"},
      {kTextRoad, R"([5,"a",[],true,9])", "trailing characters"},
      {kValueRoad, R"([5,"a",[],true,9])", "invalid length 5, expected fewer elements in array"},
      {kContentRoad, R"([5,"a",[],true,9])", "invalid length 5, expected 4 elements in sequence"},
  });
}

TEST(JsonRecordReading, SyntaxFailuresOfStoredText) {
  // These use the text road alone, since the other two start from text that has already been
  // parsed. Columns count from 1 and name the offending character: in {"x":1} x it is the ninth.
  // When the text ends too early the column is that of the last character, so {"x":1 gives 6. The
  // text with a NUL in it is built with an explicit length of 10, as a plain literal would be cut
  // off at the NUL.
  run_wire_cases<Point>({
      {kTextRoad, "", "EOF while parsing a value at line 1 column 0"},
      {kTextRoad, "   ", "EOF while parsing a value at line 1 column 3"},
      {kTextRoad, R"({"x":1} x)", "trailing characters at line 1 column 9"},
      {kTextRoad, R"({"x":1}{})", "trailing characters at line 1 column 8"},
      {kTextRoad, std::string("{\"x\":1} \0 ", 10), "trailing characters at line 1 column 9"},
      {kTextRoad, R"({"x":1)", "EOF while parsing an object at line 1 column 6"},
      {kTextRoad, "\xEF\xBB\xBF{\"x\":1}", "expected value at line 1 column 1"},
      {kTextRoad, R"({"x":1,})", "trailing comma at line 1 column 8"},
      {kTextRoad, R"({"x":1 "label":"a"})", "expected `,` or `}` at line 1 column 8"},
      {kTextRoad, R"({"x" 1})", "expected `:` at line 1 column 6"},
      {kTextRoad, R"({1:1})", "key must be a string at line 1 column 2"},
      {kTextRoad, R"({"x":1,"label":nul})", "expected ident at line 1 column 19"},
      {kTextRoad, "{\"x\":1,\n\"label\":x}", "expected value at line 2 column 9"},
      {kTextRoad, R"([5,"a",[1,],true])", "trailing comma at line 1 column 11"},
      {kTextRoad, R"({"x":1,"label":"ab)", "EOF while parsing a string at line 1 column 18"},
      // A record error met before the broken place wins, as it would reading
      // the text from the start.
      {kTextRoad, R"({"y":1,"x":)", "unknown field `y`, expected one of `x`, `label`, `tags`, `flag`"},
      {kTextRoad, R"({"x":"1","label":)", R"(invalid type: string "1", expected i64)"},
      {kTextRoad, R"({"x":1,"label":)", "EOF while parsing a value at line 1 column 15"},
  });
}

TEST(JsonRecordReading, NumberWidthsOfStoredFields) {
  // 255 is the largest u8 and 256 the first value beyond it. A number out of range is an invalid
  // value, while 1.0 is an invalid type even though its value would fit.
  run_wire_cases<std::uint8_t>({
      {kEveryRoad, "255", "=255"},
      {kEveryRoad, "256", "invalid value: integer `256`, expected u8"},
      {kEveryRoad, "-1", "invalid value: integer `-1`, expected u8"},
      {kEveryRoad, "1.0", "invalid type: floating point `1.0`, expected u8"},
  });
  // The two cases sit at opposite ends of the range: the smallest i32 is accepted and one more
  // than the largest is refused.
  run_wire_cases<std::int32_t>({
      {kEveryRoad, "-2147483648", "=-2147483648"},
      {kEveryRoad, "2147483648", "invalid value: integer `2147483648`, expected i32"},
  });
  // After a leading n the reader expects the rest of null. "nul" runs out of text at column 3, and
  // "nulx" has the wrong character at column 4, so the two fail with different messages.
  run_wire_cases<std::optional<std::uint32_t>>({
      {kEveryRoad, " null", "=null"},
      {kTextRoad, "nul", "EOF while parsing a value at line 1 column 3"},
      {kTextRoad, "nulx", "expected ident at line 1 column 4"},
  });
  // A double accepts an integer and writes it back with a fraction, 2 becoming 2.0. Null is
  // refused although a NaN is written as null, so a NaN doesn't survive a round trip.
  run_wire_cases<double>({
      {kEveryRoad, "2", "=2.0"},
      {kEveryRoad, "null", "invalid type: null, expected f64"},
  });
}

TEST(JsonRecordReading, ListsAndMapsOfStoredFields) {
  // Each element picks its form by itself, so one list may mix objects and sequences; both come
  // back as objects.
  run_wire_cases<std::vector<Point>>({
      {kEveryRoad, "[]", "=[]"},
      {kEveryRoad, R"([{"x":1},[2,"b"]])", R"(=[{"x":1,"label":null},{"x":2,"label":"b"}])"},
      {kEveryRoad, "null", "invalid type: null, expected a sequence"},
      {kTextRoad, R"([{"x":1},])", "trailing comma at line 1 column 10"},
  });
  // A key given twice keeps its later value, as in any map read from text.
  run_wire_cases<std::map<std::string, std::optional<std::int64_t>>>({
      {kEveryRoad, R"({"b":null,"a":1})", R"(={"a":1,"b":null})"},
      {kTextRoad, R"({"a":1,"a":2})", R"(={"a":2})"},
      {kEveryRoad, "[]", "invalid type: sequence, expected a map"},
  });
}

TEST(JsonParsing, NestingStopsAtTheHundredTwentyEighthLevel) {
  // 127 brackets are the deepest text accepted. With one more, the message points at column 128,
  // the bracket that opens the refused level.
  const std::string deepest_allowed = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(parse_json_value(deepest_allowed));
  const std::string too_deep = std::string(128, '[') + std::string(128, ']');
  auto refused = parse_json_value(too_deep);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(refused.error().kind, JsonErrorKind::Syntax);
  EXPECT_TRUE(json_error_is_too_deep(refused.error()));
  // An ordinary syntax error must not count as too deep, or callers could not tell a broken text
  // from one that is merely nested too far.
  EXPECT_FALSE(json_error_is_too_deep(parse_json_value("[[1,").error()));

  // Objects and arrays stop at the same level, in the fast reader (whose
  // refusal hands the text to the tree) and in the tree reader alone.
  const auto nested_text = [](std::size_t levels, bool objects) {
    // Objects need a value at the innermost level and arrays can be empty, so for two levels the
    // results are {"a":{"a":1}} and [[]]. Both have exactly the requested number of levels.
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += objects ? R"({"a":)" : "[";
    text += objects ? "1" : "";
    for (std::size_t i = 0; i < levels; ++i) text += objects ? "}" : "]";
    return text;
  };
  for (const bool objects : {false, true}) {
    // Testing the constant and one more than it ties kJsonMaxDepth to the behaviour: if it were
    // changed without the readers, or only one reader changed, one of these checks would fail.
    for (const std::size_t levels : {kJsonMaxDepth, kJsonMaxDepth + 1}) {
      const std::string text = nested_text(levels, objects);
      const bool within = levels <= kJsonMaxDepth;
      EXPECT_EQ(parse_json_value(text).has_value(), within) << levels << (objects ? " objects" : " arrays");
      // parse_json_document returns a document even on failure and reports the problem in
      // syntax_error, hence the negation where parse_json_value is asked for has_value.
      EXPECT_EQ(!parse_json_document(text).syntax_error.has_value(), within) << levels << (objects ? " objects" : " arrays");
    }
  }

  // A text nested far past the limit is refused where the limit is met,
  // without the stack the rest would take.
  std::string hostile;
  // Each level takes five characters, so 127 allowed levels fill 635 columns and the brace of the
  // 128th stands at 636. The column in the message therefore shows that reading stopped at the
  // limit and not at the end of the text.
  for (int i = 0; i < 100'000; ++i) hostile += R"({"a":)";
  hostile += '1' + std::string(100'000, '}');
  auto hostile_refused = parse_json_value(hostile);
  ASSERT_FALSE(hostile_refused);
  EXPECT_EQ(hostile_refused.error().message, "recursion limit exceeded at line 1 column 636");

  // The text writer refuses what the readers could not read back.
  nlohmann::json nested = nlohmann::json::array();
  // The starting array is already one level, so 127 wraps make 128, one too many. Its only element
  // is 127 deep and can still be written, which pins the writer to the same limit as the readers.
  for (int i = 0; i < 127; ++i) nested = nlohmann::json::array({nested});
  auto written = write_json_text(nested);
  ASSERT_FALSE(written);
  EXPECT_TRUE(write_json_text(nested[0]));
}

TEST(JsonParsing, GenericValuesKeepTheLaterOfARepeatedKeyAndSortKeys) {
  // Keys are ordered by their bytes, which puts "B" before "a". The second "b" replaces the first,
  // so 3 is printed and 1 is lost.
  auto value = parse_json_value(R"({"b":1,"a":[true,null,-2,2.5,"s"],"b":3,"B":{}})");
  ASSERT_TRUE(value);
  EXPECT_EQ(print_json_value(*value), R"({"B":{},"a":[true,null,-2,2.5,"s"],"b":3})");
  // Numbers beyond the 64-bit integers are floating point.
  EXPECT_EQ(print_json_value(*parse_json_value("[18446744073709551616,-9223372036854775809]")),
            "[1.8446744073709552e19,-9.223372036854776e18]");
}

TEST(JsonParsing, AMemberIsAnEmptyArrayOnlyInAWellFormedObject) {
  // The function answers a plain yes or no, so malformed text, a leading byte order mark and empty
  // text all give false like a member that isn't an empty array. Only a member of the outermost
  // object counts, and of a repeated key the last decides, which is why the two repeated cases
  // differ.
  const struct {
    std::string_view text;
    bool empty;
  } cases[] = {
      {R"({"id":"c","entries":[]})", true},
      {" {\"entries\" : [ ] }\n", true},
      {R"({"entries":[1]})", false},
      {R"({"entries":{}})", false},
      {R"({"entries":null})", false},
      {R"({"other":[]})", false},
      {R"({"nested":{"entries":[]}})", false},
      {R"([{"entries":[]}])", false},
      {R"({"entries":[]},)", false},
      {R"({"entries":[])", false},
      {"\xEF\xBB\xBF{\"entries\":[]}", false},
      {R"({"entries":[1],"entries":[]})", true},
      {R"({"entries":[],"entries":[1]})", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_text_member_is_empty_array(c.text, "entries"), c.empty) << c.text;
  }
}

// The same value, number kinds included: equality alone takes 0 and -0 (or
// 1 and 1u) for one.
bool same_value(const nlohmann::json& a, const nlohmann::json& b) {
  // Comparing the sizes first lets the loops below index and step through b without running past
  // its end.
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!same_value(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    // Both objects iterate in key order, so stepping the two iterators together pairs equal keys;
    // the first pair of differing keys shows that the objects differ.
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
      if (ia.key() != ib.key() || !same_value(*ia, *ib)) return false;
    }
    return true;
  }
  // Only values without children get here, and their types already agree, so nlohmann's conversion
  // between number kinds can't make an integer equal to a floating point number.
  return a == b;
}

TEST(JsonParsing, GenericValuesReadOnceAreTheReadingTreesValues) {
  // The first group reads successfully and covers number kinds, escapes, repeated keys and the
  // deepest nesting. The second group is refused. The text holding a NUL has its length given, so
  // that the NUL is part of it.
  const std::vector<std::string> texts = {
      "0", "-0", "-7", "-0.0", "1e2", "1E-400", "0.1", "123456789012345678901234.5", "-9223372036854775808", "18446744073709551615", "18446744073709551616", R"("\u00e9\ud83d\ude00")",
      R"({"a":{"x":1},"a":{"y":[-0,0,{}]},"b":[[],{}],"a":2})", " [1 , 2]\r\n", std::string(127, '[') + std::string(127, ']'),
      // Refused, and worded by the tree's reading.
      "\xEF\xBB\xBF{}", std::string("[1]\0", 4), "[1,]", R"({"a":1,})", "nul", "[1", "{\"a\" 1}", "1 2", "1e400", "[01]", "\t\v1",
      std::string(128, '[') + std::string(128, ']'), "\"\xff\""};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const JsonDocument document = parse_json_document(text);
    // The expected result goes the long way: the document tree is built first, then turned into a
    // value, and a syntax error in the tree becomes the failure. Comparing with it holds
    // parse_json_value to the tree's values and to its wording.
    const auto expected = document.syntax_error ? JsonResult<nlohmann::json>(std::unexpected(*document.syntax_error))
                                                : json_value_from_node(document.root, nullptr);
    const auto read = parse_json_value(text);
    // This has to be an ASSERT: the branches below take the value or the error of both results,
    // which is valid only if both succeeded or both failed.
    ASSERT_EQ(read.has_value(), expected.has_value());
    if (read) {
      EXPECT_TRUE(same_value(*read, *expected)) << read->dump();
    } else {
      EXPECT_EQ(read.error().message, expected.error().message);
    }
  }
}

TEST(JsonTaggedReading, TagsBodiesAndRoads) {
  // The tag may follow the body, so the fields can't be judged until it is found. A position as
  // tag works on the content road only, where 1 gives the square and 3 is outside the three
  // variants. In the sequence form the tag comes first and isn't counted, so ["circle",2,3] has
  // length 2. The dot ignores surplus keys in an object but refuses surplus elements in a
  // sequence.
  run_wire_cases<Shape>({
      {kEveryRoad, R"({"kind":"circle","radius":2})", R"(={"kind":"circle","radius":2})"},
      {kEveryRoad, R"({"radius":2,"kind":"circle"})", R"(={"kind":"circle","radius":2})"},
      {kEveryRoad, R"({"radius":2})", "missing field `kind`"},
      {kTextRoad | kContentRoad, R"({"kind":"circle","kind":"dot"})", "duplicate field `kind`"},
      {kEveryRoad, R"({"kind":"triangle"})", "unknown variant `triangle`, expected one of `circle`, `square`, `dot`"},
      // The tag is read as soon as it is met, before the body.
      {kEveryRoad, R"({"radius":"x","kind":"nope"})", "unknown variant `nope`, expected one of `circle`, `square`, `dot`"},
      {kEveryRoad, R"({"kind":null})", "invalid type: null, expected variant identifier"},
      {kEveryRoad, R"({"kind":-1})", "invalid type: integer `-1`, expected variant identifier"},
      {kTextRoad | kValueRoad, R"({"kind":1,"side":3})", "invalid type: integer `1`, expected variant identifier"},
      {kContentRoad, R"({"kind":1,"side":3})", R"(={"kind":"square","side":3,"corner":null})"},
      {kContentRoad, R"({"kind":3})", "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {kEveryRoad, R"({"kind":"circle","radius":2,"extra":1})", "unknown field `extra`, expected `radius`"},
      {kEveryRoad, R"({"kind":"square","side":1,"extra":1,"corner":{"x":4}})",
       R"(={"kind":"square","side":1,"corner":{"x":4,"label":null}})"},
      {kEveryRoad, R"({"kind":"dot","anything":[1]})", R"(={"kind":"dot"})"},
      {kEveryRoad, R"({"kind":"circle"})", "missing field `radius`"},
      {kEveryRoad, R"(["circle",2])", R"(={"kind":"circle","radius":2})"},
      {kEveryRoad, R"(["circle",2,3])", "invalid length 2, expected 1 element in sequence"},
      {kEveryRoad, R"(["circle"])", "invalid length 0, expected struct variant Shape::Circle with 1 element"},
      {kEveryRoad, R"([])", "missing field `kind`"},
      {kEveryRoad, R"(["dot",1])", "invalid length 1, expected 0 elements in sequence"},
      {kEveryRoad, R"("circle")", R"(invalid type: string "circle", expected internally tagged enum Shape)"},
  });
  // Inside a tagged body everything is buffered content, so a position
  // selects the inner variant; in a plain record it does not.
  run_wire_cases<Holder>({
      {kEveryRoad, R"({"kind":"boxed","shape":{"kind":1,"side":2}})",
       R"(={"kind":"boxed","shape":{"kind":"square","side":2,"corner":null}})"},
  });
  // The counterpart to the Holder case, with the same inner object and a different outcome: here
  // the shape is read straight from the text or the value, where a tag must be a name.
  run_wire_cases<Framed>({
      {kTextRoad | kValueRoad, R"({"shape":{"kind":1,"side":2}})", "invalid type: integer `1`, expected variant identifier"},
  });
}

TEST(JsonEnumReading, NamesAndOneKeyObjects) {
  // A name may also be written as an object with that one key and null as its value; another
  // value, as in {"red":1}, is refused because these variants carry nothing. For {} and 3 the text
  // road reports a syntax error, while the other roads know the kind of value and describe it.
  run_wire_cases<Colour>({
      {kEveryRoad, R"("green")", R"(="green")"},
      {kEveryRoad, R"({"blue":null})", R"(="blue")"},
      {kEveryRoad, R"("pink")", "unknown variant `pink`, expected one of `red`, `green`, `blue`"},
      {kEveryRoad, R"({"pink":null})", "unknown variant `pink`, expected one of `red`, `green`, `blue`"},
      {kEveryRoad, R"({"red":1})", "invalid type: integer `1`, expected unit"},
      {kEveryRoad, R"({"red":null,"blue":null})", "invalid value: map, expected map with a single key"},
      {kValueRoad | kContentRoad, R"({})", "invalid value: map, expected map with a single key"},
      {kValueRoad | kContentRoad, "3", "invalid type: integer `3`, expected string or map"},
      {kTextRoad, R"({})", "expected value"},
      {kTextRoad, "3", "expected value"},
  });
}

TEST(JsonUntaggedReading, FirstFormThatReadsWins) {
  // 5 is neither a string nor a Point, and {"x":"no"} has the shape of a Point but a bad field.
  // Both get the same message, so it can't tell a caller which field was wrong.
  run_wire_cases<Entry, EntryCodec>({
      {kEveryRoad, R"("line-1")", R"(="line-1")"},
      {kEveryRoad, R"({"x":1})", R"(={"x":1,"label":null})"},
      {kEveryRoad, R"({"x":"no"})", "data did not match any variant of untagged enum Entry"},
      {kEveryRoad, "5", "data did not match any variant of untagged enum Entry"},
  });
}

TEST(JsonWriting, TextInDeclaredOrderAndValueSorted) {
  Point point;
  point.x = -7;
  point.tags = {1, 2};
  // flag is missing because it is false, while the absent label is spelled out as null. The same
  // value printed by way of a generic value has its keys sorted, so x moves from first to last.
  EXPECT_EQ(write_json_text(point).value(), R"({"x":-7,"label":null,"tags":[1,2]})");
  EXPECT_EQ(print_json_value(write_json_value(point)), R"({"label":null,"tags":[1,2],"x":-7})");
  Shape shape{Square{3, point}};
  EXPECT_EQ(write_json_text(shape).value(),
            R"({"kind":"square","side":3,"corner":{"x":-7,"label":null,"tags":[1,2]}})");
  EXPECT_EQ(print_json_value(write_json_value(shape)),
            R"({"corner":{"label":null,"tags":[1,2],"x":-7},"kind":"square","side":3})");
  // The sorted writer makes the printed value's text without the value; the
  // tag takes its place among the keys: first, between them or alone.
  EXPECT_EQ(write_json_sorted_text(point).value(), print_json_value(write_json_value(point)));
  EXPECT_EQ(write_json_sorted_text(shape).value(), print_json_value(write_json_value(shape)));
  // These cover the places the tag can take: "kind" sorts before "radius" in a circle, stands
  // alone in a dot and falls between "corner" and "side" in a square.
  for (const Shape& other : {Shape{Circle{4}}, Shape{Dot{}}, Shape{Square{0, Point{}}}}) {
    EXPECT_EQ(write_json_sorted_text(other).value(), print_json_value(write_json_value(other)));
  }
  // Round trips on every family.
  EXPECT_EQ(write_json_text(read_json_text<Shape>(write_json_text(shape).value()).value()), write_json_text(shape));
}

TEST(JsonWriting, DoublesAndStrings) {
  // Whole doubles keep a ".0" so that they read back as floating point. Large values change to an
  // exponent at 1e16, and small ones below 0.00001, so 0.000001 becomes 1e-6. The digits are the
  // fewest that read back to the same double, which for 0.1 + 0.2 is still seventeen. JSON has no
  // spelling for NaN or infinity, so these become null.
  const std::pair<double, std::string_view> doubles[] = {
      {800.0, "800.0"},
      {-3.0, "-3.0"},
      {9007199254740991.0, "9007199254740991.0"},
      {9007199254740992.0, "9007199254740992.0"},
      {0.5, "0.5"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.2345678901234568e17, "1.2345678901234568e17"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {1e300, "1e300"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& [value, text] : doubles) EXPECT_EQ(format_json_double(value), text) << value;
  // A generic value holds what the text says: null, not a NaN.
  EXPECT_TRUE(write_json_value(std::numeric_limits<double>::quiet_NaN()).is_null());
  EXPECT_TRUE(write_json_value(std::numeric_limits<double>::infinity()).is_null());
  EXPECT_EQ(write_json_value(0.5), nlohmann::json(0.5));

  std::string out;
  append_json_string(out, "q\"b\\s/\b\f\n\r\t\x01\x1f\x7f é");
  EXPECT_EQ(out, "\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f é\"");
  out.clear();
  // A byte that isn't valid UTF-8 is written as U+FFFD, which takes three bytes, so the output can
  // be longer than the input without any escape in it.
  append_json_string(out, "a\xFF");
  EXPECT_EQ(out, "\"a\xEF\xBF\xBD\"");

  // Texts are scanned several bytes at a time, the tail in the text's last
  // word or, for a text shorter than a word, in a padded word: an escape or a
  // multibyte character at any offset of a word or of the tail is still
  // written right, and so is the byte after a quote, which the last word's
  // borrow may mark.
  for (const std::string_view odd : {"\"", "\\", "\n", "\x01", "\x7f", "é", "𝑥", "\"#", "\\]"}) {
    for (const std::size_t length : {3, 6, 12, 24, 29, 40}) {
      // The bound is inclusive, so the odd text is also placed after the last filler character, at
      // the very end.
      for (std::size_t at = 0; at <= length; ++at) {
        std::string text(length, 'k');
        text.insert(at, odd);
        out.clear();
        append_json_string(out, text);
        // dump() serves as an independent reference here because each of the inserted texts is
        // valid UTF-8.
        EXPECT_EQ(out, nlohmann::json(text).dump()) << length << " " << at;
        EXPECT_EQ(json_string_size(text), out.size()) << length << " " << at;
      }
    }
  }
  // The size is counted apart from the writing: every byte, at the start,
  // inside and at the end of a short text and of blocks of a long one,
  // measures as much as it writes.
  for (int byte = 0; byte < 256; ++byte) {
    for (const std::size_t length : {0, 7, 16, 37}) {
      for (const std::size_t at : {std::size_t{0}, length / 2, length}) {
        std::string text(length, 'k');
        text.insert(at, 1, static_cast<char>(byte));
        out.clear();
        append_json_string(out, text);
        EXPECT_EQ(json_string_size(text), out.size()) << byte << " " << length << " " << at;
      }
    }
  }
  // The quote right after the bad byte shows that escaping resumes after a replacement. The size
  // is 26: two outer quotes, 19 letters, three bytes for U+FFFD and two for the escaped quote.
  std::string long_malformed(19, 'k');
  long_malformed += "\xFF\"";
  out.clear();
  append_json_string(out, long_malformed);
  EXPECT_EQ(out, "\"" + std::string(19, 'k') + "\xEF\xBF\xBD\\\"\"");
  EXPECT_EQ(json_string_size(long_malformed), out.size());
}

// The measuring writer walks the calls the text writer makes, so its size
// is the text's length whatever the value holds.
template <typename T>
void expect_measured_as_written(const T& value, const std::string& label) {
  // Two writers get the same write_text call, one keeping the text and one only counting. They
  // must agree on being too deep as well as on the size, or a caller that measures first could
  // expect a text that is then refused.
  JsonTextWriter text;
  JsonCodec<T>::write_text(value, text);
  JsonTextWriter measured(JsonTextWriter::Output::SizeOnly);
  JsonCodec<T>::write_text(value, measured);
  EXPECT_EQ(measured.too_deep(), text.too_deep()) << label;
  // The counting writer has no text to hand over, and its count is still read after take().
  EXPECT_TRUE(std::move(measured).take().empty()) << label;
  // The size is read before take(), which moves the text out of the writer.
  const std::size_t written = text.size();
  EXPECT_EQ(measured.size(), written) << label;
  EXPECT_EQ(std::move(text).take().size(), written) << label;
  // json_text_size gives nothing for a value nested too deeply. The comparison turns that into 0,
  // a size no written value has, since even the shortest JSON text has a character.
  const auto size = json_text_size(value);
  EXPECT_EQ(size ? *size : 0, measured.too_deep() ? 0 : written) << label;
}

// What a streamed value hands on, piece by piece.
struct CollectedPieces final : JsonTextSink {
  std::string text;
  // Counting the calls lets a test tell a text handed on in parts from one delivered whole, which
  // the joined text alone can't show.
  std::size_t count = 0;
  // The piece is copied at once, so nothing here depends on the caller's buffer after the call.
  void take(std::string_view piece) override {
    text += piece;
    ++count;
  }
};

// Long runs of whole numbers are printed a buffer at a time: across the
// buffer's edges and around other values the text is dump()'s.
TEST(JsonWriting, LongListsOfWholeNumbersArePrintedAsDumpPrintsThem) {
  // With 700 elements the list is long enough for the runs of numbers to pass the buffer's edges
  // at various offsets.
  nlohmann::json list = nlohmann::json::array();
  for (int index = 0; index < 700; ++index) {
    if (index % 97 == 0) {
      // The smallest i64 and the largest u64 each take 20 characters, the longest a whole number
      // can be. The former is written as a subtraction because 9223372036854775808 doesn't fit a
      // signed literal.
      list.push_back(index % 2 == 0 ? nlohmann::json(-9223372036854775807LL - 1) : nlohmann::json(18446744073709551615ULL));
    } else if (index == 300) {
      // A nested array in the middle of a run makes the printer leave the numbers and come back to
      // them; the string with a comma in it checks that separators aren't confused with content.
      list.push_back(nlohmann::json::array({1, "x,", nlohmann::json::array()}));
    } else if (index == 450) {
      list.push_back(0.5);
    } else {
      // The results lie between -20 and 279, so neighbours differ in sign and in length and the
      // edge of a buffer doesn't fall at a regular place.
      list.push_back((index * 7919) % 300 - 20);
    }
  }
  EXPECT_EQ(print_json_value(list), list.dump());
  EXPECT_EQ(print_json_reply(list).value(), list.dump());
  EXPECT_EQ(json_value_text_size(list), list.dump().size());
}

TEST(JsonWriting, TheMeasuringWriterCountsWhatTheTextWriterWrites) {
  nlohmann::json deep = 1;
  // Wraps the number 1 in 130 arrays, which is past kJsonMaxDepth.
  for (int level = 0; level < 130; ++level) deep = nlohmann::json::array({std::move(deep)});
  // The deep value has to stay last, because the loop below recognises it by its index. New values
  // go in before it.
  const nlohmann::json values[] = {
      nullptr,
      true,
      -9223372036854775807LL - 1,
      18446744073709551615ULL,
      0.1 + 0.2,
      -0.0,
      1e300,
      "",
      "q\"b\\s/\b\f\n\r\t\x01\x1f\x7f é",
      "a\xFF\xC0 \xE2\x82",
      std::string(37, 'k') + "\"𝑥\\" + std::string(9, 'k'),
      nlohmann::json::array(),
      nlohmann::json::object(),
      {{"record", 3}, {"sourceId", "a\"b"}, {"field", -2.5}, {"kept", false}},
      nlohmann::json::array({-1, "é\n", nullptr, 18446744073709551615ULL}),
      {{"z\n", {1, "two", {{"é", nullptr}}}}, {"a", nlohmann::json::array({nlohmann::json::object()})}},
      deep,
  };
  // The depth limit is inclusive: 130 levels are measured with a limit of 130 and refused with
  // 129. The function without a limit measures the value regardless.
  EXPECT_EQ(json_value_text_size_within_depth(deep, 130), json_value_text_size(deep));
  EXPECT_FALSE(json_value_text_size_within_depth(deep, 129));
  for (std::size_t k = 0; k < std::size(values); ++k) {
    expect_measured_as_written(values[k], std::to_string(k));
    const std::size_t length = print_json_value(values[k]).size();
    // The deep value is left out because value() needs a text to return.
    if (k + 1 < std::size(values)) {
      EXPECT_EQ(write_json_sorted_text(values[k]).value(), print_json_value(values[k])) << k;
    }
    EXPECT_EQ(json_value_text_size(values[k]), length) << k;
    const auto within = json_value_text_size_within_depth(values[k], kJsonMaxDepth);
    // The last value nests 130 levels deep.
    EXPECT_EQ(within.value_or(0), k + 1 == std::size(values) ? 0 : length) << k;
    // A streamed text is the printed one, refused past the same depth.
    CollectedPieces pieces;
    // The stream reports failure through its return value, so the collected text is compared only
    // when the value is within the limit.
    EXPECT_EQ(stream_json_value_within_depth(values[k], kJsonMaxDepth, pieces), within.has_value()) << k;
    if (within) {
      EXPECT_EQ(pieces.text, print_json_value(values[k])) << k;
    }
    // Counting stops one past the cap, so a result greater than the cap means "too long" without
    // the whole value being walked. For a length of 10, a cap of 5 gives 6 and a cap of 10 gives
    // 10. length - 1 can't wrap, as a printed value is never empty.
    for (const std::size_t cap : {std::size_t{0}, length / 2, length - 1, length, length + 5}) {
      EXPECT_EQ(json_value_text_size_up_to(values[k], cap), std::min(length, cap + 1)) << k << " " << cap;
    }
  }
  // A long value is handed on in several pieces, which together are its
  // text; a member one level too deep refuses it.
  const nlohmann::json long_list = std::vector<std::string>(3000, "piece\"text");
  // The list prints to 42,001 characters, each string taking 13 with its quotes and escape. Its
  // own depth is 1 and fits the limit; inside an object it is at depth 2 and is refused.
  CollectedPieces pieces;
  ASSERT_TRUE(stream_json_value_within_depth(long_list, 1, pieces));
  EXPECT_GT(pieces.count, 1u);
  EXPECT_EQ(pieces.text, print_json_value(long_list));
  EXPECT_FALSE(stream_json_value_within_depth(nlohmann::json{{"a", long_list}}, 1, pieces));

  Point point;
  point.x = -7;
  point.label = "tab\there";
  point.tags = {1, 2};
  // The typed values add what generic ones don't reach: the tag, omitted fields, a tagged value
  // inside another, and a map key that itself needs an escape.
  expect_measured_as_written(Shape{Square{3, point}}, "square");
  expect_measured_as_written(Holder{Boxed{Shape{Dot{}}}}, "holder");
  expect_measured_as_written(std::map<std::string, Point>{{"p\x01", point}}, "map");
}

// A reply's text is what nlohmann's dump() writes, for every kind a value
// holds, so the page reads the same bytes as before; prepared texts are the
// one thing written otherwise: as they are, in every writer and count.
TEST(JsonWriting, RepliesAsDumpWritesWithPreparedTextsVerbatim) {
  // A later check takes an entry of this table by its index, so new values belong at the end. The
  // binary values are here because dump() writes them as an object of bytes and subtype, although
  // JSON has no such kind.
  const nlohmann::json values[] = {
      nullptr,
      false,
      -9223372036854775807LL - 1,
      18446744073709551615ULL,
      800.0,
      0.1 + 0.2,
      1e15,
      1e16,
      1.2345678901234568e17,
      0.00001,
      1.5e-7,
      1e300,
      5e-324,
      -0.0,
      std::numeric_limits<double>::quiet_NaN(),
      "",
      "q\"b\\s/\b\f\n\r\t\x01\x1f\x7f é – 𝑥",
      std::string(37, 'k') + "\"𝑥\\" + std::string(9, 'k'),
      nlohmann::json::array(),
      nlohmann::json::object(),
      {{"z\n", {1, "two", {{"é", nullptr}}}}, {"a", nlohmann::json::array({nlohmann::json::object(), 2.5})}},
      nlohmann::json::binary({1, 255}),
      nlohmann::json::binary({7}, 3),
  };
  for (std::size_t k = 0; k < std::size(values); ++k) {
    const auto reply = print_json_reply(values[k]);
    ASSERT_TRUE(reply) << k;
    EXPECT_EQ(*reply, values[k].dump()) << k;
  }
  // Text that isn't valid UTF-8, as a value or as a key, makes a reply fail, just as dump() throws
  // on it. print_json_value still prints it, which is why the failure message can use it.
  for (const nlohmann::json& unwritable : {nlohmann::json("a\xFF"), nlohmann::json{{"\xC0", 1}}}) {
    EXPECT_FALSE(print_json_reply(unwritable)) << print_json_value(unwritable);
    EXPECT_FALSE(write_json_reply_text(unwritable)) << print_json_value(unwritable);
  }

  // A record's reply, written from the record without making its value, is
  // the same text: its own doubles and those of the values it holds in
  // dump()'s spelling, where the record's text spells some shorter.
  for (std::size_t k = 0; k < std::size(values); ++k) {
    // "?" isn't JSON, so an unexpected refusal shows up as a mismatch and doesn't throw.
    EXPECT_EQ(write_json_reply_text(values[k]).value_or("?"), values[k].dump()) << k;
  }
  // The spelling differs from the codec's own for some of these: dump() writes 1e16 as 1e+16, with
  // a sign and at least two digits in the exponent.
  const std::vector<double> doubles{800.0, 1e16, 1.5e-7, 0.1 + 0.2};
  EXPECT_EQ(write_json_reply_text(doubles).value_or("?"), nlohmann::json(doubles).dump());
  // Index 20 is the nested object with the key "z\n". The expected text comes from a generic
  // value, whose keys are sorted, so the reply has copied, extra and given in that order and not
  // in the declared one.
  const Kept<JsonBox> kept{JsonBox(values[20]), JsonBox(1e16), JsonBox(nlohmann::json::array({1e300, "é"}))};
  EXPECT_EQ(write_json_reply_text(kept).value_or("?"), write_json_value(kept).dump());
  EXPECT_FALSE(write_json_reply_text(std::map<std::string, std::string>{{"k", "a\xFF"}}));
  // A text written to sit inside others is refused where the whole reply
  // would be: 125 levels fit two levels down, not three.
  nlohmann::json nested = 1;
  for (int level = 0; level < 125; ++level) nested = nlohmann::json::array({std::move(nested)});
  // The second argument is the number of levels already open around the text: 125 + 2 is 127 and
  // fits, 125 + 3 is 128 and doesn't.
  EXPECT_EQ(write_json_reply_text(nested, 2).value_or("?"), nested.dump());
  EXPECT_FALSE(write_json_reply_text(nested, 3));

  const std::string record = R"({"id":"r1","label":"é – 𝑥 \"q\"","values":[1,2.5,null]})";
  // prepared_json_text wraps a finished JSON text so that it can stand inside a generic value. The
  // writers copy it without parsing, so its validity is up to whoever prepared it.
  const nlohmann::json page = {{"next", nullptr}, {"runs", {prepared_json_text(record), prepared_json_text("[]")}}};
  // Gives the text back only for a prepared value. Ordinary binary data and ordinary strings yield
  // nothing, so neither can be mistaken for JSON to be copied as it is.
  EXPECT_EQ(prepared_json_text_of(page["runs"][0]), record);
  EXPECT_FALSE(prepared_json_text_of(nlohmann::json::binary({1})));
  EXPECT_FALSE(prepared_json_text_of("text"));
  const std::string expected = R"({"next":null,"runs":[)" + record + ",[]]}";
  EXPECT_EQ(print_json_value(page), expected);
  EXPECT_EQ(print_json_reply(page).value_or(""), expected);
  EXPECT_EQ(json_value_text_size(page), expected.size());
  // The cap works for prepared texts too: 20 gives 21, one past it.
  EXPECT_EQ(json_value_text_size_up_to(page, 20), 21u);
  // Replaces each prepared text by the value it parses to, so its members can be reached, and
  // fails if one of them is not complete JSON. Printing the result gives the same text again only
  // because the record's keys were already in sorted order and it has no extra spaces.
  const auto parsed = parse_prepared_json_texts(page);
  ASSERT_TRUE(parsed);
  EXPECT_EQ((*parsed)["runs"][0]["label"], "é – 𝑥 \"q\"");
  EXPECT_EQ(parsed->dump(), expected);
  EXPECT_FALSE(parse_prepared_json_texts({{"runs", {prepared_json_text("{\"id\":")}}}));
}

}  // namespace kelvra::core::codec_test

namespace kelvra::core::codec_test {

TEST(JsonRecordSweep, EveryDeclaredRuleOnEveryRoad) {
  // Each field has a value that differs from its default, so none would be omitted when this
  // sample is written. The inner braces in {"tags", {1}} make the array [1].
  test_support::sweep_json_record<Point>(nlohmann::json{{"x", 3}, {"label", "a"}, {"tags", {1}}, {"flag", true}});
}

}  // namespace kelvra::core::codec_test

namespace kelvra::core::codec_test {
namespace {

TEST(JsonBoxes, ReadAndWriteAsTheValuesTheyHold) {
  // The texts vary what is missing, null, empty or filled in, since those are the cases in which
  // copied and extra are left out or kept.
  for (const std::string_view text : {R"({"given":null})", R"({"given":{"b":[1,2.5],"a":"x"},"copied":null})",
                                      R"({"given":0,"copied":{"z":{}},"extra":[]})", R"({"given":[],"extra":{"k":1}})",
                                      R"({"given":"s","extra":null})", R"({"given":1,"copied":2,"extra":3})"}) {
    SCOPED_TRACE(text);
    const auto plain = read_json_text<Kept<nlohmann::json>>(text).value();
    const auto boxed = read_json_text<Kept<JsonBox>>(text).value();
    EXPECT_EQ(write_json_text(boxed).value(), write_json_text(plain).value());
    EXPECT_EQ(print_json_value(write_json_value(boxed)), print_json_value(write_json_value(plain)));
    EXPECT_EQ(write_json_sorted_text(boxed).value(), write_json_sorted_text(plain).value());
    // Whether a null copied counts as present isn't stated here, only that boxes and plain values
    // decide it alike.
    EXPECT_EQ(boxed.copied.has_value(), plain.copied.has_value());
    EXPECT_EQ(*boxed.given, plain.given);
  }
  EXPECT_EQ(read_json_text<Kept<JsonBox>>(R"({"given":1,"other":2})").error().message,
            read_json_text<Kept<nlohmann::json>>(R"({"given":1,"other":2})").error().message);
}

TEST(JsonBoxes, CopyMoveAndCompareAsValues) {
  // A default box holds null and can be read at once. empty() follows nlohmann's meaning: null and
  // an empty array are empty, while the number 0 is a value.
  const JsonBox empty;
  EXPECT_TRUE(empty->is_null());
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty, JsonBox(nlohmann::json()));
  JsonBox box(nlohmann::json{{"a", 1}});
  JsonBox copy = box;
  (*copy)["a"] = 2;  // the copy holds its own value
  EXPECT_EQ((*box)["a"], 1);
  EXPECT_NE(copy, box);
  EXPECT_NE(box, empty);
  EXPECT_FALSE(box.empty());
  copy = box;
  EXPECT_EQ(copy, box);
  JsonBox moved = std::move(copy);
  EXPECT_EQ(moved, box);
  const nlohmann::json& read = moved;
  EXPECT_EQ(read, (nlohmann::json{{"a", 1}}));
  EXPECT_TRUE(JsonBox(nlohmann::json::array()).empty());
  EXPECT_FALSE(JsonBox(nlohmann::json(0)).empty());
}

// Copies share their value until one is written through, and a reference
// handed out for writing writes only into its own box, whenever the copies
// were made.
TEST(JsonBoxes, ACopyNeverSeesAnotherBoxWritten) {
  JsonBox original(nlohmann::json{{"a", 1}});
  const JsonBox before = original;
  (*original)["a"] = 2;
  EXPECT_EQ((*before)["a"], 1);

  // The reference is taken before the next copies are made, and that is the difficult case: if
  // those copies shared the value, the write through writer would show in them. In the end before
  // holds 1, after and assigned hold 2, and original holds 3.
  nlohmann::json& writer = *original;
  const JsonBox after = original;
  JsonBox assigned;
  assigned = original;
  writer["a"] = 3;
  EXPECT_EQ((*after)["a"], 2);
  EXPECT_EQ((*assigned)["a"], 2);
  EXPECT_EQ((*original)["a"], 3);

  // A box with a value of its own is assigned in place: what reads it reads
  // the new value.
  JsonBox own(nlohmann::json{{"b", 1}});
  // as_const selects the read-only access, so no reference for writing has been handed out when
  // the assignment below happens.
  const nlohmann::json& reader = *std::as_const(own);
  own = before;
  EXPECT_EQ(reader, (nlohmann::json{{"a", 1}}));

  // A value read by the codec is shared like any other.
  JsonBox read = read_json_text<JsonBox>(R"({"c":[1]})").value();
  const JsonBox shared = read;
  (*read)["c"].push_back(2);
  EXPECT_EQ(*shared, (nlohmann::json{{"c", {1}}}));
}

TEST(JsonObjectOf, BuildsWhatABracedListWouldAndMovesItsValues) {
  // 64 characters are too many for the buffer inside a std::string, so they live on the heap and a
  // move keeps their address. With a short text the pointer check below would prove nothing.
  std::string long_text(64, 'x');
  const char* before = long_text.data();
  // The key "b" is given twice and the first value stays, as in a braced list. This is the
  // opposite of parsing, where the later one wins.
  nlohmann::json built = json_object_of("b", 1, "a", std::move(long_text), "c", nlohmann::json::array(), "b", 2);
  EXPECT_EQ(built, (nlohmann::json{{"b", 1}, {"a", std::string(64, 'x')}, {"c", nlohmann::json::array()}}));
  EXPECT_EQ(built["a"].get_ref<const std::string&>().data(), before);
  // Without arguments the result is an empty object, not null as a default nlohmann value would
  // be.
  EXPECT_EQ(json_object_of(), nlohmann::json::object());
}

}  // namespace
}  // namespace kelvra::core::codec_test
