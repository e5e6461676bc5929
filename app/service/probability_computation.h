#pragma once

// The tracked computation of the probability workspace: an operation on a
// probability item (run_math_operation with the profile
// "finite-probability-v1", or on an item of the probability family). The
// review input is loaded under the store lock; the operation runs on a
// blocking worker once a permit is free, and an equal earlier reply over the
// same inputs is answered from the service's cache unless it was partial.

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/item_request.h"
#include "app/json/review_load_request.h"
#include "app/service/domain_computations.h"
#include "app/service/investigation_computation.h"
#include "app/store/sql.h"

namespace kelvra::app {

extern const DomainComputationMember kProbabilityOperationMember;

// The review input of a request on a probability item, as
// load_investigation_request loads it, with the named item's checked
// specification kept with the connection in its state. An operation's
// request also finds its captured context kept, as its inputs.
Result<InvestigationRequest> load_probability_request(StoreConnection& connection, const ItemRequest& request,
                                                      const ReviewLoadRequest& load);

// The checked specification of the probability item version `version_id`
// with its texts, found kept with the connection or read now and kept, goes
// into the state's probability_versions, and the sorted text of the context
// it records (when the state holds it) into probability_context_texts: an
// item version and a context version are written once and never changed.
// An item the state does not hold, of another family or whose specification
// does not read adds nothing, and the operation answers its refusal.
void add_kept_probability_specification(StoreConnection& connection, MathDocumentState& state,
                                        std::string_view version_id);

// The captured context of the probability item `item` (a reference as a
// request sent it) as a data comparison's answer carries its model's, found
// kept with the connection or made now and kept, goes into the state's
// kept_model_inputs as its text: what it captures is versioned, so it is
// kept as the investigations' inputs are, for the same notebook, document and
// ink. An item whose context cannot be captured adds nothing, and the
// comparison answers its refusal.
void add_kept_probability_model_inputs(StoreConnection& connection, MathDocumentState& state,
                                       const nlohmann::json& item);

}  // namespace kelvra::app
