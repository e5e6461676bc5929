/*
 * Pins the JSON form of the reading and marking records, and the rules by which
 * build_relation_check fills a RelationCheck. Builders at the top supply filled samples to the
 * key-order and round-trip tests, which write them both as text, with keys in declaration order,
 * and as generic values, whose keys come out sorted. The remaining tests cover keys that are left
 * out or written as null, sweep JSON samples through a shared helper, and run a table of engine
 * answers. Most expectations are exact strings, so renaming, reordering or dropping a key has to
 * be matched here.
 */
#include "app/json/marking_json.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/json/codec_value.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::marking_json_test {
namespace {

using nlohmann::json;

// The first line sets all its optional fields; the second leaves confidence, box and check unset.
// One sample thus shows both forms of absence: an unset confidence or box is written as null, an
// unset check leaves no key. The second text holds quotes, a non-ASCII letter and a newline, of
// which the quotes and the newline come out escaped and the letter as it is.
WrittenReading full_reading() {
  ReadLine line;
  line.text = "x = 2";
  line.joined = true;
  line.from = {SourceSpan{1, 2, 3}};
  line.confidence = 0.5;
  line.box = ReadBox{1.0, 2.5, 800.0, 0.25};
  line.kind = "check";
  line.check = ReadLineCheck{"x", "2", {"2+1", "3"}};
  ReadLine plain;
  plain.text = "\"é\"\n";
  plain.kind = "text";
  ReadExercise exercise{"1a", {line, plain}, {LeftOutText{"scribble", "unreadable", {SourceSpan{0, 0, 1}}}}};
  return WrittenReading{22, {"smudge"}, {exercise}, {ReadBox{0.0, 0.0, 1.0, 1.0}}};
}

// `undefined` has to be true to show up in the output, because a false one leaves no key. `holds`
// is an optional flag, so the false set here is a given answer and is written.
RelationCheck full_relation_check() {
  RelationCheck check;
  check.left = "2x";
  check.right = nlohmann::json(4);
  check.residual = json{{"numerator", "1"}, {"denominator", "2"}};
  check.undefined = true;
  check.holds = false;
  check.relations = {RelationRow{"a", "b", "lt", true}};
  check.joiner = "and";
  check.notation = "x<1";
  return check;
}

// The first mark fills the fields from `reading` to `put_in` and leaves the optional ones after it
// unset; the second is a default Mark, so both extremes go through the writers and readers. A
// `thread` of 0 is a real index, distinct from an unset one, and must come out as 0 and not null.
// `lost` stays unset.
MarkerAnswer full_answer() {
  Mark mark;
  mark.reading = "x=2";
  mark.verdict = "wrong";
  mark.thread = 0;
  mark.against = 1;
  mark.differs_from = 2;
  mark.returns = true;
  mark.carried = true;
  mark.code = "premise_unchecked";
  Witness witness;
  witness.symbol = "x";
  witness.value = json{{"numerator", "3"}, {"denominator", "1"}};
  witness.above = full_relation_check();
  witness.values = {SymbolValue{"y", json(1)}};
  witness.notation = "x=3";
  witness.solves = "above";
  witness.outside = "x>0";
  witness.near = true;
  witness.derived = "f'";
  witness.derivative = "2x";
  mark.witness = witness;
  mark.derivative = true;
  mark.case_line = 3;
  mark.chain = std::vector<ChainLink>{ChainLink{"2+1", json(3), json(3), true}};
  mark.solves = false;
  mark.slip = json{{"kind", "sign"}, {"values", json::object()}};
  mark.rule = "expand";
  mark.worth = json::array({"x=1"});
  mark.steps = json{{"links", json::array()}};
  mark.problem = true;
  mark.system = false;
  mark.formula = json{{"f", 1}};
  mark.triangle = false;
  mark.remainder = json{{"large", false}};
  mark.proof = json{{"of", 1}};
  // The unset value of a put-in check is written as null; its key is not dropped.
  mark.put_in = std::vector<PutInCheck>{PutInCheck{"x", std::nullopt, "line 1", true}};
  return MarkerAnswer{22, 4, {mark, Mark{}}};
}

// nlohmann::json keeps an object's members in a sorted map, so the keys come back in alphabetical
// order whatever order they were written in. Lists compared with this result must be sorted too,
// and declaration order can only be checked on the text form.
std::vector<std::string> keys_of(const json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Both forms are built from the same records: write_json_text follows the declarations, while the
// wire functions give a generic value with sorted keys. A field moved in its declaration changes
// the first form only.
TEST(MarkingJson, WritersKeepTheirKeyOrder) {
  const WrittenReading reading = full_reading();
  EXPECT_EQ(core::write_json_text(reading).value(),
            R"({"rules":22,"unread":["smudge"],"exercises":[{"label":"1a","lines":[)"
            R"({"text":"x = 2","joined":true,"from":[{"record":1,"row":2,"rows":3}],"confidence":0.5,)"
            R"("box":{"x":1.0,"y":2.5,"w":800.0,"h":0.25},"kind":"check",)"
            R"("check":{"symbol":"x","value":"2","chain":["2+1","3"]}},)"
            R"({"text":"\"é\"\n","joined":false,"from":[],"confidence":null,"box":null,"kind":"text"}],)"
            R"("leftOut":[{"text":"scribble","why":"unreadable","from":[{"record":0,"row":0,"rows":1}]}]}],)"
            R"("drawings":[{"x":0.0,"y":0.0,"w":1.0,"h":1.0}]})");
  // Sorting applies at each level: `drawings` now leads the reading, and a box reads h, w, x, y.
  // Whole doubles keep their fraction (1.0), while the integer spans stay 1, 2, 3.
  EXPECT_EQ(core::print_json_value(wire_write_written_reading_value(reading)),
            R"({"drawings":[{"h":1.0,"w":1.0,"x":0.0,"y":0.0}],"exercises":[{"label":"1a","leftOut":[)"
            R"({"from":[{"record":0,"row":0,"rows":1}],"text":"scribble","why":"unreadable"}],"lines":[)"
            R"({"box":{"h":0.25,"w":800.0,"x":1.0,"y":2.5},"check":{"chain":["2+1","3"],"symbol":"x","value":"2"},)"
            R"("confidence":0.5,"from":[{"record":1,"row":2,"rows":3}],"joined":true,"kind":"check","text":"x = 2"},)"
            R"({"box":null,"confidence":null,"from":[],"joined":false,"kind":"text","text":"\"é\"\n"}]}],)"
            R"("rules":22,"unread":["smudge"]})");

  const MarkerAnswer answer = full_answer();
  const json value = wire_write_marker_answer_value(answer);
  // No "lost" key appears, since the sample leaves that optional unset.
  EXPECT_EQ(keys_of(value), (std::vector<std::string>{"lines", "marker", "questions"}));
  const std::string text = core::write_json_text(answer).value();
  EXPECT_TRUE(text.starts_with(R"({"marker":22,"questions":4,"lines":[{"reading":"x=2","verdict":"wrong",)"
                               R"("thread":0,"against":1,"differsFrom":2,"returns":true,"carried":true,)"
                               R"("code":"premise_unchecked","witness":{"symbol":"x","value":)"))
      << text;
  // Two members named `derivative` meet here: the witness's is a text, the mark's a flag. The
  // fragment runs across the brace that closes the witness, so it fixes which one belongs where,
  // and that `case_line` goes out as "case".
  EXPECT_NE(text.find(R"("near":true,"derived":"f'","derivative":"2x"},"derivative":true,"case":3,)"
                      R"("chain":[{"member":"2+1","value":3,"expected":3,"right":true}],"solves":false,)"),
            std::string::npos)
      << text;
  // The brace right after the putIn array closes the mark. This shows that the unset optionals
  // declared after `put_in`, such as `substituted` and `rests_on`, leave no key at all.
  EXPECT_NE(text.find(R"("problem":true,"system":false,"formula":{"f":1},"triangle":false,)"
                      R"("remainder":{"large":false},"proof":{"of":1},)"
                      R"("putIn":[{"symbol":"x","value":null,"from":"line 1","sound":true}]})"),
            std::string::npos)
      << text;
  EXPECT_EQ(core::print_json_value(value["lines"][0]["witness"]["above"]),
            R"({"holds":false,"joiner":"and","left":"2x","notation":"x<1",)"
            R"("relations":[{"holds":true,"left":"a","operator":"lt","right":"b"}],)"
            R"("residual":{"denominator":"2","numerator":"1"},"right":4,"undefined":true})");
}

