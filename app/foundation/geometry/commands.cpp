/*
 * Turns a named document command into a change to the mathematical document, or answers a review
 * without applying it. A command's payload is first checked to be an edit, then read through a
 * table into one variant type, and the matching arm produces the proposed change. That change then
 * has its links settled, its item count checked and its dependency graph built before it is
 * returned. One computation budget is passed through all these steps, and the first failure ends
 * the command with its error.
 */
#include "app/foundation/geometry/commands.h"

#include <optional>
#include <utility>
#include <variant>

#include "app/document/ids.h"
#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/command_records.h"
#include "app/foundation/geometry/branch.h"
#include "app/foundation/geometry/connection_graph.h"
#include "app/foundation/geometry/construction_review.h"
#include "app/foundation/geometry/document_edit.h"
#include "app/foundation/geometry/function_review.h"
#include "app/foundation/geometry/links.h"
#include "app/foundation/geometry/lookups.h"
#include "app/foundation/geometry/operations.h"
#include "app/foundation/geometry/overlay.h"
#include "app/foundation/seeding.h"
#include "app/function_items/items.h"
#include "app/function_items/object_items.h"
#include "app/group_links/references.h"
#include "app/identity/geometry.h"
#include "core/json/codec.h"
#include "core/json/member.h"
#include "core/wire/geometry_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// Input keys with this prefix address an object's coordinate; other keys must match a parameter or
// a symbol.
constexpr std::string_view kObjectKeyPrefix = "@object:";

AppError unavailable_edit_error() {
  return invalid_request_error("This function or construction edit is unavailable.");
}

// Keeps the edit of a review and drops the review answer itself; review_function_or_construction
// runs the same review and keeps the other half.
Result<MathDocumentChange> review_construction_edit(const MathDocumentState& input,
                                                    const ConstructionReviewRequest& request,
                                                    core::ComputationBudget& budget) {
  auto reviewed = geometry_review_construction(input, request, budget);
  if (!reviewed) return std::unexpected(std::move(reviewed.error()));
  // The edit is a member of the result and not a local variable, so without the explicit move it
  // would be copied.
  return std::move(reviewed->edit);
}

Result<MathDocumentChange> review_function_edit(const MathDocumentState& input, const GeometryItemRequest& request,
                                                core::ComputationBudget& budget) {
  auto reviewed = functions_review_specification(input, read_function_specification_request(request), budget);
  if (!reviewed) return std::unexpected(std::move(reviewed.error()));
  return std::move(reviewed->edit);
}

// Moves one coordinate of a free point of `objects` to the value of the
// entry whose key is "@object:<id>:<x|y>".
Result<void> move_free_coordinate(std::vector<core::GeometryObject>& objects, std::string_view key,
                                  const json& value, core::ComputationBudget& budget) {
  // The caller must already have matched the prefix. For "@object:P:x" the rest is "P:x", which
  // splits at its first colon into the id "P" and the coordinate "x". An id therefore cannot
  // contain a colon: "@object:P:x:y" asks for the coordinate "x:y" and is refused.
  const std::string_view rest = key.substr(kObjectKeyPrefix.size());
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::unexpected(invalid_request_error("Choose a free coordinate."));
  const std::string_view object_id = rest.substr(0, colon);
  const core::GeometryObject* found = find_current_object(objects, object_id);
  if (found == nullptr) return std::unexpected(invalid_request_error("Choose a current object."));
  // The lookup returns a const pointer into this same vector, so its distance from the start is
  // the index of the object to change.
  core::GeometryObject& object = objects[static_cast<std::size_t>(found - objects.data())];
  auto* point = std::get_if<core::construct::FreePoint>(&object.constructor);
  if (point == nullptr) return std::unexpected(invalid_request_error("Only free coordinates can move directly."));
  // The value is read before the coordinate's name is checked, so when both are bad the value's
  // error is reported. The point changes only once both are good.
  auto read = read_function_input_value(value, budget);
  if (!read) return std::unexpected(std::move(read.error()));
  const std::string_view coordinate = rest.substr(colon + 1);
  if (coordinate == "x") {
    point->x = std::move(*read);
  } else if (coordinate == "y") {
    point->y = std::move(*read);
  } else {
    return std::unexpected(invalid_request_error("Choose x or y."));
  }
  return {};
}

// Whether the payload is an edit's: an object holding `baseDocumentId`
// (null too).
Result<void> check_edit_payload(const DocumentCommand& command) {
  if (!command.payload->is_object() || !command.base_document_id) {
    return std::unexpected(invalid_request_error("Capture the document version before applying this edit."));
  }
  return {};
}

