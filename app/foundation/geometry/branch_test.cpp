#include "app/foundation/geometry/branch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "app/foundation/geometry/commands.h"
#include "app/testing/geometry_documents.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/testing/exact_values.h"

namespace kelvra::app::geometry_branch_test {
namespace {

using core::testing::fx_mul;
using core::testing::fx_sym;
using nlohmann::json;
namespace construct = core::construct;

ItemRef ref_of(const Item& item) { return ItemRef{item.item_id, item.id}; }

// Group "S" (the scalar a, defined by its member "def") and construction
// "C" on it with the parameter k (current value 1): A(k, 0), B(1, a), the
// circle c about A of radius 2 and the curve G of f(x) = a·x; m measures
// A's x as k varies.
// `curve_function`: the item the curve's functionRef names. Every item
// stands in the group's context, as a reviewed one does.
testing::GeometryDocumentBuilder branched_world(const std::string& curve_function = "f") {
  testing::GeometryDocumentBuilder builder;
  builder.group.symbols({"a"}).member("def", "a := 2");
  const auto in_context = [](Item item) {
    item.context_version_id = "S-context";
    return item;
  };
  // The body names the group's symbol by id, as a reviewed function does.
  Item f = in_context(builder.function_item("f", "f", testing::function_spec_of("f", "f:argument:x", "0")));
  (**f.meaning)["payload"]["body"] =
      core::wire_write_function_expr_value(fx_mul(fx_sym("S:a"), fx_sym("f:argument:x")));
  builder.state().document->items.push_back(ref_of(f));
  builder.state().items.push_back(std::move(f));
  builder.construction("C")
      .object(in_context(
          builder.object_item("A", "A", construct::FreePoint{fx_sym("C:parameter:k"), core::testing::fx_num(0)})))
      .object(in_context(
          builder.object_item("B", "B", construct::FreePoint{core::testing::fx_num(1), fx_sym("S:a")})))
      .object(in_context(builder.object_item("c", "c", construct::Circle{"A", core::testing::fx_num(2)})));
  Item curve = in_context(builder.object_item("G", "G", construct::FunctionCurve{"f"}));
  (**curve.meaning)["payload"]["functionRef"] = {{"itemId", curve_function}, {"versionId", curve_function + "@1"}};
  builder.object(std::move(curve));
  Construction& construction = builder.construction_version("C");
  construction.parameters.push_back(ConstructionParameter{"C:parameter:k", "k", core::testing::fx_read_domain("R")});
  construction.current_values["C:parameter:k"] = core::testing::fx_num(1);
  Measurement measurement;
  measurement.construction_ref = ConstructionRef{"C", "C@1"};
  measurement.object_ref = ItemRef{"A", "A@1"};
  measurement.selector = "x";
  measurement.parameter_id = "C:parameter:k";
  Item m = in_context(builder.function_item("m", "m", testing::function_spec_of("m", "m:argument:k", "0"), measurement));
  builder.state().document->items.push_back(ref_of(m));
  builder.state().items.push_back(std::move(m));
  return builder;
}

json branch_request(json extra = json::object()) {
  json request = {{"baseDocumentId", "document-1"},
                  {"constructionRef", {{"constructionId", "C"}, {"versionId", "C@1"}}}};
  request.update(extra);
  return request;
}

Result<DocumentEdit> branch(const MathDocumentState& state, const json& request) {
  core::ComputationBudget budget = core::start_computation_budget();
  return branch_construction(state, read_geometry_item_request(request), budget);
}

// The copy of the source item version, found by its `branchOf`.
const Item& copy_of(const DocumentEdit& edit, const std::string& item_id) {
  for (const Item& item : edit.items) {
    const json& payload = item.meaning ? (*item.meaning)->value("payload", json()) : json();
    if (payload.is_object() && payload.value("branchOf", json()) == json{{"itemId", item_id}, {"versionId", item_id + "@1"}}) {
      return item;
    }
  }
  ADD_FAILURE() << "no copy of " << item_id;
  return edit.items.front();
}

// The branch copies the group, the construction and every function and
// object item with fresh identities, and every reference among the copies
// names a copy: the parameter, the group's symbol, the defining function,
// the measured construction and object. The sources stay in the document.
TEST(BranchConstruction, CopiesTheWholeWebWithFreshIdentities) {
  testing::GeometryDocumentBuilder builder = branched_world();
  auto edit = branch(builder.state(), branch_request({{"title", "Mine"}}));
  ASSERT_TRUE(edit) << edit.error().code << " " << edit.error().message;

  ASSERT_EQ(edit->scopes.size(), 1u);
  const Scope& group = edit->scopes.front();
  EXPECT_NE(group.scope_id, "S");
  EXPECT_EQ(group.title, "Group S · branch");
  ASSERT_EQ(edit->contexts.size(), 1u);
  const std::string a = edit->contexts.front().symbols.at(0).id;
  EXPECT_NE(a, "S:a");

  ASSERT_EQ(edit->constructions.size(), 1u);
  const Construction& copy = edit->constructions.front();
  EXPECT_NE(copy.construction_id, "C");
  EXPECT_NE(copy.id, "C@1");
  EXPECT_FALSE(copy.parent_version_id);
  EXPECT_EQ(copy.branch_of, (ConstructionRef{"C", "C@1"}));
  EXPECT_EQ(copy.title, "Mine");
  EXPECT_EQ(copy.scope_ref, (ScopeRef{group.scope_id, group.id}));
  const std::string k = copy.construction_id + ":parameter:k";
  ASSERT_EQ(copy.parameters.size(), 1u);
  EXPECT_EQ(copy.parameters.front().id, k);
  ASSERT_EQ(copy.current_values.size(), 1u);
  EXPECT_EQ(copy.current_values.at(k), core::testing::fx_num(1));

  const Item& f = copy_of(*edit, "f");
  const Item& m = copy_of(*edit, "m");
  const Item& A = copy_of(*edit, "A");
  const Item& B = copy_of(*edit, "B");
  const Item& c = copy_of(*edit, "c");
  const Item& G = copy_of(*edit, "G");
  EXPECT_EQ(copy.members, (std::vector<ItemRef>{ref_of(A), ref_of(B), ref_of(c), ref_of(G)}));
  std::set<std::string> ids;
  for (const Item* item : {&f, &m, &A, &B, &c, &G}) {
    EXPECT_FALSE(item->parent_version_id);
    ids.insert(item->item_id);
    ids.insert(item->id);
  }
  EXPECT_EQ(ids.size(), 12u);

  // The function on the branched group's symbol and its own argument.
  const json& function = (*f.meaning)->at("payload");
  const std::string argument = f.item_id + ":argument:x";
  EXPECT_EQ(function["argument"], argument);
  EXPECT_EQ(function["body"], core::wire_write_function_expr_value(fx_mul(fx_sym(a), fx_sym(argument))));
  EXPECT_EQ(function["scopeRef"], (json{{"scopeId", group.scope_id}, {"versionId", group.id}}));
  EXPECT_TRUE(function["measurement"].is_null());
  EXPECT_EQ(f.scope_id, group.scope_id);
  EXPECT_EQ(f.context_version_id, group.context_version_id);

  // The measured function measures the copied object on the copied
  // construction as the copied parameter varies.
  const json& measurement = (*m.meaning)->at("payload").at("measurement");
  EXPECT_EQ(measurement["constructionRef"], (json{{"constructionId", copy.construction_id}, {"versionId", copy.id}}));
  EXPECT_EQ(measurement["objectRef"], (json{{"itemId", A.item_id}, {"versionId", A.id}}));
  EXPECT_EQ(measurement["parameterId"], k);

  // The objects stand in the copy, on its parameter, symbols and function.
  const json& point = (*A.meaning)->at("payload");
  EXPECT_EQ(point["constructionId"], copy.construction_id);
  EXPECT_EQ(point["constructor"]["x"], core::wire_write_function_expr_value(fx_sym(k)));
  EXPECT_EQ((*B.meaning)->at("payload").at("constructor").at("y"), core::wire_write_function_expr_value(fx_sym(a)));
  EXPECT_EQ((*c.meaning)->at("payload").at("constructor").at("centre"), A.item_id);
  const json& curve = (*G.meaning)->at("payload");
  EXPECT_EQ(curve["constructor"]["function"], f.item_id);
  EXPECT_EQ(curve["functionRef"], (json{{"itemId", f.item_id}, {"versionId", f.id}}));
  EXPECT_EQ(A.scope_id, copy.construction_id);
  EXPECT_EQ(A.context_version_id, group.context_version_id);

  // The next document keeps the sources and lists the copies beside them,
  // and the workspace selects the copy's first object.
  ASSERT_TRUE(edit->document);
  const Document& document = *edit->document;
  EXPECT_EQ(document.parent_id, "document-1");
  EXPECT_NE(document.id, "document-1");
  EXPECT_EQ(document.constructions,
            (std::vector<ConstructionRef>{{"C", "C@1"}, {copy.construction_id, copy.id}}));
  for (const Item& item : builder.state().items) {
    EXPECT_TRUE(std::ranges::count(document.items, ref_of(item)) == 1) << item.item_id;
  }
  for (const Item& item : edit->items) EXPECT_TRUE(std::ranges::count(document.items, ref_of(item)) == 1);
  EXPECT_EQ(edit->geometry_selection, (json{{"constructionId", copy.construction_id}, {"objectId", A.item_id}}));

  // A second branch, as the notebook command, is another independent copy
  // whose links settle and whose document's graph builds.
  auto again = apply_geometry_command_with_budget("branch_geometry_construction",
                                                  json{{"payload", branch_request({{"title", 5}})}}, builder.state());
  ASSERT_TRUE(again) << again.error().code << " " << again.error().message;
  ASSERT_EQ(again->constructions.size(), 1u);
  EXPECT_NE(again->constructions.front().construction_id, copy.construction_id);
  EXPECT_EQ(again->constructions.front().title, "Construction branch");
}

// Only the document's current version of a construction branches, and the
// copies must fit beside their sources: eight constructions and eight
// groups in all.
TEST(BranchConstruction, RefusesAnOldVersionAndABranchBeyondEightAndEight) {
  struct Case {
    const char* label;
    std::size_t other_constructions;  // listed in the document beside C
    std::size_t other_groups;         // listed in the document beside S
    json request;
    const char* message;  // nullptr: branched
  };
  const char* kLimit = "The branch must fit within eight constructions and eight groups.";
  const Case cases[] = {
      {"an older version", 0, 0, branch_request({{"constructionRef", {{"constructionId", "C"}, {"versionId", "C@0"}}}}),
       "Branch the current construction."},
      {"seven constructions and the copy", 6, 0, branch_request(), nullptr},
      {"eight constructions and the copy", 7, 0, branch_request(), kLimit},
      {"seven groups and the copy", 0, 6, branch_request(), nullptr},
      {"eight groups and the copy", 0, 7, branch_request(), kLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::GeometryDocumentBuilder builder = branched_world();
    MathDocumentState& state = builder.state();
    Construction older = builder.construction_version("C");
    older.id = "C@0";
    state.constructions.push_back(older);
    for (std::size_t i = 0; i < c.other_constructions; ++i) {
      state.document->constructions.push_back(ConstructionRef{"other" + std::to_string(i), "o@1"});
    }
    for (std::size_t i = 0; i < c.other_groups; ++i) {
      state.document->connected_scopes.push_back(ScopeRef{"group" + std::to_string(i), "g@1"});
    }
    auto edit = branch(state, c.request);
    if (c.message == nullptr) {
      EXPECT_TRUE(edit) << edit.error().message;
      continue;
    }
    ASSERT_FALSE(edit);
    EXPECT_EQ(edit.error().code, "invalid_request");
    EXPECT_EQ(edit.error().message, c.message);
  }

  testing::GeometryDocumentBuilder builder = branched_world();
  builder.state().document.reset();
  auto edit = branch(builder.state(), branch_request());
  ASSERT_FALSE(edit);
  EXPECT_EQ(edit.error().message, "Open a document.");
}

// A curve standing on an item the branch cannot copy would tie the branch
// to its source: the whole branch is refused.
TEST(BranchConstruction, RefusesACurveOnAFunctionOutsideTheBranch) {
  testing::GeometryDocumentBuilder builder = branched_world("def");
  auto edit = branch(builder.state(), branch_request());
  ASSERT_FALSE(edit);
  EXPECT_EQ(edit.error().message, "The defining function must belong to this branch closure.");
}

}  // namespace
}  // namespace kelvra::app::geometry_branch_test
