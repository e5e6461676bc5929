/*
 * Checks function definitions and the two function collections against small documents built in
 * memory. GeometryWorkspace assembles a construction, its objects and its functions; a test then
 * starts a fresh budget, defines an item or collects a construction's functions, and compares
 * bodies, bindings or errors. collect_measured_object_functions is exercised through measured
 * functions and not called directly. References are plain ids, so an object may be added before
 * the function it stands on.
 */
#include "app/function_items/function_definitions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/geometry_json.h"
#include "app/testing/function_bindings.h"
#include "app/testing/geometry_documents.h"
#include "core/functions/exact_eval.h"
#include "core/functions/testing/exact_values.h"
#include "core/json/codec_value.h"

namespace kelvra::app {
namespace {

using core::testing::exact_shape;
using core::testing::fx_num;
using core::testing::fx_sym;
namespace construct = core::construct;

// The builder's documents: construction "C" on group "S"; an object "P" is
// the item "P" in version "P@1"; f is f(x).
class GeometryWorkspace {
 public:
  // The construction is made first because parameters are written into it and objects are its
  // members.
  GeometryWorkspace() { document.construction(); }

  // An object of "C", standing on the function item version `function_ref`
  // when one is given.
  GeometryWorkspace& object(const std::string& id, const core::Constructor& constructor,
                            std::optional<ItemRef> function_ref = std::nullopt) {
    return object(object_item(id, constructor, std::move(function_ref)));
  }
  GeometryWorkspace& object(Item item) {
    document.object(std::move(item));
    return *this;
  }
  Item object_item(const std::string& id, const core::Constructor& constructor,
                   std::optional<ItemRef> function_ref = std::nullopt) const {
    Item item = document.object_item(id, id, constructor);
    // Written only on request: an object made without a reference has none added to its payload,
    // which is how the missing-reference case is set up.
    if (function_ref) (**item.meaning)["payload"]["functionRef"] = core::write_json_value(*function_ref);
    return item;
  }

  GeometryWorkspace& function(const std::string& id, core::FunctionExpr body,
                              std::optional<Measurement> measurement = std::nullopt) {
    return add(function_item(id, std::move(body), std::move(measurement)));
  }
  Item function_item(const std::string& id, core::FunctionExpr body,
                     std::optional<Measurement> measurement = std::nullopt) const {
    // Each function built here takes the argument x on the whole line, so tests write bodies in
    // the symbol "x".
    const core::FunctionSpec spec{"real", id, "x", std::move(body), core::domain_whole_line(),
                                  core::domain_whole_line()};
    return document.function_item(id, id, spec, measurement);
  }
  // A loaded item version, listed in the document unless `listed` is false.
  GeometryWorkspace& add(Item item, bool listed = true) {
    // The reference is taken from the item before the next line moves the item away; the other
    // order would read a moved-from item.
    if (listed) state().document->items.push_back(ItemRef{item.item_id, item.id});
    state().items.push_back(std::move(item));
    return *this;
  }

  GeometryWorkspace& parameter(const std::string& name, std::optional<core::FunctionExpr> current) {
    Construction& construction = document.construction_version();
    // The id has the same form that measurement_of uses for its parameter, so the parameter named
    // "t" is the one a measurement turns into the argument.
    const std::string id = "C:parameter:" + name;
    construction.parameters.push_back(ConstructionParameter{id, name, core::domain_whole_line()});
    construction.current_values[id] = std::move(current);
    return *this;
  }

  MathDocumentState& state() { return document.state(); }
  const Construction& construction() { return document.construction_version(); }
  // Finds by item id, not version id, and returns the first match. Take the reference after the
  // setup is finished, as add pushes into the same container.
  const Item& item(const std::string& id) {
    for (const Item& item : state().items) {
      if (item.item_id == id) return item;
    }
    ADD_FAILURE() << "no item " << id;
    // The failure is already recorded; this only gives the reference something to bind to, and it
    // needs at least one item.
    return state().items.front();
  }
  testing::ConnectedGroupBuilder& group() { return document.group; }