// The premises of a working step: the function item the operation ran on,
// or the members of its construction in their order.
Result<std::vector<ItemRef>> operation_step_premises(const MathDocumentState& input,
                                                     const GeometryItemRequest& payload) {
  // An item in the payload takes precedence, and the construction is then not looked up at all.
  if (payload.item) {
    auto reference = core::read_json_value<ItemRef>(*payload.item);
    if (!reference) return std::unexpected(invalid_data_error());
    return std::vector<ItemRef>{std::move(*reference)};
  }
  auto construction = find_requested_construction(input, payload);
  if (!construction) return std::unexpected(std::move(construction.error()));
  return (*construction)->members;
}

// An operation on a function item or a construction, kept as a working step
// whose evidence is the operation's record.
Result<MathDocumentChange> append_operation_step(const MathDocumentState& input, const GeometryItemRequest& payload,
                                                 core::ComputationBudget& budget) {
  auto start = begin_geometry_document_edit(input, payload);
  if (!start) return std::unexpected(std::move(start.error()));
  DocumentEdit edit = std::move(start->edit);
  Document document = std::move(start->next_document);
  // Tested before the operation runs, so a full document costs no computation. The step is not in
  // the list yet, hence >=: with a limit of 100, a document holding 100 steps is refused and one
  // holding 99 gets its last.
  if (document.working_step_ids.size() >= input.working_steps_max) {
    return std::unexpected(invalid_request_error("Use at most 100 Working steps."));
  }

  // A copy, because the payload is const and the request must name the notebook it runs in.
  GeometryItemRequest request = payload;
  request.name_notebook(input.notebook_id);
  auto answered = run_geometry_operation(input, request, budget);
  if (!answered) return std::unexpected(std::move(answered.error()));
  // The context id, the inputs and the result are taken out here because the answer is moved into
  // the writer below and must not be read afterwards.
  std::string context = answered->inputs.context.id;
  json inputs = write_captured_geometry_inputs_value(answered->inputs);
  json value = *answered->result;
  auto written = check_response_size(write_geometry_operation_answer_value(std::move(*answered)));
  if (!written) return std::unexpected(std::move(written.error()));
  json evidence = std::move(*written);
  // The evidence's id is drawn first, so the step's is always the later one.
  std::string evidence_id = new_uuid_text();
  evidence["id"] = evidence_id;
  auto premises = operation_step_premises(input, payload);
  if (!premises) return std::unexpected(std::move(premises.error()));

  Step step;
  step.id = new_uuid_text();
  step.notebook_id = input.notebook_id;
  step.premises = std::move(*premises);
  step.conclusion = json{{"value", std::move(value)}};
  step.context_version_id = std::move(context);
  step.relation = "computes";
  // Without an operation or explanation in the payload, the step's own default stays.
  if (payload.operation) step.rule = *payload.operation;
  if (payload.explanation) step.explanation = *payload.explanation;
  // The evidence record already has its copy of this id, so the step can take the string. The
  // shared id is what ties the step to its evidence.
  step.evidence_ids.push_back(std::move(evidence_id));
  step.algebra = json{{"family", kFunctionsGeometryProfileId}, {"inputs", std::move(inputs)}};

  // The id must be copied into the document before the step is moved into the edit on the next
  // line.
  document.working_step_ids.push_back(step.id);
  edit.steps.push_back(std::move(step));
  edit.evidence.push_back(std::move(evidence));
  edit.document = std::move(document);
  return edit;
}

// Whether the payload confirms the mapping: only the JSON value true does.
bool confirms_mapping(const DocumentCommand& command) {
  const json& confirmed = core::json_member_or_null(command.payload, "mappingConfirmed");
  // The type test comes first because get<bool>() throws on a value that is not a boolean. A
  // missing member reads as null and so does not confirm.
  return confirmed.is_boolean() && confirmed.get<bool>();
}

GeometryItemRequest read_edit_request(const DocumentCommand& command) {
  return read_geometry_item_request(command.payload);
}

// The function and construction edits, each read from its payload into the
// record its steps take. An acceptance holds whether the payload gives
// `mappingConfirmed` as the JSON value true (no other value confirms).
struct AcceptFunctionSpecificationCommand {
  GeometryItemRequest request;
  bool mapping_confirmed = false;
};
struct AcceptGeometryConstructionCommand {
  ConstructionReviewRequest review;
  bool mapping_confirmed = false;
};
// Has no confirmation flag: of the six commands, only the two acceptances depend on
// mappingConfirmed.
struct RemoveGeometryObjectCommand {
  ConstructionReviewRequest review;
};
struct SetGeometryInputsCommand {
  GeometryItemRequest request;
};
struct BranchGeometryConstructionCommand {
  GeometryItemRequest request;
};
struct GeometryWorkingStepCommand {
  GeometryItemRequest request;
};
using GeometryCommand =
    std::variant<AcceptFunctionSpecificationCommand, AcceptGeometryConstructionCommand, RemoveGeometryObjectCommand,
                 SetGeometryInputsCommand, BranchGeometryConstructionCommand, GeometryWorkingStepCommand>;

