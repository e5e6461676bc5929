#pragma once

// Test support: item versions of the scalar family, read from text as a
// student would type it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/json/math_document_json.h"
#include "app/scalar_items/context_inputs.h"
#include "core/parser/item_reader.h"
#include "core/rational.h"

namespace kelvra::app::testing {

// An item version of scope "s" whose meaning is `text` as the reader reads
// it; no meaning at all for an empty text.
inline Item scalar_item_version(std::string item_id, std::string version_id, std::string_view text) {
  Item item;
  item.id = std::move(version_id);
  item.item_id = std::move(item_id);
  item.scope_id = "s";
  item.authored_text = std::string(text);
  if (text.empty()) return item;
  auto reading = core::read_scalar_item(text, "s");
  EXPECT_TRUE(reading) << text;
  if (reading) item.meaning = scalar_context_meaning_value(reading->item);
  return item;
}

// `text` read as a statement in scope "s"; an empty expression when it does
// not read (the failure is reported).
inline core::ScalarItem scalar_statement(std::string_view text) {
  auto reading = core::read_scalar_item(text, "s");
  EXPECT_TRUE(reading) << text;
  return reading ? reading->item : core::ScalarItem();
}

inline core::BoundedRational exact_rational(std::int64_t numerator, std::int64_t denominator = 1) {
  return core::rational_from_parts(std::to_string(numerator), std::to_string(denominator)).value();
}

}  // namespace kelvra::app::testing
