#include "app/commands/math_item_arms.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/connected_arms.h"
#include "app/document/document_commands.h"
#include "app/foundation/counting/workspace.h"
#include "app/foundation/integers/state.h"
#include "app/foundation/logic/logic_contexts.h"
#include "app/foundation/logic/reads.h"
#include "app/foundation/probability/workspace.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/router.h"
#include "app/foundation/scalar/item_read.h"
#include "app/foundation/segmentation_answer.h"
#include "app/foundation/sequences/state.h"
#include "app/identity/logic.h"
#include "app/json/document_command.h"
#include "app/json/domain_computation_request.h"
#include "app/json/linked_item_state.h"
#include "app/json/math_records_request.h"
#include "app/json/review_load_request.h"
#include "app/json/scalar_operation_request.h"
#include "app/json/sequences_item_json.h"
#include "app/marking/marker_frame.h"
#include "app/operations/registered_operations.h"
#include "app/service/computation.h"
#include "app/service/data_computation.h"
#include "app/service/domain_computations.h"
#include "app/service/geometry_commands.h"
#include "app/service/investigation_computation.h"
#include "app/service/probability_computation.h"
#include "app/store/command_applier.h"
#include "app/store/domains/connected.h"
#include "app/store/domains/counting.h"
#include "app/store/domains/data.h"
#include "app/store/domains/geometry.h"
#include "app/store/domains/integers.h"
#include "app/store/domains/logic.h"
#include "app/store/domains/probability.h"
#include "app/store/domains/sequences.h"
#include "app/store/item_review_store.h"
#include "app/store/math_item_reads.h"
#include "app/store/receipts.h"
#include "app/store/view_common.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// Logical edits are prepared without a computation permit: they are short
// and must not wait behind long algebra.
bool is_logic_edit(std::string_view name, const DocumentCommand& command) {
  const DocumentCommandRow* row = find_document_command_row(name);
  if (row != nullptr && row->family == DocumentFamily::logic) return true;
  return command.family == kLogicFamilyId;
}

Task<Result<MathDocumentChange>> prepare_document_change(NotebookService& service, std::string name,
                                                         DocumentCommand command, ItemReviewInput review) {
  const bool logic = is_logic_edit(name, command);
  auto prepare = [name = std::move(name), command = std::move(command), review = std::move(review)] {
    return route_math_document_command(name, command, review);
  };
  if (!logic) co_return co_await run_blocking_computation(service, std::move(prepare));
  auto outcome = co_await run_service_job(service, std::move(prepare));
  if (!outcome) {
    co_return std::unexpected(new_app_error("preparation_error", "The logical edit could not be prepared."));
  }
  co_return std::move(*outcome);
}

}  // namespace

Task<CommandAnswer> item_edit_path(ServiceHandle service, std::string name, nlohmann::json args) {
  auto replayed = with_store(*service, [&](NotebookStore& store) -> Result<std::optional<nlohmann::json>> {
    return replay_command_receipt(store.connection, name, read_received_command(args));
  });
  if (!replayed) co_return std::unexpected(std::move(replayed.error()));
  if (*replayed) co_return std::move(**replayed);

  // The command's payload is read once here; a logical edit also needs the
  // proof versions it works on.
  DocumentCommand command = read_document_command(args);
  const bool logic = is_logic_edit(name, command);
  auto review = with_store_reading(*service, [&](NotebookStore& store) -> Result<ItemReviewInput> {
    return logic ? store_load_logic_item_review(store.connection, read_review_load_request(args))
                 : store_load_item_review(store.connection, read_review_load_request(args));
  });
  if (!review) co_return std::unexpected(std::move(review.error()));
  auto change = co_await prepare_document_change(*service, name, std::move(command), std::move(*review));
  if (!change) co_return std::unexpected(std::move(change.error()));
  auto prepared = std::make_shared<const MathDocumentChange>(std::move(*change));
  // The store is handed a share of the change, so that freeing a large one
  // (an accepted table's rows) happens after the store is let go.
  auto answer = with_store(*service, [&](NotebookStore& store) {
    return store_apply_command(store, name, read_received_mutation(std::move(args)), prepared);
  });
  prepared.reset();
  co_return answer;
}

