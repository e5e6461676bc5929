#pragma once

// Test support for the working checker: a marker context over a new
// working's document, and a way to run the marker's coroutines to their
// answer.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "app/marking/marker_records.h"
#include "app/marking/document_items.h"
#include "app/run_time/run_time.h"
#include "core/notation.h"

namespace kelvra::app::testing {

struct WorkingDocument {
  ServiceRunTime run_time{1, 1};
  MarkerContext context{.premises = {},
                        .statement_in_force = std::nullopt,
                        .condition_in_force = std::nullopt,
                        .notation = core::lookup_notation("pt"),
                        .document = MarkerDocument(core::lookup_notation("pt"))};

  // Runs one of the marker's tasks.
  template <typename T>
  T run(Task<T> task) {
    return run_time.run(std::move(task));
  }

  // The text accepted as an item; its reference, or null after a refusal.
  nlohmann::json accept(std::string text);

  // Fills the document with filler items up to `count` items.
  void fill_document_to(std::size_t count);
};

// The item a reference {itemId, versionId} names; empty texts for any other
// value.
ItemRef item_ref_of(const nlohmann::json& reference);

}  // namespace kelvra::app::testing
