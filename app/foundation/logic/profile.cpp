/*
 * Parses the built-in logic definitions text on each call and treats text that cannot be read as a
 * broken invariant.
 */
#include "app/foundation/logic/profile.h"

#include <utility>

#include "core/errors.h"
#include "core/json/codec.h"

namespace kelvra::app {

core::JsonBox load_logic_profile() {
  auto read = core::read_json_text<core::JsonBox>(classical_logic_profile_text());
  if (!read) {
    core::broken_invariant("the checked-in logic definitions", read.error().message);
  }
  return std::move(*read);
}

}  // namespace kelvra::app