template <MathRecordsRead Read>
Task<CommandAnswer> math_records_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return with_store_reading(*service, [&](NotebookStore& store) {
    return store_read_math_records(store.connection, Read, read_math_records_request(args));
  });
}
template Task<CommandAnswer> math_records_arm<MathRecordsRead::list_items>(ServiceHandle, std::string, nlohmann::json);
template Task<CommandAnswer> math_records_arm<MathRecordsRead::list_steps>(ServiceHandle, std::string, nlohmann::json);
template Task<CommandAnswer> math_records_arm<MathRecordsRead::read_step>(ServiceHandle, std::string, nlohmann::json);

Task<CommandAnswer> read_math_item_arm(ServiceHandle service, std::string name, nlohmann::json args) {
  // The families are asked in one fixed order and the first that claims the
  // item reads it; the connected test also holds the arguments' itemId to
  // the version, so an item claimed before it never meets that check.
  // Data, probability, counting, integer and sequence items are read with
  // their recorded contexts.
  auto data = with_store_reading(*service, [&](NotebookStore& store) {
    return store_is_data_item(store.connection, read_item_version_arguments(args));
  });
  if (!data) co_return std::unexpected(std::move(data.error()));
  if (*data) co_return co_await read_data_item(std::move(service), read_item_read_request(std::move(args)));
  auto probability = with_store_reading(*service, [&](NotebookStore& store) {
    return ProbabilityStore::is_item(store.connection, read_item_version_arguments(args));
  });
  if (!probability) co_return std::unexpected(std::move(probability.error()));
  if (*probability) {
    co_return co_await read_investigation_item(std::move(service), read_item_read_request(std::move(args)),
                                               investigation_item_read(probability_item_workspace,
                                                                       wire_write_probability_item_state_value),
                                               "Choose a recorded Probability item.", load_probability_request);
  }
  auto counting = with_store_reading(*service, [&](NotebookStore& store) {
    return CountingStore::is_item(store.connection, read_item_version_arguments(args));
  });
  if (!counting) co_return std::unexpected(std::move(counting.error()));
  if (*counting) {
    co_return co_await read_investigation_item(std::move(service), read_item_read_request(std::move(args)),
                                               investigation_item_read(counting_item_workspace,
                                                                       wire_write_counting_item_state_value),
                                               "Choose a recorded Counting item.");
  }
  auto integer = with_store_reading(*service, [&](NotebookStore& store) {
    return IntegerStore::is_item(store.connection, read_item_version_arguments(args));
  });
  if (!integer) co_return std::unexpected(std::move(integer.error()));
  if (*integer) {
    co_return co_await read_investigation_item(std::move(service), read_item_read_request(std::move(args)),
                                               investigation_item_read(read_integer_item_state,
                                                                       wire_write_integer_item_state_value),
                                               "Choose a recorded Numbers item.");
  }
  auto sequence = with_store_reading(*service, [&](NotebookStore& store) {
    return SequenceStore::is_item(store.connection, read_item_version_arguments(args));
  });
  if (!sequence) co_return std::unexpected(std::move(sequence.error()));
  if (*sequence) {
    co_return co_await read_investigation_item(std::move(service), read_item_read_request(std::move(args)),
                                               investigation_item_read(read_sequence_item_state,
                                                                       wire_write_sequence_item_state_value),
                                               "Choose a recorded sequence.");
  }
  // A function item is read as the functions workspace reads it.
  auto function = with_store_reading(*service, [&](NotebookStore& store) {
    return store_is_scalar_v3_item(store.connection, read_item_version_arguments(args));
  });
  if (!function) co_return std::unexpected(std::move(function.error()));
  if (*function) {
    co_return co_await read_function_math_item(std::move(service), read_function_item_read_request(std::move(args)));
  }
  // A member of a connected group is read with its group, exactly as the
  // group's own read answers it; nothing is computed.
  auto connected = with_store_reading(*service, [&](NotebookStore& store) {
    return store_is_connected_algebra_item(store.connection, read_item_version_arguments(args));
  });
  if (!connected) co_return std::unexpected(std::move(connected.error()));
  if (*connected) co_return co_await read_connected_group_arm(std::move(service), std::move(name), std::move(args));
  // A logic item is read as its workspace, inside a proof when one is named.
  auto logic = with_store_reading(*service, [&](NotebookStore& store) {
    return store_is_logic_item(store.connection, read_item_version_arguments(args));
  });
  if (!logic) co_return std::unexpected(std::move(logic.error()));
  if (*logic) {
    auto records = with_store_reading(*service, [&](NotebookStore& store) {
      return store_read_logic_item_records(store.connection, read_review_load_request(args));
    });
    if (!records) co_return std::unexpected(std::move(records.error()));
    auto workspace = read_logic_item_workspace(*records);
    if (!workspace) co_return std::unexpected(std::move(workspace.error()));
    co_return write_logic_item_workspace_value(*workspace);
  }
  auto read = with_store_reading(*service, [&](NotebookStore& store) {
    return store_read_math_records(store.connection, MathRecordsRead::read_item, read_math_records_request(args));
  });
  if (!read) co_return std::unexpected(std::move(read.error()));
  auto answer = [read = std::move(*read)]() mutable { return scalar_item_read_answer(std::move(read)); };
  co_return co_await run_blocking_computation(*service, std::move(answer));
}