  testing::GeometryDocumentBuilder document;
};

// The references follow the workspace's naming, so "P" becomes version P@1 of construction version
// C@1. A test that needs a stale or foreign reference alters the result or names an object that
// was not added.
Measurement measurement_of(std::string selector, std::string object, std::optional<std::string> second = {}) {
  Measurement measurement;
  measurement.construction_ref = ConstructionRef{"C", "C@1"};
  measurement.object_ref = ItemRef{object, object + "@1"};
  measurement.selector = std::move(selector);
  measurement.parameter_id = "C:parameter:t";
  if (second) measurement.second_object_ref = ItemRef{*second, *second + "@1"};
  return measurement;
}

TEST(DefineFunctionItem, BindsTheGroupsValuesUnderNamesAndSymbolIds) {
  GeometryWorkspace workspace;
  workspace.group().symbols({"a"});
  // "a = 2" defines the bare name; the function's body names the symbol id.
  workspace.group().member("a", core::Meaning{core::item::ScalarDefinition{"a", core::make_integer(2)}});
  // The body uses the symbol id S:a while the group defines the bare name a, so it can be
  // evaluated only if the value is also bound under the id.
  const core::FunctionExpr body = core::testing::fx_add(fx_sym("x"), fx_sym("S:a"));
  workspace.function("f", body);

  core::ComputationBudget budget = core::start_computation_budget();
  auto defined = define_function_item(workspace.state(), workspace.item("f"), budget);
  ASSERT_TRUE(defined) << defined.error().message;
  EXPECT_EQ(defined->spec.body, body);  // bindings are returned, not substituted
  // The one definition a = 2 shows up twice, under the symbol id and under the bare name.
  EXPECT_EQ(testing::bindings_text(defined->bindings), "S:a=2 a=2");
}

// The first two rows pin the edge of the depth limit: 63 ids plus the item make 64, which fits,
// and 64 ids leave no room. The third row has a short path, so only the repeated id can cause its
// refusal.
TEST(DefineFunctionItem, NestingAndExpansionLimits) {
  const struct {
    const char* label;
    std::size_t path_ids;   // ids of other definitions already on the path
    bool item_on_path;      // the item itself is on the path
    bool budget_exhausted;  // every definition expansion already spent
    const char* code;       // nullptr: defined
  } cases[] = {
      {"63 definitions above still nest", 63, false, false, nullptr},
      {"64 definitions above are too deep", 64, false, false, "definition_cycle"},
      {"the item defined further up", 1, true, false, "definition_cycle"},
      {"the 1,025th expansion", 0, false, true, "computation_limit"},
  };
  for (const auto& c : cases) {
    GeometryWorkspace workspace;
    workspace.function("f", fx_sym("x"));
    DefinitionPath path;
    // These ids differ from f@1 and from each other, so they fill the path without forming a
    // cycle.
    for (std::size_t i = 0; i < c.path_ids; ++i) path.push_back("g" + std::to_string(i) + "@1");
    if (c.item_on_path) path.push_back("f@1");
    const DefinitionPath before = path;
    core::ComputationBudget budget = core::start_computation_budget();
    // The counter is set to its limit, so the very next expansion is the one too many.
    if (c.budget_exhausted) budget.definition_nodes = core::kBudgetDefinitionNodeLimit;

    auto defined = define_function_item_on_path(workspace.state(), workspace.item("f"), budget, path);
    // Holds for success and refusal alike: a definition that got in pops its id, and one refused
    // at the door never pushed it.
    EXPECT_EQ(path, before) << c.label << ": the path comes back as it went in";
    if (c.code == nullptr) {
      EXPECT_TRUE(defined) << c.label << ": " << defined.error().message;
      continue;
    }
    ASSERT_FALSE(defined) << c.label;
    EXPECT_EQ(defined.error().code, c.code) << c.label;
    if (std::string_view(c.code) == "definition_cycle") {
      EXPECT_EQ(defined.error().message, "The function measurement has a cyclic or overly deep dependency.");
    }
  }
}

// Each row gives f another measurement in otherwise the same construction, and the message tells
// which check refused it. Apart from the point P, the objects are the same in each row, including
// the two broken ones that only their own rows reach.
TEST(DefineFunctionItem, MeasuredFunctionRefusals) {
  const auto free_point = [](std::int64_t x, std::int64_t y) {
    return core::Constructor{construct::FreePoint{fx_num(x), fx_num(y)}};
  };
  const struct {
    const char* label;
    Measurement measurement;
    bool measured_point_on_f;  // P stands on f itself rather than being free
    const char* message;
  } cases[] = {
      {"measured on a point that stands on the same function", measurement_of("x", "P"), true,
       "The function measurement has a cyclic or overly deep dependency."},
      {"distance without a second point", measurement_of("distance", "P"), false, "Choose two points for distance."},
      {"an older version of a member", [] {
         // The item id still matches the member P; only the version differs, which is enough to be
         // refused.
         Measurement m = measurement_of("x", "P");
         m.object_ref.version_id = "P@0";
         return m;
       }(),
       false, "The measured object is outside its captured construction."},
      {"a second point outside the construction", measurement_of("distance", "P", "Q"), false,
       "The measured object is outside its captured construction."},
      {"a parent that is no member", measurement_of("x", "M"), false, "A measurement parent was removed."},
      {"a point on a function without its reference", measurement_of("x", "N"), false,
       "The function reference is missing."},
  };
  for (const auto& c : cases) {
    GeometryWorkspace workspace;
    workspace.parameter("t", fx_num(1));
    workspace.object("A", free_point(1, 2));
    if (c.measured_point_on_f) {
      // Defining f measures P, P stands on f, and the nested definition finds f@1 already on the
      // path.
      workspace.object("P", construct::PointOnFunction{"f", fx_sym("C:parameter:t")}, ItemRef{"f", "f@1"});
    } else {
      workspace.object("P", free_point(4, 6));
    }
    // M itself is a member and passes the first check, but its parent Z was never added, so the
    // dependency walk fails one step later.
    workspace.object("M", construct::Midpoint{"A", "Z"});
    // No function reference is passed, so the walk stops at the payload lookup and the absence of
    // a function g does not matter.
    workspace.object("N", construct::PointOnFunction{"g", fx_num(0)});
    // The declared body 0 could be defined without trouble, so a refusal has to come from the
    // measurement.
    workspace.function("f", fx_num(0), c.measurement);

    core::ComputationBudget budget = core::start_computation_budget();
    auto defined = define_function_item(workspace.state(), workspace.item("f"), budget);
    ASSERT_FALSE(defined) << c.label;
    EXPECT_EQ(defined.error().message, c.message) << c.label;
  }
}

// With A = (1, 2) and P = (4, t), the measured body is sqrt((1 - 4)^2 + (2 - x)^2). At x = 6 that
// is sqrt(9 + 16) = 5.
TEST(DefineFunctionItem, DistanceOfAMovingPointInTheFunctionsArgument) {
  GeometryWorkspace workspace;
  // The current value 100 is far from the 6 used below, so a body that kept it would give a
  // different distance.
  workspace.parameter("t", fx_num(100));
  workspace.object("A", construct::FreePoint{fx_num(1), fx_num(2)});
  workspace.object("P", construct::FreePoint{fx_num(4), fx_sym("C:parameter:t")});
  workspace.function("f", fx_num(0), measurement_of("distance", "A", "P"));

  core::ComputationBudget budget = core::start_computation_budget();
  auto defined = define_function_item(workspace.state(), workspace.item("f"), budget);
  ASSERT_TRUE(defined) << defined.error().message;
  EXPECT_FALSE(defined->bindings.contains("C:parameter:t")) << "the measured parameter became the argument";
  // The symbol must be gone from the body as well as from the bindings, or evaluation would meet a
  // name without a value.
  EXPECT_FALSE(core::functions_free_symbols(defined->spec.body).contains("C:parameter:t"));
  // The construction's and group's bindings are kept and only the argument is added, as a caller
  // evaluating the function would do.
  core::FunctionBindings at_six = defined->bindings;
  at_six.emplace("x", fx_num(6));
  auto value = core::functions_evaluate_exact(defined->spec.body, at_six, budget);
  ASSERT_TRUE(value) << value.error().message;
  EXPECT_EQ(exact_shape(*value), "5");
}

// Of four members only G yields a function: H refers to one with a diagnostic, K to a version the
// document does not list, and F to none.
TEST(ConstructionFunctions, DefinableListedFunctionsOnly) {
  GeometryWorkspace workspace;
  workspace.group().given("a", 3);
  workspace.function("g", core::testing::fx_add(fx_sym("x"), fx_sym("S:a")));
  Item undefinable = workspace.function_item("h", fx_sym("x"));
  undefinable.interpretation_diagnostic = invalid_request_error("Interpret the function.");
  workspace.add(std::move(undefinable));
  Item unlisted = workspace.function_item("k", fx_sym("x"));
  // The reference of K below names this same version, so the item can be found and only the
  // listing rule keeps it out.
  unlisted.id = "k@2";
  workspace.add(std::move(unlisted), false);
  workspace.object("G", construct::PointOnFunction{"g", fx_num(0)}, ItemRef{"g", "g@1"});
  // Curves are used here as well as a point, since this collection follows the reference of either
  // kind of object.
  workspace.object("H", construct::FunctionCurve{"h"}, ItemRef{"h", "h@1"});
  workspace.object("K", construct::FunctionCurve{"k"}, ItemRef{"k", "k@2"});
  workspace.object("F", construct::FreePoint{fx_num(0), fx_num(0)});
  MathDocumentState state = workspace.state();

  core::ComputationBudget budget = core::start_computation_budget();
  auto functions = collect_construction_functions(state, state.constructions.front(), budget);
  ASSERT_TRUE(functions) << functions.error().message;
  // Dropping h and k is no error: the call succeeds and returns just g.
  ASSERT_EQ(functions->size(), 1u);
  // Its bindings are put into its body.
  EXPECT_EQ(exact_shape(functions->at("g").body), exact_shape(core::testing::fx_add(fx_sym("x"), fx_num(3))));

  // Once the construction is no longer current, k@2 counts.
  state.document->constructions.clear();
  // The same construction is passed again, but the document no longer lists it, so the listing
  // rule for functions does not apply.
  auto past = collect_construction_functions(state, state.constructions.front(), budget);
  ASSERT_TRUE(past) << past.error().message;
  EXPECT_TRUE(past->contains("k"));

  // Running out of budget is no function left out but the collection's end.
  core::ComputationBudget spent = core::start_computation_budget();
  // The first expansion already fails, at G's function g, which would otherwise be definable.
  spent.definition_nodes = core::kBudgetDefinitionNodeLimit;
  EXPECT_EQ(collect_construction_functions(state, state.constructions.front(), spent).error().code,
            "computation_limit");
}

TEST(ConstructionFunctions, AMalformedFunctionReferenceIsInvalidData) {
  GeometryWorkspace workspace;
  // Built without a reference so that the next line can put in one whose itemId is a number
  // instead of a string.
  Item curve = workspace.object_item("G", construct::FunctionCurve{"g"});
  (**curve.meaning)["payload"]["functionRef"] = {{"itemId", 3}};
  workspace.object(std::move(curve));
  core::ComputationBudget budget = core::start_computation_budget();
  // No function g exists, yet the error is the one for unreadable data: the reference is decoded
  // before any item is looked up. The whole error is compared, not just its code.
  EXPECT_EQ(collect_construction_functions(workspace.state(), workspace.construction(), budget).error(),
            invalid_data_error());
}

}  // namespace
}  // namespace kelvra::app
