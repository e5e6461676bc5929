#pragma once

// Test support for the working checker: a marker context over a fresh
// scratch notebook of a real notebook service in a temporary folder, and a
// way to run the marker's coroutines to their answer.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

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

  ScratchNotebook();

  // Runs one of the marker's tasks on the service's run time.
  template <typename T>
  T run(Task<T> task) {
    return test.run_time.run(std::move(task));
  }

  // The text accepted as an item; its reference, or null after a refusal.
  nlohmann::json accept(std::string text);

  // Fills the scratch document with filler items up to `count` items and
  // reopens it. The items are written straight into the store: accepting a
  // hundred items one by one would take long under the sanitizers.
  void fill_document_to(std::size_t count);
};

}  // namespace kelvra::app::testing
