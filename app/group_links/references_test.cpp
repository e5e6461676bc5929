/*
 * Tests the group lookups and the meaning conversion on small workspaces assembled by a builder,
 * and pins the content of the connected algebra profile. Most tests run a table of cases, each
 * pairing an input with the exact error or id expected, so a change in wording or in the order of
 * checks shows up as a failure. Valid data is built first and then altered in one respect, which
 * ties each refusal to a single cause.
 */
#include "app/group_links/references.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/connected_groups.h"
#include "core/value_json/meaning_json.h"

namespace kelvra::app::connected_references_test {
namespace {

using testing::ConnectedGroupBuilder;

TEST(ConnectedProfile, IsTheCheckedInTextWithTheSixteenOperationsInOrder) {
  // The byte count catches an edit that changes the text's length, even in a part the field checks
  // below don't look at.
  EXPECT_EQ(connected_algebra_profile_text().size(), 1908u);
  const nlohmann::json profile = std::move(*load_connected_profile());
  EXPECT_EQ(profile["id"], "connected-algebra-v1");
  EXPECT_EQ(profile["family"], connected_meaning_family());
  EXPECT_EQ(profile["checker"], (nlohmann::json{{"id", "connected-exact"}, {"version", 1}}));
  EXPECT_EQ(profile["guide"]["maxComputations"], 32);
  struct Operation {
    const char* id;
    std::vector<std::string> arguments;
  };
  // The order matters, since the loop compares by index: moving an operation fails the test just
  // as removing one does.
  const Operation expected[] = {
      {"resolve", {}},
      {"evaluate", {"targetSymbolId", "value"}},
      {"expand", {}},
      {"simplify", {}},
      {"check_identity", {"conclusion"}},
      {"solve", {"targetSymbolId"}},
      {"solve_symbolic_linear", {"targetSymbolId"}},
      {"solve_system", {}},
      {"solve_inequality", {"targetSymbolId"}},
      {"factor", {"targetSymbolId"}},
      {"complete_square", {"targetSymbolId"}},
      {"add_both_sides", {"term"}},
      {"multiply_both_sides", {"term"}},
      {"divide_both_sides", {"term"}},
      {"compare", {"conclusion"}},
      {"explain", {}},
  };
  const nlohmann::json& operations = profile["operations"];
  // This has to stop the test on a mismatch, because the loop would otherwise read past the end of
  // the expected table.
  ASSERT_EQ(operations.size(), std::size(expected));
  for (std::size_t index = 0; index < operations.size(); ++index) {
    const nlohmann::json& operation = operations[index];
    EXPECT_EQ(operation["id"], expected[index].id);
    EXPECT_EQ(operation["version"], 1);
    // An operation without arguments must leave the key out altogether; an empty array would fail
    // here.
    EXPECT_EQ(operation.contains("arguments"), !expected[index].arguments.empty()) << expected[index].id;
    if (!expected[index].arguments.empty()) {
      EXPECT_EQ(operation["arguments"], expected[index].arguments);
    }
  }
}

// Answers the version id found, or "code: message".
std::string resolved(const MathDocumentState& workspace, const nlohmann::json& request) {
  // The naming is a temporary that ends with this statement. The group used on the next line is
  // still valid because it points into the workspace.
  auto group = resolve_connected_group_ref(workspace, read_connected_operation_request(request));
  return group ? (*group)->id : group.error().code + ": " + group.error().message;
}

TEST(ConnectedReferences, ResolveTheGroupThroughItsScopeOrItsSystem) {
  ConnectedGroupBuilder builder;
  builder.member("a", "x + y = 3");
  System system;
  system.id = "T@1";
  system.system_id = "T";
  system.scope = ScopeRef{"S", "S@1"};
  // The vector keeps a copy, so the same variable can be changed and pushed again as a second
  // version of system "T".
  builder.workspace.systems.push_back(system);
  system.id = "T@2";
  system.scope = ScopeRef{"S", "S@9"};  // a group version that is not loaded
  builder.workspace.systems.push_back(system);

  const nlohmann::json scope = {{"scopeId", "S"}, {"versionId", "S@1"}};
  const nlohmann::json missing_system = {{"systemId", "T"}, {"versionId", "T@7"}};
  struct Case {
    nlohmann::json request;
    std::string answer;
  };
  // The rows follow the resolver's branches. In the third, a valid scope hides a system that
  // doesn't exist, so the answer is still "S@1". In the fourth, system "T@2" is found but leads to
  // group "S@9", which no loaded scope matches, so the error is about the group and not the
  // system. The last two are malformed, a plain text and a reference without its version id, and
  // give invalid_data instead of invalid_request.
  const Case cases[] = {
      {{{"scope", scope}}, "S@1"},
      {{{"scope", nullptr}, {"system", {{"systemId", "T"}, {"versionId", "T@1"}}}}, "S@1"},
      {{{"scope", scope}, {"system", missing_system}}, "S@1"},
      {{{"system", {{"systemId", "T"}, {"versionId", "T@2"}}}},
       "invalid_request: This algebra group version is unavailable."},
      {{{"system", missing_system}}, "invalid_request: Select an existing system version."},
      {{{"scope", nullptr}, {"system", nullptr}}, "invalid_request: Choose the exact algebra group version."},
      {nlohmann::json::object(), "invalid_request: Choose the exact algebra group version."},
      {{{"scope", {{"scopeId", "S"}, {"versionId", "S@2"}}}},
       "invalid_request: This algebra group version is unavailable."},
      {{{"scope", "S@1"}}, "invalid_data: The notebook command or stored record is invalid."},
      {{{"system", {{"systemId", "T"}}}}, "invalid_data: The notebook command or stored record is invalid."},
  };
  for (const Case& test : cases) EXPECT_EQ(resolved(builder.workspace, test.request), test.answer) << test.request;
}

TEST(ConnectedReferences, ContextAndMembersMustBelongToTheGroupVersion) {
  ConnectedGroupBuilder builder;
  builder.member("a", "x + y = 3");
  Item other_group = builder.member_item("b", "x = 1");
  // The item is added to the group but carries another scope id, which sets up the "b" case below.
  other_group.scope_id = "R";
  builder.add(other_group);
  const Scope& group = builder.group();

  auto context = find_connected_group_context(builder.workspace, group);
  ASSERT_TRUE(context);
  EXPECT_EQ((*context)->id, "S-context");
  // The context keeps its id and changes only its scope, showing that a matching version id is not
  // sufficient by itself.
  builder.context().scope_id = "R";
  EXPECT_EQ(find_connected_group_context(builder.workspace, group).error().message,
            "The group context is unavailable.");

  EXPECT_EQ((*find_connected_group_member(builder.workspace, group, ConnectedGroupBuilder::ref("a")))->id, "a@1");
  struct Case {
    ItemRef member;
    const char* message;
  };
  // "a@2" is a different version of a listed item and "c" was never added, so both stop at the
  // membership check. "b@1" passes that check and fails on its scope id "R", hence the other
  // message.
  const Case cases[] = {
      {{"a", "a@2"}, "Choose a member of this exact group version."},
      {{"c", "c@1"}, "Choose a member of this exact group version."},
      {{"b", "b@1"}, "The recorded member is unavailable."},
  };
  for (const Case& test : cases) {
    auto found = find_connected_group_member(builder.workspace, group, test.member);
    ASSERT_FALSE(found) << test.member.version_id;
    EXPECT_EQ(found.error(), invalid_request_error(test.message)) << test.member.version_id;
  }
}

TEST(ConnectedReferences, MeaningsReadOnlyInTheConnectedFamily) {
  ConnectedGroupBuilder builder;
  builder.member("f", "f(t) = 1/t");
  // The reference reaches into the builder's workspace, so no further member may be added while it
  // is in use.
  const Item& written = builder.workspace.items.front();
  auto meaning = read_connected_item_meaning(written);
  ASSERT_TRUE(meaning);
  // Writing back what was read must reproduce the stored JSON, so reading and writing agree on the
  // format.
  EXPECT_EQ(write_connected_item_meaning(*meaning), *written.meaning);
  EXPECT_TRUE(std::holds_alternative<core::item::FunctionDefinition>(*meaning));

  const nlohmann::json payload = (**written.meaning)["payload"];
  struct Case {
    std::optional<nlohmann::json> meaning;
    AppError error;
  };
  const AppError other_family = invalid_request_error("Choose a connected algebra item.");
  // Family errors and payload errors are kept apart. The rows with 2.0 and with an extra key call
  // for strict comparison: nlohmann's own equality holds 2 and 2.0 to be the same number. The last
  // two rows have the right family, so they get as far as the payload and give invalid_data,
  // whether it is malformed or absent.
  const Case cases[] = {
      {std::nullopt, invalid_request_error("Interpret this item before connecting it.")},
      {nlohmann::json{{"family", {{"id", "scalar-v1"}, {"version", 1}}}, {"payload", payload}}, other_family},
      {nlohmann::json{{"family", {{"id", "scalar-v1"}, {"version", 2.0}}}, {"payload", payload}}, other_family},
      {nlohmann::json{{"family", {{"id", "scalar-v1"}, {"version", 2}, {"extra", 0}}}, {"payload", payload}},
       other_family},
      {nlohmann::json{{"payload", payload}}, other_family},
      {nlohmann::json{{"family", connected_meaning_family()}, {"payload", {{"kind", "sum"}}}}, invalid_data_error()},
      {nlohmann::json{{"family", connected_meaning_family()}}, invalid_data_error()},
  };
  for (const Case& test : cases) {
    // Each case starts from a fresh copy of the valid item, so the meaning is the one thing that
    // differs.
    Item item = written;
    item.meaning = test.meaning;
    auto read = read_connected_item_meaning(item);
    ASSERT_FALSE(read) << (test.meaning ? test.meaning->dump() : "none");
    EXPECT_EQ(read.error(), test.error) << (test.meaning ? test.meaning->dump() : "none");
  }
}

TEST(ConnectedReferences, SmallLookupsTakeTheFirstExactMatch) {
  System first;
  first.id = "v1";
  first.system_id = "T";
  System second = first;
  // Both systems share the same pair of ids, so the address comparison below is what shows that
  // the first was returned.
  second.unknowns = {"S:x"};
  const std::vector<System> systems = {first, second};
  EXPECT_EQ(find_ref_pair(systems, SystemRef{"T", "v1"}), &systems[0]);
  EXPECT_EQ(find_ref_pair(systems, SystemRef{"T", "v2"}), nullptr);
  // The same two texts in swapped roles must not match, which would catch a lookup that mixed up
  // the stable id and the version id.
  EXPECT_EQ(find_ref_pair(systems, SystemRef{"v1", "T"}), nullptr);

  const std::vector<ScopeBinding> bindings = {{"S:p", "a"}, {"S:q", "b"}};
  EXPECT_TRUE(list_contains_name(bindings, "S:q"));
  // A mere prefix of a symbol id is no match, and neither is "a", which is the binding's other
  // member.
  EXPECT_FALSE(list_contains_name(bindings, "S:"));
  EXPECT_FALSE(list_contains_name(bindings, "a"));
}

}  // namespace
}  // namespace kelvra::app::connected_references_test
