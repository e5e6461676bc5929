/*
 * Drives one notebook through the test service, adding the notebook's id to what a test sends. The
 * current document is read afresh on each call, so base follows the latest accept.
 */
#include "app/testing/workspace_service_notebook.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

nlohmann::json WorkspaceServiceNotebook::document() { return test.current_document(id); }

nlohmann::json WorkspaceServiceNotebook::base() {
  const nlohmann::json current = document();
  return current.is_null() ? nlohmann::json() : current["id"];
}

std::int64_t WorkspaceServiceNotebook::count(const char* sql) { return test.count(id, sql); }

nlohmann::json WorkspaceServiceNotebook::accept_through(const char* command, nlohmann::json proposal) {
  proposal["mappingConfirmed"] = true;
  auto accepted = test.run(command, test.edit(id, std::move(proposal)));
  EXPECT_TRUE(accepted) << accepted.error().message;
  // The accepted item is taken to be the document's last one, so the document must be read after
  // the command. With no document or no items the answer is null.
  const nlohmann::json items = document()["items"];
  return items.empty() ? nlohmann::json() : items.back();
}

nlohmann::json WorkspaceServiceNotebook::operation(const nlohmann::json& item, const char* request_id,
                                                   nlohmann::json fields) {
  // These three keys replace equal ones in fields.
  fields["notebookId"] = id;
  fields["requestId"] = request_id;
  fields["item"] = item;
  return fields;
}

}  // namespace kelvra::app::testing
