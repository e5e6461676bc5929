#pragma once

// The families of the math document and the one table that says how each
// applies its commands and runs its operations. Some families are built on
// others (connected groups on the scalar items, functions and constructions
// on the groups), but the domains' foundations stand apart, above the router:
// what one needs to run in another (a command handed on, an operation whose
// value is copied, a group's branch) goes through this table. The table is
// filled where the command table is, above every foundation: the router and
// a family handing a command on read it, and no foundation includes
// another's.

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "app/document/document_commands.h"
#include "app/document/item_review_input.h"
#include "app/document/math_document_change.h"
#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/data_answers.h"
#include "app/json/document_command.h"
#include "app/json/item_request.h"
#include "core/budget.h"

namespace kelvra::app {

// Applies one command of the family (its payload read from the notebook
// command envelope where the command arrived) to the loaded state: the
// change to store, or the family's refusal.
using FamilyCommand = Result<MathDocumentChange> (*)(std::string_view name, const DocumentCommand& command,
                                                     const MathDocumentState& state);

// The same for a family whose commands read more of the review than the
// document state: a data command reads the staged upload it names.
using FamilyReviewCommand = Result<MathDocumentChange> (*)(std::string_view name, const DocumentCommand& command,
                                                           const ItemReviewInput& input);

// Moves, in place, the family's records that draw on what a change of the
// scalar family made anew (a group's new version), or refuses the change.
using ScalarChangeFollowUp = Result<void> (*)(const MathDocumentState& state, MathDocumentChange& change);

// Runs one operation on an item of the family (the request's `item`) and
// answers the operation's record, charging `budget`: how another family
// copies a value out of this one's calculation.
using FamilyOperation = Result<nlohmann::json> (*)(const MathDocumentState& state, const ItemRequest& request,
                                                   core::ComputationBudget& budget);

// Proposes a probability model estimated from the family's records, as the
// request says: how a probability review checks a model said to be
// estimated from data against the data it names.
using FamilyModelEstimate = Result<EmpiricalModelAnswer> (*)(const MathDocumentState& state,
                                                             const ItemRequest& request);

// Reads the arguments of an operation on an item of the family, as a caller
// holds them (a copied value's source operation, a model's source data):
// the request on the item, with the record of its own the family's
// operations read (item_record_then hands it on).
using FamilyRequestReader = ItemRequest (*)(nlohmann::json arguments);

struct FamilyRoute {
  DocumentFamily family;
  FamilyCommand apply;
  // Null for a family whose records draw on no scalar item. The router
  // asks no follow-up of a change whose items are all of no family a
  // follow-up reads (router.cpp, may_follow_groups): a new one reading
  // other items is named there too.
  ScalarChangeFollowUp follow_scalar_change;
  // Null for a family whose calculations no other family reads.
  FamilyOperation run_operation = nullptr;
  // For a family that applies its commands on the whole review input, in
  // place of `apply`.
  FamilyReviewCommand apply_review = nullptr;
  // Null for a family that estimates no probability model.
  FamilyModelEstimate estimate_model = nullptr;
  // Null for a family whose operations read the item's request alone.
  FamilyRequestReader read_request = nullptr;
};

// Every family that applies commands in this build, each once. A family
// without a row cannot be read yet.
std::span<const FamilyRoute> family_routes();

// The command applied by the family's route; family_unavailable when the
// family has none, or applies its commands only on the whole review input.
Result<MathDocumentChange> apply_family_command(DocumentFamily family, std::string_view name,
                                                const DocumentCommand& command, const MathDocumentState& state);

// The command applied on the whole review input: by the family's
// `apply_review`, else by its `apply` on the input's state.
Result<MathDocumentChange> apply_family_review_command(DocumentFamily family, std::string_view name,
                                                       const DocumentCommand& command, const ItemReviewInput& input);

// The operation run by the family's route; family_unavailable when the
// family has no row or its row runs none.
Result<nlohmann::json> run_family_operation(DocumentFamily family, const MathDocumentState& state,
                                            const ItemRequest& request, core::ComputationBudget& budget);

// Whether the logic family serves the command (its edit, not the scalar
// family's): every command whose row names the logic family, and set_math_context and
// accept_math_items whose payload's `family` (when it is text; null
// otherwise) is "logic-v1".
bool is_logic_document_command(std::string_view name, const std::string* family);

// The arguments read as a request on an item of the family, by the family's
// route: with the record of its own its operations read, else as an item's
// request.
ItemRequest read_family_item_request(DocumentFamily family, nlohmann::json arguments);

// The model estimated by the family's route; family_unavailable when the
// family has no row or its row estimates none.
Result<EmpiricalModelAnswer> estimate_family_model(DocumentFamily family, const MathDocumentState& state,
                                                   const ItemRequest& request);

}  // namespace kelvra::app
