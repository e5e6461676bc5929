#pragma once

// The window store of an account folder: the last answer the product's
// service gave to each command the window may read again while the service
// cannot be reached, by the command's key, the oldest forgotten first.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/store/sql.h"

namespace kelvra::app {

// Opens the database at `path` (which already exists) and makes its table;
// none when either fails.
std::optional<StoreConnection> store_open_window_answers(const std::string& path);

// The answer kept under `key`, as its text; none when there is none or the
// read fails.
std::optional<std::string> store_read_window_answer(StoreConnection& connection, std::string_view key);

// Keeps `text` under `key` at time `at` (seconds), then forgets the oldest
// answers past `keep_at_most`, in one transaction; false when it failed and
// nothing changed.
bool store_keep_window_answer(StoreConnection& connection, std::string_view key, std::string text, std::int64_t at,
                              std::int64_t keep_at_most);

}  // namespace kelvra::app
