#pragma once

// Test support for the working checker: a marker context over a fresh
// scratch notebook of a real notebook service in a temporary folder, and a
// way to run the marker's coroutines to their answer.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/marking/marker_records.h"
#include "app/marking/scratch_calls.h"
#include "app/marking/scratch_items.h"
#include "app/store/ids.h"
#include "app/store/view_common.h"
#include "app/testing/service_fixture.h"
#include "app/testing/view_test_records.h"
#include "core/notation.h"

namespace kelvra::app::testing {

struct ScratchNotebook {
  TestService test;
  MarkerContext context{.premises = {},
                        .statement_in_force = std::nullopt,
                        .scratch_state = nullptr,
                        .service = test.service,
                        .notation = core::lookup_notation("pt")};

  ScratchNotebook() {
    auto created = test.run("create_notebook", {{"commandId", "scratch-create"}, {"title", "Scratch"}});
    EXPECT_TRUE(created) << created.error().message;
    if (created) context.scratch_state = *created;
    auto refreshed = run(refresh_scratch_notebook(context));
    EXPECT_TRUE(refreshed) << refreshed.error().message;
  }

  // Runs one of the marker's tasks on the service's run time.
  template <typename T>
  T run(Task<T> task) {
    return test.run_time.run(std::move(task));
  }

  // The text accepted as an item; its reference, or null after a refusal.
  nlohmann::json accept(std::string text) {
    auto outcome = run(accept_scratch_expression(context, std::move(text)));
    EXPECT_TRUE(outcome) << (outcome ? "" : outcome.error().message);
    if (!outcome) return nullptr;
    const auto* accepted = std::get_if<ScratchItemAccepted>(&*outcome);
    EXPECT_NE(accepted, nullptr) << std::get<ScratchItemNotAccepted>(*outcome).code;
    return accepted != nullptr ? accepted->item : nlohmann::json(nullptr);
  }

  // Fills the scratch document with filler items up to `count` items and
  // reopens it. The items are written straight into the store: accepting a
  // hundred items one by one would take long under the sanitizers.
  void fill_document_to(std::size_t count) {
    {
      auto guard = lock_notebook_store(*test.service);
      ASSERT_TRUE(guard);
      const std::string notebook = context.scratch_state["notebook"]["id"];
      auto current = store_read_current_document(guard->connection(), notebook);
      ASSERT_TRUE(current && *current);
      Document document = std::move(**current);
      for (std::size_t k = document.items.size(); k < count; ++k) {
        document.items.push_back(insert_test_item(guard->connection(), notebook, "filler-" + std::to_string(k)));
      }
      document.parent_id = document.id;
      document.id = new_uuid_text();
      insert_current_document(guard->connection(), std::move(document));
    }
    auto refreshed = run(refresh_scratch_notebook(context));
    ASSERT_TRUE(refreshed) << refreshed.error().message;
  }
};

}  // namespace kelvra::app::testing
