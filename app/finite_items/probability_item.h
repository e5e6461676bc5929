#pragma once

// Where every computation on a probability item starts: recognising the
// item, reading its checked specification, finding the context recorded
// beside it, and the captured context (everything a result depends on)
// written for an answer and read back into a workspace of its own. Nothing
// here writes: every function reads the workspace and answers a value or
// the refusal.

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/item_request.h"
#include "app/json/math_document_json.h"
#include "app/json/probability_context_json.h"
#include "core/probability/specification.h"

namespace kelvra::app {

// The stored family {"id": "probability-investigation-v1", "version": 1}
// and the reader's profile {"id": "finite-probability-v1", "version": 1},
// compared whole and type-strictly. Each is made once and kept, so that a
// file that compares with one needs only the JSON library's declarations.
const nlohmann::json& probability_family_value();
const nlohmann::json& probability_profile_value();

// True when the meaning's `family` has the id
// "probability-investigation-v1" as text, byte for byte; the family version
// is not looked at.
bool is_probability_investigation(const Item& item);

// The checked specification of an item. invalid_request "Review the meaning
// of this Probability item." without a meaning; family_unavailable "This
// probability needs a compatible family reader." unless the family is
// exactly the probability family (members in any order; 1.0 is not 1);
// invalid_data for a payload that does not read; then the engine's check,
// its code and message kept.
Result<core::ProbabilitySpecification> read_probability_item_specification(const Item& item);

// The item's version as the store connection keeps it: its specification
// read as read_probability_item_specification reads it, and the texts
// written once.
Result<std::shared_ptr<KeptProbabilityVersion>> keep_probability_item_version(const Item& item);

// The checked specification of a loaded item: the one the workspace keeps
// for the item's version, else read_probability_item_specification's.
Result<std::shared_ptr<const core::ProbabilitySpecification>> find_probability_item_specification(
    const MathDocumentState& workspace, const Item& item);

// The first probability context, in state order, with the item's context
// version id, notebook and scope. invalid_request "The recorded Probability
// context is unavailable." when there is none or the item records no
// context.
Result<const ProbabilityContext*> find_item_probability_context(const MathDocumentState& workspace,
                                                                const Item& item);

// The captured context of the request's item (`item`, optional
// `contextVersionId`): the sorted-key object {context, documentId (null
// without a current document), item, members (the linked group's members in
// group order, [] without a group), profile, scalarContext, scope (both null
// without a group), sourceRevisionId}. The item and context lookups'
// refusals first, then the group's, its missing math context
// (invalid_request "The group context is unavailable.") and the first
// member that does not resolve.
Result<nlohmann::json> load_probability_item_context(const MathDocumentState& workspace, const ItemRequest& request);
// The same, for an answer the reply writer prints: its `context`, whose
// input bindings make most of it, comes as its prepared text
// (core/json/format.h), written once from the record.
Result<nlohmann::json> load_probability_item_context_written(const MathDocumentState& workspace,
                                                             const ItemRequest& request);

// A workspace rebuilt from a captured context alone, so a guide case or a
// comparison with data computes as it was captured: the one `context`, the
// `members` then the `item` as item versions, the `scope` and
// `scalarContext` when not null, the item's notebook, the draft "captured",
// notation "pt", and the `sourceRevisionId` (empty unless text); no current
// document and no saved runs. invalid_data "The notebook command or stored
// record is invalid." when a member is missing, of another type or does not
// read.
Result<MathDocumentState> read_captured_probability_context(const nlohmann::json& captured);

}  // namespace kelvra::app