// Pairs each command name with the function that reads its payload. A new command needs a record
// type, a place in the variant, a row here and an arm in apply_geometry_command; std::visit does
// not compile while an alternative has no arm.
constexpr CommandRecordRow<GeometryCommand> kGeometryCommandRows[] = {
    {"accept_function_specification",
     [](const DocumentCommand& command) -> GeometryCommand {
       return AcceptFunctionSpecificationCommand{read_edit_request(command), confirms_mapping(command)};
     }},
    {"accept_geometry_construction",
     [](const DocumentCommand& command) -> GeometryCommand {
       return AcceptGeometryConstructionCommand{read_construction_review_request(read_edit_request(command)),
                                                confirms_mapping(command)};
     }},
    {"remove_geometry_object",
     [](const DocumentCommand& command) -> GeometryCommand {
       return RemoveGeometryObjectCommand{read_construction_review_request(read_edit_request(command))};
     }},
    {"set_geometry_inputs",
     [](const DocumentCommand& command) -> GeometryCommand {
       return SetGeometryInputsCommand{read_edit_request(command)};
     }},
    {"branch_geometry_construction",
     [](const DocumentCommand& command) -> GeometryCommand {
       return BranchGeometryConstructionCommand{read_edit_request(command)};
     }},
    {"append_working_step",
     [](const DocumentCommand& command) -> GeometryCommand {
       return GeometryWorkingStepCommand{read_edit_request(command)};
     }},
};
static_assert(family_table_matches_document_commands(kGeometryCommandRows, DocumentFamily::geometry),
              "a geometry command of kDocumentCommandRows has no row here, or a row here names no geometry command");

AppError unconfirmed_mapping_error() {
  return invalid_request_error("Confirm the reviewed symbols and object bindings.");
}

}  // namespace

Result<GeometryInputValues> read_geometry_input_values(const GeometryItemRequest& request) {
  const std::optional<json>& values = request.values;
  // Absent values, null and lists are refused, but an empty object passes and gives no entries.
  if (!values || !values->is_object()) {
    return std::unexpected(invalid_request_error("Supply the exact input values."));
  }
  // The generic JSON object keeps its keys in ascending byte order.
  GeometryInputValues read;
  for (const auto& [key, value] : values->items()) read.entries.emplace_back(key, value);
  return read;
}

// Turns a set of input values into a construction review request, so that changing inputs goes
// through the same review as any other construction edit. Each key is sorted into one of three
// places: a free coordinate moves in a local copy of the objects, a parameter goes to the current
// values, and a symbol of the group's context goes to the given values. The document state passed
// in is not changed.
Result<ConstructionReviewRequest> geometry_input_review_request(const MathDocumentState& input,
                                                                const GeometryItemRequest& payload,
                                                                core::ComputationBudget& budget) {
  auto current = require_current_construction(input, payload);
  if (!current) return std::unexpected(std::move(current.error()));
  const Construction& construction = **current;
  auto values = read_geometry_input_values(payload);
  if (!values) return std::unexpected(std::move(values.error()));

  auto group = resolve_connected_group_ref(input, connected_group_naming_of(construction.scope_ref));
  if (!group) return std::unexpected(std::move(group.error()));
  auto context = find_connected_group_context(input, **group);
  if (!context) return std::unexpected(std::move(context.error()));

  auto read_objects = geometry_members_from_items(input, construction);
  if (!read_objects) return std::unexpected(std::move(read_objects.error()));
  std::vector<core::GeometryObject> objects = std::move(*read_objects);

  json current_values = json::object();
  json given_values = json::array();
  // With the entries "@object:B:x" and "a", the first moves point B, and the second becomes a
  // current value if the construction has a parameter a, or else a given value if the context has
  // a symbol a. A key that matches both counts as the parameter. One unknown key refuses the whole
  // request, including the moves already made in the local copy.
  for (const auto& [key, value] : values->entries) {
    if (key.starts_with(kObjectKeyPrefix)) {
      if (auto moved = move_free_coordinate(objects, key, value, budget); !moved) {
        return std::unexpected(std::move(moved.error()));
      }
    } else if (has_parameter_with_id_or_name(construction.parameters, key)) {
      current_values[key] = value;
    } else if (has_symbol_with_id_or_name((*context)->symbols, key)) {
      given_values.push_back(json{{"symbolId", key}, {"value", value}});
    } else {
      return std::unexpected(invalid_request_error("Choose an existing construction input."));
    }
  }

  ConstructionReviewRequest request = read_construction_review_request(payload);
  json written = json::array();
  // Every object is written, moved or not, because the request carries the complete list and not
  // just the differences.
  for (const core::GeometryObject& object : objects) written.push_back(core::wire_write_geometry_object_value(object));
  request.objects = std::move(written);
  // Set even when empty, so it replaces whatever the payload gave. Given values are replaced only
  // when a symbol was named; otherwise the request keeps those it was read with.
  request.current_values = std::move(current_values);
  if (!given_values.empty()) request.request.given_values = std::move(given_values);
  return request;
}

