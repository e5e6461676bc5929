#pragma once

// Test support: the values bound to symbols, as one line a test can compare
// with what it expects: "name=shape" for each binding in the bindings'
// (byte-wise) order, separated by blanks; the shapes bracket every binary
// node, as exact_shape writes them.

#include <string>

#include "core/functions/function_builders.h"
#include "core/functions/testing/exact_values.h"

namespace kelvra::app::testing {

inline std::string bindings_text(const core::FunctionBindings& bindings) {
  std::string text;
  for (const auto& [name, value] : bindings) {
    text += (text.empty() ? "" : " ") + name + "=" + core::testing::exact_shape(value);
  }
  return text;
}

}  // namespace kelvra::app::testing
