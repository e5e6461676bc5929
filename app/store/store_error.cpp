/*
 * Builds the failure values of the SQL layer and turns them into text or into app errors. The app
 * error is chosen by the failure's kind and, where SQLite reported one, its result code; the
 * failure's own message is not carried over.
 */
#include "app/store/store_error.h"

#include <sqlite3.h>

#include <utility>

namespace kelvra::app {
namespace {

// The low byte of an extended code is its primary code, so variants share an answer:
// SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5, SQLITE_BUSY.
AppError sqlite_error_to_app_error(int extended_code) {
  switch (extended_code & 0xFF) {
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
      return new_app_error("storage_unwritable", "The notebook store cannot currently be written.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return new_app_error("storage_locked", "Another operation is using the notebook database.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return new_app_error("storage_corrupt", "The notebook database is corrupt or unreadable.");
    default:
      return new_app_error("storage_error", "The notebook storage operation could not be completed.");
  }
}

}  // namespace

StoreError sqlite_failure(int extended_code, std::string message) {
  return StoreError{.kind = StoreError::Kind::Sqlite, .sqlite_code = extended_code, .message = std::move(message)};
}

// Has the Sqlite kind but no code, so it maps to the general storage_error.
StoreError layer_failure(std::string message) {
  return StoreError{.kind = StoreError::Kind::Sqlite, .sqlite_code = std::nullopt, .message = std::move(message)};
}

StoreError decode_failure(std::string message) {
  return StoreError{.kind = StoreError::Kind::Decode, .sqlite_code = std::nullopt, .message = std::move(message)};
}

StoreError no_rows_failure() { return StoreError{.kind = StoreError::Kind::NoRows, .sqlite_code = std::nullopt, .message = {}}; }

StoreError gone_failure() { return StoreError{.kind = StoreError::Kind::Gone, .sqlite_code = std::nullopt, .message = {}}; }

std::string store_error_text(const StoreError& error) {
  switch (error.kind) {
    case StoreError::Kind::NoRows:
      return "Query returned no rows";
    case StoreError::Kind::Gone:
      return "The connection to the notebook store was closed";
    case StoreError::Kind::Sqlite:
      // Falls back on SQLite's general text for the code when no message was given.
      if (error.message.empty() && error.sqlite_code) return sqlite3_errstr(*error.sqlite_code);
      return error.message;
    case StoreError::Kind::Backend:
    case StoreError::Kind::Decode:
      return error.message;
  }
  // Reached only by a value outside the enum, as each named kind returns above.
  return error.message;
}

AppError storage_error_to_app_error(StoreError error) {
  if (error.kind == StoreError::Kind::Sqlite && error.sqlite_code) {
    return sqlite_error_to_app_error(*error.sqlite_code);
  }
  if (error.kind == StoreError::Kind::Gone) {
    return new_app_error("storage_gone", "The connection to the notebook store ended.");
  }
  // Takes in what is left: NoRows, Backend, Decode, and Sqlite without a code.
  return new_app_error("storage_error", "The notebook storage operation could not be completed.");
}

}  // namespace kelvra::app
