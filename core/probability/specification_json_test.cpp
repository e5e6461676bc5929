/*
 * Pins the JSON form of probability investigations: the keys, tags and shapes that are accepted,
 * the exact failure texts, and the key order of the output. Tables of rows drive the readers
 * through run_wire_cases, where a row gives the roads to try, the input, and either "=" followed
 * by the JSON written back or the failure message. expect_both_writers holds a model against two
 * spellings, declared key order for text and sorted key order for generic values. The tests share
 * no state, so they can run in any order; they climb from expressions and laws to whole
 * specifications.
 */
#include "core/probability/specification_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/parse.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::core::probability_specification_json_test {
namespace {


using test_support::kContentRoad;
using test_support::match_variant_field;
using test_support::kEveryRoad;
using test_support::kTextRoad;
using test_support::run_wire_cases;

// Object keys may come in any order, but a variant refuses keys outside its own set; the
// field-less `whole` is the exception and ignores extras. When several fields are missing, the
// first declared one is reported, so a bare `tagIs` complains of `path` and not of
// `alternativeId`. Repeated keys are tried on two roads only, since an nlohmann::json object holds
// one value per key and cannot carry a repeat.
TEST(ProbabilityModelJson, EventBodiesAdmitExactlyTheirKeys) {
  // In the array form the tag comes first and the fields follow in declared order. The reported
  // length leaves the tag out: ["ref"] has length 0 and ["ref","e1","e2"] has length 2. Too few
  // elements name the variant in the message, while too many give just the expected count. Objects
  // inside `keys` are free JSON and come back with sorted keys, so {"b":1,"a":2} returns as
  // {"a":2,"b":1}.
  run_wire_cases<EventExpr>({
      {kEveryRoad, R"({"kind":"ref","eventId":"e1"})", R"(={"kind":"ref","eventId":"e1"})"},
      {kEveryRoad, R"({"eventId":"e1","kind":"ref"})", R"(={"kind":"ref","eventId":"e1"})"},
      {kEveryRoad, R"({"kind":"ref"})", "missing field `eventId`"},
      {kEveryRoad, R"({"kind":"tagIs"})", "missing field `path`"},
      {kEveryRoad, R"({"kind":"ref","eventId":"e1","note":1})", "unknown field `note`, expected `eventId`"},
      // An unknown key fails before its value is looked at.
      {kEveryRoad, R"({"kind":"ref","note":[{"kind":1}],"eventId":"e1"})", "unknown field `note`, expected `eventId`"},
      {kTextRoad | kContentRoad, R"({"kind":"ref","eventId":"e1","eventId":"e2"})", "duplicate field `eventId`"},
      {kEveryRoad, R"(["ref","e1"])", R"(={"kind":"ref","eventId":"e1"})"},
      {kEveryRoad, R"(["ref"])", "invalid length 0, expected struct variant EventExpr::Ref with 1 element"},
      {kEveryRoad, R"(["ref","e1","e2"])", "invalid length 2, expected 1 element in sequence"},
      {kEveryRoad, R"(["tagIs",[]])", "invalid length 1, expected struct variant EventExpr::TagIs with 2 elements"},
      {kEveryRoad, R"({"kind":"outcomes","keys":[]})", R"(={"kind":"outcomes","keys":[]})"},
      {kEveryRoad, R"({"kind":"outcomes","keys":[1,"H",[2,3],null,{"b":1,"a":2}]})",
       R"(={"kind":"outcomes","keys":[1,"H",[2,3],null,{"a":2,"b":1}]})"},
      {kEveryRoad, R"({"kind":"outcomes","keys":"H"})", R"(invalid type: string "H", expected a sequence)"},
      {kEveryRoad, R"({"kind":"whole","anything":1})", R"(={"kind":"whole"})"},
      {kEveryRoad, R"(["not",{"kind":"whole"}])", R"(={"kind":"not","term":{"kind":"whole"}})"},
      {kEveryRoad, "3", "invalid type: integer `3`, expected internally tagged enum EventExpr"},
  });
}

TEST(ProbabilityModelJson, ScalarTextsMustBeStrings) {
  // A literal is kept as text, which lets 1/2 pass through unchanged although JSON has no number
  // form for a fraction. The number 7 is refused rather than turned into "7", and null does not
  // count as a text either.
  run_wire_cases<ScalarRef>({
      {kEveryRoad, R"({"kind":"literal","value":"1/2"})", R"(={"kind":"literal","value":"1/2"})"},
      {kEveryRoad, R"({"kind":"literal","value":7})", "invalid type: integer `7`, expected a string"},
      {kEveryRoad, R"({"kind":"literal","value":null})", "invalid type: null, expected a string"},
      {kEveryRoad, R"({"parameterId":"p","kind":"parameter"})", R"(={"kind":"parameter","parameterId":"p"})"},
      {kEveryRoad, R"(["parameter"])", "invalid length 0, expected struct variant ScalarRef::Parameter with 1 element"},
  });
}

TEST(ProbabilityModelJson, PathsAreReadStepByStep) {
  // A step is itself a tagged record, so it may be an object or an array such as
  // ["alternative","x"], and both come back as objects with `kind` first. An empty array step
  // fails like an object without a tag, with a missing `kind`. The tag must also be unique: a
  // second `kind` after `partId` is reported as a duplicate, so neither the first nor the last one
  // wins silently.
  run_wire_cases<EventExpr>({
      {kEveryRoad,
       R"({"kind":"tagIs","path":[{"kind":"productPart","partId":"p"},{"alternativeId":"x","kind":"alternative"}],"alternativeId":"b"})",
       R"(={"kind":"tagIs","path":[{"kind":"productPart","partId":"p"},{"kind":"alternative","alternativeId":"x"}],"alternativeId":"b"})"},
      {kEveryRoad, R"({"kind":"tagIs","path":[["alternative","x"]],"alternativeId":"b"})",
       R"(={"kind":"tagIs","path":[{"kind":"alternative","alternativeId":"x"}],"alternativeId":"b"})"},
      // The first bad step ends the whole record.
      {kEveryRoad, R"({"kind":"tagIs","path":[{"kind":"part","partId":"p"},"bad"],"alternativeId":"b"})",
       "unknown variant `part`, expected `productPart` or `alternative`"},
      {kEveryRoad, R"({"kind":"tagIs","path":[{"partId":"p"}],"alternativeId":"b"})", "missing field `kind`"},
      {kEveryRoad, R"({"kind":"tagIs","path":[[]],"alternativeId":"b"})", "missing field `kind`"},
      {kEveryRoad, R"({"kind":"tagIs","path":["p"],"alternativeId":"b"})",
       R"(invalid type: string "p", expected internally tagged enum PathStep)"},
      {kEveryRoad, R"({"kind":"tagIs","path":[{"kind":true}],"alternativeId":"b"})",
       "invalid type: boolean `true`, expected variant identifier"},
      {kTextRoad | kContentRoad,
       R"({"kind":"tagIs","path":[{"kind":"productPart","partId":"p","kind":"alternative"}],"alternativeId":"b"})",
       "duplicate field `kind`"},
      {kEveryRoad,
       R"({"kind":"tagIs","path":[{"kind":"productPart","partId":"p","alternativeId":"x"}],"alternativeId":"b"})",
       "unknown field `alternativeId`, expected `partId`"},
  });
}

TEST(ProbabilityModelJson, NestedEventsAndPredicatesRoundTrip) {
  // One tree mixes lists of terms, single boxed terms, a path, a predicate subtree and free JSON
  // keys, so a mistake in the nesting of any of these shows up in one comparison. In the doubled
  // braces the outer pair opens the struct and the inner pair its list. {{"id", 3}} is different:
  // nlohmann::json reads it as the object {"id":3}.
  const EventExpr event = event_expr::All{{
      event_expr::Primitive{{path_step::ProductPart{"first"}},
                            predicate::Any{{predicate::Occurrences{"red", "ge", size_ref::Parameter{"n"}},
                                            predicate::Not{predicate::PositionIs{2, {{"id", 3}}}}}}},
      event_expr::ValueCompare{"X", "le", scalar_ref::Literal{"3/4"}},
      event_expr::Not{event_expr::Empty{}},
      event_expr::Any{{event_expr::Ref{"e2"}, event_expr::Outcomes{{nlohmann::json(1), "H"}}}},
  }};
  const auto text = write_json_text(event);
  // The assertion ends the test on a failed write, because *text is dereferenced just below and
  // again for the read back.
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"kind":"all","terms":[{"kind":"primitive","path":[{"kind":"productPart","partId":"first"}],)"
                   R"("predicate":{"kind":"any","terms":[{"kind":"occurrences","member":"red","comparison":"ge",)"
                   R"("bound":{"kind":"parameter","parameterId":"n"}},{"kind":"not","term":{"kind":"positionIs",)"
                   R"("position":2,"member":{"id":3}}}]}},{"kind":"valueCompare","variableId":"X","comparison":"le",)"
                   R"("value":{"kind":"literal","value":"3/4"}},{"kind":"not","term":{"kind":"empty"}},)"
                   R"({"kind":"any","terms":[{"kind":"ref","eventId":"e2"},{"kind":"outcomes","keys":[1,"H"]}]}]})");
  // The two expected strings differ only in key order. Text follows the declared fields with the
  // tag in front, while nlohmann::json keeps object keys sorted, which puts `comparison` before
  // `kind` and `value` before `variableId`.
  test_support::expect_both_writers(
      EventExpr{event_expr::ValueCompare{"X", "le", scalar_ref::Literal{"1"}}},
      R"({"kind":"valueCompare","variableId":"X","comparison":"le","value":{"kind":"literal","value":"1"}})",
      R"({"comparison":"le","kind":"valueCompare","value":{"kind":"literal","value":"1"},"variableId":"X"})");
  // Reading back must give an equal tree through text and through a generic value. The string
  // comparison above would not notice a reader that swaps or drops a term.
  EXPECT_EQ(read_json_text<EventExpr>(*text).value(), event);
  EXPECT_EQ(read_json_value<EventExpr>(write_json_value(event)).value(), event);

  // 4294967296 is 2^32, one more than a u32 can hold, and must fail instead of wrapping round to
  // position 0. The key `term` belongs to `not`, so `all` refuses it even though its own `terms`
  // is present.
  run_wire_cases<Predicate>({
      {kEveryRoad, R"({"kind":"positionIs","position":4294967296,"member":1})",
       "invalid value: integer `4294967296`, expected u32"},
      {kEveryRoad, R"({"kind":"all","terms":[],"term":[]})", "unknown field `term`, expected `terms`"},
      {kEveryRoad, R"(["any"])", "invalid length 0, expected struct variant Predicate::Any with 1 element"},
  });
}

TEST(ProbabilityModelJson, VariableKeyOrderAndRoundTrip) {
  using namespace variable_expr;
  // Both spellings are the same here, because the declared order `kind`, `path`, `values` is also
  // the sorted one, as is `kind` before `partId` in the step. The empty value list is still
  // written.
  test_support::expect_both_writers(VariableExpr{MemberSum{{path_step::ProductPart{"p"}}, {}}},
                                    R"({"kind":"memberSum","path":[{"kind":"productPart","partId":"p"}],"values":[]})",
                                    R"({"kind":"memberSum","path":[{"kind":"productPart","partId":"p"}],"values":[]})");
  // The members stand in list order, each "member" before "inputId" in text.
  test_support::expect_both_writers(
      VariableExpr{MemberSum{{}, {MemberValue{{{"id", 2}}, "w2"}, MemberValue{"red", "w1"}}}},
      R"({"kind":"memberSum","path":[],"values":[{"member":{"id":2},"inputId":"w2"},{"member":"red","inputId":"w1"}]})",
      R"({"kind":"memberSum","path":[],"values":[{"inputId":"w2","member":{"id":2}},{"inputId":"w1","member":"red"}]})");
  // An outcome is free JSON: {1, "H"} becomes the array [1,"H"], since its elements are not pairs
  // that start with a string, and nullptr becomes a null that is written out and not skipped. In
  // the sorted form `inputId` moves ahead of `outcome`, but the entries keep their list order.
  test_support::expect_both_writers(
      VariableExpr{ValueTable{{LawEntry{{1, "H"}, "x1"}, LawEntry{nullptr, "x0"}}}},
      R"({"kind":"valueTable","entries":[{"outcome":[1,"H"],"inputId":"x1"},{"outcome":null,"inputId":"x0"}]})",
      R"({"entries":[{"inputId":"x1","outcome":[1,"H"]},{"inputId":"x0","outcome":null}],"kind":"valueTable"})");
  test_support::expect_both_writers(VariableExpr{Indicator{"e1"}}, R"({"kind":"indicator","eventId":"e1"})",
                                    R"({"eventId":"e1","kind":"indicator"})");
  // The member is given as b, then a, yet both writers print a first. Declared order governs the
  // record's own keys, while an object held as free JSON is already sorted before it is written.
  test_support::expect_both_writers(
      VariableExpr{Occurrences{{path_step::Alternative{"a"}}, {{"b", 1}, {"a", 2}}}},
      R"({"kind":"occurrences","path":[{"kind":"alternative","alternativeId":"a"}],"member":{"a":2,"b":1}})",
      R"({"kind":"occurrences","member":{"a":2,"b":1},"path":[{"alternativeId":"a","kind":"alternative"}]})");
  const VariableExpr variable = Occurrences{{path_step::ProductPart{"q"}}, "red"};
  // The round trip goes through the named entry points for a variable expression rather than the
  // generic templates, so it also checks that the two functions are bound to the same type and
  // agree with each other.
  EXPECT_EQ(wire_read_variable_expr_value(wire_write_variable_expr_value(variable)).value(), variable);

  // The second argument singles out `outcome` here and `member` below, the fields that accept any
  // JSON value, null included. Their partner `inputId` has to be a string, so a wrong type can be
  // tested on it but not on the free field.
  test_support::sweep_json_record<LawEntry>({{"outcome", {1, "H"}}, {"inputId", "x1"}}, {"outcome"});
  test_support::sweep_json_record<MemberValue>({{"member", {{"id", 2}}}, {"inputId", "w2"}}, {"member"});
}

TEST(ProbabilityModelJson, VariableBodiesAdmitExactlyTheirKeys) {
  // The list of kinds ends both unknown-variant messages below, in declared order. It is wrapped
  // in std::string where it is used, because + needs a string operand to join it to the literal.
  constexpr std::string_view kKinds = "expected one of `valueTable`, `indicator`, `occurrences`, `memberSum`";
  // `occurrences` and `memberSum` both start with `path` but differ in the second field, and
  // neither accepts the other's key. Presence and null are kept apart: {"member":null} is a valid
  // member, leaving `member` out is a missing field, and null for `entries` fails because a
  // sequence is required. Variant names are matched with their case, so `ValueTable` is unknown.
  // In the messages a LawEntry goes by the name Entry.
  run_wire_cases<VariableExpr>({
      {kEveryRoad, R"({"kind":"valueTable","entries":[],"x":1})", "unknown field `x`, expected `entries`"},
      {kEveryRoad, R"({"kind":"indicator","eventId":"e","path":[]})", "unknown field `path`, expected `eventId`"},
      {kEveryRoad, R"({"kind":"occurrences","path":[],"member":1,"values":[]})",
       "unknown field `values`, expected `path` or `member`"},
      {kEveryRoad, R"({"kind":"memberSum","path":[],"values":[],"member":1})",
       "unknown field `member`, expected `path` or `values`"},
      {kEveryRoad, R"({"kind":"valueTable"})", "missing field `entries`"},
      {kEveryRoad, R"({"kind":"occurrences","path":[]})", "missing field `member`"},
      {kEveryRoad, R"({"member":null,"kind":"occurrences","path":[]})",
       R"(={"kind":"occurrences","path":[],"member":null})"},
      {kEveryRoad, R"({"kind":"valueTable","entries":null})", "invalid type: null, expected a sequence"},
      {kTextRoad | kContentRoad, R"({"kind":"indicator","eventId":"e","eventId":"f"})", "duplicate field `eventId`"},
      {kEveryRoad, R"({"kind":"sum","path":[]})", "unknown variant `sum`, " + std::string(kKinds)},
      {kEveryRoad, R"({"kind":"ValueTable","entries":[]})", "unknown variant `ValueTable`, " + std::string(kKinds)},
      {kEveryRoad, R"("indicator")",
       R"(invalid type: string "indicator", expected internally tagged enum VariableExpr)"},
      {kEveryRoad, R"(["memberSum",[],[[{"id":1},"w"]]])",
       R"(={"kind":"memberSum","path":[],"values":[{"member":{"id":1},"inputId":"w"}]})"},
      {kEveryRoad, R"(["occurrences",[]])",
       "invalid length 1, expected struct variant VariableExpr::Occurrences with 2 elements"},
      // Entries and member values refuse any key besides their two.
      {kEveryRoad, R"({"kind":"valueTable","entries":[{"outcome":1,"inputId":"a","weight":2}]})",
       "unknown field `weight`, expected `outcome` or `inputId`"},
      {kEveryRoad, R"({"kind":"valueTable","entries":[{"inputId":"a"}]})", "missing field `outcome`"},
      {kEveryRoad, R"({"kind":"valueTable","entries":["a"]})", R"(invalid type: string "a", expected struct Entry)"},
      {kEveryRoad, R"({"kind":"valueTable","entries":[[1]]})",
       "invalid length 1, expected struct Entry with 2 elements"},
      {kEveryRoad, R"({"kind":"memberSum","path":[],"values":[{"member":1,"inputId":"a","note":0}]})",
       "unknown field `note`, expected `member` or `inputId`"},
      {kEveryRoad, R"({"kind":"memberSum","path":[],"values":[{"member":1,"inputId":2}]})",
       "invalid type: integer `2`, expected a string"},
      {kEveryRoad, R"({"kind":"memberSum","path":[],"values":[7]})",
       "invalid type: integer `7`, expected struct MemberValue"},
  });
}

TEST(ProbabilityModelJson, VariableNameMatchers) {
  // A result such as "=3" is the zero-based position in declared order: `valueTable` is 0 and
  // `memberSum`, the fourth kind, is 3. Reordering the declarations therefore changes these
  // numbers. The spellings `member_sum` and `inputid` show that neither separators nor case are
  // adjusted before matching.
  test_support::expect_name_matches({
      {match_json_variant<VariableExpr>, "valueTable", "=0"},
      {match_json_variant<VariableExpr>, "memberSum", "=3"},
      {match_json_variant<VariableExpr>, "member_sum",
       "unknown variant `member_sum`, expected one of `valueTable`, `indicator`, `occurrences`, `memberSum`"},
      {match_json_record_field<MemberValue>, "member", "=0"},
      {match_json_record_field<MemberValue>, "inputId", "=1"},
      {match_json_record_field<MemberValue>, "inputid", "unknown field `inputid`, expected `member` or `inputId`"},
      {match_json_record_field<LawEntry>, "outcome", "=0"},
      {match_json_record_field<LawEntry>, "inputId", "=1"},
      {match_json_record_field<LawEntry>, "member", "unknown field `member`, expected `outcome` or `inputId`"},
  });
}

TEST(ProbabilitySpecificationJson, SpacesAndLawsOnEveryRoad) {
  // The two forms treat surplus data differently for the law without fields.
  // {"kind":"uniform","entries":[]} passes and loses the extra key, while ["uniform",1] fails with
  // length 1 where 0 is expected. Laws that have fields stay strict in both forms, and entries can
  // be arrays as well, so ["H","pH"] reads as outcome "H" with input "pH".
  run_wire_cases<Law>({
      {kEveryRoad, R"({"kind":"uniform"})", R"(={"kind":"uniform"})"},
      // Beside the tag of the unit law the other keys are ignored.
      {kEveryRoad, R"({"kind":"uniform","entries":[]})", R"(={"kind":"uniform"})"},
      {kEveryRoad, R"(["uniform"])", R"(={"kind":"uniform"})"},
      {kEveryRoad, R"(["uniform",1])", "invalid length 1, expected 0 elements in sequence"},
      {kEveryRoad, R"({"kind":"probabilities"})", "missing field `entries`"},
      {kEveryRoad, R"({"kind":"probabilities","entries":[],"x":1})", "unknown field `x`, expected `entries`"},
      {kEveryRoad, R"({"entries":[{"inputId":"p","outcome":{"b":1,"a":2}}],"kind":"relativeWeights"})",
       R"(={"kind":"relativeWeights","entries":[{"outcome":{"a":2,"b":1},"inputId":"p"}]})"},
      {kEveryRoad, R"(["probabilities",[["H","pH"]]])",
       R"(={"kind":"probabilities","entries":[{"outcome":"H","inputId":"pH"}]})"},
      {kEveryRoad, R"(["relativeWeights"])",
       "invalid length 0, expected struct variant Law::RelativeWeights with 1 element"},
      // A law is required: null never stands for one.
      {kEveryRoad, "null", "invalid type: null, expected internally tagged enum Law"},
      {kEveryRoad, R"({"kind":"weights","entries":[]})",
       "unknown variant `weights`, expected one of `uniform`, `probabilities`, `relativeWeights`"},
  });
  // `counting` wraps a complete counting specification, and failures deep inside it surface
  // without a prefix: the `id` missing from its root draw is reported just as `id`. An empty array
  // in that place names 5 elements, which tells it apart from the probability specification, whose
  // messages also say Specification but expect 8.
  run_wire_cases<Space>({
      {kEveryRoad, R"({"kind":"atoms","outcomes":[{"label":"Heads","id":"H"}]})",
       R"(={"kind":"atoms","outcomes":[{"id":"H","label":"Heads"}]})"},
      {kEveryRoad, R"({"kind":"atoms","outcomes":[],"law":{}})", "unknown field `law`, expected `outcomes`"},
      {kEveryRoad, R"({"kind":"atoms","outcomes":[{"id":"H"}]})", "missing field `label`"},
      {kEveryRoad, R"(["atoms"])", "invalid length 0, expected struct variant Space::Atoms with 1 element"},
      {kEveryRoad, R"({"kind":"counting","specification":[]})",
       "invalid length 0, expected struct Specification with 5 elements"},
      // The counting model fails with its own failure, unchanged.
      {kEveryRoad,
       R"({"kind":"counting","specification":{"kind":"countingInvestigation","name":"n","parameters":[],"pools":[],"root":{"kind":"draw"}}})",
       "missing field `id`"},
      {kEveryRoad, R"(["counting",["countingInvestigation","n",[],[],["multisetArrangement","m",[]]]])",
       R"(={"kind":"counting","specification":{"kind":"countingInvestigation","name":"n","parameters":[],"pools":[],"root":{"kind":"multisetArrangement","id":"m","types":[]}}})"},
      {kEveryRoad, R"("atoms")", R"(invalid type: string "atoms", expected internally tagged enum Space)"},
      {kEveryRoad, R"({"kind":"list","outcomes":[]})", "unknown variant `list`, expected `atoms` or `counting`"},
  });
}

TEST(ProbabilitySpecificationJson, SpecificationsEventsAndVariablesOnEveryRoad) {
  // The text is written in declared key order with no spaces, so it can serve both as an input and
  // as the exact output expected for the object and the array form.
  constexpr std::string_view kCoin =
      R"({"kind":"probabilityInvestigation","name":"Coin","experiment":"Toss once","parameters":[{"id":"n","name":"N"}],)"
      R"("space":{"kind":"atoms","outcomes":[{"id":"H","label":"Heads"}]},"law":{"kind":"uniform"},)"
      R"("events":[{"id":"e","name":"E","expression":{"kind":"whole"}}],)"
      R"("variables":[{"id":"x","name":"X","definition":{"kind":"indicator","eventId":"e"}}]})";
  // At this level `kind` is an ordinary first field and not a variant tag, so it counts towards
  // the 8 elements of the array form. Its text is not what fails here: rows with the kind "p" get
  // as far as the null law or the unknown `pools`. Nested parts may use arrays inside an object,
  // as in "space":["atoms",[]].
  run_wire_cases<ProbabilitySpecification>({
      {kEveryRoad, std::string(kCoin), "=" + std::string(kCoin)},
      {kEveryRoad,
       R"(["probabilityInvestigation","Coin","Toss once",[["n","N"]],["atoms",[["H","Heads"]]],["uniform"],)"
       R"([["e","E",["whole"]]],[["x","X",["indicator","e"]]]])",
       "=" + std::string(kCoin)},
      {kEveryRoad,
       R"({"kind":"p","name":"","experiment":"","parameters":[],"space":["atoms",[]],"law":null,"events":[],"variables":[]})",
       "invalid type: null, expected internally tagged enum Law"},
      {kEveryRoad, R"({"name":"","experiment":"","parameters":[],"space":["atoms",[]],"events":[],"variables":[]})",
       "missing field `kind`"},
      {kEveryRoad,
       R"({"kind":"p","name":"","experiment":"","parameters":[],"space":["atoms",[]],"law":["uniform"],"events":[],"variables":[],"pools":[]})",
       "unknown field `pools`, expected one of `kind`, `name`, `experiment`, `parameters`, `space`, `law`, `events`, "
       "`variables`"},
      {kEveryRoad, R"([])", "invalid length 0, expected struct Specification with 8 elements"},
      {kEveryRoad, "7", "invalid type: integer `7`, expected struct Specification"},
  });
  // Events and variables share `id` and `name` but differ in the third key, `expression` against
  // `definition`. Each refuses a key borrowed from a neighbouring record, such as the `label` of
  // an atom or the `expression` of an event.
  run_wire_cases<Event>({
      {kEveryRoad, R"({"id":"e","name":"E","expression":{"kind":"whole"},"label":"x"})",
       "unknown field `label`, expected one of `id`, `name`, `expression`"},
      {kEveryRoad, R"({"id":"e","name":"E"})", "missing field `expression`"},
  });
  run_wire_cases<Variable>({
      {kEveryRoad, R"({"id":"x","name":"X","definition":["valueTable",[]],"expression":{}})",
       "unknown field `expression`, expected one of `id`, `name`, `definition`"},
      {kEveryRoad, R"(["x","X"])", "invalid length 2, expected struct Variable with 3 elements"},
  });
  // No free field is passed for these two records: ids and names are strings, and the third field
  // must be a tagged expression.
  test_support::sweep_json_record<Event>({{"id", "e"}, {"name", "E"}, {"expression", {{"kind", "empty"}}}});
  test_support::sweep_json_record<Variable>(
      {{"id", "x"}, {"name", "X"}, {"definition", {{"kind", "indicator"}, {"eventId", "e"}}}});
}

TEST(ProbabilitySpecificationJson, BothWritersWriteEveryKey) {
  // The values are picked for their edge cases. The name holds a character outside ASCII, which is
  // written as it is, and quotes, which are escaped. The law entry holds a null inside an object,
  // which survives. The std::nullopt at the end of the draw leaves no key at all in the output,
  // unlike the empty text and the empty lists.
  ProbabilitySpecification specification{
      .kind = "probabilityInvestigation",
      .name = "Dice \u00b7 \"two\"",
      .experiment = "",
      .parameters = {},
      .space = space::Counting{CountingSpecification{
          "countingInvestigation",
          "d",
          {},
          {pool::Indexed{"p", "faces", size_ref::Literal{"6"}}},
          choice::Draw{"d", "p", size_ref::Literal{"2"}, "ordered", "allowed", std::nullopt}}},
      .law = law::Probabilities{{LawEntry{{{"b", 1}, {"a", nullptr}}, "q"}}},
      .events = {},
      .variables = {},
  };
  // Empty lists are written as [], never left out; keys in declared order.
  test_support::expect_both_writers(
      specification,
      R"({"kind":"probabilityInvestigation","name":"Dice · \"two\"","experiment":"","parameters":[],)"
      R"("space":{"kind":"counting","specification":{"kind":"countingInvestigation","name":"d","parameters":[],)"
      R"("pools":[{"kind":"indexed","id":"p","name":"faces","size":{"kind":"literal","value":"6"}}],)"
      R"("root":{"kind":"draw","id":"d","poolId":"p","length":{"kind":"literal","value":"2"},"order":"ordered",)"
      R"("repetition":"allowed"}}},"law":{"kind":"probabilities","entries":[{"outcome":{"a":null,"b":1},"inputId":"q"}]},)"
      R"("events":[],"variables":[]})",
      R"({"events":[],"experiment":"","kind":"probabilityInvestigation","law":{"entries":[{"inputId":"q",)"
      R"("outcome":{"a":null,"b":1}}],"kind":"probabilities"},"name":"Dice · \"two\"","parameters":[],)"
      R"("space":{"kind":"counting","specification":{"kind":"countingInvestigation","name":"d","parameters":[],)"
      R"("pools":[{"id":"p","kind":"indexed","name":"faces","size":{"kind":"literal","value":"6"}}],)"
      R"("root":{"id":"d","kind":"draw","length":{"kind":"literal","value":"2"},"order":"ordered","poolId":"p",)"
      R"("repetition":"allowed"}}},"variables":[]})");
  // The named functions are compared with the generic writer and with the original model, so a
  // wrapper bound to the wrong type or reader would show here.
  EXPECT_EQ(wire_write_probability_specification_json(specification), write_json_text(specification));
  EXPECT_EQ(wire_read_probability_specification_value(wire_write_probability_specification_value(specification)),
            specification);

  // A chain of nested complements survives both writers.
  EventExpr chain = event_expr::Whole{};
  // The right side is built completely before the assignment, so the old chain can be moved into
  // the node that then replaces it. Six passes leave `whole` under six `not` nodes; nothing
  // cancels double complements.
  for (int level = 0; level < 6; ++level) chain = event_expr::Not{std::move(chain)};
  EXPECT_EQ(wire_read_event_expr_value(wire_write_event_expr_value(chain)).value(), chain);
  // These printed values show sorted keys even in the smallest records: `alternativeId` comes
  // before `kind`, and in the event below `expression` comes before `id`.
  EXPECT_EQ(print_json_value(wire_write_path_step_value(path_step::Alternative{"a"})),
            R"({"alternativeId":"a","kind":"alternative"})");
  EXPECT_EQ(print_json_value(wire_write_law_value(law::Uniform{})), R"({"kind":"uniform"})");
  EXPECT_EQ(print_json_value(wire_write_probability_event_value(Event{"e", "E", event_expr::Ref{"f"}})),
            R"({"expression":{"eventId":"f","kind":"ref"},"id":"e","name":"E"})");
}

