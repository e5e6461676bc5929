/*
 * Checks the JSON forms of the integer and sequence contexts, their bindings and parameters, and
 * the sequence view patch. Writers are compared with exact texts, and readers run through tables
 * of cases, each giving the roads to try, an input and the expected outcome. An outcome that
 * starts with an equals sign is the text the value writes back; otherwise it is the failure
 * message. The later tests cover key positions, sweeps over filled-in samples, and stored lines
 * that must come back unchanged.
 */
#include "app/json/domain_context_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::domain_context_json_test {
namespace {

using core::test_support::kContentRoad;
using core::test_support::kEveryRoad;
using core::test_support::kTextRoad;
using core::test_support::kValueRoad;

// The expected texts below spell these two objects out, so a change here has to be made there as
// well.
const nlohmann::json kIntegerProfile = {{"id", "integer-claims-v1"}, {"version", 1}};
const nlohmann::json kSequenceProfile = {{"id", "rational-sequences-v1"}, {"version", 1}};

// Writes one context in both forms. The first expected text has the keys in declared order; the
// second has them sorted, because the library's JSON objects keep their keys in sorted order.
TEST(DomainContextJson, IntegerContextWriters) {
  // Both optional members are left out, to show that parentId and scalarScope are written as null
  // and not dropped.
  IntegerContext context{"c2", "nb", "sc", std::nullopt, kIntegerProfile, std::nullopt, {}};
  context.bindings.push_back(InputBinding{"n", binding::Local{"12"}, {}, std::nullopt});
  // Sources and copiedFrom hold JSON of any shape, so a string and an object stand side by side.
  // The binding before this one has no copiedFrom, and its expected text has no such key, unlike
  // the nulls of the context itself.
  context.bindings.push_back(
      InputBinding{"m", binding::Scalar{"s:m"}, {"typed", {{"page", 2}}}, nlohmann::json{{"itemId", "i0"}}});
  core::test_support::expect_both_writers(
      context,
      R"({"id":"c2","notebookId":"nb","scopeId":"sc","parentId":null,"profile":{"id":"integer-claims-v1","version":1},)"
      R"("scalarScope":null,"bindings":[{"inputId":"n","binding":{"kind":"local","value":"12"},"sources":[]},)"
      R"({"inputId":"m","binding":{"kind":"scalar","symbolId":"s:m"},"sources":["typed",{"page":2}],)"
      R"("copiedFrom":{"itemId":"i0"}}]})",
      R"({"bindings":[{"binding":{"kind":"local","value":"12"},"inputId":"n","sources":[]},)"
      R"({"binding":{"kind":"scalar","symbolId":"s:m"},"copiedFrom":{"itemId":"i0"},"inputId":"m",)"
      R"("sources":["typed",{"page":2}]}],"id":"c2","notebookId":"nb","parentId":null,)"
      R"("profile":{"id":"integer-claims-v1","version":1},"scalarScope":null,"scopeId":"sc"})");

  // A local binding without a value keeps its key and writes null.
  EXPECT_EQ(wire_write_binding_json(binding::Local{}).value(), R"({"kind":"local","value":null})");
  EXPECT_EQ(core::print_json_value(wire_write_binding_value(binding::Scalar{"s:k"})),
            R"({"kind":"scalar","symbolId":"s:k"})");
  // The specification declares kind and name before inputs, but the value form prints inputs first
  // because its keys are sorted.
  EXPECT_EQ(core::print_json_value(wire_write_integer_specification_value(
                IntegerSpecification{"integerInvestigation", "divisors", {NamedInput{"n", "n"}}})),
            R"({"inputs":[{"id":"n","name":"n"}],"kind":"integerInvestigation","name":"divisors"})");
}

// The counterpart for sequences, this time with parentId and scalarScope set, and with one
// parameter for each state of a binding: an exact value, a scalar symbol, and none.
TEST(DomainContextJson, SequenceContextWriters) {
  SequenceContext context{"q1", "nb", "sc", "q0", kSequenceProfile, ScopeRef{"s1", "sv1"}, {}};
  // The fraction is given unreduced on purpose: 6/8 is divided by 2 and must be written as 3/4.
  context.parameters = {
      SequenceParameter{"s:r", "r", SequenceBinding(binding::ExactLocal{core::rational_from_parts("6", "8").value()})},
      SequenceParameter{"s:a", "a", SequenceBinding(binding::Scalar{"s:a"})},
      SequenceParameter{"s:b", "b", std::nullopt},
  };
  // The value form also sorts inside the fraction, so denominator comes before numerator there.
  // The parameter without a binding writes null in both forms.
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

// Covers objects and the positional array form, in which members stand in declared order. When
// several members are missing, the first in declared order is reported: an object with only id and
// profile fails on notebookId.
TEST(DomainContextJson, ReadingContextsAndBindings) {
  // The shared start of the objects below, ending in a comma so that each case can add its own
  // members. It gives neither parentId nor scalarScope.
  const std::string head = R"("id":"c","notebookId":"nb","scopeId":"sc",)";
  // What that start writes back, with the absent parentId filled in as null. The leading equals
  // sign marks the case as one that reads.
  const std::string written = R"(={"id":"c","notebookId":"nb","scopeId":"sc","parentId":null,)";
  // A context skips keys it does not know, while the bindings inside it refuse them. Profile must
  // be given but may be null. By position a context needs its 7 elements, so 6 fail, whereas a
  // binding reads from 3 because only copiedFrom is left off, and fails with 2. A copiedFrom of
  // null reads as absent and is not written back.
  core::test_support::run_wire_cases<IntegerContext>({
      {kEveryRoad, "{" + head + R"("profile":null,"bindings":[],"note":{"a":1},"copiedFrom":1})",
       written + R"("profile":null,"scalarScope":null,"bindings":[]})"},
      {kEveryRoad, "{" + head + R"("bindings":[]})", "missing field `profile`"},
      {kEveryRoad, R"({"id":"c","profile":"p"})", "missing field `notebookId`"},
      {kEveryRoad, "{" + head + R"("profile":"p","scalarScope":"s1","bindings":[]})",
       R"(invalid type: string "s1", expected struct ScopeRef)"},
      {kEveryRoad, "{" + head + R"("profile":"p","bindings":null})", "invalid type: null, expected a sequence"},
      {kEveryRoad, R"(["c","nb","sc",null,"p",null])", "invalid length 6, expected struct IntegerContext with 7 elements"},
      // Input bindings refuse keys they do not know; copiedFrom may be left off.
      {kEveryRoad, "{" + head + R"("profile":"p","bindings":[{"inputId":"n","binding":["local",null],"sources":[],"note":1}]})",
       "unknown field `note`, expected one of `inputId`, `binding`, `sources`, `copiedFrom`"},
      {kEveryRoad, "{" + head + R"("profile":"p","bindings":[["n",["scalar","s:n"],[]]]})",
       written + R"("profile":"p","scalarScope":null,"bindings":[{"inputId":"n",)"
                 R"("binding":{"kind":"scalar","symbolId":"s:n"},"sources":[]}]})"},
      {kEveryRoad, "{" + head + R"("profile":"p","bindings":[["n",["scalar","s:n"]]]})",
       "invalid length 2, expected struct InputBinding with 4 elements"},
      {kEveryRoad, "{" + head + R"("profile":"p","bindings":[{"inputId":"n","binding":{"kind":"local"},"sources":[],"copiedFrom":null}]})",
       written + R"("profile":"p","scalarScope":null,"bindings":[{"inputId":"n",)"
                 R"("binding":{"kind":"local","value":null},"sources":[]}]})"},
  });

  // By position the kind comes first and is not counted: ["local"] has length 0 and
  // ["scalar","a","b"] has length 2. As an object, a local binding may omit its value, as a case
  // above shows, but its array form may not. The duplicate key is not tried on the value road,
  // since a parsed JSON object holds one value per key.
  core::test_support::run_wire_cases<ValueBinding>({
      {kEveryRoad, R"({"kind":"local","value":""})", R"(={"kind":"local","value":""})"},
      {kEveryRoad, R"({"kind":"local","value":3})", "invalid type: integer `3`, expected a string"},
      {kEveryRoad, R"({"kind":"local","value":"1","symbolId":"s:x"})", "unknown field `symbolId`, expected `value`"},
      {kEveryRoad, R"({"kind":"scalar"})", "missing field `symbolId`"},
      {kEveryRoad, R"({"kind":"scalar","symbolId":null})", "invalid type: null, expected a string"},
      {kEveryRoad, R"(["local"])", "invalid length 0, expected struct variant Binding::Local with 1 element"},
      {kEveryRoad, R"(["scalar","a","b"])", "invalid length 2, expected 1 element in sequence"},
      {kTextRoad | kContentRoad, R"({"kind":"local","value":null,"value":"2"})", "duplicate field `value`"},
      {kEveryRoad, R"({"kind":"symbol","symbolId":"s"})", "unknown variant `symbol`, expected `local` or `scalar`"},
      {kEveryRoad, R"("local")", R"(invalid type: string "local", expected internally tagged enum Binding)"},
  });

  // Here bindings is the unknown key that gets skipped, and parameters is required. A parameter
  // refuses unknown keys and must give its binding, even if only as null. In the duplicate case
  // name and binding are missing too, yet the repeated symbolId is what gets reported.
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

  // Reading reduces as well: 6/8 comes back as 3/4. The plain text "3", which an integer binding
  // would accept, is refused here because the value must be a fraction. The pair ["1","0"] has the
  // right shape, so it fails later, on its zero denominator.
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

// A patch may leave out any key, and its writer prints an absent member as null. Key names are
// matched exactly, including case.
TEST(DomainContextJson, ViewPatchKeys) {
  // Twelve nulls, one for each key of the patch in declared order.
  const std::string all_nulls = "[null,null,null,null,null,null,null,null,null,null,null,null]";
  const std::string every_key_null =
      R"(={"lens":null,"compare":null,"comparisonView":null,"window":null,"selection":null,"bounds":null,)"
      R"("sumDraft":null,"formulaDraft":null,"parameterDraft":null,"scrollTop":null,"stems":null,)"
      R"("comparisonItems":null})";
  // Leaving keys out works only in the object form: an array of 11 is refused although the members
  // are optional. Numbers are read as doubles, so 120 is written back as 120.0. Bounds take their
  // four elements before the length is judged: five good numbers fail on length 5, but with "a" in
  // third place the same length fails on that element. Three numbers fail on length at once.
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
  // Stops the test on a failed read, since the lines below look inside the patch.
  ASSERT_TRUE(patch) << patch.error().message;
  // These members are optional, and an absent one never equals a value, so the comparisons also
  // prove that each draft was present in the patch.
  EXPECT_EQ(patch->window, (WindowDraft{"3", ""}));
  EXPECT_EQ(patch->sum_draft, (SumDraft{"", ""}));
  EXPECT_EQ(patch->formula_draft, (FormulaDraft{"n>2", "", "", "", ""}));
  // The positional form of a selection: the kind, then its two numbers.
  EXPECT_EQ(patch->selection, SequenceSelection(selection::Range{1, 4}));
  EXPECT_EQ(patch->parameter_draft, (std::map<std::string, std::string>{{"s:a", "1/2"}}));
  // An empty list is a change in its own right and must not be read as an absent member, which
  // would leave the view's items as they are.
  EXPECT_EQ(patch->comparison_items, std::vector<std::string>{});
}

// Positions count from 0 in declared order. They are fixed here as numbers, so moving a member in
// its record breaks this test.
TEST(DomainContextJson, KeyMatchers) {
  EXPECT_EQ(wire_read_integer_context_field("bindings"), 6u);
  // Both contexts have 7 keys, so 7 is the answer for an unknown one. The name parameters is
  // unknown to the integer context but sits at 6 in the sequence context, where the other has
  // bindings.
  EXPECT_EQ(wire_read_integer_context_field("parameters"), 7u);
  EXPECT_EQ(wire_read_sequence_context_field("parameters"), 6u);
  EXPECT_EQ(wire_read_sequence_context_field("copiedFrom"), 7u);
  EXPECT_EQ(wire_read_input_binding_field("copiedFrom").value(), 3u);
  // This matcher answers with a failure instead of a count, and the message lists the keys it
  // would have accepted.
  EXPECT_EQ(wire_read_input_binding_field("parameterId").error().message,
            "unknown field `parameterId`, expected one of `inputId`, `binding`, `sources`, `copiedFrom`");
  EXPECT_EQ(wire_read_view_patch_field("lens").value(), 0u);
  // The last of the twelve keys; the plural name tried next differs by one letter and must not
  // match.
  EXPECT_EQ(wire_read_view_patch_field("comparisonItems").value(), 11u);
  EXPECT_FALSE(wire_read_view_patch_field("parameterDrafts"));
  EXPECT_EQ(wire_read_formula_draft_field("count").value(), 4u);
  EXPECT_EQ(wire_read_formula_draft_field("Count").error().message,
            "unknown field `Count`, expected one of `claim`, `candidate`, `scope`, `from`, `count`");
}

// Runs the shared record sweep over one filled-in sample of each record. The samples are built
// from the inside out, so the nested ones are reused in the contexts.
TEST(DomainContextJson, Sweeps) {
  using core::test_support::sweep_json_record;
  // Here copiedFrom is a bare string, where the writer test used an object; either is kept as
  // given.
  const nlohmann::json input_binding = {
      {"inputId", "n"}, {"binding", {{"kind", "local"}, {"value", "4"}}}, {"sources", {1}}, {"copiedFrom", "i0"}};
  const nlohmann::json parameter = {
      {"symbolId", "s:k"}, {"name", "k"}, {"binding", {{"kind", "scalar"}, {"symbolId", "s:k"}}}};
  const nlohmann::json scope_ref = {{"scopeId", "s"}, {"versionId", "v"}};
  // The six members that the two contexts share. Each context below starts from a copy and adds
  // only its own list.
  const nlohmann::json context_head = {{"id", "c"},          {"notebookId", "nb"},       {"scopeId", "sc"},
                                       {"parentId", "c0"},   {"profile", kIntegerProfile}, {"scalarScope", scope_ref}};
  nlohmann::json integer_context = context_head;
  integer_context["bindings"] = {input_binding};
  nlohmann::json sequence_context = context_head;
  sequence_context["parameters"] = {parameter};
  // Profile, like a parameter's binding further down, is a key that must be present but may hold
  // null.
  sweep_json_record<IntegerContext>(integer_context, {"profile"});
  sweep_json_record<SequenceContext>(sequence_context, {"profile"});
  sweep_json_record<InputBinding>(input_binding);
  sweep_json_record<SequenceParameter>(parameter, {"binding"});
  sweep_json_record<NamedInput>({{"id", "n"}, {"name", "n"}});
  sweep_json_record<IntegerSpecification>(
      {{"kind", "integerInvestigation"}, {"name", "d"}, {"inputs", {{{"id", "n"}, {"name", "n"}}}}});
  sweep_json_record<WindowDraft>({{"from", "1"}, {"count", "10"}});
  sweep_json_record<SumDraft>({{"from", "1"}, {"count", "10"}});
  sweep_json_record<FormulaDraft>(
      {{"claim", "u(n)>0"}, {"candidate", "2n"}, {"scope", "n>=1"}, {"from", "1"}, {"count", "5"}});
  // Sets each of the twelve keys, so a key added to the patch should be added here too. The
  // formula draft gives only its claim, which is enough because a draft's other texts may be left
  // out.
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

// Guards data that is already stored: each line must read and then write back as exactly the same
// text. A renamed or reordered key, or a null that is no longer written, shows up here.
TEST(DomainContextJson, StoredContextsStillRead) {
  for (const auto& line : core::test_support::fixture_lines("stored/integer_context.jsonl")) {
    SCOPED_TRACE(line);
    auto read = wire_read_integer_context_json(line);
    // An unreadable line ends the test, because the next line uses the result. A line that merely
    // writes back differently is recorded and the loop goes on, with the trace showing which line
    // it was.
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(wire_write_integer_context_json(*read).value(), line);
  }
  for (const auto& line : core::test_support::fixture_lines("stored/sequence_context.jsonl")) {
    SCOPED_TRACE(line);
    auto read = wire_read_sequence_context_json(line);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(wire_write_sequence_context_json(*read).value(), line);
  }
}

}  // namespace
}  // namespace kelvra::app::domain_context_json_test
