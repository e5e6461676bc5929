/*
 * Turns a math-revision command into stored rows in two stages. A MathState snapshot is read from
 * the store, and preparation builds a PreparedMathChange from it and the request without touching
 * the store. The branch then finds that change in the command frame, compares it with the current
 * revision, writes what differs and lets the expression draft follow. Time passes between the
 * stages, so what an accepted input came from is checked again while writing. Restoring reuses a
 * stored revision under its own id, while accepting, setting and guided cases make one with a
 * fresh id whose parent is the current revision.
 */
#include "app/store/math_revisions.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/document/ids.h"
#include "app/math/identity.h"
#include "app/math/polynomial_block.h"
#include "app/store/document_change.h"
#include "app/store/domain_commands.h"
#include "app/store/drafts.h"
#include "app/store/guide_store.h"
#include "app/store/notebook_state.h"
#include "app/store/page_store.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "core/json/member_lookups.h"
#include "core/polynomial_lines/polynomial_analysis.h"
#include "core/value_json/rational_json.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app {

namespace {

// Both stages match these names as text, and prepare_set also stores the name as the new
// revision's reason, so renaming one changes stored data as well as dispatch.
constexpr std::string_view kAcceptExpression = "accept_expression";
constexpr std::string_view kSetParameter = "set_parameter";
constexpr std::string_view kSetDomain = "set_domain";
constexpr std::string_view kSetEvaluationArgument = "set_evaluation_argument";
constexpr std::string_view kRestoreRevision = "restore_revision";
constexpr std::string_view kApplyGuidedCase = "apply_guided_case";

// Passed to the revision reader as its table name. The INSERT in write_revision spells the same
// table out by itself, so the two must be changed together.
constexpr std::string_view kMathematicsTable = "mathematics";
constexpr std::string_view kReasonAccepted = "accepted";

// A revision without a stored origin row counts as legacy-unattributed instead of failing, so
// changes made from it still have an origin that write_revision can store.
InputOrigin origin_or_legacy(const std::optional<InputOrigin>& origin) {
  return origin ? *origin : InputOrigin{input_origin::LegacyUnattributed{}};
}

// Null means the origin is of another kind. The pointer leads into the argument, so it must not
// outlive it.
const input_origin::Ink* ink_origin(const InputOrigin& origin) { return std::get_if<input_origin::Ink>(&origin); }

// The text a revision was accepted from, as a draft shows it.
const std::string& revision_input(const MathRevision& revision) {
  // Both arms are const strings inside the revision, so the result is a reference into it and no
  // temporary is made. It is valid for as long as the revision is.
  return revision.accepted_input ? *revision.accepted_input : revision.expression;
}

struct Analysis {
  core::MathResult result;
  std::optional<Evaluation> evaluation;
};

// Works from the stored expression, parameter and domain, not from the accepted input. It is kept
// apart from the evaluation so that prepare_restore can let a failed analysis through and still
// refuse on a failed evaluation.
Result<core::MathResult> analyze_revision(const MathRevision& revision) {
  auto result = core::polynomial_analyze_text(revision.expression, revision.parameter, revision.domain);
  if (!result) return std::unexpected(math_error_to_app_error(result.error()));
  return std::move(*result);
}

Result<PreparedMathChange> prepare_restore(const MathState& state) {
  // An id that is unknown or belongs to another notebook has already failed in
  // store_read_math_state. This case is a request that gave no id, or one that is not a text.
  if (!state.requested) {
    return std::unexpected(new_app_error("invalid_request", "The earlier mathematical revision is unavailable."));
  }
  PreparedMathChange change;
  // Copied whole, with its id, parent, reason and creation time. Keeping the id is what makes the
  // later INSERT OR IGNORE keep the stored row, so that just the notebook's pointer moves.
  change.revision = *state.requested;
  change.origin = origin_or_legacy(state.origin);
  auto result = analyze_revision(change.revision);
  if (!result) {
    // The revision is still made current; the failure travels with the answer.
    change.computation_diagnostic = std::move(result.error());
    return change;
  }
  // Unlike a failed analysis, a failed evaluation refuses the restore.
  auto evaluation = evaluate_recorded_polynomial(*result, change.revision.evaluation_argument);
  if (!evaluation) return std::unexpected(std::move(evaluation.error()));
  change.result = std::move(*result);
  change.evaluation = std::move(*evaluation);
  return change;
}

Result<PreparedMathChange> prepare_accept(const MathChangeRequest& request, const MathState& state) {
  auto expression = require_text_member(request.expression, "expression");
  if (!expression) return std::unexpected(std::move(expression.error()));

  if (const auto& draft_version_id = request.draft_version_id) {
    // With the state from store_read_command_math_state, state.draft is already the named version,
    // so the text comparison is what catches an edit: sending "p(x) = 2x + 1" while naming a draft
    // that holds "p(x) = 2x" is a conflict.
    if (*draft_version_id != state.draft.id || *expression != state.draft.text) {
      return std::unexpected(new_app_error("draft_conflict", "Review the latest saved draft before accepting."));
    }
  }

  const std::optional<std::string>& candidate_id = request.candidate_id;
  InputOrigin origin{input_origin::Typed{}};
  // An exact match with the draft wins over a candidate id, and the draft's origin is taken over.
  // Text that differs from the draft in as little as one space counts as typed, or as corrected
  // ink when the request names a candidate.
  if (*expression == state.draft.text) {
    origin = state.draft.origin;
  } else if (candidate_id) {
    // The origin is stamped with the current source, not with the candidate's own, which is not
    // known here. check_accepted_origin reads the candidate later and compares the two.
    origin = input_origin::Ink{.source_revision_id = state.source.id, .candidate_id = candidate_id, .corrected = true};
  }
  // Can fail only for an origin taken from the draft, since the candidate case above has just used
  // the current source id.
  if (const auto* ink = ink_origin(origin); ink != nullptr && ink->source_revision_id != state.source.id) {
    return std::unexpected(new_app_error(
        "stale_candidate", "This draft belongs to earlier writing. Review current writing or choose Use as typed."));
  }

  auto block = read_polynomial_block(*expression);
  if (!block) return std::unexpected(std::move(block.error()));
  // A value written in the input comes first, then the current revision's, then 1. "p(x) = x^2 -
  // c" with the line "c = 4" gives 4; without that line, a first revision gets 1.
  core::BoundedRational parameter = block->parameter ? *block->parameter : current_parameter_or_one(state);
  // Accepting new text does not reset the domain: it carries over from the current revision, and
  // is Real when there is none.
  const core::Domain domain = state.current ? state.current->domain : core::Domain::Real;

  // A failure here refuses the command, so an accepted revision has a result. Only a restore may
  // go on without one.
  auto result = core::polynomial_analyze(block->definition, parameter, domain);
  if (!result) return std::unexpected(math_error_to_app_error(result.error()));
  auto evaluation = evaluate_recorded_polynomial(*result, block->evaluation_argument);
  if (!evaluation) return std::unexpected(std::move(evaluation.error()));

  // The moves out of block and expression must stay below the analysis and evaluation, which still
  // read from block. The origin is read here for the candidate id and moved only in the return
  // below. The parent is empty for a notebook's first revision, and the creation time is left for
  // the branch to fill.
  MathRevision revision{
      .id = new_uuid_text(),
      .parent_id = state.notebook.current_math_revision_id,
      .candidate_id = candidate_id_or_ink_origin(candidate_id, origin),
      .expression = std::move(block->expression),
      .accepted_input = std::move(*expression),
      .input_profile = std::string(kPolynomialNotebookProfileId),
      .evaluation_argument = std::move(block->evaluation_argument),
      .parameter = std::move(parameter),
      .domain = domain,
      .reason = std::string(kReasonAccepted),
      .created_at = std::nullopt,
  };
  return PreparedMathChange{.computation_diagnostic = std::nullopt,
                            .revision = std::move(revision),
                            .result = std::move(*result),
                            .evaluation = std::move(*evaluation),
                            .origin = std::move(origin),
                            .named_draft_id = request.draft_version_id};
}

// Applies the one member a set command changes to the copied revision.
Result<void> apply_set_member(std::string_view command, const MathChangeRequest& request, MathRevision& revision) {
  // A member that is missing and one that is present but unreadable are told apart by two layers:
  // an empty outer optional is invalid_request, an empty inner one invalid_data. A parameter sent
  // as the plain text "2" is therefore invalid data, not a missing choice.
  if (command == kSetEvaluationArgument) {
    if (!request.value) {
      return std::unexpected(new_app_error("invalid_request", "Choose an evaluation argument or clear it."));
    }
    // An explicit null is a valid choice that clears the argument, so it is handled before the
    // check that a value could be read.
    if (request.value->null) {
      revision.evaluation_argument.reset();
      return {};
    }
    if (!request.value->value) return std::unexpected(invalid_data_error());
    revision.evaluation_argument = *request.value->value;
  } else if (command == kSetParameter) {
    if (!request.parameter) return std::unexpected(new_app_error("invalid_request", "Choose a parameter value."));
    if (!*request.parameter) return std::unexpected(invalid_data_error());
    revision.parameter = **request.parameter;
  } else if (command == kSetDomain) {
    if (!request.domain) return std::unexpected(new_app_error("invalid_request", "Choose a domain."));
    if (!*request.domain) return std::unexpected(invalid_data_error());
    revision.domain = **request.domain;
  }
  return {};
}

Result<PreparedMathChange> prepare_set(std::string_view command, const MathChangeRequest& request,
                                       const MathState& state) {
  InputOrigin origin = origin_or_legacy(state.origin);
  if (!state.current) {
    return std::unexpected(new_app_error("invalid_request", "Accept an expression before changing its mathematics."));
  }
  // The copy brings along the expression, accepted input and candidate id. Identity, parent,
  // reason and time are then replaced, so the current revision stays as it was and becomes the
  // parent.
  MathRevision revision = *state.current;
  revision.id = new_uuid_text();
  revision.parent_id = state.current->id;
  revision.reason = std::string(command);
  revision.created_at.reset();
  if (auto applied = apply_set_member(command, request, revision); !applied) {
    return std::unexpected(std::move(applied.error()));
  }

  // Result and evaluation are both computed afresh, because each can depend on the member just
  // changed. A failure in either refuses the command before anything is written.
  auto analysis = analyze_math_revision(revision);
  if (!analysis) return std::unexpected(std::move(analysis.error()));
  return PreparedMathChange{.computation_diagnostic = std::nullopt,
                            .revision = std::move(revision),
                            .result = std::move(analysis->result),
                            .evaluation = std::move(analysis->evaluation),
                            .origin = std::move(origin),
                            .named_draft_id = std::nullopt};
}

// Names the action reported in the outcome. prepare_guided_case_change also stores the guided-case
// name as a revision's reason. An unknown command comes back as the caller's own view, so the
// result must not outlive the argument; the callers here copy it into a string.
std::string_view action_kind_of(std::string_view command) {
  if (command == kAcceptExpression) return "accept";
  if (command == kSetParameter) return "parameter";
  if (command == kSetDomain) return "domain";
  if (command == kSetEvaluationArgument) return "evaluation";
  if (command == kRestoreRevision) return "restore";
  if (command == kApplyGuidedCase) return "guided_case";
  return command;
}

// The checks of an accepted input against the notebook as it is now, inside
// the transaction: the page passages it came from, and the ink it was read
// from must still be the current writing.
Result<void> check_accepted_origin(CommandFrame& frame, StoreConnection& connection, const InputOrigin& origin) {
  // Runs for typed, ink and page origins alike, so it has to stand before the early return for
  // origins that are not ink.
  if (auto pages = store_check_pages_origin(connection, frame.notebook_id(), origin); !pages) {
    return std::unexpected(std::move(pages.error()));
  }
  const auto* ink = ink_origin(origin);
  if (ink == nullptr) return {};
  // Preparation compared the origin with a snapshot read earlier. The writing may have moved on
  // since, and this comparison uses the notebook as it is in this transaction.
  if (ink->source_revision_id != frame.before.source_revision_id) {
    return std::unexpected(new_app_error("stale_candidate", "Review the current writing before accepting."));
  }
  if (ink->candidate_id) {
    auto candidate = store_read_candidate(connection, frame.notebook_id(), *ink->candidate_id);
    if (!candidate) return std::unexpected(std::move(candidate.error()));
    // prepare_accept gave the origin the current source whatever the candidate said, so a
    // candidate read from other writing is first noticed here.
    if (candidate->source_revision_id != ink->source_revision_id) {
      return std::unexpected(new_app_error("stale_candidate", "The candidate source changed."));
    }
  }
  return {};
}

Result<void> write_revision(StoreConnection& connection, const CommandFrame& frame, const MathRevision& revision,
                            const PreparedMathChange& change) {
  // Both texts are made before the first insert, so a revision or origin that cannot be written as
  // JSON leaves no row behind.
  auto revision_text = wire_write_math_revision_json(revision);
  if (!revision_text) return std::unexpected(invalid_data_error());
  auto origin_text = wire_write_input_origin_json(change.origin);
  if (!origin_text) return std::unexpected(invalid_data_error());
  const std::string& notebook_id = frame.notebook_id();

  // For a restored revision the id exists already and the insert does nothing, which keeps its
  // data and ordinal. For a new one, the notebook's new revision number becomes the ordinal.
  if (auto done = store_execute_mapped(connection, "INSERT OR IGNORE INTO mathematics VALUES(?1,?2,?3,?4)",
                          {revision.id, notebook_id, std::move(*revision_text), frame.new_revision});
      !done) {
    return done;
  }
  if (auto done = store_execute_mapped(connection, "INSERT OR IGNORE INTO math_input_origins VALUES(?1,?2,?3)",
                          {revision.id, notebook_id, std::move(*origin_text)});
      !done) {
    return done;
  }
  // Empty after a restore whose analysis failed. The revision then becomes current and no result
  // row is added for it.
  if (change.result) {
    if (auto done = store_save_math_result(connection, revision.id, *change.result, change.evaluation); !done) {
      return done;
    }
  }
  // For a restored revision that has its rows already, this pointer is all that changes.
  return store_execute_mapped(connection, "UPDATE notebooks SET current_math_id=?1 WHERE id=?2", {revision.id, notebook_id});
}

// The expression draft follows an accepted or restored revision. Answers
// whether the current draft version moved away from the one before.
Result<bool> follow_with_draft(CommandFrame& frame, StoreConnection& connection, const MathRevision& revision,
                               const PreparedMathChange& change, const std::optional<MathRevision>& replaced) {
  // Read again here rather than taken from the preparation, so the comparisons below see the draft
  // that is current in this transaction.
  auto draft = store_read_current_draft(connection, frame.notebook_id());
  if (!draft) return std::unexpected(std::move(draft.error()));

  bool save = false;
  if (frame.command == kAcceptExpression) {
    // A request that names an older draft version accepts that text without overwriting the newer
    // draft.
    save = !change.named_draft_id || *change.named_draft_id == draft->id;
  } else if (frame.command == kRestoreRevision) {
    // The draft follows a restore only while it still shows the input being replaced. If the
    // replaced revision was accepted from "p(x) = 5" and the draft now reads "p(x) = 6", the edit
    // is kept.
    save = replaced.has_value() && matches_revision_input(draft->text, *replaced);
  }
  // Set commands and guided cases end here, since neither condition above covers them.
  if (!save) return false;

  // Saves the accepted input, not the bare expression, so lines such as "c = 4" and "x = 3" are
  // still in the draft.
  auto saved = store_save_draft_version(connection, frame.notebook_id(), revision_input(revision), change.origin,
                                        frame.new_revision);
  if (!saved) return std::unexpected(std::move(saved.error()));
  // Saving the same text and origin can answer the version that is already current, so the ids are
  // compared instead of taking a save to mean a change.
  return saved->id != frame.before.draft_version_id;
}

// A guided case is a new revision only while the guide still belongs to the
// current mathematics. A case of a domain workspace arrives as that
// workspace's prepared change instead, its own staleness checked already.
Result<BranchOutcome> apply_guided_case_change(CommandFrame& frame, NotebookStore& store,
                                               const GuideCaseRequest& request) {
  if (const auto& change = frame.prepared.document_change) {
    auto committed = store_commit_prepared_change(frame, store);
    if (!committed) return committed;
    // A recipe opened in the Data view moves where the student looks, not
    // the mathematics: there is nothing to undo.
    const bool view_only = change->data_records.view_update && !change->document;
    committed->action_kind = view_only ? std::nullopt : std::optional<std::string>("guided_case");
    return committed;
  }
  if (auto fits =
          store_check_guide_anchor(store.connection, frame.notebook_id(), request, frame.before.math_revision_id);
      !fits) {
    return std::unexpected(std::move(fits.error()));
  }
  // The frame still holds the guided-case command, so the shared branch skips the origin check,
  // stamps a new creation time and leaves the draft alone.
  return apply_math_revision_change(frame, store);
}

// Five kinds go straight to the shared branch. The guided case has its payload read first and
// passes through its own handler, which may commit a document change instead, and it does not
// carry the single-revision trait.
constexpr std::array<CommandKind, 6> kMathRevisionKinds{{
    {kAcceptExpression, &apply_math_revision_change, KindTrait::edits_single_revision},
    {kSetParameter, &apply_math_revision_change, KindTrait::edits_single_revision},
    {kSetDomain, &apply_math_revision_change, KindTrait::edits_single_revision},
    {kSetEvaluationArgument, &apply_math_revision_change, KindTrait::edits_single_revision},
    {kRestoreRevision, &apply_math_revision_change, KindTrait::edits_single_revision},
    {kApplyGuidedCase, &read_payload_then<read_guide_case_request, apply_guided_case_change>},
}};

}  // namespace

