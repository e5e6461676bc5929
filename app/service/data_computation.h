#pragma once

// The tracked computation of the data workspace: an operation on a data
// item (run_math_operation with the profile "finite-data-v1", or on an item
// of the data family, and read_data_rows). The item's review input, with
// its captured context, dataset version and rows, is loaded under the store
// lock; the operation runs on a blocking worker once a permit is free, and
// an equal earlier reply over the same captured inputs is answered from the
// service's cache unless it was partial.

#include "app/json/domain_computation_request.h"
#include "app/json/item_request.h"
#include "app/json/review_load_request.h"
#include "app/service/command_answer.h"
#include "app/service/domain_computations.h"
#include "app/service/investigation_computation.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// The review input of a data request (its items' captured contexts,
// versions and rows, and the staged upload it names), with the request as
// sent; the checked specification of the probability item its `model`
// names is kept with the connection in its state, as
// add_kept_probability_specification keeps it.
Result<InvestigationRequest> load_data_request(StoreConnection& connection, const ItemRequest& request,
                                               const ReviewLoadRequest& load);

// The member of the frame for a data operation, and for read_data_rows.
extern const DomainComputationMember kDataOperationMember;

// read_math_item for a data item: its view with the captured context, read
// on the review loaded for it under a permit taken without waiting; a
// `versionId` the review does not hold is invalid_request "Choose a Data
// item.".
Task<CommandAnswer> read_data_item(ServiceHandle service, ItemReadRequest request);

}  // namespace kelvra::app
