#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/connected/commands.h"
#include "app/foundation/connected/connected_runner.h"
#include "app/foundation/counting/commands.h"
#include "app/foundation/counting/links.h"
#include "app/foundation/counting/operations.h"
#include "app/foundation/data/commands.h"
#include "app/foundation/data/empirical_model.h"
#include "app/foundation/data/operations.h"
#include "app/foundation/family_routes.h"
#include "app/foundation/geometry/commands.h"
#include "app/foundation/geometry/links.h"
#include "app/foundation/geometry/operations.h"
#include "app/foundation/integers/commands.h"
#include "app/foundation/integers/investigations.h"
#include "app/foundation/integers/links.h"
#include "app/foundation/logic/commands.h"
#include "app/foundation/probability/commands.h"
#include "app/foundation/probability/links.h"
#include "app/foundation/probability/operations.h"
#include "app/foundation/scalar/commands.h"
#include "app/foundation/sequences/commands.h"
#include "app/foundation/sequences/links.h"
#include "app/foundation/sequences/sequence_items.h"
#include "app/json/connected_json.h"
#include "app/json/item_operation_answer.h"
#include "app/json/review_request.h"
#include "app/service/geometry_commands.h"

namespace kelvra::app {

namespace {

// An operation other families copy a value out of, its answer written as the
// reply it is: a copy's path names a place in that reply.
template <auto Run>
Result<nlohmann::json> written_family_operation(const MathDocumentState& state, const ItemRequest& request,
                                                core::ComputationBudget& budget) {
  auto answer = Run(state, request, budget);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return write_item_operation_answer(std::move(*answer));
}

// A group's operation as another family copies a value out of it: its record
// as it is sent.
Result<nlohmann::json> connected_operation_answer(const MathDocumentState& state,
                                                  const ConnectedOperationRequest& request,
                                                  core::ComputationBudget& budget) {
  auto record = run_connected_operation(state, request, budget);
  if (!record) return std::unexpected(std::move(record.error()));
  return wire_write_connected_operation_record_value(*record);
}

// The families' own appliers take the state as a copy they may change.
Result<MathDocumentChange> apply_connected_group_route(std::string_view name, const DocumentCommand& command,
                                                       const MathDocumentState& state) {
  return apply_connected_group_command(state, name, command);
}

// Another family reads a function's or a construction's operation as its
// answer is sent.
Result<nlohmann::json> run_geometry_operation_route(const MathDocumentState& state, const GeometryItemRequest& request,
                                                    core::ComputationBudget& budget) {
  auto answer = run_geometry_operation(state, request, budget);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return check_response_size(write_geometry_operation_answer_value(std::move(*answer)));
}

// The items of other domains that link a group must still find it once a
// construction command prepared its document.
Result<MathDocumentChange> apply_functions_geometry_route(std::string_view name, const DocumentCommand& command,
                                                          const MathDocumentState& state) {
  auto change = apply_geometry_command_with_budget(name, command, state);
  if (!change) return change;
  if (auto checked = check_geometry_change_dependents(name, state, *change); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return change;
}

Result<MathDocumentChange> apply_logic_route(std::string_view name, const DocumentCommand& command,
                                             const MathDocumentState& state) {
  return edit_logic_document(name, command, state);
}

constexpr std::array kFamilyRoutes{
    // A data command reads the staged upload it names, so it is applied on
    // the whole review input; a probability model estimated from data is
    // proposed again from the captured column.
    FamilyRoute{DocumentFamily::data, nullptr, nullptr,
                written_family_operation<item_record_then<run_data_operation, &ItemRequest::data, MathDocumentState,
                                                          core::ComputationBudget&>>,
                review_data_item, item_record_then<build_empirical_model, &ItemRequest::data>,
                read_item_request_with_data},
    FamilyRoute{DocumentFamily::scalar, apply_scalar_document_command, nullptr},
    // Other families copy values out of a group's operations, and branch an
    // item's group through its commands.
    FamilyRoute{DocumentFamily::connected, apply_connected_group_route, nullptr,
                item_record_then<connected_operation_answer, &ItemRequest::algebra>, nullptr, nullptr,
                read_item_request_with_connected},
    // Function items, constructions and their objects name a group by its
    // version, so they follow every scalar change of their group; other
    // families copy values out of their operations.
    FamilyRoute{DocumentFamily::geometry, apply_functions_geometry_route, review_geometry_item,
                item_record_then<run_geometry_operation_route, &ItemRequest::geometry>, nullptr, nullptr,
                read_item_request_with_geometry},
    FamilyRoute{DocumentFamily::logic, apply_logic_route, nullptr},
    // Integer items read linked inputs from a group version, so they follow
    // every scalar change of their group; other families copy values out of
    // their operations.
    FamilyRoute{DocumentFamily::integers, integers_apply_item_command, follow_integer_group_change,
                written_family_operation<run_integer_operation>},
    // A sequence item's parameters may take the letters of one group version.
    FamilyRoute{DocumentFamily::sequences, sequences_apply_item_command, follow_sequence_group_change,
                written_family_operation<run_sequence_operation>},
    // A counting item's parameters may take the symbols of one group
    // version; its links are checked after the sequence and integer ones.
    FamilyRoute{DocumentFamily::counting, apply_counting_command, check_counting_shared_links,
                written_family_operation<run_counting_operation>},
    // A probability item's inputs may take the symbols of one group version;
    // its links are checked after the counting ones.
    FamilyRoute{DocumentFamily::probability, apply_probability_command, check_probability_shared_links,
                written_family_operation<run_probability_operation>},
};

}  // namespace

std::span<const FamilyRoute> family_routes() { return kFamilyRoutes; }

}  // namespace kelvra::app