TEST(ProbabilitySpecificationJson, TagsByNameFromValuesAndByPositionInsideBodies) {
  // Inside a body a tag may be the variant's position; a generic value must name it.
  const JsonDocument terms = parse_json_document(R"({"kind":"all","terms":[{"kind":5,"eventId":"e"}]})");
  // Counting from `empty` as 0, position 5 is `ref`, so the inner term reads as a reference to
  // "e". The outer tag is still given by name.
  EXPECT_EQ(wire_read_event_expr_content(terms.root).value(), EventExpr(event_expr::All{{event_expr::Ref{"e"}}}));
  const JsonDocument past = parse_json_document(R"({"kind":"all","terms":[{"kind":10,"eventId":"e"}]})");
  // There are ten kinds, at positions 0 to 9, so 10 is the first number past the end and the
  // message states the bound.
  EXPECT_EQ(wire_read_event_expr_content(past.root).error().message,
            "invalid value: integer `10`, expected variant index 0 <= i < 10");
  // The same tag number that the content reader accepts is a type error for the value reader,
  // which wants a name.
  EXPECT_EQ(wire_read_event_expr_value(nlohmann::json{{"kind", 5}, {"eventId", "e"}}).error().message,
            "invalid type: integer `5`, expected variant identifier");
  const JsonDocument literal = parse_json_document(R"({"kind":0,"value":"3"})");
  // Here the number is the tag of the outermost record, so the content reader takes positions at
  // the top as well as inside a list.
  EXPECT_EQ(wire_read_scalar_ref_content(literal.root).value(), ScalarRef(scalar_ref::Literal{"3"}));
  EXPECT_EQ(wire_read_path_step_value(nlohmann::json{{"kind", "productPart"}}).error().message,
            "missing field `partId`");
  // nlohmann::json::array() spells out the empty list, since a bare {} would make null and not [].
  EXPECT_EQ(wire_read_space_value(nlohmann::json::array({"atoms", nlohmann::json::array()})).value(),
            Space(space::Atoms{}));

  // The number given to match_variant_field picks the variant by position, and the result counts
  // that variant's fields without the tag: in `primitive`, variant 3, `path` is 0 and `predicate`
  // is 1. For a whole specification `kind` does count, which puts `law` at 5. `alternativeId` is
  // refused for `primitive` although `tagIs` has a field of that name.
  test_support::expect_name_matches({
      {match_json_variant<PathStep>, "alternative", "=1"},
      {match_json_variant<PathStep>, "part", "unknown variant `part`, expected `productPart` or `alternative`"},
      {match_json_variant<ScalarRef>, "parameter", "=1"},
      {match_json_variant<ScalarRef>, "number", "unknown variant `number`, expected `literal` or `parameter`"},
      {match_json_variant<EventExpr>, "valueCompare", "=9"},
      {match_json_variant<EventExpr>, "none",
       "unknown variant `none`, expected one of `empty`, `whole`, `outcomes`, `primitive`, `tagIs`, `ref`, `not`, "
       "`all`, `any`, `valueCompare`"},
      {match_json_record_field<ProbabilitySpecification>, "law", "=5"},
      {match_json_record_field<ProbabilitySpecification>, "variables", "=7"},
      {match_variant_field<PathStep, 0>, "partId", "=0"},
      {match_variant_field<PathStep, 0>, "id", "unknown field `id`, expected `partId`"},
      {match_variant_field<PathStep, 1>, "alternativeId", "=0"},
      {match_variant_field<EventExpr, 2>, "key", "unknown field `key`, expected `keys`"},
      {match_variant_field<EventExpr, 3>, "predicate", "=1"},
      {match_variant_field<EventExpr, 3>, "alternativeId",
       "unknown field `alternativeId`, expected `path` or `predicate`"},
  });
}

}  // namespace
}  // namespace kelvra::core::probability_specification_json_test