core::BoundedRational current_parameter_or_one(const MathState& state) {
  return state.current ? state.current->parameter : core::rational_one();
}

Result<MathState> store_read_math_state(StoreConnection& connection, std::string_view notebook_id,
                                        const std::optional<std::string>& requested_id) {
  // Comes first because the row holds the current revision id used below, and an unknown notebook
  // ends the read here.
  auto notebook = store_read_notebook(connection, notebook_id);
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  MathState state;
  state.notebook = std::move(*notebook);

  // No current revision is a normal state for a new notebook: state.current stays empty and the
  // prepare functions decide whether that is an error.
  if (const auto& current_id = state.notebook.current_math_revision_id) {
    auto current = store_read_math_revision(connection, kMathematicsTable, notebook_id, *current_id);
    if (!current) return std::unexpected(std::move(current.error()));
    state.current = std::move(*current);
  }
  if (requested_id) {
    auto requested = store_read_math_revision(connection, kMathematicsTable, notebook_id, *requested_id);
    if (!requested) return std::unexpected(std::move(requested.error()));
    state.requested = std::move(*requested);
  }

  auto source = store_read_current_source(connection, notebook_id);
  if (!source) return std::unexpected(std::move(source.error()));
  state.source = std::move(*source);

  auto draft = store_read_current_draft(connection, notebook_id);
  if (!draft) return std::unexpected(std::move(draft.error()));
  state.draft = std::move(*draft);

  // The requested id takes precedence, so a restore carries the origin of the revision it brings
  // back and not that of the one it replaces.
  auto origin = store_read_math_input_origin(connection,
                                             requested_id ? requested_id : state.notebook.current_math_revision_id);
  if (!origin) return std::unexpected(std::move(origin.error()));
  state.origin = std::move(*origin);
  return state;
}

