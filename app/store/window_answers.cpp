#include "app/store/window_answers.h"

#include <utility>

namespace kelvra::app {

namespace {

// A kept answer is a copy of what the service holds: a write lost to a
// power cut is a read that answers "offline" once more, so the window store
// does not wait for the disk.
constexpr std::string_view kWindowStoreSetUp =
    "PRAGMA synchronous=OFF;"
    "CREATE TABLE IF NOT EXISTS answers(key TEXT PRIMARY KEY, value TEXT NOT NULL, at INTEGER NOT NULL)";
constexpr std::string_view kReadKeptAnswer = "SELECT value FROM answers WHERE key=?1";
constexpr std::string_view kKeepAnswer =
    "INSERT INTO answers(key,value,at) VALUES(?1,?2,?3) "
    "ON CONFLICT(key) DO UPDATE SET value=excluded.value, at=excluded.at";
// The oldest rows past the limit; ties in time go by the order in which
// their keys were first kept.
constexpr std::string_view kPruneKeptAnswers =
    "DELETE FROM answers WHERE rowid IN (SELECT rowid FROM answers ORDER BY at, rowid "
    "LIMIT max((SELECT count(*) FROM answers) - ?1, 0))";

}  // namespace

std::optional<StoreConnection> store_open_window_answers(const std::string& path) {
  auto connection = store_open_connection(path);
  if (!connection) return std::nullopt;
  if (!store_execute_batch(*connection, kWindowStoreSetUp)) return std::nullopt;
  return std::move(*connection);
}

std::optional<std::string> store_read_window_answer(StoreConnection& connection, std::string_view key) {
  auto value = store_query_value<std::string>(connection, kReadKeptAnswer, {std::string(key)});
  if (!value) return std::nullopt;
  return std::move(*value);
}

bool store_keep_window_answer(StoreConnection& connection, std::string_view key, std::string text, std::int64_t at,
                              std::int64_t keep_at_most) {
  auto writing = store_begin_immediate(connection);
  if (!writing) return false;
  if (!store_execute(connection, kKeepAnswer, {std::string(key), std::move(text), at})) return false;
  if (!store_execute(connection, kPruneKeptAnswers, {keep_at_most})) return false;
  return store_commit(std::move(*writing)).has_value();
}

}  // namespace kelvra::app
