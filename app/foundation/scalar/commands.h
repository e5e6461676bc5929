#pragma once

// The math-document commands of the scalar algebra family: preparing and
// accepting a review of proposed items, changing an item's context,
// removing an item, reordering the items, and adding or removing a working
// step (each added step checked against its item). Each command works on the
// loaded state alone and answers the change for the caller to store; it
// writes nothing itself and runs outside any store transaction.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/document/item_review_input.h"
#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/document_command.h"
#include "app/json/item_request.h"
#include "app/store/document_change.h"
#include "core/comparison/condition_lines.h"

namespace kelvra::app {

struct OperationRecord;

// Applies the named command, its payload read from the notebook command
// envelope, to the state. Commands of a
// connected algebra group or of a logic document are handed to their own
// foundations through their rows of family_routes(); any name this family
// does not serve is invalid_request "Unknown mathematical edit.". Every
// command but prepare_math_items makes a new document version whose parent
// is the state's document.
Result<MathDocumentChange> apply_scalar_document_command(std::string_view name, const DocumentCommand& command,
                                                         const MathDocumentState& state);

// The two edits a working's document takes as the marker records its lines,
// given as values: each is applied exactly as the command whose payload
// gives the same members, routed, checked against the document version it
// names and followed by the families that draw on a group, so that the
// change and every refusal are the command's own.

// append_working_step with a text conclusion and no rule: the step from
// the item version named to `conclusion` under `relation`, with the exercise's
// answer flag and the statement in force (`interval`), on the document
// version `base_document_id` (none: the state holds no document yet). A step
// on an item another family applies, or on a member of an active group, is
// handed on as that command.
struct TextWorkingStep {
  ItemNaming item;
  std::optional<std::string> base_document_id;
  std::string conclusion;
  std::string relation;
  bool answer = false;
  std::optional<std::string> interval;
  // The interval read as conditions on the letter, when it is one.
  std::optional<core::LetterCondition> condition = std::nullopt;
};
// The change such a step makes, its identity check kept as the record it
// is: a step recorded here leaves its one evidence object unwritten, for a
// holder that never reads it (the marker's document of a working), and
// keeps the check and what the evidence is cited by instead; a step handed
// on as its command holds its evidence written and no check.
struct TextStepChange {
  MathDocumentChange change;
  std::shared_ptr<const OperationRecord> check;
  std::string evidence_id;
  std::string notebook_id;
};
Result<TextStepChange> append_text_working_step(const TextWorkingStep& step, const ItemReviewInput& input);

// The change exactly as the command makes it: the check's record written as
// the step's evidence, with its id and its notebook's.
MathDocumentChange with_written_evidence(TextStepChange step);

// accept_math_items with the one choice {"mode": "acceptMeaning"}: the
// state's review, which must hold one item, accepted with the meaning it
// gives that item, on the document version `base_document_id`.
Result<MathDocumentChange> accept_review_meaning(const std::optional<std::string>& base_document_id,
                                                 const ItemReviewInput& input);

}  // namespace kelvra::app
