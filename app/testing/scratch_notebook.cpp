/*
 * Opens a scratch notebook through the service and keeps its state in one marker context, which
 * accepting and refilling both use. The constructor must store the created state before its
 * refresh, since the refresh works on that context.
 */
#include "app/testing/scratch_notebook.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

ScratchNotebook::ScratchNotebook() {
  auto created = test.run("create_notebook", {{"commandId", "scratch-create"}, {"title", "Scratch"}});
  EXPECT_TRUE(created) << created.error().message;
  if (created) context.scratch_state = *created;
  auto refreshed = run(refresh_scratch_notebook(context));
  EXPECT_TRUE(refreshed) << refreshed.error().message;
}

nlohmann::json ScratchNotebook::accept(std::string text) {
  auto outcome = run(accept_scratch_expression(context, std::move(text)));
  EXPECT_TRUE(outcome) << (outcome ? "" : outcome.error().message);
  if (!outcome) return nullptr;
  const auto* accepted = std::get_if<ScratchItemAccepted>(&*outcome);
  // The streamed get runs only when the check fails, and then the outcome holds the other
  // alternative.
  EXPECT_NE(accepted, nullptr) << std::get<ScratchItemNotAccepted>(*outcome).code;
  return accepted != nullptr ? accepted->item : nlohmann::json(nullptr);
}

void ScratchNotebook::fill_document_to(std::size_t count) {
  {
    // The guard lives in the inner block, so it is released before the refresh below.
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    const std::string notebook = context.scratch_state["notebook"]["id"];
    auto current = store_read_current_document(guard->connection(), notebook);
    ASSERT_TRUE(current && *current);
    Document document = std::move(**current);
    // Numbering goes on from the current size: 2 items and a count of 5 add filler-2 to filler-4.
    // A count already reached adds none, yet a new document is still written.
    for (std::size_t k = document.items.size(); k < count; ++k) {
      document.items.push_back(insert_test_item(guard->connection(), notebook, "filler-" + std::to_string(k)));
    }
    // The parent must be taken before the id is replaced, or the document would name itself as its
    // parent.
    document.parent_id = document.id;
    document.id = new_uuid_text();
    insert_current_document(guard->connection(), std::move(document));
  }
  auto refreshed = run(refresh_scratch_notebook(context));
  ASSERT_TRUE(refreshed) << refreshed.error().message;
}

}  // namespace kelvra::app::testing