Result<nlohmann::json> review_function_or_construction(const MathDocumentState& input,
                                                       const GeometryItemRequest& payload, std::string_view name) {
  // Tied to the state's stop signal, so that a long review can be cancelled.
  core::ComputationBudget budget = core::start_cancelable_computation_budget(input.stop);
  if (name == "review_function_specification") {
    auto reviewed = functions_review_specification(input, read_function_specification_request(payload), budget);
    if (!reviewed) return std::unexpected(std::move(reviewed.error()));
    return std::move(*reviewed->review);
  }
  // Any name other than the function review's arrives here, so the caller must pass only the two
  // review names.
  auto reviewed = geometry_review_construction(input, read_construction_review_request(payload), budget);
  if (!reviewed) return std::unexpected(std::move(reviewed.error()));
  return std::move(*reviewed->review);
}

Result<MathDocumentChange> apply_geometry_command(std::string_view name, const DocumentCommand& command,
                                                  MathDocumentState input, core::ComputationBudget& budget) {
  // Must come first: the table's readers take the payload's members, and the message asks for the
  // captured document version before anything else is judged.
  if (auto checked = check_edit_payload(command); !checked) return std::unexpected(std::move(checked.error()));
  // Only a payload that is an edit's is read.
  const std::optional<GeometryCommand> read = read_command_record<GeometryCommand>(kGeometryCommandRows, name, command);
  // Empty when no row of the table has this name.
  if (!read) return std::unexpected(unavailable_edit_error());

  Result<MathDocumentChange> edit = std::visit(
      CommandArms{
          [&](const AcceptFunctionSpecificationCommand& accept) -> Result<MathDocumentChange> {
            // This arm returns either an error or a result, two different types, so its return
            // type has to be written out. Confirmation is checked before the review spends any of
            // the budget.
            if (!accept.mapping_confirmed) return std::unexpected(unconfirmed_mapping_error());
            return review_function_edit(input, accept.request, budget);
          },
          [&](const AcceptGeometryConstructionCommand& accept) -> Result<MathDocumentChange> {
            if (!accept.mapping_confirmed) return std::unexpected(unconfirmed_mapping_error());
            return review_construction_edit(input, accept.review, budget);
          },
          [&](const RemoveGeometryObjectCommand& remove) {
            return review_construction_edit(input, remove.review, budget);
          },
          [&](const SetGeometryInputsCommand& set) -> Result<MathDocumentChange> {
            // Two steps under one budget: the values are first worked into a full request, and
            // that request is then reviewed like an accepted construction, but without asking for
            // confirmation.
            auto moved = geometry_input_review_request(input, set.request, budget);
            if (!moved) return std::unexpected(std::move(moved.error()));
            return review_construction_edit(input, *moved, budget);
          },
          [&](const BranchGeometryConstructionCommand& branch) {
            return branch_construction(input, branch.request, budget);
          },
          [&](const GeometryWorkingStepCommand& step) { return append_operation_step(input, step.request, budget); },
      },
      *read);
  if (!edit) return edit;

  // Runs before the item count and the graph check, so both judge the edit as it stands once its
  // links are settled.
  if (auto settled = settle_geometry_links(input, *edit, budget); !settled) {
    return std::unexpected(std::move(settled.error()));
  }
  // An edit without a document leaves the item list alone and skips this test. The list already
  // includes the edit's additions, hence > here where the working steps use >=: with a limit of
  // 100, exactly 100 items pass.
  if (edit->document && edit->document->items.size() > input.items_max) {
    return std::unexpected(invalid_request_error("Use at most 100 active mathematical items."));
  }
  // The graph itself is not kept: building it is the last check that the
  // edited document's dependencies form no cycle.
  const MathDocumentState edited = overlay_proposed_records(input, *edit);
  if (auto graph = build_connection_graph(edited, budget); !graph) return std::unexpected(std::move(graph.error()));
  return edit;
}

Result<MathDocumentChange> apply_geometry_command_with_budget(std::string_view name, const DocumentCommand& command,
                                                              MathDocumentState input) {
  // Starts a fresh budget for this one command. A caller that has already spent part of a budget
  // passes it to apply_geometry_command instead, so that the work is counted together.
  core::ComputationBudget budget = core::start_computation_budget();
  return apply_geometry_command(name, command, std::move(input), budget);
}

}  // namespace kelvra::app
