/*
 * Unpacks the JSON arguments of two sequence commands and hands them on: a review goes to the
 * review_sequence coroutine together with its cancel flag, and a view read runs against the
 * store's connection. Neither arm looks at the command name it is given.
 */
#include "app/commands/sequences_arms.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/sequences_review_request.h"
#include "app/json/item_request.h"
#include "app/json/review_load_request.h"
#include "app/json/review_request.h"
#include "app/service/notebook_service.h"
#include "app/service/sequences_commands.h"
#include "app/store/domains/sequences.h"

namespace kelvra::app {

Task<CommandAnswer> review_sequence_arm(ServiceHandle service, std::string, nlohmann::json args,
                                        core::CancelFlag stop) {
  // Read while args is still whole: the next statement moves args into the load request, so these
  // two statements cannot change places.
  auto proposal = read_sequence_review_request(investigation_proposal_of(args));
  co_return co_await review_sequence(std::move(service), read_review_load_request(std::move(args)),
                                     std::move(proposal), std::move(stop));
}

// A view read of the notebook `notebookId` under the store lock.
Task<CommandAnswer> read_sequence_view_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return with_store_reading(*service, [&](NotebookStore& store) { return SequenceStore::read_named_view(store.connection, read_item_version_arguments(args)); });
}

}  // namespace kelvra::app
