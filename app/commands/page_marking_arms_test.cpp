/*
 * Saves an empty marking straight into the store and reads it back through the runner, so the read
 * and list commands are exercised without any judging.
 */
#include "app/commands/page_marking_arms.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/store/page_markings.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::page_marking_arms_test {
namespace {

using nlohmann::json;
using testing::TestService;

TEST(PageMarkingArmsTest, AMarkingSavedInTheStoreIsReadAndListedThroughTheRunner) {
  TestService test;
  const std::string notebook_id = test.create_notebook();
  // Before the first save the list is an empty array and the notebook's current marking is null;
  // neither is an error.
  EXPECT_EQ(test.run("list_page_markings", json::object()), json::array());
  EXPECT_EQ(test.run("read_page_marking", {{"notebookId", notebook_id}}), json(nullptr));

  const json args = test.edit(notebook_id, json::object());
  auto saved = with_store(*test.service, [&](NotebookStore& store) {
    return store_save_page_marking(store.connection, kWritePageCommand, read_received_mutation(args), PageMarking{});
  });
  ASSERT_TRUE(saved) << saved.error().message;

  EXPECT_EQ(test.run("read_page_marking", {{"notebookId", notebook_id}}), *saved);
  auto listed = test.run("list_page_markings", json::object());
  ASSERT_TRUE(listed) << listed.error().message;
  ASSERT_EQ(listed->size(), 1u);
  // The summary carries the marking's id as `markingId`, while the full marking holds the same
  // value as `id`.
  EXPECT_EQ((*listed)[0]["markingId"], (*saved)["id"]);
  EXPECT_EQ((*listed)[0]["notebookId"], notebook_id);
}

}  // namespace
}  // namespace kelvra::app::page_marking_arms_test
