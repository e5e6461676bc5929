#pragma once

// Every notebook command that edits the math document is applied by exactly
// one family: this decides which, runs it and checks what it proposes
// against the links the other families keep.

#include <optional>
#include <string>
#include <string_view>

#include "app/document/item_review_input.h"
#include "app/document/math_document_change.h"
#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/foundation/family_routes.h"
#include "app/json/document_command.h"
#include "app/json/item_request.h"

namespace kelvra::app {

// The family that applies the command. Most commands go by the family
// their row of kDocumentCommandRows names; a context or an acceptance whose
// payload names the family "logic-v1" is logic; a working step goes by the
// payload's profile and the family of the item it names (looked up only
// when a test needs it); whatever no family claims is scalar.
DocumentFamily math_document_family(std::string_view name, const DocumentCommand& command,
                                    const MathDocumentState& state);

// The family of append_working_step on the named item, whose payload gives
// `profile` and names a construction or not: data, probability, counting,
// integers or sequences by the profile or the item's family, functions and
// geometry by the profile, a construction or a function item, else scalar.
DocumentFamily working_step_family_of(const std::optional<std::string>& profile, bool names_construction,
                                      const ItemNaming& item, const MathDocumentState& state);

// A change the scalar family proposed, once the records of the families
// that draw on a group (constructions, function and integer items, …) have
// moved along with the group's new version, or the first refusal of theirs;
// the change of any other family, and a refusal, come back as they are.
Result<MathDocumentChange> follow_scalar_change(DocumentFamily family, const MathDocumentState& state,
                                                Result<MathDocumentChange> change);

// The change the command's family proposes (through its row of
// family_routes()), or the family's refusal, or the refusal of the first
// link check the change breaks. A family without a row is family_unavailable.
Result<MathDocumentChange> route_math_document_command(std::string_view name, const DocumentCommand& command,
                                                       const MathDocumentState& state);

// The same on the whole review input the command was loaded with, which a
// family applying its commands on it (data) is handed.
Result<MathDocumentChange> route_math_document_command(std::string_view name, const DocumentCommand& command,
                                                       const ItemReviewInput& input);

}  // namespace kelvra::app
