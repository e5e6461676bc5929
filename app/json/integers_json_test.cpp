/*
 * Pins the stored JSON of integer contexts, input bindings and specifications from both sides:
 * hand-built values are written and compared with exact texts, and texts are read and compared
 * with a rewritten text or a failure message. The text writer keeps the declared key order while
 * the value writer yields sorted keys, so a context has two expected texts. The later tests check
 * key positions, run shared sweeps over sample records, and reread stored lines, which must come
 * back byte for byte.
 */
#include "app/json/integers_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::integers_json_test {
namespace {

using core::test_support::kContentRoad;
using core::test_support::kEveryRoad;
using core::test_support::kTextRoad;

// Each element is a pair whose first part is a string, so nlohmann::json builds an object here
// rather than an array of arrays.
const nlohmann::json kIntegerProfile = {{"id", "integer-claims-v1"}, {"version", 1}};

TEST(IntegersJson, IntegerContextWriters) {
  IntegerContext context{"c2", "nb", "sc", std::nullopt, kIntegerProfile, std::nullopt, {}};
  context.bindings.push_back(InputBinding{"n", binding::Local{"12"}, {}, std::nullopt});
  // Fills what the first binding leaves out: a scalar symbol, two sources of different shape (a
  // text and an object) and a copiedFrom. Sources are opaque JSON, so both must come out as they
  // went in.
  context.bindings.push_back(
      InputBinding{"m", binding::Scalar{"s:m"}, {"typed", {{"page", 2}}}, nlohmann::json{{"itemId", "i0"}}});
  // The first text is in declared order, starting at id; the second is the sorted one, starting at
  // bindings. An absent parentId or scalarScope still appears as null, whereas the binding for n
  // has no copiedFrom key at all.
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

  // A local binding without a value keeps its key with null, which tells it apart from one holding
  // an empty text.
  EXPECT_EQ(wire_write_binding_json(binding::Local{}).value(), R"({"kind":"local","value":null})");
  EXPECT_EQ(core::print_json_value(wire_write_binding_value(binding::Scalar{"s:k"})),
            R"({"kind":"scalar","symbolId":"s:k"})");
  // Declared as kind, name, inputs, yet expected as inputs, kind, name, because the value form
  // sorts its keys.
  EXPECT_EQ(core::print_json_value(wire_write_integer_specification_value(
                IntegerSpecification{"integerInvestigation", "divisors", {NamedInput{"n", "n"}}})),
            R"({"inputs":[{"id":"n","name":"n"}],"kind":"integerInvestigation","name":"divisors"})");
}

// A review answer writes every member, its document null when there is none,
// in the sorted order of the reply.
TEST(IntegersJson, AReviewAnswerWritesEveryMemberWithADocumentOrNull) {
  const IntegerContext context{"c2", "nb", "sc", std::nullopt, kIntegerProfile, std::nullopt, {}};
  const IntegerSpecification specification{"integerInvestigation", "Numbers", {NamedInput{"a", "a"}}};
  const struct {
    std::optional<std::string> document;
    nlohmann::json values;
    const char* written;
  } cases[] = {
      {"d1", {{"a", {{"status", "exact"}, {"value", "12"}}}},
       R"({"authoredText":"a = 12","baseDocumentId":"d1","baseDraftId":"draft","context":{"bindings":[],"id":"c2",)"
       R"("notebookId":"nb","parentId":null,"profile":{"id":"integer-claims-v1","version":1},"scalarScope":null,)"
       R"("scopeId":"sc"},"notation":"a=12","specification":{"inputs":[{"id":"a","name":"a"}],)"
       R"("kind":"integerInvestigation","name":"Numbers"},"values":{"a":{"status":"exact","value":"12"}}})"},
      {std::nullopt, nlohmann::json::object(),
       R"({"authoredText":"a = 12","baseDocumentId":null,"baseDraftId":"draft","context":{"bindings":[],"id":"c2",)"
       R"("notebookId":"nb","parentId":null,"profile":{"id":"integer-claims-v1","version":1},"scalarScope":null,)"
       R"("scopeId":"sc"},"notation":"a=12","specification":{"inputs":[{"id":"a","name":"a"}],)"
       R"("kind":"integerInvestigation","name":"Numbers"},"values":{}})"},
  };
  for (const auto& c : cases) {
    // The members are filled by position and several are plain texts, so a changed member order in
    // ItemReviewAnswer could still compile here with texts swapped; the expected strings are what
    // would show it.
    const IntegerReviewAnswer answer{"a = 12", c.document, "draft", context, "a=12", specification, c.values};
    EXPECT_EQ(core::print_json_value(wire_write_integer_review_answer_value(answer)), c.written);
  }
}

TEST(IntegersJson, ReadingContextsAndBindings) {
  const std::string head = R"("id":"c","notebookId":"nb","scopeId":"sc",)";
  // The leading = marks an expected rewritten text; an expectation without it is a failure
  // message. parentId is null here although the head never gives it, since reading leaves it
  // absent and writing spells that out.
  const std::string written = R"(={"id":"c","notebookId":"nb","scopeId":"sc","parentId":null,)";
  // A required member must be present even where null would do: a null profile is accepted, a
  // left-out one is refused. With several absent, the first in declared order is named, so
  // notebookId is reported although scopeId and bindings are absent too. Records also read from
  // arrays by position: a context array of 6 is refused, while an input binding takes 3 elements,
  // leaving copiedFrom absent, but not 2. An explicit null copiedFrom reads as absent and is
  // dropped on writing.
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

  // In the array form the tag comes first and is not counted: ["local"] has length 0 and
  // ["scalar","a","b"] length 2, where 1 is wanted. A local value may be null or empty, but
  // symbolId must be a text. The repeated key is tried only on the text and content roads; a
  // nlohmann::json object holds one value per key and cannot carry the repeat.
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
}

TEST(IntegersJson, KeyMatchers) {
  // Positions count from 0: id, notebookId, scopeId, parentId, profile and scalarScope take 0 to
  // 5, so bindings is 6. The 7 for an unknown key is the field count, one past the last position.
  EXPECT_EQ(wire_read_integer_context_field("bindings"), 6u);
  EXPECT_EQ(wire_read_integer_context_field("parameters"), 7u);
  EXPECT_EQ(wire_read_input_binding_field("copiedFrom").value(), 3u);
  EXPECT_EQ(wire_read_input_binding_field("parameterId").error().message,
            "unknown field `parameterId`, expected one of `inputId`, `binding`, `sources`, `copiedFrom`");
}

TEST(IntegersJson, Sweeps) {
  using core::test_support::sweep_json_record;
  const nlohmann::json input_binding = {
      {"inputId", "n"}, {"binding", {{"kind", "local"}, {"value", "4"}}}, {"sources", {1}}, {"copiedFrom", "i0"}};
  const nlohmann::json scope_ref = {{"scopeId", "s"}, {"versionId", "v"}};
  // Gives the optional parentId and scalarScope real values, so the sweep starts from a context
  // with no null members.
  const nlohmann::json context_head = {{"id", "c"},          {"notebookId", "nb"},       {"scopeId", "sc"},
                                       {"parentId", "c0"},   {"profile", kIntegerProfile}, {"scalarScope", scope_ref}};
  nlohmann::json integer_context = context_head;
  integer_context["bindings"] = {input_binding};
  // profile is held as a JsonBox, which accepts null as a value of its own, so it is named apart
  // from the members with a fixed type.
  sweep_json_record<IntegerContext>(integer_context, {"profile"});
  sweep_json_record<InputBinding>(input_binding);
  sweep_json_record<NamedInput>({{"id", "n"}, {"name", "n"}});
  sweep_json_record<IntegerSpecification>(
      {{"kind", "integerInvestigation"}, {"name", "d"}, {"inputs", {{{"id", "n"}, {"name", "n"}}}}});
}

TEST(IntegersJson, StoredContextsStillRead) {
  for (const auto& line : core::test_support::fixture_lines("stored/integer_context.jsonl")) {
    SCOPED_TRACE(line);
    auto read = wire_read_integer_context_json(line);
    // ASSERT leaves the test at the first line that does not read, so the dereference below is
    // reached only with a value.
    ASSERT_TRUE(read) << read.error().message;
    // Compares the whole text, because reading alone would let a skipped unknown key pass. A
    // stored line must therefore already have the key order, explicit nulls and compact spacing
    // that the writer produces.
    EXPECT_EQ(wire_write_integer_context_json(*read).value(), line);
  }
}

}  // namespace
}  // namespace kelvra::app::integers_json_test
