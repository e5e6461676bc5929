#pragma once

// The current polynomial mathematics of a notebook and its revisions.
//
// Until a notebook has a math document, its mathematics is one current
// revision: a polynomial definition in x with a parameter c, a number domain
// and an optional evaluation argument, stored with its analysis and its value
// at the argument. Every change stores a new revision and points the notebook
// at it; earlier revisions stay and can be made current again.
//
// A change is made in two stages so that no exact computation runs inside a
// store transaction: the command runner reads the notebook's MathState, runs
// store_prepare_math_change (pure: it touches no store) on a blocking worker,
// and hands the PreparedMathChange to the command applier, whose branch here
// re-checks it against the notebook inside the transaction and writes it.
//
// Revision, origin and result rows are only ever inserted with INSERT OR
// IGNORE: the first stored version of each stays for good, so a restored
// revision keeps its first ordinal, data and origin.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/ink_json.h"
#include "app/json/math_change_request.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/store/command_frame.h"
#include "app/store/notebook_state.h"
#include "app/store/notebook_store.h"
#include "app/store/sql.h"
#include "core/polynomial_lines/math_result.h"

namespace kelvra::app {

// What a math-revision command is prepared from, read before the preparation.
struct MathState {
  NotebookSummary notebook;
  std::optional<MathRevision> current;    // the notebook's current revision
  std::optional<MathRevision> requested;  // the revision a command named, when it named one
  SourceRevision source;                  // the current ink source
  DraftVersion draft;  // the current expression draft, or the version accept_expression named
  // The stored origin of the requested revision, else of the current one.
  std::optional<InputOrigin> origin;
};

// The parameter value a change keeps when it gives none: the current
// revision's, or 1 before the first revision.
core::BoundedRational current_parameter_or_one(const MathState& state);

// A revision ready to be made current, with everything the branch writes.
struct PreparedMathChange {
  // Set only when a restored revision's analysis failed: it still becomes
  // current, without a result, and the answer reports the failure.
  std::optional<AppError> computation_diagnostic;
  MathRevision revision;  // its createdAt is filled by the branch (kept when restored)
  std::optional<core::MathResult> result;
  std::optional<Evaluation> evaluation;
  InputOrigin origin;
  // The draft version an accepted expression names (its `draftVersionId`):
  // the expression draft follows the accepted revision only when it names
  // none or the current one. None for every other change.
  std::optional<std::string> named_draft_id;
};

// Reads the notebook row, its current revision, the requested revision (an id
// of another notebook is not_found "This record does not belong to the
// notebook."), the current source, the current draft and the origin.
Result<MathState> store_read_math_state(StoreConnection& connection, std::string_view notebook_id,
                                        const std::optional<std::string>& requested_id);

// The state a command's preparation starts from: the notebook of its
// `notebookId`, the payload's `mathRevisionId` when it is a text, and for
// accept_expression with a `draftVersionId` that draft version in place of
// the current one.
Result<MathState> store_read_command_math_state(StoreConnection& connection, std::string_view command,
                                                const MathChangeRequest& request);

// Whether the prepared revision would change nothing against `current`:
// equal expression, parameter, domain, evaluation argument and accepted
// input, and a stored origin of `current` equal to `prepared_origin` (a
// revision without a stored origin never counts as equal).
Result<bool> same_math_revision(const MathRevision& prepared, const InputOrigin& prepared_origin,
                                StoreConnection& connection, const MathRevision& current);

// The text equals the revision's accepted input, or its expression when it
// has none.
bool matches_revision_input(std::string_view text, const MathRevision& revision);

// The change that adopting a guide's checked case makes: `revised` (the
// current revision with the case's values) becomes a new revision whose
// parent is the current one, analysed and evaluated again. Pure, like the
// preparation below.
Result<PreparedMathChange> prepare_guided_case_change(MathRevision revised, const MathState& state);

// Computes the change a math-revision command makes: reads the input,
// analyses the polynomial and evaluates it. Reads nothing but its arguments.
// Any name other than the five kinds only re-analyses a copy of the current
// revision with that name as its reason.
Result<PreparedMathChange> store_prepare_math_change(std::string_view command, const MathChangeRequest& request,
                                                     const MathState& state);

// The analysis of a revision's polynomial and its value at the revision's
// evaluation argument. Pure: runs on a blocking worker.
Result<StoredMathResult> analyze_math_revision(const MathRevision& revision);

// Stores a revision's analysis unless one is stored already (the first stays
// and the call still succeeds). Opens no transaction of its own.
Result<void> store_save_math_result(StoreConnection& connection, std::string_view math_id,
                                    const core::MathResult& result, const std::optional<Evaluation>& evaluation);

// The branch of the five kinds, and of apply_guided_case when it carries no
// prepared document change: checks the prepared change against the notebook,
// writes it unless it changes nothing, and lets the expression draft follow.
Result<BranchOutcome> apply_math_revision_change(CommandFrame& frame, NotebookStore& store);

CommandKinds math_revision_command_kinds();

}  // namespace kelvra::app
