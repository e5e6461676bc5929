/*
 * Checks the stored form of counting contexts and their bindings in both directions. The writer
 * test builds a context in C++ and compares exact texts, once in declared key order and once in
 * sorted order. The reading tests compare either the text written back or the exact failure
 * message, and call the binding readers and key matchers directly. A sweep over samples that hold
 * every key follows, and the last test reads stored text and writes it again. A change in key
 * order, null handling or message wording therefore shows up here.
 */
#include "app/json/counting_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::counting_json_test {
namespace {

using core::test_support::kEveryRoad;

// Shared by the writer test and the sweep. nlohmann reads a list of pairs that each start with a
// string as an object.
const nlohmann::json kCountingProfile = {{"id", "finite-counting-v1"}, {"version", 1}};

TEST(CountingJson, CopiedFromLeadsAContextAndEndsABinding) {
  // The parent and the scalar scope are both set, so neither is null in the expected texts; the
  // reading cases cover null.
  CountingContext context{nlohmann::json{{"itemId", "i0"}}, "c2", "nb", "sc", "c1", kCountingProfile,
                          ScopeRef{"g", "g1"}, {}};
  // This binding has no copiedFrom, so its key must be left out, not written as null. The next
  // binding has one and must write it last.
  context.bindings.push_back(CountingInputBinding{"k", binding::Local{"3"}, {}, std::nullopt});
  context.bindings.push_back(
      CountingInputBinding{"n", binding::Scalar{"s:n"}, {"typed", {{"page", 2}}}, nlohmann::json{{"itemId", "i9"}}});
  // The first text is in declared order: copiedFrom stands ahead of id in the context but behind
  // sources in the second binding. The second text has the same content with the keys sorted at
  // each level, which puts bindings before copiedFrom. Lists keep their order in both.
  core::test_support::expect_both_writers(
      context,
      R"({"copiedFrom":{"itemId":"i0"},"id":"c2","notebookId":"nb","scopeId":"sc","parentId":"c1",)"
      R"("profile":{"id":"finite-counting-v1","version":1},"scalarScope":{"scopeId":"g","versionId":"g1"},)"
      R"("bindings":[{"parameterId":"k","binding":{"kind":"local","value":"3"},"sources":[]},)"
      R"({"parameterId":"n","binding":{"kind":"scalar","symbolId":"s:n"},"sources":["typed",{"page":2}],)"
      R"("copiedFrom":{"itemId":"i9"}}]})",
      R"({"bindings":[{"binding":{"kind":"local","value":"3"},"parameterId":"k","sources":[]},)"
      R"({"binding":{"kind":"scalar","symbolId":"s:n"},"copiedFrom":{"itemId":"i9"},"parameterId":"n",)"
      R"("sources":["typed",{"page":2}]}],"copiedFrom":{"itemId":"i0"},"id":"c2","notebookId":"nb",)"
      R"("parentId":"c1","profile":{"id":"finite-counting-v1","version":1},)"
      R"("scalarScope":{"scopeId":"g","versionId":"g1"},"scopeId":"sc"})");
}

TEST(CountingJson, ReadingContextsAndBindings) {
  // Leaves out parentId and scalarScope, so the cases built on it also show that both may be
  // absent and are then written as null.
  const std::string head = R"("id":"c","notebookId":"nb","scopeId":"sc",)";
  // An expected text that starts with = is what the value read is written back as; without it, the
  // text is the failure message.
  const std::string written = R"(={"id":"c","notebookId":"nb","scopeId":"sc","parentId":null,)";
  const std::string local = R"({"kind":"local","value":"2"})";
  // The array form lets copiedFrom be missing. In a binding it comes last, so three values are
  // enough and two fail with length 2. In a context it comes first, so an empty array fails with
  // length 1: index 0 may be absent, and index 1, the id, is the first value that must be there.
  // Of several missing keys the first in declared order is named, as scopeId is where bindings is
  // missing too.
  core::test_support::run_wire_cases<CountingContext>({
      // A null copiedFrom reads as none and is left out; a context skips keys
      // it does not know.
      {kEveryRoad, "{" + head + R"("profile":null,"bindings":[],"note":{"a":1},"copiedFrom":null})",
       written + R"("profile":null,"scalarScope":null,"bindings":[]})"},
      {kEveryRoad, "{" + head + R"("bindings":[]})", "missing field `profile`"},
      {kEveryRoad, R"({"id":"c","notebookId":"nb","profile":"p"})", "missing field `scopeId`"},
      // The same unknown key inside a binding refuses the whole context.
      {kEveryRoad,
       "{" + head + R"("profile":"p","bindings":[{"parameterId":"k","binding":)" + local +
           R"(,"sources":[],"note":{"a":1}}]})",
       "unknown field `note`, expected one of `parameterId`, `binding`, `sources`, `copiedFrom`"},
      // A binding in the integer form names its input, which counting refuses.
      {kEveryRoad, "{" + head + R"("profile":"p","bindings":[{"inputId":"k","binding":)" + local + R"(,"sources":[]}]})",
       "unknown field `inputId`, expected one of `parameterId`, `binding`, `sources`, `copiedFrom`"},
      {kEveryRoad, "{" + head + R"("profile":"p","bindings":[["k",["local","2"],[1,"a"]]]})",
       written + R"("profile":"p","scalarScope":null,"bindings":[{"parameterId":"k",)"
                 R"("binding":{"kind":"local","value":"2"},"sources":[1,"a"]}]})"},
      {kEveryRoad, "{" + head + R"("profile":"p","bindings":[["k",["local","2"]]]})",
       "invalid length 2, expected struct InputBinding with 4 elements"},
      // Exact values travel as text.
      {kEveryRoad, "{" + head + R"("profile":"p","bindings":[{"parameterId":"k","binding":{"kind":"local","value":3},"sources":[]}]})",
       "invalid type: integer `3`, expected a string"},
      // Array form: copiedFrom first; seven values end before the bindings.
      {kEveryRoad, R"([{"i":1},"c","nb","sc",null,"p",null])",
       "invalid length 7, expected struct CountingContext with 8 elements"},
      {kEveryRoad, R"([])", "invalid length 1, expected struct CountingContext with 8 elements"},
      {kEveryRoad, R"([null,"c","nb","sc",null,"p",null,[]])",
       written + R"("profile":"p","scalarScope":null,"bindings":[]})"},
  });
}

TEST(CountingJson, BindingReadersAndKeyMatchers) {
  EXPECT_EQ(wire_read_counting_binding_json(R"({"kind":"scalar","symbolId":"s:n"})").value(),
            ValueBinding{binding::Scalar{"s:n"}});
  // A null value reads as a local binding without a value, equal to a default Local, and is not a
  // failure.
  EXPECT_EQ(wire_read_counting_binding_value(nlohmann::json{{"kind", "local"}, {"value", nullptr}}).value(),
            ValueBinding{binding::Local{}});
  // The kind decides which keys are allowed: symbolId belongs to the scalar kind, so beside a
  // local kind it is refused and only value is named as expected.
  EXPECT_EQ(wire_read_counting_binding_value(nlohmann::json{{"kind", "local"}, {"value", "1"}, {"symbolId", "s"}})
                .error()
                .message,
            "unknown field `symbolId`, expected `value`");
  EXPECT_EQ(wire_read_counting_context_field("copiedFrom"), 0u);
  EXPECT_EQ(wire_read_counting_context_field("bindings"), 7u);
  // The eight fields take positions 0 to 7, so 8 stands for a key the context skips.
  EXPECT_EQ(wire_read_counting_context_field("inputs"), 8u);
  EXPECT_EQ(wire_read_counting_input_binding_field("copiedFrom").value(), 3u);
  EXPECT_FALSE(wire_read_counting_input_binding_field("inputId"));
}

TEST(CountingJson, Sweeps) {
  using core::test_support::sweep_json_record;
  // The optional copiedFrom is given too, so the sweep starts from a record with no key left out.
  // The braces around 1 make a one-element list.
  const nlohmann::json input_binding = {{"parameterId", "k"},
                                        {"binding", {{"kind", "local"}, {"value", "4"}}},
                                        {"sources", {1}},
                                        {"copiedFrom", "i0"}};
  const nlohmann::json context = {{"copiedFrom", {{"itemId", "i0"}}},
                                  {"id", "c"},
                                  {"notebookId", "nb"},
                                  {"scopeId", "sc"},
                                  {"parentId", "c0"},
                                  {"profile", kCountingProfile},
                                  {"scalarScope", {{"scopeId", "s"}, {"versionId", "v"}}},
                                  {"bindings", {input_binding}}};
  sweep_json_record<CountingContext>(context, {"profile"});
  sweep_json_record<CountingInputBinding>(input_binding);
}

TEST(CountingJson, StoredTextIsWrittenBackUnchanged) {
  // Byte equality needs text that is already in the written form: declared key order, explicit
  // nulls for parentId and scalarScope, and sorted keys inside kept values such as copiedFrom. The
  // sources stay with b before a because list order is kept.
  const std::string stored =
      R"({"copiedFrom":{"itemId":"i0"},"id":"c2","notebookId":"nb","scopeId":"sc","parentId":null,)"
      R"("profile":{"id":"finite-counting-v1","version":1},"scalarScope":null,"bindings":[{"parameterId":"k",)"
      R"("binding":{"kind":"local","value":"3"},"sources":[{"b":1},{"a":2}],"copiedFrom":{"a":2,"z":1}}]})";
  auto read = wire_read_counting_context_json(stored);
  // Ends the test on a failed read, since the lines below dereference the result.
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(wire_write_counting_context_json(*read).value(), stored);
  // Keys out of declared order and a binding in array form are both accepted, but what is written
  // is the object form in declared order.
  auto binding = wire_read_counting_input_binding_json(R"({"sources":[],"binding":["scalar","s:k"],"parameterId":"k"})");
  ASSERT_TRUE(binding) << binding.error().message;
  EXPECT_EQ(wire_write_counting_input_binding_json(*binding).value(),
            R"({"parameterId":"k","binding":{"kind":"scalar","symbolId":"s:k"},"sources":[]})");
  EXPECT_EQ(wire_read_counting_context_value(wire_write_counting_context_value(*read)).value(), *read);
}

}  // namespace
}  // namespace kelvra::app::counting_json_test
