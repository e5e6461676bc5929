#pragma once

// Identifiers the store gives the records it creates.

#include <string>

namespace kelvra::app {

// A fresh random version-4 UUID in lower-case hexadecimal, grouped 8-4-4-4-12
// with hyphens. It cannot fail: without a working random source no id could
// be trusted to be unique, so the program stops instead.
std::string new_uuid_text();

}  // namespace kelvra::app
