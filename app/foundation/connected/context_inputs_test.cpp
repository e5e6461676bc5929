/*
 * Exercises the context inputs and relation checks mostly through tables of named cases, each
 * pairing an input with the expected outcome. A helper runs the call and folds success and refusal
 * into one comparable value, so a row that goes wrong shows the actual error text. The input cases
 * start from one fixed context of letters, while the relation cases build a small group with a
 * workspace, because those checks must find and read real items.
 */
#include "app/foundation/connected/context_inputs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/connected_groups.h"
#include "core/parser/item_reader.h"

namespace kelvra::app::connected_context_inputs_test {
namespace {

using nlohmann::json;
using testing::ConnectedGroupBuilder;

const std::string kLetters = "abcdefghijklmnopq";  // seventeen scalar letters

json half() { return ConnectedGroupBuilder::rational_value(1, 2); }
json wrapped(json rational) { return {{"kind", "rational"}, {"value", std::move(rational)}}; }
// The shape a request sends. It has no `sources`, so entries written from it are expected to carry
// an empty list.
json element(std::string symbol, json value) { return {{"symbolId", std::move(symbol)}, {"value", std::move(value)}}; }
// The shape a context holds, used both to prepare stored values and to state expected ones. Its
// symbol must be the full id such as "S:x", because the code under test writes ids even when a
// name was sent.
json stored(std::string symbol, json value, json sources = json::array()) {
  return {{"sources", std::move(sources)}, {"symbolId", std::move(symbol)}, {"value", std::move(value)}};
}

// Makes distinct references m0, m1 and so on that belong to no group. That is enough here, since
// applying assumptions reads and counts them but does not look the items up.
json refs(std::size_t count) {
  json list = json::array();
  for (std::size_t i = 0; i < count; ++i) list.push_back({{"itemId", "m" + std::to_string(i)}, {"versionId", "v"}});
  return list;
}

// The letters a..r and x as scalars of group S and F as a function; b has the
// stored value 5 and r one no editor writes (the real √2).
Context letters_context(std::optional<std::uint32_t> version) {
  Context context;
  context.version = version;
  for (char letter : kLetters + "rx") {
    const std::string name(1, letter);
    // Id and name differ by the "S:" prefix, so a case can address the same symbol either way.
    context.symbols.push_back(ContextSymbol{"S:" + name, name, "scalar"});
  }
  context.symbols.push_back(ContextSymbol{"S:F", "F", "function"});
  // The 5 is stored bare whatever the version, which lets a case tell a value that was kept from
  // one that was written anew.
  context.given_values = {stored("S:b", ConnectedGroupBuilder::rational_value(5)),
                          stored("S:r", json{{"kind", "real"}, {"value", "sqrt(2)"}})};
  return context;
}

// Either "code: message" or the written context's members named in `want`.
json applied(std::optional<std::uint32_t> version, const json& request, const json& want) {
  Context context = letters_context(version);
  auto result = apply_group_context_inputs(context, read_connected_group_request(request));
  if (!result) return result.error().code + ": " + result.error().message;
  const json written = wire_write_context_value(context);
  json seen = json::object();
  // Assumptions are reduced to their number; the other members are compared in full.
  for (const auto& [key, value] : want.items()) seen[key] = key == "assumptions" ? json(written[key].size()) : written[key];
  return seen;
}

// Each row applies one request to a fresh letters context, so no row depends on another. The
// version matters for rewritten values: 1/2 is wrapped in a version 2 context and bare in version
// 1 or without a version.
TEST(GroupContextInputs, ApplyDomainGivenValuesAndAssumptions) {
  // Uses a to p, all distinct scalars of the context, so sixteen elements break no other rule.
  // Adding q, also a valid scalar, leaves the count as the sole reason for the refusal.
  const json sixteen_given = [] {
    json list = json::array();
    for (char letter : kLetters.substr(0, 16)) list.push_back(element(std::string(1, letter), half()));
    return list;
  }();
  json seventeen_given = sixteen_given;
  seventeen_given.push_back(element("q", half()));
  // The untouched stored list, expected when a request does not name `givenValues`. Its first
  // entry also serves as the result of sending the bare 5 back.
  const json kept = json::array({stored("S:b", ConnectedGroupBuilder::rational_value(5)),
                                 stored("S:r", json{{"kind", "real"}, {"value", "sqrt(2)"}})});
  const json sources = json::array({{{"draftVersionId", "d1"}, {"kind", "typed"}}});
  // One message covers three situations in the table: a letter repeated by the same name, a letter
  // repeated through its name and its id, and a symbol whose role is function.
  const std::string once = "invalid_request: Supply each scalar value once.";
  const std::string bad_data = "invalid_data: The notebook command or stored record is invalid.";
  struct Case {
    const char* name;
    std::optional<std::uint32_t> version;
    json request;
    json want;  // a refusal's text, or the context members after the change
  };
  // The √2 rows work as a pair: sent back unchanged it is kept beside an edited b, but changed to
  // √3 it no longer matches the stored value and cannot be read as a rational. Likewise a wrapped
  // 1/2 is refused for x, which has no stored value to match.
  const Case cases[] = {
      {"nothing named keeps everything", 2, json::object(), {{"givenValues", kept}, {"assumptions", 0}}},
      {"domain as text", 2, {{"domain", "complex"}}, {{"domain", "complex"}, {"givenValues", kept}}},
      {"domain as a one-entry object", 2, {{"domain", {{"complex", nullptr}}}}, {{"domain", "complex"}}},
      {"domain null", 2, {{"domain", nullptr}}, bad_data},
      {"domain unknown", 2, {{"domain", "rational"}}, bad_data},
      {"givenValues null", 2, {{"givenValues", nullptr}}, "invalid_request: Supply a list of exact given values."},
      {"givenValues empty removes all", 2, {{"givenValues", json::array()}}, {{"givenValues", json::array()}}},
      {"a half in a version 2 context is tagged", 2, {{"givenValues", {element("x", half())}}},
       {{"givenValues", {stored("S:x", wrapped(half()))}}}},
      {"a half elsewhere is the bare rational", std::nullopt, {{"givenValues", {element("S:x", half())}}},
       {{"givenValues", {stored("S:x", half())}}}},
      {"a half in a version 1 context is bare", 1, {{"givenValues", {element("x", half())}}},
       {{"givenValues", {stored("S:x", half())}}}},
      {"a tagged value is no exact rational unless stored", 2, {{"givenValues", {element("x", wrapped(half()))}}},
       bad_data},
      {"sources are copied as sent", 2,
       {{"givenValues", {{{"symbolId", "b"}, {"value", half()}, {"sources", sources}}}}},
       {{"givenValues", {stored("S:b", wrapped(half()), sources)}}}},
      {"the stored value no editor writes stands", 2,
       {{"givenValues", {element("S:r", {{"kind", "real"}, {"value", "sqrt(2)"}}), element("b", half())}}},
       {{"givenValues",
         {stored("S:r", json{{"kind", "real"}, {"value", "sqrt(2)"}}), stored("S:b", wrapped(half()))}}}},
      {"a stored bare 5 sent back stays bare", 2,
       {{"givenValues", {element("S:b", ConnectedGroupBuilder::rational_value(5))}}}, {{"givenValues", {kept[0]}}}},
      {"a changed value no editor writes", 2,
       {{"givenValues", {element("S:r", {{"kind", "real"}, {"value", "sqrt(3)"}})}}}, bad_data},
      {"sixteen given values", 2, {{"givenValues", sixteen_given}}, json::object()},
      {"seventeen given values", 2, {{"givenValues", seventeen_given}},
       "invalid_request: Use at most sixteen given values."},
      {"one letter by name and by id", 2, {{"givenValues", {element("x", half()), element("S:x", half())}}}, once},
      {"one letter twice by name", 2, {{"givenValues", {element("x", half()), element("x", half())}}}, once},
      {"a function", 2, {{"givenValues", {element("F", half())}}}, once},
      {"a letter outside the group", 2, {{"givenValues", {element("S:y", half())}}},
       "invalid_request: Choose a symbol in the shared group."},
      {"no symbolId", 2, {{"givenValues", {{{"value", half()}}}}}, "invalid_request: Missing symbolId."},
      {"no value", 2, {{"givenValues", {{{"symbolId", "x"}}}}}, bad_data},
      {"a value that is no rational", 2, {{"givenValues", {element("x", {{"numerator", "1"}})}}}, bad_data},
      {"sixteen assumptions", 2, {{"assumptions", refs(16)}}, {{"assumptions", 16}}},
      {"seventeen assumptions", 2, {{"assumptions", refs(17)}}, "invalid_request: Use at most sixteen assumptions."},
      {"assumptions not references", 2, {{"assumptions", {"m0"}}}, bad_data},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(applied(row.version, row.request, row.want), row.want) << row.name;
  }
}

// With no symbols in the context the lookup fails for any name, even though the value sent is a
// valid 1/2.
TEST(GroupContextInputs, EmptyContextHasNoSymbolToGive) {
  Context context;
  auto result =
      apply_group_context_inputs(context, read_connected_group_request({{"givenValues", {element("x", half())}}}));
  // Stops the test on an unexpected success, because `error()` may not be called on a result that
  // holds a value.
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "Choose a symbol in the shared group.");
}

TEST(GroupContextInputs, SameGivenValueComparesExactValues) {
  const json third = ConnectedGroupBuilder::rational_value(1, 3);
  const json real = {{"kind", "real"}, {"value", "sqrt(2)"}};
  struct Case {
    json left;
    json right;
    bool same;
  };
  // Covers both ways of comparing: rows of two rationals compare exact values across the bare and
  // wrapped forms, and rows with the √2 record fall back to comparing JSON.
  const Case cases[] = {
      {half(), wrapped(half()), true},
      {wrapped(half()), wrapped(half()), true},
      {half(), third, false},
      {wrapped(half()), wrapped(third), false},
      {real, real, true},
      {real, half(), false},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(same_given_value(row.left, row.right), row.same) << row.left.dump() << " " << row.right.dump();
  }
}

// Members: the equation x + y = a, the inequality x < 1, x ≠ 2, and the
// definition a := 3; "out" is an item of the notebook outside the group.
ConnectedGroupBuilder relations_group(bool with_order) {
  ConnectedGroupBuilder builder;
  builder.member("eq", "x + y = a").member("ne", "x \\ne 2").member("d", "a := 3").bind("a", "d");
  // The only order relation among the members, so leaving it out is what makes the group
  // acceptable in the complex domain.
  if (with_order) builder.member("less", "x < 1");
  // Goes into the workspace without becoming a member. As x > 0 is itself a relation, refusing it
  // as an assumption can only be due to its place outside the group.
  builder.workspace.items.push_back(builder.member_item("out", "x > 0"));
  return builder;
}

std::string checked(bool with_order, core::Domain domain, std::vector<std::string> assumptions) {
  ConnectedGroupBuilder builder = relations_group(with_order);
  // Domain and assumptions are set on this local context, which is the one handed to the check.
  Context context = builder.context();
  context.domain = domain;
  for (const std::string& item : assumptions) context.assumptions.push_back(ConnectedGroupBuilder::ref(item));
  auto result = check_group_context_relations(builder.workspace, builder.group(), context);
  return result ? "ok" : result.error().code + ": " + result.error().message;
}

TEST(GroupContextRelations, AssumptionsAreMemberRelationsAndComplexAllowsOnlyEquality) {
  struct Case {
    const char* name;
    bool with_order;
    core::Domain domain;
    std::vector<std::string> assumptions;
    std::string answer;
  };
  // The complex row with x < 1 has no assumptions, which shows that members are checked on their
  // own account. In the last row "out" still holds x > 0 in the workspace, yet the answer is "ok"
  // because it is no member.
  const Case cases[] = {
      {"relations as assumptions", true, core::Domain::Real, {"less", "ne", "eq"}, "ok"},
      {"a definition", true, core::Domain::Real, {"less", "d"},
       "invalid_request: Choose a relation in this group as an assumption."},
      {"an item outside the group", true, core::Domain::Real, {"out"},
       "invalid_request: Choose a member of this exact group version."},
      {"complex with x < 1", true, core::Domain::Complex, {}, "invalid_request: Order relations require the real domain."},
      {"complex with = and ≠ only", false, core::Domain::Complex, {"ne"}, "ok"},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(checked(row.with_order, row.domain, row.assumptions), row.answer) << row.name;
  }
}

TEST(ScalarItemRoundtrip, ReadsBackAndUsesAScalarComparison) {
  // `value()` throws when a text cannot be read, so a faulty sample fails the test instead of
  // passing as a refusal.
  const auto read = [](const char* text) { return core::read_scalar_definition(text, "S", "m:bound", false).value(); };
  core::Meaning approx = read("x < 1");
  // Changes the operator after reading, so the item differs from a valid inequality in nothing
  // else. The expected message belongs to the operator check, which runs after the text has been
  // read back.
  std::get<core::item::Relation>(approx).op = "approx";
  struct Case {
    const char* name;
    core::Meaning item;
    std::string answer;
  };
  const Case cases[] = {
      {"an inequality", read("x \\ge 1"), "ok"},
      {"an expression", read("x^2 + 1"), "ok"},
      {"a function definition", read("f(t) = t + 1"), "ok"},
      {"another comparison", approx, "invalid_request: Choose a scalar relation."},
  };
  for (const Case& row : cases) {
    auto result = check_scalar_item_roundtrip(row.item);
    EXPECT_EQ(result ? "ok" : result.error().code + ": " + result.error().message, row.answer) << row.name;
  }
}

}  // namespace
}  // namespace kelvra::app::connected_context_inputs_test