Result<MathState> store_read_command_math_state(StoreConnection& connection, std::string_view command,
                                                const MathChangeRequest& request) {
  auto notebook_id = require_text_member(request.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));

  auto state = store_read_math_state(connection, *notebook_id, request.math_revision_id);
  if (!state) return state;
  // prepare_accept compares the text with state.draft and takes its origin from there, so the
  // named version has to replace the current draft before preparation. An id that is not in this
  // notebook fails here.
  if (command == kAcceptExpression) {
    if (const auto& draft_version_id = request.draft_version_id) {
      auto draft = store_read_draft_version(connection, "draft_versions", *notebook_id, *draft_version_id);
      if (!draft) return std::unexpected(std::move(draft.error()));
      state->draft = std::move(*draft);
    }
  }
  return state;
}

Result<bool> same_math_revision(const MathRevision& prepared, const InputOrigin& prepared_origin,
                                StoreConnection& connection, const MathRevision& current) {
  // Id, parent, reason and creation time are left out on purpose: a newly prepared revision has a
  // fresh id, so comparing those would make every accept or set look like a change. The store is
  // asked for the origin only when these members agree.
  if (prepared.expression != current.expression || prepared.parameter != current.parameter ||
      prepared.domain != current.domain || prepared.evaluation_argument != current.evaluation_argument ||
      prepared.accepted_input != current.accepted_input) {
    return false;
  }
  auto stored_origin = store_read_math_input_origin(connection, current.id);
  if (!stored_origin) return std::unexpected(std::move(stored_origin.error()));
  return stored_origin->has_value() && **stored_origin == prepared_origin;
}

