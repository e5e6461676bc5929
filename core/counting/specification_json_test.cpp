/*
 * Checks the counting JSON form mostly by tables of cases: the roads to try, an input, and the
 * expected outcome. An expectation that starts with "=" means the input is accepted and the rest
 * is the result written back; otherwise it is the exact error message. The cases go from draws
 * through choices, pools and predicates up to the whole specification, and the last two tests turn
 * to the writers and the name matchers. Because messages list keys and variants in table order,
 * reordering a table in the implementation breaks expectations here as well.
 */
#include "core/counting/specification_json.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/json/format.h"
#include "core/json/parse.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::core::counting_json_test {
namespace {


using test_support::kContentRoad;
using test_support::match_variant_field;
using test_support::kEveryRoad;
using test_support::kTextRoad;
using test_support::kValueRoad;
using test_support::run_wire_cases;

// Already in the written form, with `kind` first, so the same text can stand in an input and in
// its expected output.
constexpr std::string_view kLength = R"({"kind":"literal","value":"2"})";

// The argument is pasted just before the closing brace, so it must be empty or bring its own
// leading comma, as in ,"slotLabels":[] for an empty list.
std::string draw_with(std::string_view slot_labels) {
  return R"({"kind":"draw","id":"d","poolId":"p","length":)" + std::string(kLength) +
         R"(,"order":"ordered","repetition":"forbidden")" + std::string(slot_labels) + "}";
}

// A missing key and null both come back without the key, while [] comes back as []. Merging the
// two states in the model would lose that difference on a round trip.
TEST(CountingJson, DrawsKeepNoneApartFromEmptySlotLabels) {
  const std::string bare = "=" + draw_with("");
  // Array lengths in the messages leave out the tag. ["draw","d","p",["literal","2"],"ordered"]
  // carries 4 values and fails, a fifth completes the required fields, a sixth gives the labels,
  // and 7 is too many. The duplicate key is tried on the text and content roads alone, since a
  // generic JSON object holds one entry per key and the repetition is gone before reading. Where
  // both `length` and `order` are missing, the first in declared order is reported.
  run_wire_cases<Choice>({
      {kEveryRoad, draw_with(""), bare},
      {kEveryRoad, draw_with(R"(,"slotLabels":null)"), bare},
      {kEveryRoad, draw_with(R"(,"slotLabels":[])"), "=" + draw_with(R"(,"slotLabels":[])")},
      {kEveryRoad, draw_with(R"(,"slotLabels":["first","second"])"),
       "=" + draw_with(R"(,"slotLabels":["first","second"])")},
      {kTextRoad | kContentRoad, draw_with(R"(,"slotLabels":null,"slotLabels":[])"), "duplicate field `slotLabels`"},
      {kEveryRoad, draw_with(R"(,"slotLabels":"first")"), R"(invalid type: string "first", expected a sequence)"},
      // Five values leave the labels out; four are short of a required field.
      {kEveryRoad, R"(["draw","d","p",["literal","2"],"ordered","forbidden"])", bare},
      {kEveryRoad, R"(["draw","d","p",["literal","2"],"ordered","forbidden",["first"]])",
       "=" + draw_with(R"(,"slotLabels":["first"])")},
      {kEveryRoad, R"(["draw","d","p",["literal","2"],"ordered"])",
       "invalid length 4, expected struct variant Choice::Draw with 6 elements"},
      {kEveryRoad, R"(["draw","d","p",["literal","2"],"ordered","forbidden",null,"extra"])",
       "invalid length 7, expected 6 elements in sequence"},
      {kEveryRoad,
       R"({"kind":"draw","id":"d","poolID":"p","length":{"kind":"literal","value":"2"},"order":"o","repetition":"r"})",
       "unknown field `poolID`, expected one of `id`, `poolId`, `length`, `order`, `repetition`, `slotLabels`"},
      {kEveryRoad, R"({"kind":"draw","id":"d","poolId":"p","repetition":"r"})", "missing field `length`"},
      {kEveryRoad, R"({"kind":"draw","id":"d","poolId":"p","length":3,"order":"o","repetition":"r"})",
       "invalid type: integer `3`, expected internally tagged enum SizeRef"},
      {kEveryRoad, R"({"kind":"draw","id":"d","poolId":"p","length":{"kind":"literal","value":3},"order":"o","repetition":"r"})",
       "invalid type: integer `3`, expected a string"},
      {kEveryRoad, R"({"kind":"draw","id":"d","poolId":"p","length":{"kind":"literal","value":"3"},"order":true,"repetition":"r"})",
       "invalid type: boolean `true`, expected a string"},
  });
}

// Tags match by exact case, so the C++ spelling `Draw` is refused. The {"kind":"Draw"} case has no
// body at all and still reports the tag, which shows that the tag is judged before missing keys.
TEST(CountingJson, ChoiceTagsAndNesting) {
  constexpr std::string_view kChoices =
      "expected one of `draw`, `multisetArrangement`, `product`, `taggedUnion`, `constrained`";
  // The smallest tagged union, with an empty list of alternatives. Its variant sits at position 3,
  // which is why the numeric cases below use 3 and expect this text back.
  const std::string union_of_none = R"({"kind":"taggedUnion","id":"u","alternatives":[]})";
  // The member is free JSON and is written with sorted keys, so `memberId` has to precede `poolId`
  // for the output to equal the input.
  const std::string holds = R"({"kind":"positionIs","position":0,"member":{"memberId":"a","poolId":"p"}})";
  // One constrained choice inside another, both with the same predicate, to show that the boxed
  // base reads and writes recursively.
  const std::string nested = R"({"kind":"constrained","id":"outer","base":{"kind":"constrained","id":"inner","base":)" +
                             draw_with("") + R"(,"predicate":)" + holds + R"(},"predicate":)" + holds + "}";
  // The same {"kind":3,...} is refused at the top of the text and value roads but accepted on
  // every road as `base` or as a part's `choice`, because a body inside a tagged record is
  // buffered first. With five variants the valid positions are 0 to 4, so 5 is the first one out
  // of range. A part may be an array as well: ["x",""] has 2 of its 3 values and fails, as no
  // field of a part can be left out.
  run_wire_cases<Choice>({
      {kEveryRoad, union_of_none, "=" + union_of_none},
      {kEveryRoad, R"({"kind":"TaggedUnion","id":"u","alternatives":[]})",
       "unknown variant `TaggedUnion`, " + std::string(kChoices)},
      {kEveryRoad, R"({"kind":"Draw"})", "unknown variant `Draw`, " + std::string(kChoices)},
      // A position stands for a tag only in buffered content: in a body, or
      // on the content road.
      {kContentRoad, R"({"kind":3,"id":"u","alternatives":[]})", "=" + union_of_none},
      {kTextRoad | kValueRoad, R"({"kind":3,"id":"u","alternatives":[]})",
       "invalid type: integer `3`, expected variant identifier"},
      {kEveryRoad, R"({"kind":"constrained","id":"c","base":{"kind":3,"id":"u","alternatives":[]},"predicate":)" + holds +
                       "}",
       R"(={"kind":"constrained","id":"c","base":)" + union_of_none + R"(,"predicate":)" + holds + "}"},
      {kEveryRoad, R"({"kind":"product","id":"p","parts":[{"id":"x","label":"","choice":{"kind":3,"id":"u","alternatives":[]}}]})",
       R"(={"kind":"product","id":"p","parts":[{"id":"x","label":"","choice":)" + union_of_none + "}]}"},
      {kContentRoad, R"({"kind":5,"id":"u"})", "invalid value: integer `5`, expected variant index 0 <= i < 5"},
      {kEveryRoad, nested, "=" + nested},
      {kEveryRoad, R"({"kind":"constrained","id":"c"})", "missing field `base`"},
      {kEveryRoad, R"({"kind":"constrained","id":"c","base":"d","predicate":{"kind":"all","terms":[]}})",
       R"(invalid type: string "d", expected internally tagged enum Choice)"},
      {kEveryRoad, R"({"kind":"product","id":"p","parts":{}})", "invalid type: map, expected a sequence"},
      {kEveryRoad, R"({"kind":"taggedUnion","id":"u","alternatives":[{"id":"a","label":""}]})",
       "missing field `choice`"},
      {kEveryRoad, R"({"kind":"product","id":"p","parts":[["x",""]]})",
       "invalid length 2, expected struct Part with 3 elements"},
      {kEveryRoad, R"({"kind":"multisetArrangement","id":"m","types":[{"id":"t","label":"T","multiplicity":["literal","2"]}]})",
       R"(={"kind":"multisetArrangement","id":"m","types":[{"id":"t","label":"T","multiplicity":{"kind":"literal","value":"2"}}]})"},
      {kEveryRoad, R"({"kind":"multisetArrangement","id":"m","types":[{"id":"t","label":"T","multiplicity":{"value":"2"}}]})",
       "missing field `kind`"},
      {kEveryRoad, "7", "invalid type: integer `7`, expected internally tagged enum Choice"},
  });
}

// The first case puts `kind` last and the keys out of order, and the result is written in declared
// order, so input order carries no meaning in the object form.
TEST(CountingJson, PoolsMembersAndSizes) {
  // Too short and too long arrays give different messages: ["a"] names the struct Member and its 2
  // elements, while ["a","A","x"] is told that 2 elements were expected in sequence. For the
  // tagged ["literal","1","2"] the tag is not counted, so the length reported is 2 against 1.
  // Unlike the unknown key `note`, a key that belongs to the sibling variant is still refused, as
  // `value` is beside `parameterId`.
  run_wire_cases<Pool>({
      {kEveryRoad, R"({"members":[],"id":"p","name":"P","kind":"named"})", R"(={"kind":"named","id":"p","name":"P","members":[]})"},
      {kEveryRoad, R"({"kind":"named","id":"p","name":"P","members":[{"id":"a","label":"A","note":""}]})",
       "unknown field `note`, expected `id` or `label`"},
      {kEveryRoad, R"({"kind":"named","id":"p","name":"P","members":[["a","A"]]})",
       R"(={"kind":"named","id":"p","name":"P","members":[{"id":"a","label":"A"}]})"},
      {kEveryRoad, R"({"kind":"named","id":"p","name":"P","members":[["a"]]})",
       "invalid length 1, expected struct Member with 2 elements"},
      {kEveryRoad, R"({"kind":"named","id":"p","name":"P","members":[["a","A","x"]]})",
       "invalid length 3, expected 2 elements in sequence"},
      {kEveryRoad, R"({"kind":"named","id":"p","name":"P","members":[],"size":1})",
       "unknown field `size`, expected one of `id`, `name`, `members`"},
      {kEveryRoad, R"({"kind":"named","members":[]})", "missing field `id`"},
      {kEveryRoad, R"({"kind":"indexed","id":"q","name":"Q","size":["literal","10"]})",
       R"(={"kind":"indexed","id":"q","name":"Q","size":{"kind":"literal","value":"10"}})"},
      {kEveryRoad, R"({"kind":"indexed","id":"q","name":"Q","size":{"kind":"count","value":"10"}})",
       "unknown variant `count`, expected `literal` or `parameter`"},
      {kEveryRoad, R"({"kind":"indexed","id":"q","name":"Q","size":{"kind":"literal"}})", "missing field `value`"},
      {kEveryRoad, R"({"kind":"indexed","id":"q","name":"Q","size":{"kind":"parameter","parameterId":"n","value":"1"}})",
       "unknown field `value`, expected `parameterId`"},
      {kEveryRoad, R"({"kind":"indexed","id":"q","name":"Q","size":{"kind":"literal","Value":"1"}})",
       "unknown field `Value`, expected `value`"},
      {kTextRoad | kContentRoad, R"({"kind":"indexed","id":"q","name":"Q","size":{"kind":"literal","kind":"literal","value":"1"}})",
       "duplicate field `kind`"},
      {kEveryRoad, R"({"kind":"indexed","id":"q","name":"Q","size":["literal","1","2"]})",
       "invalid length 2, expected 1 element in sequence"},
  });
}

// `member` takes 2, null and "a" alike, but its key must be there: null counts as a value and a
// missing key is an error. `comparison` is plain text at this level, so "between" passes.
TEST(CountingJson, PredicateBodies) {
  const std::string occurrences = R"({"kind":"occurrences","member":2,"comparison":"ge","bound":{"kind":"literal","value":"3"}})";
  // `position` must fit u32: 4294967295, which is 2^32 - 1, is kept, while 4294967296 and -1 are
  // refused as values and 1.5 and "0" as types. An unknown key is reported ahead of missing ones:
  // the case with `position` in an occurrences body also lacks `comparison` and `bound`. Numeric
  // tags follow the table, so 4 is `not` and 5 is out of range.
  run_wire_cases<Predicate>({
      {kEveryRoad, R"({"bound":{"value":"3","kind":"literal"},"comparison":"ge","kind":"occurrences","member":2})",
       "=" + occurrences},
      {kEveryRoad, R"(["occurrences",2,"ge",["literal","3"]])", "=" + occurrences},
      {kEveryRoad, R"({"kind":"occurrences","member":null,"comparison":"between","bound":["literal","3"]})",
       R"(={"kind":"occurrences","member":null,"comparison":"between","bound":{"kind":"literal","value":"3"}})"},
      {kEveryRoad, R"({"kind":"occurrences","comparison":"ge"})", "missing field `member`"},
      {kEveryRoad, R"({"kind":"occurrences","member":2,"comparison":"ge","bound":"3"})",
       R"(invalid type: string "3", expected internally tagged enum SizeRef)"},
      {kEveryRoad, R"({"kind":"occurrences","member":2,"position":0})",
       "unknown field `position`, expected one of `member`, `comparison`, `bound`"},
      {kEveryRoad, R"({"kind":"positionIs","position":4294967295,"member":"a"})",
       R"(={"kind":"positionIs","position":4294967295,"member":"a"})"},
      {kEveryRoad, R"({"kind":"positionIs","position":-1,"member":"a"})",
       "invalid value: integer `-1`, expected u32"},
      {kEveryRoad, R"({"kind":"positionIs","position":4294967296,"member":"a"})",
       "invalid value: integer `4294967296`, expected u32"},
      {kEveryRoad, R"({"kind":"positionIs","position":1.5,"member":"a"})",
       "invalid type: floating point `1.5`, expected u32"},
      {kEveryRoad, R"({"kind":"positionIs","position":"0","member":"a"})",
       R"(invalid type: string "0", expected u32)"},
      {kEveryRoad, R"({"kind":"all","terms":[]})", R"(={"kind":"all","terms":[]})"},
      {kEveryRoad, R"({"kind":"all"})", "missing field `terms`"},
      {kEveryRoad, R"(["any",[],[]])", "invalid length 2, expected 1 element in sequence"},
      {kEveryRoad, R"({"kind":"not","term":{"kind":"not","term":{"kind":"all","terms":[]}}})",
       R"(={"kind":"not","term":{"kind":"not","term":{"kind":"all","terms":[]}}})"},
      {kEveryRoad, R"({"kind":"not"})", "missing field `term`"},
      {kEveryRoad, R"({"kind":"not","term":{"kind":"all","terms":[]},"terms":[]})",
       "unknown field `terms`, expected `term`"},
      {kTextRoad | kContentRoad, R"({"kind":"not","term":{"kind":"all","terms":[]},"term":{"kind":"all","terms":[]}})",
       "duplicate field `term`"},
      {kContentRoad, R"({"kind":4,"term":{"kind":"all","terms":[]}})",
       R"(={"kind":"not","term":{"kind":"all","terms":[]}})"},
      {kContentRoad, R"({"kind":5})", "invalid value: integer `5`, expected variant index 0 <= i < 5"},
  });
}

TEST(CountingJson, SpecificationRecord) {
  // Keys stand in declared order at every level, so the written text can be compared with the
  // input as it is.
  const std::string spec =
      R"({"kind":"countingInvestigation","name":"Cards","parameters":[{"id":"n","name":"n"}],)"
      R"("pools":[{"kind":"indexed","id":"q","name":"Q","size":{"kind":"parameter","parameterId":"n"}}],)"
      R"("root":)" + draw_with("") + "}";
  // Errors deep in the tree surface with the inner message alone, as for a numeric parameter `id`.
  // The array case has 4 of 5 values, `root` being the one left out, and fails because a
  // specification has no optional field.
  run_wire_cases<CountingSpecification>({
      {kEveryRoad, spec, "=" + spec},
      {kEveryRoad, R"({"kind":"","name":"","parameters":[],"root":)" + draw_with("") + "}", "missing field `pools`"},
      {kEveryRoad, R"({"kind":"x","name":"","parameters":[],"pools":[],"root":)" + draw_with("") + R"(,"events":[]})",
       "unknown field `events`, expected one of `kind`, `name`, `parameters`, `pools`, `root`"},
      {kEveryRoad, R"(["x","",[],[]])", "invalid length 4, expected struct Specification with 5 elements"},
      {kEveryRoad, R"({"kind":"x","name":"","parameters":[{"id":1,"name":"n"}],"pools":[],"root":)" + draw_with("") + "}",
       "invalid type: integer `1`, expected a string"},
      {kEveryRoad, R"({"kind":"x","name":"","parameters":[{"id":"n","name":"n","domain":1}],"pools":[],"root":)" +
                       draw_with("") + "}",
       "unknown field `domain`, expected `id` or `name`"},
      {kEveryRoad, "null", "invalid type: null, expected struct Specification"},
  });
  test_support::sweep_json_record<CountingParameter>({{"id", "n"}, {"name", "n"}});
  test_support::sweep_json_record<Member>({{"id", "a"}, {"label", "A"}});
  test_support::sweep_json_record<Inventory>(
      {{"id", "t"}, {"label", "T"}, {"multiplicity", {{"kind", "literal"}, {"value", "1"}}}});
  // The empty list is spelled nlohmann::json::array() because plain empty braces would not make an
  // array.
  test_support::sweep_json_record<Part>(
      {{"id", "x"}, {"label", ""}, {"choice", {{"kind", "product"}, {"id", "p"}, {"parts", nlohmann::json::array()}}}});
}

// The two writers order keys differently: the generic value sorts them by name, the text keeps
// declared order. Both forms must read back to an equal specification.
TEST(CountingJson, ValueWritersSortKeysAndRoundTrip) {
  choice::Draw draw{.id = "d",
                    .pool_id = "p",
                    .length = size_ref::Literal{"2"},
                    .order = "ordered",
                    .repetition = "allowed",
                    .slot_labels = std::vector<std::string>{"first", "second"}};
  // The draw goes into `base` without being wrapped in a Choice first, which the BoxAccepts
  // specialisation permits. The member is given with `poolId` first on purpose of order: it is
  // printed sorted, with `memberId` ahead.
  const Choice root = choice::Constrained{
      .id = "c",
      .base = draw,
      .predicate = predicate::Not{predicate::PositionIs{.position = 1, .member = {{"poolId", "p"}, {"memberId", "a"}}}}};
  const CountingSpecification specification{.kind = "countingInvestigation",
                                            .name = "Roles",
                                            .parameters = {},
                                            .pools = {pool::Named{"p", "P", {Member{"a", "A"}}}},
                                            .root = root};
  const std::string written = print_json_value(wire_write_counting_specification_value(specification));
  // Sorting shows inside the tree, where `id` precedes `kind` and `base` precedes both. At the top
  // level the sorted and declared orders happen to agree.
  EXPECT_EQ(written,
            R"({"kind":"countingInvestigation","name":"Roles","parameters":[],)"
            R"("pools":[{"id":"p","kind":"named","members":[{"id":"a","label":"A"}],"name":"P"}],)"
            R"("root":{"base":{"id":"d","kind":"draw","length":{"kind":"literal","value":"2"},"order":"ordered",)"
            R"("poolId":"p","repetition":"allowed","slotLabels":["first","second"]},"id":"c","kind":"constrained",)"
            R"("predicate":{"kind":"not","term":{"kind":"positionIs","member":{"memberId":"a","poolId":"p"},)"
            R"("position":1}}}})");
  // `choice` sorts before `id` and `label`, so the part opens with {"choice": which is exactly the
  // 10 characters compared.
  EXPECT_EQ(print_json_value(wire_write_counting_part_value(Part{"x", "X", draw})).substr(0, 10), R"({"choice":)");
  EXPECT_EQ(wire_read_counting_specification_value(wire_write_counting_specification_value(specification)).value(),
            specification);
  const auto text = wire_write_counting_specification_json(specification);
  // A fatal check, since the lines below dereference the result.
  ASSERT_TRUE(text);
  // In the text the pool opens with `kind` and then `id`, the reverse of the sorted form above.
  EXPECT_TRUE(text->starts_with(R"({"kind":"countingInvestigation","name":"Roles","parameters":[],"pools":[{"kind":"named","id":"p")"));
  // The parsed document is kept in a local so that its root is still alive while the content
  // reader uses it.
  const JsonDocument document = parse_json_document(*text);
  EXPECT_EQ(wire_read_counting_specification_content(document.root).value(), specification);

  // From a generic value a tag must be a name.
  EXPECT_EQ(wire_read_counting_choice_value(nlohmann::json{{"kind", 1}, {"id", "m"}, {"types", nlohmann::json::array()}})
                .error()
                .message,
            "invalid type: integer `1`, expected variant identifier");
}

TEST(CountingJson, NameMatchers) {
  // "=4" here is the zero-based position in the table, not a written value. The number given to
  // match_variant_field is the variant's position, and its keys are counted without the tag:
  // `slotLabels` is 5 in a draw even though it may be left out. Names are compared as they are, so
  // "Terms" and "terms " with a trailing space both fail.
  test_support::expect_name_matches({
      {match_json_record_field<CountingSpecification>, "root", "=4"},
      {match_json_record_field<CountingSpecification>, "Root",
       "unknown field `Root`, expected one of `kind`, `name`, `parameters`, `pools`, `root`"},
      {match_json_record_field<CountingParameter>, "name", "=1"},
      {match_json_record_field<Member>, "note", "unknown field `note`, expected `id` or `label`"},
      {match_json_record_field<Part>, "choice", "=2"},
      {match_json_record_field<Inventory>, "multiplicity", "=2"},
      {match_variant_field<Pool, 0>, "members", "=2"},
      {match_variant_field<Pool, 0>, "size", "unknown field `size`, expected one of `id`, `name`, `members`"},
      {match_variant_field<Pool, 1>, "size", "=2"},
      {match_variant_field<SizeRef, 0>, "value", "=0"},
      {match_variant_field<SizeRef, 0>, "Value", "unknown field `Value`, expected `value`"},
      {match_variant_field<SizeRef, 1>, "parameterId", "=0"},
      {match_variant_field<Choice, 0>, "slotLabels", "=5"},
      {match_variant_field<Choice, 0>, "label",
       "unknown field `label`, expected one of `id`, `poolId`, `length`, `order`, `repetition`, `slotLabels`"},
      {match_variant_field<Choice, 1>, "types", "=1"},
      {match_variant_field<Choice, 2>, "parts", "=1"},
      {match_variant_field<Choice, 3>, "parts", "unknown field `parts`, expected `id` or `alternatives`"},
      {match_variant_field<Choice, 4>, "predicate", "=2"},
      {match_variant_field<Predicate, 0>, "bound", "=2"},
      {match_variant_field<Predicate, 1>, "member", "=1"},
      {match_variant_field<Predicate, 2>, "terms", "=0"},
      {match_variant_field<Predicate, 2>, "Terms", "unknown field `Terms`, expected `terms`"},
      {match_variant_field<Predicate, 2>, "terms ", "unknown field `terms `, expected `terms`"},
      {match_variant_field<Predicate, 4>, "term", "=0"},
      {match_variant_field<Predicate, 4>, "terms", "unknown field `terms`, expected `term`"},
      {match_json_variant<Pool>, "indexed", "=1"},
      {match_json_variant<SizeRef>, "parameter", "=1"},
      {match_json_variant<SizeRef>, "number", "unknown variant `number`, expected `literal` or `parameter`"},
      {match_json_variant<Choice>, "constrained", "=4"},
      {match_json_variant<Choice>, "Draw",
       "unknown variant `Draw`, expected one of `draw`, `multisetArrangement`, `product`, `taggedUnion`, "
       "`constrained`"},
      {match_json_variant<Predicate>, "not", "=4"},
      {match_json_variant<Predicate>, "none",
       "unknown variant `none`, expected one of `occurrences`, `positionIs`, `all`, `any`, `not`"},
  });
}

}  // namespace
}  // namespace kelvra::core::counting_json_test
