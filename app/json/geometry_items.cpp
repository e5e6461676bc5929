/*
 * Recognises function and geometry object items by the family in their meaning, and reads the
 * typed parts of a function item's payload. The item tests fetch the family and hand it to the
 * value tests, which share one strict comparison. Each payload reader first turns away an item
 * without a meaning, since the payload accessor dereferences it unchecked. A codec failure becomes
 * a plain invalid_data error, so its own message is not passed on.
 */
#include "app/json/geometry_items.h"

#include <cstdint>
#include <string_view>

#include "app/identity/geometry.h"
#include "core/algebra/scalar_family.h"
#include "core/json/member.h"
#include "core/wire/functions_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

bool family_is(const json& family, std::string_view id, std::int64_t version) {
  // The object test is needed beside the size, as an array of two elements also has size 2. One
  // extra key beside a right id and version fails here.
  if (!family.is_object() || family.size() != 2) return false;
  const json* family_id = core::json_member(family, "id");
  const json* family_version = core::json_member(family, "version");
  if (family_id == nullptr || !family_id->is_string() || family_id->get_ref<const std::string&>() != id) {
    return false;
  }
  // nlohmann::json does not count a floating 3.0 as an integer, so it is refused before get could
  // convert it to 3.
  if (family_version == nullptr || !family_version->is_number_integer()) return false;
  return family_version->get<std::int64_t>() == version;
}

const json* item_family(const Item& item) {
  if (!item.meaning) return nullptr;
  return item.meaning->family();
}

const json& item_payload(const Item& item) { return core::json_member_or_null(*item.meaning, "payload"); }

AppError interpret_the_function() { return new_app_error("invalid_request", "Interpret the function."); }

}  // namespace

bool is_scalar_family_v3_value(const json& family) { return family_is(family, core::kScalarFamilyId, 3); }

bool is_plane_geometry_family_v1_value(const json& family) { return family_is(family, kPlaneGeometryFamilyId, 1); }

bool is_scalar_family_v3(const Item& item) {
  const json* family = item_family(item);
  return family != nullptr && is_scalar_family_v3_value(*family);
}

bool is_plane_geometry_family_v1(const Item& item) {
  const json* family = item_family(item);
  return family != nullptr && is_plane_geometry_family_v1_value(*family);
}

Result<core::FunctionSpec> read_function_spec(const Item& item) {
  // Passing this test also proves that the meaning is present, which item_payload below needs.
  if (!is_scalar_family_v3(item)) {
    return std::unexpected(new_app_error("invalid_request", "Choose a real function specification."));
  }
  auto spec = core::wire_read_function_spec_value(item_payload(item));
  if (!spec) return std::unexpected(invalid_data_error());
  return std::move(*spec);
}

Result<ScopeRef> read_function_scope_ref(const Item& item) {
  if (!item.meaning) return std::unexpected(interpret_the_function());
  const json* scope_ref = core::json_member(item_payload(item), "scopeRef");
  if (scope_ref == nullptr) return std::unexpected(invalid_data_error());
  auto read = core::read_json_value<ScopeRef>(*scope_ref);
  if (!read) return std::unexpected(invalid_data_error());
  return std::move(*read);
}

Result<std::optional<Measurement>> read_item_measurement(const Item& item) {
  if (!item.meaning) return std::unexpected(interpret_the_function());
  const json* measurement = core::json_member(item_payload(item), "measurement");
  // Absent and null both succeed with an empty optional; an empty object goes on to the codec and
  // fails there.
  if (measurement == nullptr || measurement->is_null()) return std::optional<Measurement>{};
  auto read = wire_read_measurement_value(*measurement);
  if (!read) return std::unexpected(invalid_data_error());
  return std::optional<Measurement>{std::move(*read)};
}

}  // namespace kelvra::app
