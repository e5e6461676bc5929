/*
 * Turns the values chosen for a guided case into a document command and tries that command on
 * captured inputs. guided_case_command picks the command and builds its payload from the kind of
 * change; bind_guided_case applies it to records held in memory, points the captured request at
 * what changed, and resolves the target again. The order matters: a request resolved before it was
 * pointed at the change would still name the versions from before the edit.
 */
#include "app/foundation/geometry/guided_cases.h"

#include <utility>

#include "app/foundation/geometry/captured_inputs.h"
#include "app/foundation/geometry/captured_review_input.h"
#include "app/foundation/geometry/commands.h"
#include "app/foundation/geometry/overlay.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/json/command_arguments.h"
#include "app/json/document_command.h"
#include "app/json/geometry_items.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/wire/functions_json.h"

namespace kelvra::app {

namespace {

using json = nlohmann::json;

// The id of the document the command is prepared against, null without one.
json base_document_id(const MathDocumentState& input) {
  return input.document ? json(input.document->id) : json(nullptr);
}

// The construction whose inputs an inputs case changes: the captured one,
// else the one the captured function is measured from.
Result<json> input_case_construction(const MathDocumentState& input, const GeometryItemRequest& request) {
  const json& named = json_given_or_null(request.construction_ref);
  if (!named.is_null()) {
    // Reading the reference and writing it back makes sure it has the right shape before it goes
    // into a command.
    auto read = core::read_json_value<ConstructionRef>(named);
    if (!read) return std::unexpected(invalid_data_error());
    return core::write_json_value(*read);
  }
  // Without a named construction the captured item has to lead to one through its measurement. A
  // function with a body of its own has no construction inputs to change, so it is refused below.
  auto item = find_document_item(input, item_naming_of(json_given_or_null(request.item)));
  if (!item) return std::unexpected(std::move(item.error()));
  auto measurement = read_item_measurement(**item);
  if (!measurement) return std::unexpected(std::move(measurement.error()));
  if (!*measurement) return std::unexpected(invalid_request_error("Input cases need a linked construction."));
  return core::write_json_value((*measurement)->construction_ref);
}

// The function's recorded specification with the case's domain, as an
// accepting payload for the same item.
Result<json> domain_case_payload(const MathDocumentState& input, const GeometryItemRequest& request, const json& domain,
                                 bool mapping_confirmed) {
  auto item = find_document_item(input, item_naming_of(json_given_or_null(request.item)));
  if (!item) return std::unexpected(std::move(item.error()));
  // The specification comes from the recorded item and not from the request, so the case can
  // change nothing but the domain.
  auto spec = read_function_spec(**item);
  if (!spec) return std::unexpected(std::move(spec.error()));
  auto scope = read_function_scope_ref(**item);
  if (!scope) return std::unexpected(std::move(scope.error()));
  auto measurement = read_item_measurement(**item);
  if (!measurement) return std::unexpected(std::move(measurement.error()));
  json specification = core::wire_write_function_spec_value(*spec);
  specification["domain"] = domain;
  // The measurement and the scope are carried over, so a measured function keeps its link to the
  // construction. A function without a measurement gets an explicit null.
  return json{{"baseDocumentId", base_document_id(input)},
              {"mappingConfirmed", mapping_confirmed},
              {"measurement", *measurement ? wire_write_measurement_value(**measurement) : json(nullptr)},
              {"scopeRef", core::write_json_value(*scope)},
              {"sourceItem", core::write_json_value(item_ref_of_version(**item))},
              {"specification", std::move(specification)}};
}

// The request pointed at what the applied edit changed: the new version of
// the captured function, or the construction the edit recorded.
Result<void> point_request_at_change(json& request, const MathDocumentState& changed, const MathDocumentChange& edit,
                                     std::string_view command) {
  if (command == "accept_function_specification") {
    // The edit may hold other items beside the function, so the first one of the scalar family is
    // taken as the proposal.
    const Item* proposed = nullptr;
    for (const Item& item : edit.items) {
      if (is_scalar_family_v3(item)) {
        proposed = &item;
        break;
      }
    }
    if (proposed == nullptr) return std::unexpected(invalid_request_error("The function proposal is missing."));
    // This reference is a step on the way: the block below takes its item id and looks it up in
    // the changed document, so a proposal that the document does not list is still refused.
    request["item"] = core::write_json_value(item_ref_of_version(*proposed));
  }
  // The match is by item id without the version, because the edit may have given the captured
  // function a new version. A request with an item ends in this block; the construction reference
  // is changed only for requests without one.
  if (const json& item = core::json_member_or_null(request, "item"); !item.is_null()) {
    auto item_id = require_text_field(item, "itemId");
    if (!item_id) return std::unexpected(std::move(item_id.error()));
    if (changed.document) {
      for (const ItemRef& listed : changed.document->items) {
        if (listed.item_id == *item_id) {
          request["item"] = core::write_json_value(listed);
          return {};
        }
      }
    }
    return std::unexpected(invalid_request_error("The proposed function is unavailable."));
  }
  // This check has to come first, since back() on an empty list would be undefined.
  if (edit.constructions.empty()) {
    return std::unexpected(invalid_request_error("The proposed construction is unavailable."));
  }
  // The last recorded construction is the fallback. It gives way to the one the request names when
  // the edit holds a new version of it, as when an edit records several constructions.
  const Construction* chosen = &edit.constructions.back();
  if (const std::string* named = core::json_text_member(core::json_member_or_null(request, "constructionRef"),
                                                        "constructionId")) {
    for (const Construction& construction : edit.constructions) {
      if (construction.construction_id == *named) {
        chosen = &construction;
        break;
      }
    }
  }
  // The version written is the one the edit recorded, so the request no longer points at the
  // construction as it was captured.
  request["constructionRef"] = core::write_json_value(ConstructionRef{chosen->construction_id, chosen->id});
  return {};
}

}  // namespace

Result<std::optional<GuidedCaseCommand>> guided_case_command(const MathDocumentState& input,
                                                             const GeometryItemRequest& request,
                                                             const GuidedCaseValues& values, bool mapping_confirmed) {
  // Each change except none relies on values.value being present, since it is dereferenced without
  // a check.
  switch (values.change) {
    // An empty optional is a success: the case asks for no change and there is no command to run.
    case GuidedCaseChange::none: return std::optional<GuidedCaseCommand>();
    case GuidedCaseChange::inputs: {
      auto construction = input_case_construction(input, request);
      if (!construction) return std::unexpected(std::move(construction.error()));
      return GuidedCaseCommand{"set_geometry_inputs", json{{"baseDocumentId", base_document_id(input)},
                                                           {"constructionRef", std::move(*construction)},
                                                           {"values", *values.value}}};
    }
    case GuidedCaseChange::domain: {
      auto payload = domain_case_payload(input, request, *values.value, mapping_confirmed);
      if (!payload) return std::unexpected(std::move(payload.error()));
      return GuidedCaseCommand{"accept_function_specification", std::move(*payload)};
    }
    // The value of this change is already a construction payload, so it is completed below the
    // switch instead of being built from a recorded item.
    case GuidedCaseChange::construction: break;
  }
  json payload = *values.value;
  // These two keys are set after the copy and overwrite any the value brought along, so the
  // command is always prepared against the document of this input.
  payload["baseDocumentId"] = base_document_id(input);
  payload["mappingConfirmed"] = mapping_confirmed;
  return GuidedCaseCommand{"accept_geometry_construction", std::move(payload)};
}

Result<nlohmann::json> bind_guided_case(const nlohmann::json& captured, const nlohmann::json& values,
                                        core::ComputationBudget& budget) {
  auto input = read_captured_geometry_inputs(captured);
  if (!input) return std::unexpected(std::move(input.error()));
  auto change = read_guided_case_values(values);
  if (!change) return std::unexpected(std::move(change.error()));
  // A copy is taken because the request is redirected below, while the captured record stays as it
  // was.
  json request = core::json_member_or_null(captured, "request");
  // The trial is never stored: the person confirms the case when applying
  // it, where the command is checked again against the notebook as it is.
  auto command = guided_case_command(*input, read_geometry_item_request(request), *change, true);
  if (!command) return std::unexpected(std::move(command.error()));
  // The outer Result has been checked above; this tests the optional inside it. Without a command
  // the captured input and request go on to be resolved unchanged.
  if (*command) {
    auto edit = apply_geometry_command((*command)->name, document_command_of_payload(*(*command)->payload), *input,
                                       budget);
    if (!edit) return std::unexpected(std::move(edit.error()));
    // The edit is laid over the input in memory, so that the new versions can be found both by the
    // step that redirects the request and by the resolving below.
    MathDocumentState changed = overlay_proposed_records(*input, *edit);
    if (auto pointed = point_request_at_change(request, changed, *edit, (*command)->name); !pointed) {
      return std::unexpected(std::move(pointed.error()));
    }
    *input = std::move(changed);
  }
  // This runs with or without a command, and last, because the target must be found among the
  // changed records.
  auto bound = resolve_geometry_target(*input, read_geometry_item_request(std::move(request)), budget);
  if (!bound) return std::unexpected(std::move(bound.error()));
  json written = write_captured_geometry_inputs_value(*bound);
  // The values are stored as they were received next to the inputs they led to, so the record
  // tells which case it was bound for.
  written["values"] = values;
  return written;
}

}  // namespace kelvra::app