TEST(MarkingJson, KeysLeftOutOnlyAsTheirRulesSay) {
  // No drawings: no key; an empty unread list is still written.
  EXPECT_EQ(core::print_json_value(wire_write_written_reading_value(WrittenReading{})),
            R"({"exercises":[],"rules":0,"unread":[]})");

  // Only `holds` is set beyond the three values. The false `undefined`, the empty relations and
  // the unset joiner and notation vanish, but a false `holds` stays because it was given.
  RelationCheck defined_failing;
  defined_failing.left = "2x";
  defined_failing.right = "4";
  defined_failing.residual = "1";
  defined_failing.holds = false;
  EXPECT_EQ(core::print_json_value(core::write_json_value(defined_failing)),
            R"({"holds":false,"left":"2x","residual":"1","right":"4"})");

  // A fresh mark carries its sixteen unconditional keys, nulls included, and
  // never a false derivative flag.
  const json fresh = core::write_json_value(Mark{});
  EXPECT_EQ(keys_of(fresh), (std::vector<std::string>{"against", "carried", "case", "chain", "code", "differsFrom",
                                                      "reading", "returns", "rule", "slip", "solves", "steps",
                                                      "thread", "verdict", "witness", "worth"}));
  EXPECT_EQ(fresh["verdict"], "unjudged");
  // An unset chain goes out as an empty array, not as null. The round trip of a default Mark
  // depends on the reader turning that array back into an unset chain.
  EXPECT_EQ(fresh["chain"], json::array());

  // `above` and `here` are plain members, so they are written even when nothing filled them, as is
  // the null value. The empty values list, the false `near` and the unset texts are left out.
  Witness bare;
  bare.symbol = "x";
  EXPECT_EQ(keys_of(core::write_json_value(bare)), (std::vector<std::string>{"above", "here", "symbol", "value"}));

  // Doubles that cannot be numbers go out as null.
  ReadBox box{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.1, -2.0};
  EXPECT_EQ(core::write_json_text(box).value(), R"({"x":null,"y":null,"w":0.1,"h":-2.0})");
}

