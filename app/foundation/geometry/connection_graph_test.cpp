/*
 * Exercises build_connection_graph on documents put together with GeometryDocumentBuilder.
 * Successful graphs are compared in their written JSON form, refusals by error code and, for a
 * cycle, by the full sentence. Each graph is built under a newly started budget, so no case spends
 * another's.
 */
#include "app/foundation/geometry/connection_graph.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/testing/geometry_documents.h"
#include "core/functions/function_builders.h"
#include "core/json/codec_value.h"

namespace kelvra::app {
namespace {

using core::testing::fx_read;
using testing::free_point;
using testing::GeometryDocumentBuilder;

// The body's letter a stands for the group's symbol, as a review stores it.
core::FunctionExpr with_group_a(std::string_view text) {
  // Bindings are matched by symbol id, so the edge to item a depends on the body holding "S:a";
  // the plain letter would be looked up as a different name.
  return core::functions_substitute_symbols(fx_read(text), {{"a", core::functions_make_symbol("S:a")}});
}

TEST(ConnectionGraph, NoDocumentGivesAnEmptyGraph) {
  GeometryDocumentBuilder builder;
  // Without a document all three passes are skipped, and the answer is two empty objects, not null
  // and not an error.
  builder.state().document.reset();
  core::ComputationBudget budget = core::start_computation_budget();
  auto graph = build_connection_graph(builder.state(), budget);
  ASSERT_TRUE(graph) << graph.error().message;
  EXPECT_EQ(core::write_json_value(*graph),
            (nlohmann::json{{"edges", nlohmann::json::object()}, {"labels", nlohmann::json::object()}}));
}

TEST(ConnectionGraph, GroupsConstructionsAndFunctionsShareOneGraph) {
  GeometryDocumentBuilder builder;
  // Member b uses a, which gives the edge b → a inside the group; a has a plain value and no
  // dependencies.
  builder.group.member("a", "a := 2").bind("a", "a").member("b", "b := a + 1").bind("b", "b");
  builder.construction("C")
      .object("A", "A", core::construct::FreePoint{with_group_a("a"), fx_read("0")})
      .object("B", "B", free_point("1", "1"))
      .object("l", "line AB", core::construct::Line{"A", "B"})
      .object("k", "graph of f", core::construct::FunctionCurve{"fn"});
  // x has no binding in the group: no edge, no failure.
  core::FunctionSpec spec = testing::function_spec_of("f", "x", "x");
  // The stored body is a*x with a as the group's symbol. Only a finds a provider, so fn ends up
  // with the single edge to a.
  spec.body = with_group_a("a*x");
  builder.function("fn", "f(x) = a x", spec);
  // Loaded but not listed: adds nothing, though its members are unreadable.
  builder.construction("U").construction_version("U").members.push_back(GeometryDocumentBuilder::ref("missing"));
  // Removes the document's reference to U but leaves U in the loaded constructions, so the listing
  // test must skip it before its missing member is looked up.
  builder.state().document->constructions.pop_back();
  // Listed without objects: its group is never resolved.
  builder.construction("E").construction_version("E").scope_ref = ScopeRef{"nowhere", "nowhere@1"};

  core::ComputationBudget budget = core::start_computation_budget();
  auto graph = build_connection_graph(builder.state(), budget);
  ASSERT_TRUE(graph) << graph.error().message;
  // Order inside each list counts: l names A before B. A node without dependencies is still
  // present, with an empty array.
  const nlohmann::json expected_edges{{"A", {"a"}}, {"B", nlohmann::json::array()}, {"a", nlohmann::json::array()},
                                      {"b", {"a"}}, {"fn", {"a"}}, {"k", {"fn"}}, {"l", {"A", "B"}}};
  const nlohmann::json written = core::write_json_value(*graph);
  EXPECT_EQ(written["edges"], expected_edges);
  EXPECT_EQ(written["labels"]["l"], "line AB");
  EXPECT_EQ(written["labels"]["fn"], "f(x) = a x");
  EXPECT_EQ(written["labels"]["b"], "b := a + 1");
}

TEST(ConnectionGraph, AFunctionMeasuredOnItsOwnPointIsACycleNamedByLabels) {
  // Ids that occur in the sentence itself: "D" and "e" of "Dependency".
  GeometryDocumentBuilder builder;
  // The point D lies on function e, giving D → e. The function is added afterwards, which works
  // because the graph is built from the finished state.
  builder.construction("C").object("D", "P", core::construct::PointOnFunction{"e", fx_read("1")});
  // The graph takes only the object's item id from the measurement, giving e → D and closing the
  // circle D → e → D. With no second object there is no further edge.
  const Measurement measurement{ConstructionRef{"C", "C@1"}, GeometryDocumentBuilder::ref("D"), "y",
                                "C:parameter:t", std::nullopt};
  builder.function("e", "f(t)", testing::function_spec_of("f", "t", "t"), measurement);

  core::ComputationBudget budget = core::start_computation_budget();
  auto graph = build_connection_graph(builder.state(), budget);
  ASSERT_FALSE(graph);
  EXPECT_EQ(graph.error().code, "definition_cycle");
  // The walk starts at D and the chain repeats its first node at the end, each id shown by its
  // label: D as P, e as f(t).
  EXPECT_EQ(graph.error().message, "Dependency cycle: P → f(t) → P.");
}

TEST(ConnectionGraph, AnyOtherFailureEndsTheGraph) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas capture nothing and receive the builder
    // to spoil.
    void (*change)(GeometryDocumentBuilder&);
    const char* code;
  };
  const Case cases[] = {
      {"unreadable group member",
       [](GeometryDocumentBuilder& b) {
         Item item = b.group.member_item("m", "m");
         b.group.add(std::move(item));
       },
       "invalid_request"},
      {"object of another family",
       [](GeometryDocumentBuilder& b) {
         // The item is built apart from the construction so that its family version can be altered
         // before it is stored.
         Item item = b.object_item("A", "A", free_point("0", "0"));
         (**item.meaning)["family"]["version"] = 2;
         b.construction("C").object(std::move(item));
       },
       "invalid_request"},
      {"construction the engine refuses",
       [](GeometryDocumentBuilder& b) {
         // The empty label is what the engine refuses; the code is invalid_geometry, so its error
         // arrives without being turned into invalid_request.
         b.construction("C").object("A", "", free_point("0", "0"));
       },
       "invalid_geometry"},
      {"function without its group",
       [](GeometryDocumentBuilder& b) {
         // The body x uses no group symbol, so the failure comes from resolving the reference to
         // S@9 itself.
         Item item = b.function_item("f", "f(x) = x", testing::function_spec_of("f", "x", "x"));
         (**item.meaning)["payload"]["scopeRef"] = {{"scopeId", "S"}, {"versionId", "S@9"}};
         // The function must be listed as well as loaded; otherwise the function pass would skip
         // it and the graph would succeed.
         b.state().document->items.push_back(GeometryDocumentBuilder::ref("f"));
         b.state().items.push_back(std::move(item));
       },
       "invalid_request"},
  };
  for (const Case& c : cases) {
    // A new builder for each case keeps one spoiled document from affecting the next.
    GeometryDocumentBuilder builder;
    c.change(builder);
    core::ComputationBudget budget = core::start_computation_budget();
    auto graph = build_connection_graph(builder.state(), budget);
    ASSERT_FALSE(graph) << c.name;
    EXPECT_EQ(graph.error().code, c.code) << c.name << ": " << graph.error().message;
  }
}

}  // namespace
}  // namespace kelvra::app
