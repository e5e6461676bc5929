#pragma once

// The one place where an edit of a notebook is applied. Every notebook
// command gets the same guarantees: a repeated command id answers the stored
// receipt instead of applying twice; a command made against another
// notebook revision is refused; all reads and writes of one command, its
// undoable action, the revision bump and its receipt commit together or not
// at all; and every kind but create_notebook answers the same mutation
// record naming what it changed.

#include <memory>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/received_command.h"
#include "app/store/command_frame.h"
#include "app/store/notebook_store.h"

namespace kelvra::app {

// Applies one command on the store's connection. `received` holds the
// command's argument object as the front end sent it, which the receipt
// digests whole; `prepared` holds what the command's service path computed
// before the transaction. The caller holds the store lock for the whole
// call.
Result<nlohmann::json> apply_notebook_command(NotebookStore& store, std::string_view command,
                                              const ReceivedMutation& received, PreparedInputs prepared = {});

// True when the applier has a branch for the command (create_notebook, or a
// kind of one of its branch groups); any other name is refused inside the
// transaction, after the receipt and revision checks.
bool has_notebook_command_branch(std::string_view command);

// The entry the command runner uses for most notebook commands: only the
// prepared mathematics, never a tutor context, page import or document change.
Result<nlohmann::json> apply_notebook_command_entry(NotebookStore& store, std::string_view command,
                                                    const ReceivedMutation& received,
                                                    std::shared_ptr<const PreparedMathChange> prepared_math);

// The entry for a command whose change of the math document was prepared
// before the transaction (the item-edit commands, a checked guide case):
// `prepared` is the only prepared input.
Result<nlohmann::json> store_apply_command(NotebookStore& store, std::string_view command,
                                           const ReceivedMutation& received,
                                           std::shared_ptr<const MathDocumentChange> prepared);

}  // namespace kelvra::app