// Equality is the defaulted member-by-member comparison, so a field lost or altered on the way
// fails here. Both key orders are read back, which shows that reading does not depend on the order
// of the keys.
TEST(MarkingJson, RecordsReadBackEqual) {
  const WrittenReading reading = full_reading();
  EXPECT_EQ(core::read_json_text<WrittenReading>(core::write_json_text(reading).value()).value(), reading);
  EXPECT_EQ(core::read_json_value<WrittenReading>(wire_write_written_reading_value(reading)).value(), reading);
  // The empty reading is written without a "drawings" key, so a missing key must read as an empty
  // list.
  EXPECT_EQ(core::read_json_value<WrittenReading>(wire_write_written_reading_value(WrittenReading{})).value(),
            WrittenReading{});

  const MarkerAnswer answer = full_answer();
  EXPECT_EQ(core::read_json_text<MarkerAnswer>(core::write_json_text(answer).value()).value(), answer);
  EXPECT_EQ(core::read_json_value<MarkerAnswer>(wire_write_marker_answer_value(answer)).value(), answer);
}

// The names in a second argument are the record's plain JsonBox members, which can hold any JSON
// value. Optional boxes such as `formula`, `proof` and `lost` are not listed. A new field needs
// its key in the sample here, and in that list if it is a plain box.
TEST(MarkingJson, SweepOfTheDeclarations) {
  using core::test_support::sweep_json_record;
  const json span{{"record", 1}, {"row", 2}, {"rows", 3}};
  const json box{{"x", 1.5}, {"y", 2.0}, {"w", 3.0}, {"h", 4.0}};
  sweep_json_record<SourceSpan>(span);
  sweep_json_record<ReadBox>(box);
  sweep_json_record<ReadLineCheck>(json{{"symbol", "x"}, {"value", "2"}, {"chain", {"a"}}});
  // In nlohmann's brace syntax a list whose elements are all pairs starting with a string becomes
  // an object, and other lists become arrays. So {span} is an array of one span, while the braces
  // after "check" make an object.
  sweep_json_record<ReadLine>(json{{"text", "t"},
                                   {"joined", false},
                                   {"from", {span}},
                                   {"confidence", 0.9},
                                   {"box", box},
                                   {"kind", "text"},
                                   {"check", {{"symbol", "x"}, {"value", "2"}, {"chain", json::array()}}}});
  sweep_json_record<LeftOutText>(json{{"text", "t"}, {"why", "w"}, {"from", json::array()}});
  sweep_json_record<ReadExercise>(json{{"label", "1"}, {"lines", json::array()}, {"leftOut", json::array()}});
  sweep_json_record<WrittenReading>(
      json{{"rules", 1}, {"unread", json::array()}, {"exercises", json::array()}, {"drawings", {box}}});

  const json row{{"left", 1}, {"right", 2}, {"operator", "eq"}, {"holds", true}};
  sweep_json_record<RelationRow>(row, {"left", "right"});
  const json side{{"left", 1},        {"right", 2},       {"residual", 0},      {"undefined", true},
                  {"holds", true},    {"relations", {row}}, {"joiner", "and"}, {"notation", "n"}};
  sweep_json_record<RelationCheck>(side, {"left", "right", "residual"});
  sweep_json_record<SymbolValue>(json{{"symbol", "x"}, {"value", 1}}, {"value"});
  const json witness{{"symbol", "x"},  {"value", 1},         {"above", side},    {"here", side},
                     {"values", {{{"symbol", "y"}, {"value", 2}}}}, {"notation", "n"}, {"solves", "here"},
                     {"outside", "o"}, {"near", true},       {"derived", "d"},   {"derivative", "f"}};
  sweep_json_record<Witness>(witness, {"value"});
  const json put_in{{"symbol", "x"}, {"value", "1"}, {"from", "f"}, {"sound", true}};
  sweep_json_record<PutInCheck>(put_in, {"from"});
  const json link{{"member", "m"}, {"value", 1}, {"expected", 1}, {"right", true}};
  sweep_json_record<ChainLink>(link, {"value", "expected"});
  // Carries a key for each member of Mark. `derivative` is true and the chain has a link because a
  // false flag is not written and an empty chain reads back as unset.
  const json mark{{"reading", "r"},      {"verdict", "ok"},    {"thread", 0},      {"against", 1},
                  {"differsFrom", 2},    {"returns", false},   {"carried", false}, {"code", "c"},
                  {"witness", witness},  {"derivative", true}, {"case", 4},        {"chain", {link}},
                  {"solves", true},      {"slip", 1},          {"rule", "r"},      {"worth", 2},
                  {"steps", 3},          {"problem", true},    {"system", true},   {"formula", 4},
                  {"triangle", true},    {"remainder", 5},     {"proof", 6},       {"putIn", {put_in}},
                  {"substituted", true}, {"approximate", true}, {"restsOn", 7}, {"unsought", true},
                  {"unweighed", {{"line", 0}, {"what", "logarithm"}}},
                  {"angle", {{"call", "cos(π/4)"}, {"value", "√2/2"}, {"wanted", "1/2"}}}};
  sweep_json_record<UnweighedPart>(mark["unweighed"]);
  sweep_json_record<AngleValue>(mark["angle"]);
  sweep_json_record<Mark>(mark, {"slip", "worth", "steps"});
  sweep_json_record<MarkerAnswer>(
      json{{"marker", 22}, {"questions", 0}, {"lines", {mark}}, {"lost", {{"kind", "root-lost"}, {"line", 0}}}});
}

