#pragma once

#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "app/errors.h"
#include "core/results/expected.h"

namespace kelvra::app {

// The failure of one SQL-layer operation.
struct StoreError {
  enum class Kind {
    Sqlite,   // SQLite refused, or the layer around it did (no sqlite_code then)
    Backend,  // an operation that needs a backend other than SQLite
    NoRows,   // a query that must yield a row yielded none
    Decode,   // a missing column, or a value that does not convert
    Gone,     // the connection was closed before the operation
  };

  Kind kind = Kind::Sqlite;
  // SQLite's extended result code, when SQLite reported the failure.
  std::optional<int> sqlite_code;
  std::string message;

  friend bool operator==(const StoreError&, const StoreError&) = default;
};

template <typename T>
using StoreResult = core::Expected<T, StoreError>;

StoreError sqlite_failure(int extended_code, std::string message);
StoreError layer_failure(std::string message);
StoreError decode_failure(std::string message);
StoreError no_rows_failure();
StoreError gone_failure();

// The error's own text; only the copy code shows it to the user.
std::string store_error_text(const StoreError& error);

// The one mapping of storage failures to the codes the front end knows.
AppError storage_error_to_app_error(StoreError error);

// A store operation's result with its failure mapped for the front end.
template <typename T>
Result<T> map_store_result(StoreResult<T> result) {
  if (!result) return std::unexpected(storage_error_to_app_error(std::move(result.error())));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

}  // namespace kelvra::app
