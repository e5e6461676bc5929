#pragma once

// Test support for a domain workspace driven through the service: one
// notebook of a running service on a real store, its current document, the
// accept of a proposal as the window confirms it and the operation requests
// on an item.

#include <cstdint>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/testing/service_fixture.h"

namespace kelvra::app::testing {

struct WorkspaceServiceNotebook {
  TestService test;
  std::string id = test.create_notebook();

  nlohmann::json document() { return test.current_document(id); }
  nlohmann::json base() {
    const nlohmann::json current = document();
    return current.is_null() ? nlohmann::json() : current["id"];
  }
  std::int64_t count(const char* sql) { return test.count(id, sql); }

  // Accepts the proposal through `command` with its mapping confirmed and
  // answers the accepted item's reference.
  nlohmann::json accept_through(const char* command, nlohmann::json proposal) {
    proposal["mappingConfirmed"] = true;
    auto accepted = test.run(command, test.edit(id, std::move(proposal)));
    EXPECT_TRUE(accepted) << accepted.error().message;
    const nlohmann::json items = document()["items"];
    return items.empty() ? nlohmann::json() : items.back();
  }

  nlohmann::json operation(const nlohmann::json& item, const char* request_id, nlohmann::json fields) {
    fields["notebookId"] = id;
    fields["requestId"] = request_id;
    fields["item"] = item;
    return fields;
  }
};

}  // namespace kelvra::app::testing
