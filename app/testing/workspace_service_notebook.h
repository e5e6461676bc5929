#pragma once

// Test support for a domain workspace driven through the service: one
// notebook of a running service on a real store, its current document, the
// accept of a proposal as the window confirms it and the operation requests
// on an item.

#include <cstdint>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json_fwd.hpp>

#include "app/testing/service_fixture.h"

namespace kelvra::app::testing {

struct WorkspaceServiceNotebook {
  TestService test;
  std::string id = test.create_notebook();

  nlohmann::json document();
  nlohmann::json base();
  std::int64_t count(const char* sql);

  // Accepts the proposal through `command` with its mapping confirmed and
  // answers the accepted item's reference.
  nlohmann::json accept_through(const char* command, nlohmann::json proposal);

  nlohmann::json operation(const nlohmann::json& item, const char* request_id, nlohmann::json fields);
};

}  // namespace kelvra::app::testing
