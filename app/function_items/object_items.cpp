/*
 * Rebuilds a construction's geometry objects from the stored items its members name, and reduces
 * measured values to their nominal ones. Reading goes member by member through the document's
 * items and stops at the first failure, so a caller never gets a partial list. The nominal
 * functions work on copies and leave the caller's values as they were.
 */
#include "app/function_items/object_items.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "app/exact_inputs/value_expressions.h"
#include "app/foundation/request_readers.h"
#include "app/json/geometry_items.h"
#include "core/json/member_lookups.h"
#include "core/wire/geometry_json.h"

namespace kelvra::app {

Result<core::GeometryObject> read_construction_member_object(const MathDocumentState& state,
                                                             const Construction& construction,
                                                             const ItemRef& member) {
  auto found = find_document_item(state, item_naming_of(member));
  if (!found) return std::unexpected(std::move(found.error()));
  const Item& item = **found;
  // An object item belongs to its construction: its scope is the
  // construction's id, not the group's.
  if (!is_plane_geometry_family_v1(item) || item.scope_id != construction.construction_id) {
    return std::unexpected(invalid_request_error("The construction contains an invalid member."));
  }
  // The family check above has already refused an item without a meaning, so the dereference here
  // relies on that order.
  const nlohmann::json& payload = core::json_member_or_null(*item.meaning, "payload");
  const std::string* label = core::json_text_member(payload, "label");
  const nlohmann::json& stored = core::json_member_or_null(payload, "constructor");
  // Nesting is checked before the constructor is read, so data nested too deeply is refused with
  // this check's own error.
  if (auto nested = require_json_nesting_limit(stored); !nested) return std::unexpected(nested.error());
  auto constructor = core::wire_read_geometry_constructor_value(stored);
  // The reader's own error is dropped here and the general invalid_data error takes its place.
  if (!constructor) return std::unexpected(invalid_data_error());
  return core::GeometryObject{item.item_id,
                              label != nullptr ? *label : item.authored_text,
                              std::move(*constructor)};
}

Result<std::vector<core::GeometryObject>> geometry_members_from_items(const MathDocumentState& state,
                                                                      const Construction& construction) {
  std::vector<core::GeometryObject> objects;
  objects.reserve(construction.members.size());
  for (const ItemRef& member : construction.members) {
    auto object = read_construction_member_object(state, construction, member);
    if (!object) return std::unexpected(std::move(object.error()));
    objects.push_back(std::move(*object));
  }
  return objects;
}

const Construction* find_member_owner(const std::vector<Construction>& constructions, const Item& item) {
  for (const Construction& construction : constructions) {
    for (const ItemRef& member : construction.members) {
      // Both ids are compared, so a construction holding A@1 is not reported as the owner of A@2.
      // The result points into the given vector.
      if (member.item_id == item.item_id && member.version_id == item.id) return &construction;
    }
  }
  return nullptr;
}

std::vector<core::GeometryObject> geometry_normalise_member_expressions(std::vector<core::GeometryObject> objects) {
  // For example, approx(3/2, 1/10) becomes 3/2.
  auto nominal = [](core::FunctionExpr& expression) { expression = core::functions_expr_from_expr(expression); };
  for (core::GeometryObject& object : objects) {
    // The constructor is visited by mutable reference, so the changes land in the object itself. A
    // kind without a branch, such as Segment, passes through unchanged, and the compiler does not
    // report it. A new kind that carries an expression therefore needs its own branch here.
    std::visit(
        [&](auto& constructor) {
          using namespace core::construct;
          using Kind = std::decay_t<decltype(constructor)>;
          if constexpr (std::is_same_v<Kind, FreePoint>) {
            nominal(constructor.x);
            nominal(constructor.y);
          } else if constexpr (std::is_same_v<Kind, Circle>) {
            nominal(constructor.radius);
          } else if constexpr (std::is_same_v<Kind, PointOnCircle> || std::is_same_v<Kind, Rotation>) {
            nominal(constructor.angle);
          } else if constexpr (std::is_same_v<Kind, PointOnFunction>) {
            nominal(constructor.input);
          } else if constexpr (std::is_same_v<Kind, Dilation>) {
            nominal(constructor.factor);
          }
        },
        static_cast<core::ConstructorVariant&>(object.constructor));
  }
  return objects;
}

core::FunctionBindings nominal_copies(const core::FunctionBindings& values) {
  core::FunctionBindings copies;
  for (const auto& [name, value] : values) copies.emplace(name, core::functions_expr_from_expr(value));
  return copies;
}

DeclaredFunctions nominal_copies(const DeclaredFunctions& functions) {
  DeclaredFunctions copies = functions;
  // Only the body is replaced; the rest of each specification comes from the map copy above.
  for (auto& [item_id, spec] : copies) spec.body = core::functions_expr_from_expr(spec.body);
  return copies;
}

std::vector<core::GeometryObject> nominal_copies(const std::vector<core::GeometryObject>& objects) {
  // Passing the const reference to a by-value parameter makes the copy that is then changed.
  return geometry_normalise_member_expressions(objects);
}

}  // namespace kelvra::app
