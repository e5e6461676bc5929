#pragma once

// Forgetting a notebook: every row stored for it, in every table, deleted in
// one transaction with secure deletion on, so its content is overwritten in
// the database file and not merely unlinked. There is no list of tables to
// keep up to date: which tables hold the notebook's rows, and how each row
// is found, is read from the schema at the moment of deletion.

#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"
#include "app/json/page_command_json.h"
#include "app/store/sql.h"

namespace kelvra::app {

// One table to clear: its name as stored in sqlite_master and the SQL
// condition that selects the notebook's rows in it, with ?1 standing for the
// notebook id.
struct NotebookDeletionStep {
  std::string table;
  std::string condition;

  friend bool operator==(const NotebookDeletionStep&, const NotebookDeletionStep&) = default;
};

// `delete_page`: takes the command's args ({notebookId}) and answers
// {"deleted": id}, written where the answer is sent. Refused with not_found when there is no such notebook
// and with page_busy while one of its extraction jobs is pending or waits
// for its result to be saved. The connection's secure_delete setting is put
// back afterwards, on failure too.
Result<ForgottenNotebook> store_forget_notebook(StoreConnection& connection, const DeletePageArguments& args);

// The tables to clear, in the order their rows must go: tables reached only
// through foreign keys before the tables they reach through (the farthest
// first), then the tables with a notebook_id column, by name. A table that
// no foreign key chain leads from to the notebook is left out. Changes
// nothing.
Result<std::vector<NotebookDeletionStep>> store_plan_notebook_deletion(StoreConnection& connection);

// Deletes the rows of every step and then the notebook row, in one
// transaction; on any failure nothing is deleted.
Result<void> store_delete_notebook_rows(StoreConnection& connection, const std::vector<NotebookDeletionStep>& plan,
                                        std::string_view notebook_id);

}  // namespace kelvra::app
