#include "app/testing/geometry_documents.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

nlohmann::json plane_geometry_family() { return {{"id", "plane-geometry-v1"}, {"version", 1}}; }

nlohmann::json real_function_family() { return {{"id", "scalar-v1"}, {"version", 3}}; }

core::FunctionSpec function_spec_of(std::string name, std::string argument, std::string_view body,
                                    std::string_view domain) {
  return core::FunctionSpec{"real", std::move(name), std::move(argument), core::testing::fx_read(body),
                            core::testing::fx_read_domain(domain), core::testing::fx_read_domain("R")};
}

core::Constructor free_point(std::string_view x, std::string_view y) {
  return core::construct::FreePoint{core::testing::fx_read(x), core::testing::fx_read(y)};
}

GeometryDocumentBuilder::GeometryDocumentBuilder(std::string scope_id) : group(std::move(scope_id)) {}

GeometryDocumentBuilder& GeometryDocumentBuilder::construction(const std::string& id) {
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

GeometryDocumentBuilder& GeometryDocumentBuilder::object(const std::string& item_id, const std::string& label,
                                                         const core::Constructor& constructor,
                                                         const std::string& construction_id) {
  return object(object_item(item_id, label, constructor, construction_id), construction_id);
}

GeometryDocumentBuilder& GeometryDocumentBuilder::object(Item item, const std::string& construction_id) {
  const ItemRef reference{item.item_id, item.id};
  construction_version(construction_id).members.push_back(reference);
  state().document->items.push_back(reference);
  state().items.push_back(std::move(item));
  return *this;
}

GeometryDocumentBuilder& GeometryDocumentBuilder::function(const std::string& item_id, const std::string& authored_text,
                                                           const core::FunctionSpec& spec,
                                                           const std::optional<Measurement>& measurement) {
  Item item = function_item(item_id, authored_text, spec, measurement);
  state().document->items.push_back(ItemRef{item.item_id, item.id});
  state().items.push_back(std::move(item));
  return *this;
}

Item GeometryDocumentBuilder::object_item(const std::string& item_id, const std::string& label,
                                          const core::Constructor& constructor,
                                          const std::string& construction_id) const {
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

Item GeometryDocumentBuilder::function_item(const std::string& item_id, const std::string& authored_text,
                                            const core::FunctionSpec& spec,
                                            const std::optional<Measurement>& measurement) const {
  Item item = bare_item(item_id, authored_text);
  item.scope_id = group_ref().scope_id;
  nlohmann::json payload = core::wire_write_function_spec_value(spec);
  payload["scopeRef"] = {{"scopeId", group_ref().scope_id}, {"versionId", group_ref().version_id}};
  payload["measurement"] = measurement ? wire_write_measurement_value(*measurement) : nlohmann::json(nullptr);
  item.meaning = nlohmann::json{{"family", real_function_family()}, {"payload", std::move(payload)}};
  return item;
}

Construction& GeometryDocumentBuilder::construction_version(const std::string& construction_id) {
  for (Construction& construction : state().constructions) {
    if (construction.construction_id == construction_id) return construction;
  }
  ADD_FAILURE() << "no construction " << construction_id;
  return state().constructions.front();
}

ScopeRef GeometryDocumentBuilder::group_ref() const {
  const Scope& scope = group.workspace.scopes.front();
  return ScopeRef{scope.scope_id, scope.id};
}

ItemRef GeometryDocumentBuilder::ref(const std::string& item_id) { return ItemRef{item_id, item_id + "@1"}; }

MathDocumentState& GeometryDocumentBuilder::state() { return group.workspace; }

Item GeometryDocumentBuilder::bare_item(const std::string& item_id, const std::string& authored_text) {
  Item item;
  item.id = item_id + "@1";
  item.notebook_id = "nb";
  item.item_id = item_id;
  item.authored_text = authored_text;
  return item;
}

}  // namespace kelvra::app::testing
