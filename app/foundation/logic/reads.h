#pragma once

// What the logic workspace shows of the records the logic store hands out:
// a page of models, a proof version with what it cites, and one logic item's
// workspace. Each is built from records already read, with the store let go.

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/store/domains/logic.h"

namespace kelvra::app {

// list_logic_models: {items: the page's models, nextCursor: the cursor of
// the older page, null on the last}.
nlohmann::json logic_model_page_value(const LogicModelPage& page);

// read_logic_proof: the version with its context (null when the review does
// not hold it), its line steps in the review's order, the items it and its
// lines cite, whether its dependencies are current, its newest check (null
// without one), the rule definitions and the logic view state.
nlohmann::json read_logic_proof(const LogicProofRecords& records);

// The workspace of one logic item in its context. With a proof the item is
// shown inside that proof's scope and must be one of its assumptions,
// premises, goal or line conclusions ("This item is outside the requested
// proof."); a formula that reads only in a proof's scope is then ready. A
// proof whose kernel input cannot be built answers that failure.
Result<nlohmann::json> read_logic_item_workspace(const LogicItemRecords& records);

}  // namespace kelvra::app
