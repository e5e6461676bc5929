/*
 * Reads a notebook's notation through store_read_notebook_notation on a real store connection,
 * first with codes the table has and lacks, then with arguments that name no notebook. The second
 * half keeps two failures apart: a request that gives no id, and an id without a row.
 */
#include "app/store/notebook_creation.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/testing/notebook_fixture.h"
#include "core/notation.h"

namespace kelvra::app::notebook_creation_test {
namespace {

using nlohmann::json;
using testing::TestNotebook;

TEST(NotebookNotation, TheNotebookWritesInItsRowOrInTheSourceRow) {
  TestNotebook fixture;
  // Writes the code straight to the row, past notation_code_or_source, so that codes outside the
  // table can be tried.
  auto set_code = [&](const char* code) {
    ASSERT_TRUE(store_execute(fixture.connection(), "UPDATE notebooks SET notation=?1 WHERE id=?2",
                              {code, fixture.notebook_id}));
  };
  const json named = {{"notebookId", fixture.notebook_id}};
  struct Case {
    const char* code;
    const char* row;
  };
  // A code the table has no row for, in any case, writes in "pt".
  for (const Case& c : {Case{"en", "en"}, Case{"pt", "pt"}, Case{"EN", "pt"}, Case{"xx", "pt"}, Case{"", "pt"}}) {
    SCOPED_TRACE(c.code);
    set_code(c.code);
    auto row = store_read_notebook_notation(fixture.connection(), read_item_version_arguments(named));
    ASSERT_TRUE(row) << row.error().message;
    // Compares addresses, so the answer must be the table's own row and not a copy of it.
    EXPECT_EQ(*row, &core::lookup_notation(c.row));
  }
}

TEST(NotebookNotation, RefusesAnUnnamedNotebookAndFailsAsTheStoreForAMissingOne) {
  TestNotebook fixture;
  // No id, a number, null, and arguments that are not an object at all are refused alike.
  for (const json& args : {json::object(), json{{"notebookId", 7}}, json{{"notebookId", nullptr}}, json("n")}) {
    auto refused = store_read_notebook_notation(fixture.connection(), read_item_version_arguments(args));
    ASSERT_FALSE(refused) << args;
    EXPECT_EQ(refused.error(), new_app_error("invalid_request", "Name the notebook.")) << args;
  }
  // No row is a failed read of the store, not a missing record.
  auto missing =
      store_read_notebook_notation(fixture.connection(), read_item_version_arguments({{"notebookId", "nowhere"}}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            new_app_error("storage_error", "The notebook storage operation could not be completed."));
}

}  // namespace
}  // namespace kelvra::app::notebook_creation_test
