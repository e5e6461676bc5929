#pragma once

// The per-line and per-entry work of reviewing scalar items before the
// student accepts them: cutting a draft into proposals, one row of a batch
// review, the readiness of one profile operation for an item, and the small
// list lookups of the given-value and item-reference reviews.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/guide_json.h"
#include "app/json/math_document_json.h"
#include "app/scalar_items/context_inputs.h"
#include "app/scalar_items/evaluation.h"
#include "app/scalar_items/profile.h"
#include "core/json/codec.h"
#include "core/parser/item_reader.h"
#include "core/rational.h"

namespace kelvra::app {

// The proposal's line read with the student's `choice` laid over its
// context, as its review row reads it: the text the student sees, its
// scope, and either its reading and context or the refusal the row shows as
// its diagnostic in place of a meaning. A reader that needs only whether the
// line reads, or why not, takes this without building the row.
struct ProposedScalarLine {
  std::string text;
  std::string scope;
  std::optional<AppError> refusal;
  core::ScalarReading reading;
  Context context;
};
ProposedScalarLine read_proposed_scalar_item(const ProposedScalarItem& proposal, const ContextInputs& choice,
                                             std::string_view notebook_id);

// One row of a batch review for the proposal at `position`, read with the
// student's `choice` laid over its context (a generic value, keys sorted):
//   index, text, meaning, notation, context, conditions, capability,
//   sources, replaceItem                         when the item and its context read;
//   index, text, meaning (null), diagnostic, sources, replaceItem   otherwise.
// `sources` and `replaceItem` are copied from the proposal (null when it
// lacks them). Without `with_capability` the row has no capability: its
// readiness of every operation and the solutions it shows are worked out for
// the review screen, and a reader that takes only the meaning has no use for
// them. Never fails: one bad line must not sink the batch.
nlohmann::json review_proposed_scalar_item(std::size_t position, const ProposedScalarItem& proposal,
                                           const ContextInputs& choice, std::string_view notebook_id,
                                           bool with_capability = true);

// The readiness of one profile operation for an item: the operation's first
// version, whatever the catalogue entry says; its prerequisites; the error
// that stops it, when one does; and the status that error shows, "ready"
// without one.
struct OperationReadiness {
  ProfileId operation;
  std::vector<std::string> prerequisites;
  std::vector<AppError> reasons;  // none, or the one refusal
  std::string status;
};

const core::JsonRecord<OperationReadiness>& json_record(core::JsonType<OperationReadiness>);

// The readiness of one profile operation for an item: `analysis` is the
// item's prepared evaluation or the error standing in for it, `context` null
// when the item has none. Equation-only operations refuse anything but an
// equality; factoring and completing the square need the form they produce;
// "explain" needs only a meaning; "evaluate" in a context needs its argument.
OperationReadiness scalar_operation_readiness(const ScalarProfileOperation& operation,
                                              const Result<ScalarEvaluation>& analysis, bool is_equation,
                                              const Item& item, const Context* context);

// The status a refusal with this code shows: "limitExceeded" for the limit
// codes, "needsContext" for needs_context, "unavailable" for the rest.
std::string_view readiness_status_of_code(std::string_view code);

// Copies of the references named by `ids`, in the order of the ids.
// invalid_request "Each item occurs once." for an id named before, "This
// item is absent." for one no reference has; the first failure is answered.
Result<std::vector<ItemRef>> resolve_requested_item_refs(const std::vector<std::string>& ids,
                                                         const std::vector<ItemRef>& references);

// The first step at or after `cursor` whose id is `id`, or null; `cursor`
// is left just after the step found, or at the end.
const Step* find_text_in_text_list(std::span<const Step> steps, std::size_t& cursor, std::string_view id);

// True when a symbol has the id and the role "scalar", byte for byte.
bool contains_scalar_symbol(const std::vector<ContextSymbol>& symbols, std::string_view id);

// True when one of the context's given values is an object whose
// `symbolId` is the text `id`.
bool context_gives_value_for(const Context& context, std::string_view id);

// Drops the context's given values that context_gives_value_for would match
// on, keeping the rest in their order.
void remove_given_values_for(Context& context, std::string_view id);

}  // namespace kelvra::app
