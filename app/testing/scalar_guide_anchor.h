#pragma once

// Test support: the anchor a scalar guide is made for, an item of scope "s"
// in notebook "nb" with its context, as the guide start captures them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/json/guide_json.h"
#include "app/json/math_document_json.h"
#include "app/testing/operation_documents.h"
#include "app/testing/scalar_items.h"

namespace kelvra::app::testing {

// The given value a = `value`, as a checked context writes it.
nlohmann::json given_a(std::int64_t value);

// `text` (item "item-q", version "v-q") solved for x in context "ctx-q",
// with a = 4 given and evaluated at x = 3.
GuideAnchor scalar_guide_anchor(std::string_view text = "x^2 - a = 0");

}  // namespace kelvra::app::testing
