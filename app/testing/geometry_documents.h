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

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/json/geometry_json.h"
#include "app/testing/connected_groups.h"
#include "core/functions/function_spec.h"
#include "core/functions/testing/read_values.h"
#include "core/geometry/construction.h"
#include "core/wire/functions_json.h"
#include "core/wire/geometry_json.h"

namespace kelvra::app::testing {

// The family of geometry object items and that of function items, as stored.
nlohmann::json plane_geometry_family();
nlohmann::json real_function_family();

// name(argument) = body on `domain` into R, the texts read as a student
// types them.
core::FunctionSpec function_spec_of(std::string name, std::string argument, std::string_view body,
                                    std::string_view domain = "R");

// A free point at the coordinates' texts.
core::Constructor free_point(std::string_view x, std::string_view y);

class GeometryDocumentBuilder {
 public:
  explicit GeometryDocumentBuilder(std::string scope_id = "S");

  // An empty construction version `id`@1 on the group, listed in the
  // document.
  GeometryDocumentBuilder& construction(const std::string& id = "C");

  // An object item of the construction, appended to its members and to the
  // document's items. The payload is written as the review stores it.
  GeometryDocumentBuilder& object(const std::string& item_id, const std::string& label,
                                  const core::Constructor& constructor, const std::string& construction_id = "C");
  // A prepared object item version (changed from object_item), added the
  // same way.
  GeometryDocumentBuilder& object(Item item, const std::string& construction_id = "C");

  // A function item on the group, listed in the document: the payload is the
  // specification's members beside `scopeRef` and `measurement`.
  GeometryDocumentBuilder& function(const std::string& item_id, const std::string& authored_text,
                                    const core::FunctionSpec& spec,
                                    const std::optional<Measurement>& measurement = std::nullopt);

  // The item versions themselves, not added anywhere.
  Item object_item(const std::string& item_id, const std::string& label, const core::Constructor& constructor,
                   const std::string& construction_id = "C") const;
  Item function_item(const std::string& item_id, const std::string& authored_text, const core::FunctionSpec& spec,
                     const std::optional<Measurement>& measurement = std::nullopt) const;

  Construction& construction_version(const std::string& construction_id = "C");
  ScopeRef group_ref() const;
  static ItemRef ref(const std::string& item_id);

  MathDocumentState& state();

  ConnectedGroupBuilder group;

 private:
  static Item bare_item(const std::string& item_id, const std::string& authored_text);
};

}  // namespace kelvra::app::testing