bool matches_revision_input(std::string_view text, const MathRevision& revision) {
  return text == revision_input(revision);
}

Result<StoredMathResult> analyze_math_revision(const MathRevision& revision) {
  auto result = analyze_revision(revision);
  if (!result) return std::unexpected(std::move(result.error()));
  auto evaluation = evaluate_recorded_polynomial(*result, revision.evaluation_argument);
  if (!evaluation) return std::unexpected(std::move(evaluation.error()));
  return StoredMathResult{.result = std::move(*result), .evaluation = std::move(*evaluation)};
}

Result<PreparedMathChange> prepare_guided_case_change(MathRevision revised, const MathState& state) {
  if (!state.current) {
    return std::unexpected(new_app_error("mathematics_required", "Accept mathematics before applying a guide case."));
  }
  // The caller's revision came in by value, so giving it a new identity here does not touch the
  // current one.
  revised.id = new_uuid_text();
  revised.parent_id = state.current->id;
  revised.reason = std::string(action_kind_of(kApplyGuidedCase));
  revised.created_at.reset();
  auto analysis = analyze_math_revision(revised);
  if (!analysis) return std::unexpected(std::move(analysis.error()));
  return PreparedMathChange{.computation_diagnostic = std::nullopt,
                            .revision = std::move(revised),
                            .result = std::move(analysis->result),
                            .evaluation = std::move(analysis->evaluation),
                            .origin = origin_or_legacy(state.origin),
                            .named_draft_id = std::nullopt};
}