// Each row gives the four arguments of build_relation_check and the check it must produce. A value
// comes from the marker first, then from the engine's side, and the residual last from the
// fallback. A boolean "defined" settles `undefined`; without one, the side is undefined when the
// answer has premise sides and no residual was found. With "1/2" as fallback and the flag true,
// the side therefore stays defined.
TEST(MarkingJson, RelationCheckFromTheEngineAnswer) {
  struct Case {
    const char* name;
    json marker;
    json sides;
    json fallback;
    bool has_premise_sides;
    // Compared as printed text, so keys must be sorted; a missing "undefined" means the side
    // counts as defined.
    const char* expected;  // the check's value form
  };
  // In the last row, the entry that is no object still yields a relation with an empty operator
  // and null sides, so three entries in give three relations out.
  const Case cases[] = {
      {"an empty marker side gives way to the engine's", json{{"left", ""}}, json{{"left", "2x"}}, nullptr, true,
       R"({"left":"2x","residual":null,"right":null,"undefined":true})"},
      {"the marker's own members come first", json{{"left", "a"}, {"right", "b"}, {"residual", 1}},
       json{{"left", "c"}, {"right", "d"}, {"defined", true}}, 2, false,
       R"({"left":"a","residual":1,"right":"b"})"},
      {"zero, false and empty values are not given", json{{"left", 0}, {"right", false}, {"residual", json::array()}},
       json{{"left", 0.0}, {"right", json::object()}}, 0, false, R"({"left":null,"residual":null,"right":null})"},
      {"the fallback residual fills in and keeps the side defined", json::object(), json::object(), "1/2", true,
       R"({"left":null,"residual":"1/2","right":null})"},
      {"a defined flag decides over the premise rule", nullptr, json{{"defined", false}}, 3, false,
       R"({"left":null,"residual":3,"right":null,"undefined":true})"},
      {"members of the wrong type count as absent", "text",
       json{{"holds", "yes"}, {"relations", json::object()}, {"joiner", 1}, {"notation", nullptr},
            {"defined", "no"}},
       nullptr, false, R"({"left":null,"residual":null,"right":null})"},
      {"typed members are taken; relation rows read leniently", nullptr,
       json{{"holds", true},
            {"joiner", "or"},
            {"notation", "x"},
            {"relations", json::array({json{{"operator", "lt"}, {"left", 1}, {"right", 2}, {"holds", true}},
                                       json{{"operator", 5}, {"holds", "yes"}}, "not an object"})}},
       nullptr, false,
       R"({"holds":true,"joiner":"or","left":null,"notation":"x","relations":[)"
       R"({"holds":true,"left":1,"operator":"lt","right":2},{"holds":false,"left":null,"operator":"","right":null},)"
       R"({"holds":false,"left":null,"operator":"","right":null}],"residual":null,"right":null})"},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, as all rows share the same expectation.
    SCOPED_TRACE(c.name);
    const RelationCheck check = build_relation_check(c.marker, c.sides, c.fallback, c.has_premise_sides);
    EXPECT_EQ(core::print_json_value(core::write_json_value(check)), c.expected);
  }
}

}  // namespace
}  // namespace kelvra::app::marking_json_test
