/*
 * Pins how chosen equations and unknowns become a system version, and how references to outdated
 * versions are refused. The tests share one fixture from system_group(), in which the document
 * lists system T at T@1 while T@0 also sits in the workspace. A request starts from the builder's
 * own, gains its equations and unknowns, and passes through read_connected_group_request before
 * the build. Being current depends on the document and not on mere presence in the workspace, so
 * the last test ends by dropping the document.
 */
#include "app/foundation/connected/systems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/connected_groups.h"

namespace kelvra::app::connected_systems_test {
namespace {

using nlohmann::json;
using testing::ConnectedGroupBuilder;

// Eight equations e0..e7 in eight letters, an inequality, an expression, a
// letter with a given value and one a member defines; the system T@1 is
// current and T@0 its older version.
ConnectedGroupBuilder system_group() {
  ConnectedGroupBuilder builder;
  const std::string letters = "pqrsuvwz";
  for (std::size_t i = 0; i < letters.size(); ++i) {
    // The index picks both the letter and the right side: e0 is "p + a = 0" and e7 is "z + a = 7".
    // Each equation thus brings its own letter and shares a.
    builder.member("e" + std::to_string(i), std::string(1, letters[i]) + " + a = " + std::to_string(i));
  }
  builder.member("less", "p < 1").member("plain", "p + 1").member("d", "b := 2").bind("b", "d").given("a", 1);
  // The context gets a symbol for the eight letters and for a, b and k. The letter y is left out,
  // which the "no symbol of the context" case relies on, and k is a function so that it fails as a
  // scalar unknown.
  for (char letter : letters + "abk") {
    const std::string name(1, letter);
    builder.context().symbols.push_back(ContextSymbol{builder.symbol(name), name, letter == 'k' ? "function" : "scalar"});
  }
  // Both versions are stored with the same system id and scope, so nothing in the records
  // themselves tells the current one from the older one.
  for (const char* version : {"T@0", "T@1"}) {
    System system;
    system.id = version;
    system.system_id = "T";
    system.scope = ScopeRef{"S", "S@1"};
    builder.workspace.systems.push_back(system);
  }
  // This listing is what makes T@1 current. Without it the cases that continue T from T@1 would be
  // refused.
  builder.workspace.document->connected_systems.push_back(SystemRef{"T", "T@1"});
  return builder;
}

// Item references in request form, with "@1" added to each id: "e0" becomes item e0 at version
// e0@1.
json refs(std::initializer_list<const char*> items) {
  json list = json::array();
  for (const char* item : items) list.push_back({{"itemId", item}, {"versionId", std::string(item) + "@1"}});
  return list;
}

// Folds either outcome into one text so that a table row can hold it. A success gives the equation
// count and the unknowns' ids, each followed by a space, as in "ok 1 S:p S:q "; a failure gives
// "code: message".
std::string built(const MathDocumentState& workspace, json request) {
  auto system = build_connected_system_version(workspace, read_connected_group_request(request));
  if (!system) return system.error().code + ": " + system.error().message;
  std::string unknowns;
  for (const std::string& unknown : system->unknowns) unknowns += unknown + " ";
  return "ok " + std::to_string(system->equations.size()) + " " + unknowns;
}

TEST(ConnectedSystems, BuildAVersionFromDistinctEquationsAndFreeScalars) {
  const ConnectedGroupBuilder builder = system_group();
  const std::string size = "invalid_request: Choose one to eight equations and unknowns.";
  const std::string once = "invalid_request: Choose each equation once from this group.";
  const std::string not_free =
      "invalid_request: Unknowns must be distinct free scalars without supplied values or definitions.";
  const json eight = refs({"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7"});
  // The ninth entry repeats e0, so this list breaks two rules. The size message expected for it
  // shows that the count is checked before repeats are.
  json nine = eight;
  nine.push_back(refs({"e0"})[0]);
  struct Case {
    const char* name;
    json equations;
    json unknowns;
    std::string answer;
  };
  // Unknowns may be given by name or by symbol id, and the answer holds ids. Since "p" and "S:p"
  // name one symbol, giving both fails as not distinct, while nine unknowns with the same repeat
  // fail on their number first.
  const Case cases[] = {
      {"by name and by id", refs({"e0"}), {"p", "S:q"}, "ok 1 S:p S:q "},
      {"eight of each", eight, {"p", "q", "r", "s", "u", "v", "w", "z"}, "ok 8 S:p S:q S:r S:s S:u S:v S:w S:z "},
      {"no equation", json::array(), {"p"}, size},
      {"nine equations", nine, {"p"}, size},
      {"no unknown", refs({"e0"}), json::array(), size},
      {"nine unknowns", refs({"e0"}), {"p", "q", "r", "s", "u", "v", "w", "z", "S:p"}, size},
      {"an equation twice", refs({"e0", "e0"}), {"p"}, once},
      {"an inequality", refs({"e0", "less"}), {"p"}, once},
      {"an expression", refs({"plain"}), {"p"}, once},
      {"no member", refs({"zz"}), {"p"}, "invalid_request: Choose a member of this exact group version."},
      {"once by name, once by id", refs({"e0"}), {"p", "S:p"}, not_free},
      {"a given value", refs({"e0"}), {"a"}, not_free},
      {"a defined letter", refs({"e0"}), {"b"}, not_free},
      {"a function", refs({"e0"}), {"k"}, not_free},
      {"no symbol of the context", refs({"e0"}), {"y"}, "invalid_request: Choose a shared scalar unknown."},
      {"equations that do not read", "e0", {"p"}, "invalid_data: The notebook command or stored record is invalid."},
      {"unknowns that are not texts", refs({"e0"}), {1}, "invalid_data: The notebook command or stored record is invalid."},
  };
  for (const Case& c : cases) {
    json request = builder.request();
    request["equations"] = c.equations;
    request["unknowns"] = c.unknowns;
    EXPECT_EQ(built(builder.workspace, request), c.answer) << c.name;
  }
}

TEST(ConnectedSystems, ANewVersionStartsOrContinuesItsSystem) {
  const ConnectedGroupBuilder builder = system_group();
  json request = builder.request();
  // Equations and unknowns are given out of their natural order, so the later comparison with e1,
  // e0 would catch a build that sorts them.
  request["equations"] = refs({"e1", "e0"});
  request["unknowns"] = {"q", "p"};

  auto fresh = build_connected_system_version(builder.workspace, read_connected_group_request(request));
  ASSERT_TRUE(fresh);
  // A request that names no system starts a new one: it gets a system id of its own, a version id
  // different from that, and no parent.
  EXPECT_NE(fresh->system_id, "T");
  EXPECT_NE(fresh->id, fresh->system_id);
  EXPECT_FALSE(fresh->parent_id);
  EXPECT_EQ(fresh->notebook_id, "nb");
  EXPECT_EQ(fresh->scope, (ScopeRef{"S", "S@1"}));
  EXPECT_EQ(fresh->equations, (std::vector<ItemRef>{ConnectedGroupBuilder::ref("e1"), ConnectedGroupBuilder::ref("e0")}));
  // The build leaves the creation time empty.
  EXPECT_EQ(fresh->created_at, "");

  // Naming the current version keeps the system id T and makes T@1 the parent of the new version.
  request["system"] = {{"systemId", "T"}, {"versionId", "T@1"}};
  auto continued = build_connected_system_version(builder.workspace, read_connected_group_request(request));
  ASSERT_TRUE(continued);
  EXPECT_EQ(continued->system_id, "T");
  EXPECT_EQ(continued->parent_id, "T@1");

  // T@0 exists in the workspace, so the refusal comes from its not being the listed version and
  // not from a failed search.
  request["system"] = {{"systemId", "T"}, {"versionId", "T@0"}};
  auto older = build_connected_system_version(builder.workspace, read_connected_group_request(request));
  ASSERT_FALSE(older);
  EXPECT_EQ(older.error(), invalid_request_error("Choose the current system version."));
}

TEST(ConnectedSystems, OnlyTheCurrentVersionsPass) {
  ConnectedGroupBuilder builder = system_group();
  // The older group version is a copy of the current one under another id. It is stored but not
  // listed by the document, so its content cannot be the reason for the refusal.
  Scope older = builder.group();
  older.id = "S@0";
  builder.workspace.scopes.push_back(older);
  const AppError stale = new_app_error("stale_scope", "The group changed. Review its current version.");

  EXPECT_TRUE(require_current_connected_group(builder.workspace, read_connected_group_request(builder.request())));
  auto not_listed = require_current_connected_group(
      builder.workspace, read_connected_group_request({{"scope", {{"scopeId", "S"}, {"versionId", "S@0"}}}}));
  ASSERT_FALSE(not_listed);
  EXPECT_EQ(not_listed.error(), stale);

  EXPECT_TRUE(find_current_connected_system(builder.workspace, {{"systemId", "T"}, {"versionId", "T@1"}}));
  auto older_system = find_current_connected_system(builder.workspace, {{"systemId", "T"}, {"versionId", "T@0"}});
  ASSERT_FALSE(older_system);
  EXPECT_EQ(older_system.error(), invalid_request_error("Choose the current system version."));
  // A bare text in place of the reference object is malformed data, which has its own error, apart
  // from that of a well-formed but outdated reference.
  EXPECT_EQ(find_current_connected_system(builder.workspace, "T").error(), invalid_data_error());

  // With no document nothing is listed, so the group and the system that passed above are now
  // refused although their records are still in the workspace.
  builder.workspace.document.reset();
  EXPECT_EQ(require_current_connected_group(builder.workspace, read_connected_group_request(builder.request())).error(),
            stale);
  EXPECT_FALSE(find_current_connected_system(builder.workspace, {{"systemId", "T"}, {"versionId", "T@1"}}));
}

}  // namespace
}  // namespace kelvra::app::connected_systems_test