Task<CommandAnswer> review_math_items_arm(ServiceHandle service, std::string, nlohmann::json args,
                                          core::CancelFlag stop) {
  if (stop && stop->load(std::memory_order_acquire)) co_return std::unexpected(calculation_canceled_error());
  auto review = with_store_reading(*service, [&](NotebookStore& store) {
    return store_load_item_review(store.connection, read_review_load_request(args));
  });
  if (!review) co_return std::unexpected(std::move(review.error()));
  // Proposed logic lines are read over the request's signature, at once
  // and without a permit: reading lines is short and must not wait behind
  // long algebra.
  if (const std::string* family = core::json_text_member(args, "family"); family != nullptr && *family == kLogicFamilyId) {
    if (!review->state.batch) co_return std::unexpected(new_app_error("not_found", "Prepare a review."));
    const json* payload = core::json_member(args, "payload");
    co_return segment_logic_batch(*review->state.batch, read_logic_request(payload != nullptr ? *payload : args));
  }
  std::vector<json> choices;
  if (const json* given = core::json_member(args, "choices"); given != nullptr && given->is_array()) {
    choices.assign(given->begin(), given->end());
  }
  // The student waits on the review of what they wrote: markings others
  // started never refuse it. A reading of a few lines is reviewed as soon as
  // a marking of as many lines is judged, on the lane for short work; a
  // longer one waits its turn for a permit.
  const bool short_review = !review->state.batch || review->state.batch->items.size() <= kShortRunLines;
  const PermitWait wait = short_review ? PermitWait::ShortWork : PermitWait::Queued;
  auto answer = [choices = std::move(choices)](const MathDocumentState& state) -> CommandAnswer {
    if (!state.batch) return std::unexpected(new_app_error("not_found", "Prepare a review."));
    return segmentation_answer(*state.batch, choices);
  };
  co_return co_await run_stoppable_review(*service, std::move(review->state), std::move(stop), std::move(answer),
                                          wait);
}

Task<CommandAnswer> run_math_operation_arm(ServiceHandle service, std::string, nlohmann::json args) {
  // What names a domain is read first; the records of the domain that runs
  // the request are read once it is known, and no other domain's.
  DomainComputationRequest request = read_domain_computation_request(std::move(args));
  if (const auto domain = requested_domain(request.naming)) {
    // A domain whose computation is not built refuses rather than letting
    // the scalar operations give a wrong answer on its items.
    const DomainComputationMember* member = find_domain_computation(*domain);
    if (member == nullptr) co_return std::unexpected(family_unavailable_error());
    read_domain_records(request, member->reads);
    co_return co_await run_domain_computation(std::move(service), *member, std::move(request));
  }
  // What the registered operations read, read of the arguments as the record
  // keeps them, only for a request that names no domain.
  const ItemVersionArguments ids = read_item_version_arguments(request.as_received());
  ScalarOperationRequest operation = read_scalar_operation_request(request.as_received());
  auto loaded = with_store_reading(*service, [&](NotebookStore& store) {
    return store_load_operation_state(store.connection, ids);
  });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  // An item whose family runs in its own domain runs in that domain's
  // computation; every other item takes the registered operations, whose
  // checks refuse what they cannot read.
  auto item = find_document_item(**loaded, operation.naming);
  if (!item) co_return std::unexpected(std::move(item.error()));
  if (const DomainComputationMember* member = item_domain_computation(**item)) {
    read_domain_records(request, member->reads);
    co_return co_await run_domain_computation(std::move(service), *member, std::move(request));
  }
  auto run = [state = std::move(*loaded), operation = std::move(operation)]() -> CommandAnswer {
    auto record = run_operation_in_notation(*state, operation);
    if (!record) return std::unexpected(std::move(record.error()));
    return write_operation_record(*record);
  };
  co_return co_await run_blocking_computation(*service, std::move(run));
}

}  // namespace kelvra::app
