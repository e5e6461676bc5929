#include "app/foundation/geometry/operations.h"

#include "app/json/command_arguments.h"

namespace kelvra::app {

GeometryOperationRequest read_geometry_operation_request(const nlohmann::json& request) {
  GeometryOperationRequest read;
  read.payload = request;
  read.operation = require_text_field(request, "operation");
  read.object_id = require_text_field(request, "objectId");
  read.selector = require_text_field(request, "selector");
  read.first = require_text_field(request, "first");
  read.second = require_text_field(request, "second");
  if (!request.is_object()) return read;
  const auto value_of = [&](const char* key) { return request.contains(key) ? request[key] : nlohmann::json(); };
  read.function_path = request.contains("item") && !request["item"].is_null();
  read.rows = value_of("rows");
  read.input = value_of("input");
  read.level = value_of("level");
  read.window = value_of("window");
  read.onto_declared_codomain = value_of("ontoDeclaredCodomain") == nlohmann::json(true);
  if (const nlohmann::json second = value_of("secondObjectId"); second.is_string()) {
    read.second_object_id = second.get<std::string>();
  }
  if (const nlohmann::json branch = value_of("branch"); branch.is_string()) read.branch = branch.get<std::string>();
  return read;
}

Result<nlohmann::json> run_geometry_operation(const MathDocumentState&, const nlohmann::json&,
                                              core::ComputationBudget&) {
  return std::unexpected(family_unavailable_error());
}

}  // namespace kelvra::app
