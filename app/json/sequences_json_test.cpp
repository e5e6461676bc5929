/*
 * Pins down the JSON of sequence contexts, bindings and view patches, both what is written and the
 * exact failure messages. The reading tests are mostly tables of cases: the roads to run, the
 * input, and an expectation that is the text written back when it begins with `=` and the failure
 * message otherwise. Wording and key order count as behaviour here, so a renamed, added or moved
 * field shows up in several tests at once. The last two tests sweep whole records and read stored
 * lines back to the same text.
 */
#include "app/json/sequences_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::sequences_json_test {
namespace {

using core::test_support::kContentRoad;
using core::test_support::kEveryRoad;
using core::test_support::kTextRoad;
using core::test_support::kValueRoad;

const nlohmann::json kSequenceProfile = {{"id", "rational-sequences-v1"}, {"version", 1}};

TEST(SequencesJson, SequenceContextWriters) {
  SequenceContext context{"q1", "nb", "sc", "q0", kSequenceProfile, ScopeRef{"s1", "sv1"}, {}};
  // The three parameters cover a local value, a scalar binding and no binding. The fraction 6/8 is
  // reduced when it is made, so 3/4 is expected below; its parts are texts, not numbers.
  context.parameters = {
      SequenceParameter{"s:r", "r", SequenceBinding(binding::ExactLocal{core::rational_from_parts("6", "8").value()})},
      SequenceParameter{"s:a", "a", SequenceBinding(binding::Scalar{"s:a"})},
      SequenceParameter{"s:b", "b", std::nullopt},
  };
  // The first text has its keys in declared order, the second has them sorted, as nlohmann::json
  // holds them. The empty binding is null in both.
  core::test_support::expect_both_writers(
      context,
      R"({"id":"q1","notebookId":"nb","scopeId":"sc","parentId":"q0",)"
      R"("profile":{"id":"rational-sequences-v1","version":1},"scalarScope":{"scopeId":"s1","versionId":"sv1"},)"
      R"("parameters":[{"symbolId":"s:r","name":"r","binding":{"kind":"local",)"
      R"("value":{"numerator":"3","denominator":"4"}}},{"symbolId":"s:a","name":"a",)"
      R"("binding":{"kind":"scalar","symbolId":"s:a"}},{"symbolId":"s:b","name":"b","binding":null}]})",
      R"({"id":"q1","notebookId":"nb","parameters":[{"binding":{"kind":"local",)"
      R"("value":{"denominator":"4","numerator":"3"}},"name":"r","symbolId":"s:r"},{"binding":{"kind":"scalar",)"
      R"("symbolId":"s:a"},"name":"a","symbolId":"s:a"},{"binding":null,"name":"b","symbolId":"s:b"}],"parentId":"q0",)"
      R"("profile":{"id":"rational-sequences-v1","version":1},"scalarScope":{"scopeId":"s1","versionId":"sv1"},)"
      R"("scopeId":"sc"})");
}

TEST(SequencesJson, ReadingContextsAndBindings) {
  // The input leaves out parentId and scalarScope; `written` and the first case expect them back
  // as null.
  const std::string head = R"("id":"c","notebookId":"nb","scopeId":"sc",)";
  const std::string written = R"(={"id":"c","notebookId":"nb","scopeId":"sc","parentId":null,)";
  // The unknown key `bindings` is skipped in the context, but `label` inside a parameter fails, as
  // the two records treat unknown keys differently. The duplicate key runs on the text and content
  // roads only: a nlohmann::json object holds one entry per key, so a repeated symbolId cannot
  // reach the value road.
  core::test_support::run_wire_cases<SequenceContext>({
      {kEveryRoad, "{" + head + R"("profile":{},"bindings":[],"parameters":[["s:k","k",null]]})",
       written + R"("profile":{},"scalarScope":null,"parameters":[{"symbolId":"s:k","name":"k","binding":null}]})"},
      {kEveryRoad, "{" + head + R"("profile":{},"bindings":[]})", "missing field `parameters`"},
      {kEveryRoad, "{" + head + R"("profile":{},"parameters":[{"symbolId":"s:k","name":"k","binding":null,"label":"K"}]})",
       "unknown field `label`, expected one of `symbolId`, `name`, `binding`"},
      {kEveryRoad, "{" + head + R"("profile":{},"parameters":[{"symbolId":"s:k","name":"k"}]})",
       "missing field `binding`"},
      {kTextRoad | kContentRoad, "{" + head + R"("profile":{},"parameters":[{"symbolId":"s:k","symbolId":"s:k"}]})",
       "duplicate field `symbolId`"},
      {kEveryRoad, "{" + head + R"("profile":{},"parameters":[{"symbolId":"s:k","name":5,"binding":null}]})",
       "invalid type: integer `5`, expected a string"},
  });

  // A failure inside the rational comes out unchanged through the binding: ["1","0"] is a rational
  // in array form, numerator 1 and denominator 0, and is refused for the zero.
  core::test_support::run_wire_cases<SequenceBinding>({
      {kEveryRoad, R"({"kind":"local","value":{"numerator":"6","denominator":"8"}})",
       R"(={"kind":"local","value":{"numerator":"3","denominator":"4"}})"},
      {kEveryRoad, R"({"kind":"local"})", R"(={"kind":"local","value":null})"},
      {kEveryRoad, R"(["local",null])", R"(={"kind":"local","value":null})"},
      {kEveryRoad, R"({"kind":"local","value":"3"})", R"(invalid type: string "3", expected struct WireRational)"},
      {kEveryRoad, R"({"kind":"local","value":["1","0"]})", "A rational denominator must be nonzero."},
      {kEveryRoad, R"(5)", "invalid type: integer `5`, expected internally tagged enum Binding"},
  });
}

TEST(SequencesJson, ViewPatchKeys) {
  // One null for each of the twelve ViewPatch fields. A new field needs a null here, a key in
  // `every_key_null` and new counts in the length message below.
  const std::string all_nulls = "[null,null,null,null,null,null,null,null,null,null,null,null]";
  const std::string every_key_null =
      R"(={"lens":null,"compare":null,"comparisonView":null,"window":null,"selection":null,"bounds":null,)"
      R"("sumDraft":null,"formulaDraft":null,"parameterDraft":null,"scrollTop":null,"stems":null,)"
      R"("comparisonItems":null})";
  // An empty object and an array of twelve nulls both read as a patch that changes nothing. Keys
  // are matched by case, so `Lens` is unknown. Whole numbers are read into doubles and come back
  // as 120.0 or -10.0. The bounds cases follow the codec's order of checks: three elements are too
  // few, a string among five is reported before the length, and five good numbers are too many. A
  // draft may lack a key, but a null under that key is not a string.
  core::test_support::run_wire_cases<ViewPatch>({
      {kEveryRoad, "{}", every_key_null},
      {kEveryRoad, all_nulls, every_key_null},
      {kEveryRoad, R"([null,null,null,null,null,null,null,null,null,null,null])",
       "invalid length 11, expected struct ViewPatch with 12 elements"},
      {kEveryRoad, R"({"scrollTop":120})",
       R"(={"lens":null,"compare":null,"comparisonView":null,"window":null,"selection":null,"bounds":null,)"
       R"("sumDraft":null,"formulaDraft":null,"parameterDraft":null,"scrollTop":120.0,"stems":null,)"
       R"("comparisonItems":null})"},
      {kEveryRoad, R"({"parameterDrafts":{}})",
       "unknown field `parameterDrafts`, expected one of `lens`, `compare`, `comparisonView`, `window`, `selection`, "
       "`bounds`, `sumDraft`, `formulaDraft`, `parameterDraft`, `scrollTop`, `stems`, `comparisonItems`"},
      {kEveryRoad, R"({"Lens":"table"})",
       "unknown field `Lens`, expected one of `lens`, `compare`, `comparisonView`, `window`, `selection`, "
       "`bounds`, `sumDraft`, `formulaDraft`, `parameterDraft`, `scrollTop`, `stems`, `comparisonItems`"},
      {kEveryRoad, R"({"compare":1})", "invalid type: integer `1`, expected a boolean"},
      {kEveryRoad, R"({"bounds":[-10,10,-5,5]})",
       R"(={"lens":null,"compare":null,"comparisonView":null,"window":null,"selection":null,)"
       R"("bounds":[-10.0,10.0,-5.0,5.0],"sumDraft":null,"formulaDraft":null,"parameterDraft":null,"scrollTop":null,)"
       R"("stems":null,"comparisonItems":null})"},
      {kEveryRoad, R"({"bounds":[-10,10,-5]})", "invalid length 3, expected an array of length 4"},
      {kEveryRoad, R"({"bounds":[-10,10,-5,5,1]})", "invalid length 5, expected fewer elements in array"},
      {kEveryRoad, R"({"bounds":[-10,10,"a",5,1]})", R"(invalid type: string "a", expected f64)"},
      {kEveryRoad, R"({"bounds":{}})", "invalid type: map, expected an array of length 4"},
      {kEveryRoad, R"({"parameterDraft":{"s:a":2}})", "invalid type: integer `2`, expected a string"},
      {kEveryRoad, R"({"parameterDraft":[]})", "invalid type: sequence, expected a map"},
      {kEveryRoad, R"({"comparisonItems":"a"})", R"(invalid type: string "a", expected a sequence)"},
      {kEveryRoad, R"({"window":{"from":3}})", "invalid type: integer `3`, expected a string"},
      {kEveryRoad, R"({"window":{"from":"3","to":"9"}})", "unknown field `to`, expected `from` or `count`"},
      {kEveryRoad, R"({"sumDraft":{"from":null}})", "invalid type: null, expected a string"},
      {kEveryRoad, R"({"formulaDraft":{"claim":"","candidate":"","scope":"","from":"","count":"","to":""}})",
       "unknown field `to`, expected one of `claim`, `candidate`, `scope`, `from`, `count`"},
      {kValueRoad, R"({"formulaDraft":["a","b","c","d","e","f"]})", "invalid length 6, expected fewer elements in array"},
      {kEveryRoad, R"({"selection":{"kind":"term"}})", "missing field `index`"},
  });

  // Drafts not sent are empty; any leading part of their array form reads.
  auto patch = wire_read_view_patch_value(
      core::parse_json_value(R"({"window":{"from":"3"},"sumDraft":[],"formulaDraft":["n>2"],)"
                             R"("selection":["range",1,4],"parameterDraft":{"s:a":"1/2"},"comparisonItems":[]})")
          .value());
  // Ends the test on a failed read, as the lines below dereference the result.
  ASSERT_TRUE(patch) << patch.error().message;
  // An object without `count` and, in the next two checks, arrays of no and of one element leave
  // the rest of each draft empty.
  EXPECT_EQ(patch->window, (WindowDraft{"3", ""}));
  EXPECT_EQ(patch->sum_draft, (SumDraft{"", ""}));
  EXPECT_EQ(patch->formula_draft, (FormulaDraft{"n>2", "", "", "", ""}));
  // The array form of a selection starts with its kind, followed by the numbers of the range.
  EXPECT_EQ(patch->selection, SequenceSelection(selection::Range{1, 4}));
  EXPECT_EQ(patch->parameter_draft, (std::map<std::string, std::string>{{"s:a", "1/2"}}));
  // An empty list was sent, so the member is present and empty; an absent one would compare
  // unequal.
  EXPECT_EQ(patch->comparison_items, std::vector<std::string>{});
}

TEST(SequencesJson, KeyMatchers) {
  // `parameters` is the last of seven fields and so has position 6; the unknown key after it
  // answers 7 and does not fail.
  EXPECT_EQ(wire_read_sequence_context_field("parameters"), 6u);
  EXPECT_EQ(wire_read_sequence_context_field("copiedFrom"), 7u);
  EXPECT_EQ(wire_read_view_patch_field("lens").value(), 0u);
  EXPECT_EQ(wire_read_view_patch_field("comparisonItems").value(), 11u);
  EXPECT_FALSE(wire_read_view_patch_field("parameterDrafts"));
  EXPECT_EQ(wire_read_formula_draft_field("count").value(), 4u);
  // Matching is by case here too, and the message lists the accepted keys in declared order.
  EXPECT_EQ(wire_read_formula_draft_field("Count").error().message,
            "unknown field `Count`, expected one of `claim`, `candidate`, `scope`, `from`, `count`");
}

TEST(SequencesJson, Sweeps) {
  using core::test_support::sweep_json_record;
  const nlohmann::json parameter = {
      {"symbolId", "s:k"}, {"name", "k"}, {"binding", {{"kind", "scalar"}, {"symbolId", "s:k"}}}};
  const nlohmann::json scope_ref = {{"scopeId", "s"}, {"versionId", "v"}};
  const nlohmann::json context_head = {{"id", "c"},          {"notebookId", "nb"},       {"scopeId", "sc"},
                                       {"parentId", "c0"},   {"profile", kSequenceProfile}, {"scalarScope", scope_ref}};
  nlohmann::json sequence_context = context_head;
  sequence_context["parameters"] = {parameter};
  sweep_json_record<SequenceContext>(sequence_context, {"profile"});
  sweep_json_record<SequenceParameter>(parameter, {"binding"});
  sweep_json_record<WindowDraft>({{"from", "1"}, {"count", "10"}});
  sweep_json_record<SumDraft>({{"from", "1"}, {"count", "10"}});
  sweep_json_record<FormulaDraft>(
      {{"claim", "u(n)>0"}, {"candidate", "2n"}, {"scope", "n>=1"}, {"from", "1"}, {"count", "5"}});
  // Each key of the patch is given a value. nlohmann::json reads braces as an object when every
  // entry is a pair led by a string, so {{"s:a", "2"}} is an object, while {"i1", "i2"} holds
  // plain strings and becomes an array.
  sweep_json_record<ViewPatch>({{"lens", "table"},
                                {"compare", true},
                                {"comparisonView", "overlay"},
                                {"window", {{"from", "1"}, {"count", "10"}}},
                                {"selection", {{"kind", "term"}, {"index", 3}}},
                                {"bounds", {-1.5, 10, -2, 2}},
                                {"sumDraft", {{"from", "1"}, {"count", "4"}}},
                                {"formulaDraft", {{"claim", "c"}}},
                                {"parameterDraft", {{"s:a", "2"}}},
                                {"scrollTop", 40.5},
                                {"stems", false},
                                {"comparisonItems", {"i1", "i2"}}});
}

TEST(SequencesJson, StoredContextsStillRead) {
  // Reading and writing must give back the same characters, so the fixture fixes key order and
  // written nulls. A key the context skips would be lost on the way and fail the comparison. The
  // trace adds the stored line to a failure's output.
  for (const auto& line : core::test_support::fixture_lines("stored/sequence_context.jsonl")) {
    SCOPED_TRACE(line);
    auto read = wire_read_sequence_context_json(line);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(wire_write_sequence_context_json(*read).value(), line);
  }
}

}  // namespace
}  // namespace kelvra::app::sequences_json_test
