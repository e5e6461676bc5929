#include "app/foundation/geometry/function_review.h"

#include "app/foundation/request_readers.h"
#include "app/json/command_arguments.h"

namespace kelvra::app {

namespace {

// The member under `key` when it is present and not null.
std::optional<nlohmann::json> present_member(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  return *found;
}

}  // namespace

FunctionSpecificationRequest read_function_specification_request(const nlohmann::json& request) {
  FunctionSpecificationRequest read;
  const nlohmann::json no_specification;
  read.name = require_text_field(no_specification, "name");
  read.argument = require_text_field(no_specification, "argument");
  if (!request.is_object()) return read;
  read.payload = request;
  read.replace_item = present_member(request, "replaceItem");
  read.measurement = present_member(request, "measurement");
  read.source_item = present_member(request, "sourceItem");
  const auto from_draft = request.find("fromDraft");
  read.from_draft = from_draft != request.end() && from_draft->is_boolean() && from_draft->get<bool>();
  const auto specification = request.find("specification");
  if (specification == request.end() || !specification->is_object()) return read;
  read.name = require_text_field(*specification, "name");
  read.argument = require_text_field(*specification, "argument");
  if (const auto pieces = specification->find("pieces"); pieces != specification->end() && pieces->is_array()) {
    read.pieces = *pieces;
  }
  if (const auto expression = specification->find("expression"); expression != specification->end()) {
    read.body = *expression;
  } else if (const auto body = specification->find("body"); body != specification->end()) {
    read.body = *body;
  }
  read.domain = specification->value("domain", nlohmann::json());
  read.codomain = specification->value("codomain", nlohmann::json());
  return read;
}

Result<ReviewedFunctionSpecification> functions_review_specification(const MathDocumentState&,
                                                                     const FunctionSpecificationRequest&,
                                                                     core::ComputationBudget&) {
  return std::unexpected(new_app_error("unavailable", "Function reviews are not built yet."));
}

Result<Measurement> read_measurement_value(const nlohmann::json& value) {
  auto measurement = wire_read_measurement_value(value);
  if (!measurement) return std::unexpected(invalid_data_error());
  return std::move(*measurement);
}

Result<const Item*> find_item_by_ref_value(const MathDocumentState& input, const nlohmann::json& value) {
  return find_document_item(input, nlohmann::json{{"item", value}});
}

}  // namespace kelvra::app