Result<PreparedMathChange> store_prepare_math_change(std::string_view command, const MathChangeRequest& request,
                                                     const MathState& state) {
  if (command == kRestoreRevision) return prepare_restore(state);
  if (command == kAcceptExpression) return prepare_accept(request, state);
  return prepare_set(command, request, state);
}

Result<void> store_save_math_result(StoreConnection& connection, std::string_view math_id,
                                    const core::MathResult& result, const std::optional<Evaluation>& evaluation) {
  auto result_text = core::wire_write_math_result_json(result);
  if (!result_text) return std::unexpected(invalid_data_error());
  // Left empty, this is stored as SQL NULL, which marks a revision without an evaluation.
  std::optional<std::string> evaluation_text;
  if (evaluation) {
    auto text = wire_write_evaluation_json(*evaluation);
    if (!text) return std::unexpected(invalid_data_error());
    evaluation_text = std::move(*text);
  }
  return store_execute_mapped(connection, "INSERT OR IGNORE INTO math_results VALUES(?1,?2,?3)",
                 {math_id, std::move(*result_text), evaluation_text});
}

Result<BranchOutcome> apply_math_revision_change(CommandFrame& frame, NotebookStore& store) {
  if (!frame.prepared.math) {
    return std::unexpected(new_app_error("invalid_request", "Mathematical preparation is required."));
  }
  const PreparedMathChange& change = *frame.prepared.math;
  StoreConnection& connection = store.connection;
  const bool restoring = frame.command == kRestoreRevision;

  // A restored revision keeps the time it was first stored.
  MathRevision revision = change.revision;
  // The time is taken from SQLite's clock, in UTC with milliseconds, inside the branch, so it
  // tells when the revision was stored and not when it was prepared.
  if (!restoring) {
    auto now = store_query_value<std::string>(connection, "SELECT strftime('%Y-%m-%dT%H:%M:%fZ','now')");
    if (!now) return std::unexpected(storage_error_to_app_error(std::move(now.error())));
    revision.created_at = std::move(*now);
  }

  // Other commands carry over the origin of a stored revision, which may rightly come from earlier
  // writing. Checking it here would refuse them as stale.
  if (frame.command == kAcceptExpression) {
    if (auto checked = check_accepted_origin(frame, connection, change.origin); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
  }

  std::optional<MathRevision> replaced;
  bool same = false;
  if (frame.before.math_revision_id) {
    auto current = store_read_math_revision(connection, kMathematicsTable, frame.notebook_id(),
                                            *frame.before.math_revision_id);
    if (!current) return std::unexpected(std::move(current.error()));
    auto equal = same_math_revision(revision, change.origin, connection, *current);
    if (!equal) return std::unexpected(std::move(equal.error()));
    // Two stored revisions can hold equal mathematics, for instance after the domain goes from
    // real to complex and back. Restoring the earlier one must still move the pointer, so a
    // restore also compares ids. Accepted and set revisions have a fresh id, and comparing it
    // would defeat the test.
    same = *equal && (!restoring || revision.id == current->id);
    replaced = std::move(*current);
  }

  BranchOutcome outcome;
  if (!same) {
    if (auto written = write_revision(connection, frame, revision, change); !written) {
      return std::unexpected(std::move(written.error()));
    }
    outcome.changed = true;
  }

  // Runs even when the mathematics is the same: accepting the current expression again can still
  // bring back a draft that was edited in between, and that alone counts as a change.
  auto draft_moved = follow_with_draft(frame, connection, revision, change, replaced);
  if (!draft_moved) return std::unexpected(std::move(draft_moved.error()));
  outcome.changed = outcome.changed || *draft_moved;
  outcome.action_kind = std::string(action_kind_of(frame.command));
  outcome.computation_diagnostic = change.computation_diagnostic;
  return outcome;
}

CommandKinds math_revision_command_kinds() { return kMathRevisionKinds; }

}  // namespace kelvra::app
