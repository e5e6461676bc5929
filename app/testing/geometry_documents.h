#pragma once

// Test support: a math document with one connected algebra group (the
// ConnectedGroupBuilder's "S"), its constructions and function items, as the
// geometry workspace stores them. A construction "C" has the version "C@1"
// on the group's version and is listed in the document; an object "A" of it
// is the item "A" in its version "A@1" with the scopeId "C", listed in the
// construction's members and the document's items; a function item "f" is
// the item "f" in its version "f@1" on the group. Tests change `state()`
// directly for whatever the builder does not say.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/geometry_json.h"
#include "app/store/math_document_state.h"
#include "app/testing/connected_groups.h"
#include "core/functions/function_spec.h"
#include "core/functions/testing/read_values.h"
#include "core/geometry/construction.h"
#include "core/wire/function_spec_json.h"
#include "core/wire/geometry_json.h"

namespace kelvra::app::testing {

// The family of geometry object items and that of function items, as stored.
inline nlohmann::json plane_geometry_family() { return {{"id", "plane-geometry-v1"}, {"version", 1}}; }
inline nlohmann::json real_function_family() { return {{"id", "scalar-v1"}, {"version", 3}}; }

// name(argument) = body on `domain` into R, the texts read as a student
// types them.
inline core::FunctionSpec function_spec_of(std::string name, std::string argument, std::string_view body,
                                           std::string_view domain = "R") {
  return core::FunctionSpec{"real", std::move(name), std::move(argument), core::testing::fx_read(body),
                            core::testing::fx_read_domain(domain), core::testing::fx_read_domain("R")};
}

// A free point at the coordinates' texts.
inline core::Constructor free_point(std::string_view x, std::string_view y) {
  return core::construct::FreePoint{core::testing::fx_read(x), core::testing::fx_read(y)};
}

class GeometryDocumentBuilder {
 public:
  explicit GeometryDocumentBuilder(std::string scope_id = "S") : group(std::move(scope_id)) {}

  // An empty construction version `id`@1 on the group, listed in the
  // document.
  GeometryDocumentBuilder& construction(const std::string& id = "C") {
    Construction construction;
    construction.id = id + "@1";
    construction.construction_id = id;
    construction.notebook_id = "nb";
    construction.title = "Construction " + id;
    construction.scope_ref = group_ref();
    state().constructions.push_back(std::move(construction));
    state().document->constructions.push_back(ConstructionRef{id, id + "@1"});
    return *this;
  }

  // An object item of the construction, appended to its members and to the
  // document's items. The payload is written as the review stores it.
  GeometryDocumentBuilder& object(const std::string& item_id, const std::string& label,
                                  const core::Constructor& constructor, const std::string& construction_id = "C") {
    return object(object_item(item_id, label, constructor, construction_id), construction_id);
  }
  // A prepared object item version (changed from object_item), added the
  // same way.
  GeometryDocumentBuilder& object(Item item, const std::string& construction_id = "C") {
    const ItemRef reference{item.item_id, item.id};
    construction_version(construction_id).members.push_back(reference);
    state().document->items.push_back(reference);
    state().items.push_back(std::move(item));
    return *this;
  }

  // A function item on the group, listed in the document: the payload is the
  // specification's members beside `scopeRef` and `measurement`.
  GeometryDocumentBuilder& function(const std::string& item_id, const std::string& authored_text,
                                    const core::FunctionSpec& spec,
                                    const std::optional<Measurement>& measurement = std::nullopt) {
    Item item = function_item(item_id, authored_text, spec, measurement);
    state().document->items.push_back(ItemRef{item.item_id, item.id});
    state().items.push_back(std::move(item));
    return *this;
  }

  // The item versions themselves, not added anywhere.
  Item object_item(const std::string& item_id, const std::string& label, const core::Constructor& constructor,
                   const std::string& construction_id = "C") const {
    Item item = bare_item(item_id, label);
    item.scope_id = construction_id;
    item.meaning = nlohmann::json{{"family", plane_geometry_family()},
                                  {"payload",
                                   {{"constructionId", construction_id},
                                    {"constructor", core::wire_write_geometry_constructor_value(constructor)},
                                    {"functionRef", nullptr},
                                    {"kind", "geometryObject"},
                                    {"label", label}}}};
    return item;
  }
  Item function_item(const std::string& item_id, const std::string& authored_text, const core::FunctionSpec& spec,
                     const std::optional<Measurement>& measurement = std::nullopt) const {
    Item item = bare_item(item_id, authored_text);
    item.scope_id = group_ref().scope_id;
    nlohmann::json payload = core::wire_write_function_spec_value(spec);
    payload["scopeRef"] = {{"scopeId", group_ref().scope_id}, {"versionId", group_ref().version_id}};
    payload["measurement"] = measurement ? wire_write_measurement_value(*measurement) : nlohmann::json(nullptr);
    item.meaning = nlohmann::json{{"family", real_function_family()}, {"payload", std::move(payload)}};
    return item;
  }

  Construction& construction_version(const std::string& construction_id = "C") {
    for (Construction& construction : state().constructions) {
      if (construction.construction_id == construction_id) return construction;
    }
    ADD_FAILURE() << "no construction " << construction_id;
    return state().constructions.front();
  }
  ScopeRef group_ref() const {
    const Scope& scope = group.workspace.scopes.front();
    return ScopeRef{scope.scope_id, scope.id};
  }
  static ItemRef ref(const std::string& item_id) { return ItemRef{item_id, item_id + "@1"}; }

  MathDocumentState& state() { return group.workspace; }

  ConnectedGroupBuilder group;

 private:
  static Item bare_item(const std::string& item_id, const std::string& authored_text) {
    Item item;
    item.id = item_id + "@1";
    item.notebook_id = "nb";
    item.item_id = item_id;
    item.authored_text = authored_text;
    return item;
  }
};

}  // namespace kelvra::app::testing
