#pragma once

// Math-item and data-upload commands: branches of the notebook command
// applier that commit a change prepared before the transaction or hand the
// payload to the store that owns its rules.

#include "app/store/command_frame.h"

namespace kelvra::app {

// The kinds of every command that edits the math document (a row of
// kDocumentCommandRows, app/document/document_commands.h), which commit the
// prepared document change; the four data-upload staging kinds
// (begin_data_import, write_data_import_chunk, finish_data_import,
// discard_data_import), which never raise the revision; and the start of a
// probability trial run.
CommandKinds domain_command_kinds();

// Commits the document change the command's service path prepared, as one
// undoable action under the command's name (preparing items for review
// records none); invalid_request without one.
Result<BranchOutcome> store_commit_prepared_change(CommandFrame& frame, NotebookStore& store);

}  // namespace kelvra::app
