/*
 * Checks how probability contexts and their bindings are written and read. The writer test
 * compares two texts, one in declared order and one with sorted keys. The reading table lists
 * accepted inputs and exact failure messages, for object and array forms alike. The remaining
 * tests cover the single binding readers, the key positions, and a stored context that must come
 * back unchanged.
 */
#include "app/json/probability_context_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"

namespace kelvra::app::probability_context_json_test {
namespace {

using core::test_support::kEveryRoad;

TEST(ProbabilityContextJson, BothWritersKeepCopiedFromOnlyWhenPresent) {
  ProbabilityContext context{nlohmann::json{{"itemId", "i0"}}, "p2", "nb", "sc", "p1",
                             nlohmann::json{{"id", "finite-probability-v1"}, {"version", 1}}, ScopeRef{"g", "g1"},
                             {}};
  context.bindings.push_back(InputBinding{"w", binding::Local{"1/2"}, {}, std::nullopt});
  // This binding carries `copiedFrom` and the first does not, so one context shows both cases. Its
  // sources mix a plain text with an object, and both must pass through in order.
  context.bindings.push_back(
      InputBinding{"q", binding::Scalar{"s:q"}, {"typed", {{"page", 2}}}, nlohmann::json{{"itemId", "i9"}}});
  // The first text is the stored one, in declared order, where `copiedFrom` opens a context but
  // closes a binding. The second comes from the generic value, whose keys are sorted, so
  // `bindings` moves to the front.
  core::test_support::expect_both_writers(
      context,
      R"({"copiedFrom":{"itemId":"i0"},"id":"p2","notebookId":"nb","scopeId":"sc","parentId":"p1",)"
      R"("profile":{"id":"finite-probability-v1","version":1},"scalarScope":{"scopeId":"g","versionId":"g1"},)"
      R"("bindings":[{"inputId":"w","binding":{"kind":"local","value":"1/2"},"sources":[]},)"
      R"({"inputId":"q","binding":{"kind":"scalar","symbolId":"s:q"},"sources":["typed",{"page":2}],)"
      R"("copiedFrom":{"itemId":"i9"}}]})",
      R"({"bindings":[{"binding":{"kind":"local","value":"1/2"},"inputId":"w","sources":[]},)"
      R"({"binding":{"kind":"scalar","symbolId":"s:q"},"copiedFrom":{"itemId":"i9"},"inputId":"q",)"
      R"("sources":["typed",{"page":2}]}],"copiedFrom":{"itemId":"i0"},"id":"p2","notebookId":"nb",)"
      R"("parentId":"p1","profile":{"id":"finite-probability-v1","version":1},)"
      R"("scalarScope":{"scopeId":"g","versionId":"g1"},"scopeId":"sc"})");

  // A context never copied writes no copiedFrom, and null for the absent
  // parent and scope, on both writers.
  const ProbabilityContext first{std::nullopt, "p", "nb", "sc", std::nullopt, nullptr, std::nullopt, {}};
  EXPECT_EQ(wire_write_probability_context_json(first).value(),
            R"({"id":"p","notebookId":"nb","scopeId":"sc","parentId":null,"profile":null,"scalarScope":null,)"
            R"("bindings":[]})");
  EXPECT_FALSE(wire_write_probability_context_value(first).contains("copiedFrom"));
}

TEST(ProbabilityContextJson, ReadingOnEveryRoad) {
  // `head` holds just the three required ids, without profile or bindings, so a case can leave
  // either out.
  const std::string head = R"("id":"c","notebookId":"nb","scopeId":"sc",)";
  const std::string written = R"(={"id":"c","notebookId":"nb","scopeId":"sc","parentId":null,)";
  const std::string local = R"({"kind":"local","value":"2"})";
  const std::string expected_keys = "expected one of `inputId`, `binding`, `sources`, `copiedFrom`";
  // A missing profile fails, while a null one is a value of its own. In the array that starts
  // `"c","nb","sc",null` the text `c` lands in `copiedFrom`, `nb` in the id and `sc` in the
  // notebook id, so the null meets the scope id and fails as not a string. The other seven-value
  // array fits up to `scalarScope` and fails for want of bindings. An empty array reports length
  // 1, as the left-out `copiedFrom` counts as passed.
  core::test_support::run_wire_cases<ProbabilityContext>({
      // Null optional members read as none; unknown keys are skipped with
      // their nested values; a text profile is kept as it came.
      {kEveryRoad,
       "{" + head + R"("profile":"finite-probability-v1","bindings":[],"note":{"a":[1]},"copiedFrom":null,)"
           R"("parentId":null,"scalarScope":null})",
       written + R"("profile":"finite-probability-v1","scalarScope":null,"bindings":[]})"},
      {kEveryRoad, "{" + head + R"("bindings":[]})", "missing field `profile`"},
      {kEveryRoad, R"({"id":"c","scopeId":"sc","profile":null})", "missing field `notebookId`"},
      {kEveryRoad, "{" + head + R"("profile":null,"bindings":null})", "invalid type: null, expected a sequence"},
      {kEveryRoad, "{" + head + R"("parentId":7,"profile":null,"bindings":[]})",
       "invalid type: integer `7`, expected a string"},
      {kEveryRoad, "{" + head + R"("scalarScope":"g","profile":null,"bindings":[]})",
       "invalid type: string \"g\", expected struct ScopeRef"},
      // The same unknown key inside a binding refuses the whole context, as
      // does a binding in the counting form.
      {kEveryRoad,
       "{" + head + R"("profile":null,"bindings":[{"inputId":"w","binding":)" + local +
           R"(,"sources":[],"note":1}]})",
       "unknown field `note`, " + expected_keys},
      {kEveryRoad,
       "{" + head + R"("profile":null,"bindings":[{"parameterId":"w","binding":)" + local + R"(,"sources":[]}]})",
       "unknown field `parameterId`, " + expected_keys},
      // Exact values travel as text.
      {kEveryRoad,
       "{" + head + R"("profile":null,"bindings":[{"inputId":"w","binding":{"kind":"local","value":3},"sources":[]}]})",
       "invalid type: integer `3`, expected a string"},
      // Array forms: a binding may end after its sources; the context needs
      // all eight values, copiedFrom first.
      {kEveryRoad, "{" + head + R"("profile":"p","bindings":[["w",["scalar","s:w"],[1]]]})",
       written + R"("profile":"p","scalarScope":null,"bindings":[{"inputId":"w",)"
                 R"("binding":{"kind":"scalar","symbolId":"s:w"},"sources":[1]}]})"},
      {kEveryRoad, "{" + head + R"("profile":"p","bindings":[["w",["local"],[]]]})",
       "invalid length 0, expected struct variant Binding::Local with 1 element"},
      // Seven values are not a context without copiedFrom: they shift by one
      // and fail where they stop fitting, or at the missing eighth.
      {kEveryRoad, R"(["c","nb","sc",null,"p",null,[]])", "invalid type: null, expected a string"},
      {kEveryRoad, R"([{"i":1},"c","nb","sc",null,"p",null])",
       "invalid length 7, expected struct ProbabilityContext with 8 elements"},
      {kEveryRoad, R"([])", "invalid length 1, expected struct ProbabilityContext with 8 elements"},
      {kEveryRoad, R"([null,"c","nb","sc",null,"p",{"scopeId":"g","versionId":"g1"},[]])",
       written + R"("profile":"p","scalarScope":{"scopeId":"g","versionId":"g1"},"bindings":[]})"},
      {kEveryRoad, R"("c")", "invalid type: string \"c\", expected struct ProbabilityContext"},
  });
}

TEST(ProbabilityContextJson, BindingReadersAndKeyPositions) {
  struct BindingCase {
    nlohmann::json input;
    std::string expected;  // "=" and the binding written back, or the failure
  };
  // A local binding without `value` reads as null in object form, though the array `["local"]`
  // above is refused, and a scalar binding must name its symbol. An extra key is refused even when
  // it belongs to the other kind. Kinds match by exact case, and a bare text is no binding.
  const BindingCase cases[] = {
      {{{"kind", "local"}}, R"(={"kind":"local","value":null})"},
      {{{"kind", "local"}, {"value", nullptr}}, R"(={"kind":"local","value":null})"},
      {{"scalar", "s:p"}, R"(={"kind":"scalar","symbolId":"s:p"})"},
      {{{"kind", "local"}, {"value", "1"}, {"symbolId", "s"}}, "unknown field `symbolId`, expected `value`"},
      {{{"kind", "scalar"}}, "missing field `symbolId`"},
      {{{"kind", "Local"}}, "unknown variant `Local`, expected `local` or `scalar`"},
      {"local", "invalid type: string \"local\", expected internally tagged enum Binding"},
  };
  for (const BindingCase& c : cases) {
    auto read = wire_read_probability_binding_value(c.input);
    EXPECT_EQ(read ? "=" + wire_write_binding_json(*read).value() : read.error().message, c.expected) << c.input;
  }
  EXPECT_EQ(wire_read_probability_binding_json(R"(["local","1/3"])").value(), ValueBinding{binding::Local{"1/3"}});
  // Three values are enough, since a binding's `copiedFrom` comes last and may be left off. The
  // sources are an explicit empty array, because empty braces would make null.
  EXPECT_EQ(wire_read_probability_input_binding_value(nlohmann::json::array({"w", {"local", "1"}, nlohmann::json::array()})).value(),
            (InputBinding{"w", binding::Local{"1"}, {}, std::nullopt}));
  EXPECT_EQ(wire_read_probability_context_field("copiedFrom"), 0u);
  EXPECT_EQ(wire_read_probability_context_field("bindings"), 7u);
  // Keys match by exact case, so the capital N makes this one unknown and gives 8, the number of
  // fields.
  EXPECT_EQ(wire_read_probability_context_field("NotebookId"), 8u);
}

TEST(ProbabilityContextJson, StoredTextIsWrittenBackUnchanged) {
  // Keys inside the boxed objects are already sorted, as `a` before `z`, while the sources stand
  // with `b` before `a`, to show that the order of a list is kept.
  const std::string stored =
      R"({"copiedFrom":{"a":2,"z":1},"id":"p2","notebookId":"nb","scopeId":"sc","parentId":null,)"
      R"("profile":{"id":"finite-probability-v1","version":1},"scalarScope":null,"bindings":[{"inputId":"w",)"
      R"("binding":{"kind":"local","value":"3"},"sources":[{"b":1},{"a":2}],"copiedFrom":{"a":2,"z":1}}]})";
  auto read = wire_read_probability_context_json(stored);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(wire_write_probability_context_json(*read).value(), stored);
  // The generic value has another key order than the text, but members are found by name, so the
  // same context comes back.
  EXPECT_EQ(wire_read_probability_context_value(wire_write_probability_context_value(*read)).value(), *read);
}

}  // namespace
}  // namespace kelvra::app::probability_context_json_test
