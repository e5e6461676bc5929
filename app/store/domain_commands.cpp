#include "app/store/domain_commands.h"

#include <array>
#include <cstddef>
#include <utility>

#include "app/document/document_commands.h"
#include "app/store/domains/data_imports.h"
#include "app/store/document_change.h"
#include "app/store/domains/probability.h"

namespace kelvra::app {

namespace {

// The math-item, algebra group, function, construction and proof commands: their mathematics was computed before the
// transaction; here the prepared change is only committed. Each records an
// undoable action under its own name, except preparing items for review,
// which changes nothing the person would undo.
Result<BranchOutcome> commit_prepared_change(CommandFrame& frame, NotebookStore& store) {
  if (!frame.prepared.document_change) {
    return std::unexpected(new_app_error("invalid_request", "Prepare the mathematical change first."));
  }
  if (auto saved = store_save_math_change(store.connection, frame.notebook_id(), *frame.prepared.document_change);
      !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  BranchOutcome outcome;
  outcome.changed = true;
  const DocumentCommandRow* row = find_document_command_row(frame.command);
  if (row == nullptr || !row->opens_review_batch) outcome.action_kind = frame.command;
  return outcome;
}

// Staging an upload changes no state the notebook revision or undo covers:
// the receipt alone makes a repeated command answer the same.
template <DataImportStep Step>
Result<BranchOutcome> stage_data_import(CommandFrame& frame, NotebookStore& store, const DataImportRequest& request) {
  if (auto applied = store_apply_data_import_command(store.connection, frame.notebook_id(), Step, request); !applied) {
    return std::unexpected(std::move(applied.error()));
  }
  return BranchOutcome{};
}

// A trial start records the pending run and its request; the trials run
// later, in the background, under that request. No undoable action: undo
// cannot stop or take back a run.
Result<BranchOutcome> start_probability_trial_run(CommandFrame& frame, NotebookStore& store,
                                                  const ProbabilityRunStart& start) {
  auto request_id = store_start_probability_run(store.connection, frame.notebook_id(), start);
  if (!request_id) return std::unexpected(std::move(request_id.error()));
  BranchOutcome outcome;
  outcome.changed = true;
  outcome.request_id = std::move(*request_id);
  return outcome;
}

// The branches the store keeps for kinds of its own: staging an upload (whose
// answer reports the math view, as a saved view's does) and starting trials.
constexpr std::array<CommandKind, 5> kOwnKinds = {{
    {"begin_data_import", &read_payload_then<read_data_import_request, stage_data_import<DataImportStep::begin>>,
     KindTrait::reports_math_view},
    {"write_data_import_chunk",
     &read_payload_then<read_data_import_request, stage_data_import<DataImportStep::write_chunk>>,
     KindTrait::reports_math_view},
    {"finish_data_import", &read_payload_then<read_data_import_request, stage_data_import<DataImportStep::finish>>,
     KindTrait::reports_math_view},
    {"discard_data_import", &read_payload_then<read_data_import_request, stage_data_import<DataImportStep::discard>>,
     KindTrait::reports_math_view},
    {"start_probability_trials", &read_payload_then<read_probability_run_start, start_probability_trial_run>},
}};

// Every command that edits the math document commits the change it
// prepared: its branch is made from its row, so no name is spelt here.
constexpr auto kDomainCommandKinds = [] {
  std::array<CommandKind, kDocumentCommandRows.size() + kOwnKinds.size()> kinds{};
  std::size_t next = 0;
  for (const DocumentCommandRow& row : kDocumentCommandRows) {
    kinds[next++] = {row.name, &commit_prepared_change,
                     row.opens_review_batch ? KindTrait::opens_review_batch : KindTrait::none};
  }
  for (const CommandKind& kind : kOwnKinds) kinds[next++] = kind;
  return kinds;
}();

}  // namespace

CommandKinds domain_command_kinds() { return kDomainCommandKinds; }

Result<BranchOutcome> store_commit_prepared_change(CommandFrame& frame, NotebookStore& store) {
  return commit_prepared_change(frame, store);
}

}  // namespace kelvra::app
