#pragma once

// The one SQL layer over SQLite. Every SQL text comes from the calling store
// module as a constant; values from outside only ever travel as bound
// parameters, so they can never change what a statement does.

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/store/store_error.h"

namespace kelvra::app {

// A busy connection waits this long for another connection's lock before it
// fails with SQLITE_BUSY.
inline constexpr std::chrono::milliseconds kStoreBusyTimeout{5000};
// Compiled statements kept per connection; the least recently used goes first.
// A command's reads and writes together use a few dozen texts, and compiling
// one again costs more than the whole query it runs.
inline constexpr std::size_t kStoreStatementCacheSize = 256;

inline constexpr int kStoreOpenDefaultFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
inline constexpr int kStoreOpenReadOnlyFlags = SQLITE_OPEN_READONLY;

struct SqlNull {
  friend bool operator==(SqlNull, SqlNull) = default;
};
using SqlBytes = std::vector<std::uint8_t>;

enum class SqlKind { Null, Integer, Real, Text, Blob };

// One SQL value. Each kind of parameter a store module hands over becomes
// exactly one of these: text, a signed integer, an absent optional (Null),
// bytes, or a double.
class SqlValue {
 public:
  using Storage = std::variant<SqlNull, std::int64_t, double, std::string, SqlBytes>;

  SqlValue() = default;
  SqlValue(SqlNull) {}
  SqlValue(std::nullopt_t) {}
  template <std::signed_integral I>
  SqlValue(I value) : storage_(static_cast<std::int64_t>(value)) {}
  // Unsigned values up to 32 bits always fit; wider ones must be converted by
  // the caller, who knows what an out-of-range value means.
  template <std::unsigned_integral U>
    requires(sizeof(U) < sizeof(std::int64_t) && !std::same_as<U, bool>)
  SqlValue(U value) : storage_(static_cast<std::int64_t>(value)) {}
  SqlValue(double value) : storage_(value) {}
  SqlValue(std::string value) : storage_(std::move(value)) {}
  SqlValue(std::string_view value) : storage_(std::string(value)) {}
  SqlValue(const char* value) : storage_(std::string(value)) {}
  SqlValue(SqlBytes value) : storage_(std::move(value)) {}
  template <typename T>
  SqlValue(const std::optional<T>& value) {
    if (value) *this = SqlValue(*value);
  }
  // SQLite has no truth values; storing one is a decision the caller makes.
  SqlValue(bool) = delete;

  SqlKind kind() const { return static_cast<SqlKind>(storage_.index()); }
  bool is_null() const { return kind() == SqlKind::Null; }
  const Storage& storage() const { return storage_; }

  friend bool operator==(const SqlValue&, const SqlValue&) = default;

 private:
  Storage storage_;
};

using SqlParams = std::vector<SqlValue>;

// Column decoders: each answers the typed value or a Decode failure whose
// message names the value and the requested type.
StoreResult<std::string> sql_value_to_string(const SqlValue& value);
StoreResult<std::optional<std::string>> sql_value_to_optional_string(const SqlValue& value);
StoreResult<std::int64_t> sql_value_to_i64(const SqlValue& value);
StoreResult<std::uint32_t> sql_value_to_u32(const SqlValue& value);
StoreResult<double> sql_value_to_f64(const SqlValue& value);
StoreResult<bool> sql_value_to_bool(const SqlValue& value);
StoreResult<SqlBytes> sql_value_to_bytes(const SqlValue& value);

template <typename T>
StoreResult<T> decode_sql_value(const SqlValue& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return sql_value_to_string(value);
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    return sql_value_to_optional_string(value);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return sql_value_to_i64(value);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return sql_value_to_u32(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return sql_value_to_f64(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return sql_value_to_bool(value);
  } else if constexpr (std::is_same_v<T, SqlBytes>) {
    return sql_value_to_bytes(value);
  } else if constexpr (std::is_same_v<T, SqlValue>) {
    return value;
  } else {
    static_assert(sizeof(T) == 0, "no column decoder for this type");
  }
}

// One row of a query result: its values and the column names shared by every
// row of the result. Columns count from 0.
class StoreRow {
 public:
  StoreRow(const std::vector<SqlValue>& values, const std::vector<std::string>& column_names)
      : values_(&values), column_names_(&column_names) {}

  std::size_t size() const { return values_->size(); }
  const std::vector<SqlValue>& values() const { return *values_; }
  const std::vector<std::string>& column_names() const { return *column_names_; }
  // The value of a column, or Decode "no column N".
  StoreResult<const SqlValue*> value(std::size_t index) const;

  template <typename T>
  StoreResult<T> get(std::size_t index) const {
    auto found = value(index);
    if (!found) return std::unexpected(std::move(found.error()));
    return decode_sql_value<T>(**found);
  }

 private:
  const std::vector<SqlValue>* values_;
  const std::vector<std::string>* column_names_;
};

// The whole result of one query, read into memory: nothing stays borrowed
// from SQLite once the call returns.
struct QueryRows {
  std::shared_ptr<const std::vector<std::string>> column_names;
  std::vector<std::vector<SqlValue>> rows;

  std::size_t size() const { return rows.size(); }
  bool empty() const { return rows.empty(); }
  StoreRow row(std::size_t index) const { return StoreRow(rows[index], *column_names); }
};

// Columns 0 to N-1 of a row, decoded left to right; the first failure ends it.
template <typename... Ts>
StoreResult<std::tuple<Ts...>> decode_row(const StoreRow& row) {
  std::tuple<std::optional<Ts>...> parts;
  std::optional<StoreError> failure;
  auto decode_one = [&]<std::size_t I>() {
    if (failure) return;
    auto decoded = row.get<std::tuple_element_t<I, std::tuple<Ts...>>>(I);
    if (decoded) {
      std::get<I>(parts).emplace(std::move(*decoded));
    } else {
      failure = std::move(decoded.error());
    }
  };
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (decode_one.template operator()<I>(), ...);
  }(std::index_sequence_for<Ts...>{});
  if (failure) return std::unexpected(std::move(*failure));
  return std::apply([](auto&... part) { return std::tuple<Ts...>(std::move(*part)...); }, parts);
}

// The name between double quotes, every double quote inside it doubled: a
// table or column name read from a schema, put into SQL text as a name.
std::string sql_quote_identifier(std::string_view name);

// One foreign key as a row of the foreign_key_list pragma names it: the
// referenced table, the referencing column and the referenced column.
struct SqlForeignKey {
  std::string parent_table;
  std::string child_column;
  std::string parent_column;
  friend bool operator==(const SqlForeignKey&, const SqlForeignKey&) = default;
};

// Columns 2, 3 and 4 of a foreign_key_list row (every column of it, in the
// pragma's order), each read as text. A missing column, NULL (a key that
// names no referenced column) or a blob that is not UTF-8 fails as a decode
// failure naming the column.
StoreResult<SqlForeignKey> decode_foreign_key_row(const std::vector<SqlValue>& row);

// One open SQLite connection with its statement cache. Used by one thread at
// a time; the store guard serialises use of the notebook store's connection.
class StoreConnection {
 public:
  StoreConnection(StoreConnection&& other) noexcept;
  StoreConnection& operator=(StoreConnection&& other) noexcept;
  StoreConnection(const StoreConnection&) = delete;
  StoreConnection& operator=(const StoreConnection&) = delete;
  ~StoreConnection();

  bool is_open() const { return db_ != nullptr; }
  // Finalises the cached statements and closes the connection; every later
  // operation on it fails as a connection that has ended.
  void close();

 private:
  struct StatementCache;
  friend struct SqlAccess;

  explicit StoreConnection(sqlite3* db);

  sqlite3* db_ = nullptr;
  std::unique_ptr<StatementCache> cache_;
};

// A SQL text compiled once into its connection's cache; running it looks the
// statement up again by its text.
class PreparedQuery {
 public:
  StoreConnection& connection() const { return *connection_; }
  const std::string& sql() const { return sql_; }

 private:
  friend struct SqlAccess;
  PreparedQuery(StoreConnection& connection, std::string sql) : connection_(&connection), sql_(std::move(sql)) {}

  StoreConnection* connection_;
  std::string sql_;
};

// Guard of an open transaction: dropping it before store_commit rolls the
// transaction back.
class StoreTransaction {
 public:
  StoreTransaction(StoreTransaction&& other) noexcept
      : connection_(std::exchange(other.connection_, nullptr)), finished_(std::exchange(other.finished_, true)) {}
  StoreTransaction& operator=(StoreTransaction&&) = delete;
  StoreTransaction(const StoreTransaction&) = delete;
  StoreTransaction& operator=(const StoreTransaction&) = delete;
  ~StoreTransaction();

  StoreConnection& connection() const { return *connection_; }

 private:
  friend struct SqlAccess;
  explicit StoreTransaction(StoreConnection& connection) : connection_(&connection) {}

  StoreConnection* connection_;
  bool finished_ = false;
};

// Opening. A path that is not valid UTF-8 or holds a NUL character fails
// before SQLite sees it.
StoreResult<StoreConnection> store_open_connection(const std::string& path);
StoreResult<StoreConnection> store_open_connection_with_flags(const std::string& path, int flags);
// A database that lives only in memory, starting as a copy of `image` (the
// bytes of a database file, as store_serialize gives them) or empty. It
// grows as it is written and is gone when the connection closes.
StoreResult<StoreConnection> store_open_memory_connection(std::string_view image = {});
// A copy of the connection's main database as the bytes of its file.
StoreResult<std::string> store_serialize(StoreConnection& connection);
StoreResult<void> store_set_busy_timeout(StoreConnection& connection, std::chrono::milliseconds timeout);
// How many write transactions the connection has committed since it was
// opened (read-only transactions do not count). A carry-up reads it before
// its snapshot and again before it sets the store aside: a count that moved
// means the copy sent is not the store any more. 0 for a closed connection.
std::uint64_t store_commit_count(StoreConnection& connection);
// The first SQLite whose JSON functions may run in an untrusted schema;
// before it, the store's own indexes over json_extract fail to load when
// the schema is untrusted.
inline constexpr int kSqliteUntrustedJsonVersion = 3041000;
// For a connection that reads a database from outside: SQLite's defensive
// mode on (no writable schema, no writes to pages or shadow tables), the
// full-text tokenizer function off and, from kSqliteUntrustedJsonVersion
// on, the schema untrusted (its views, triggers and expressions may call no
// function with side effects). All stay set for the connection's life.
StoreResult<void> store_distrust_schema(StoreConnection& connection);
// Whether store_distrust_schema turns the trust in schemas off here.
bool store_can_untrust_schema();

// SQLite's interrupt of one connection: the one operation on it that is safe
// from another thread while the connection is in use. The statement it runs
// fails at once with SQLITE_INTERRUPT. Valid while the connection is open.
class StoreInterruptHandle {
 public:
  void interrupt() const;

 private:
  friend struct SqlAccess;
  explicit StoreInterruptHandle(sqlite3* db) : db_(db) {}

  sqlite3* db_;
};
StoreInterruptHandle store_interrupt_handle(StoreConnection& connection);

// A copy made with VACUUM INTO writes a scratch database that is read once
// and removed, so syncing it only waits for the disk; and one called off
// makes SQLite truncate the half-written target before the statement fails,
// dropping hundreds of megabytes of written pages while the answer waits.
// A connection opened read-only by `store_open_copy_source` reaches its
// files through a thin layer over SQLite's own: the files it opens while a
// `CopyTruncationSkip` of that thread lives are never synced, and not
// truncated once that skip's flag is set.
StoreResult<StoreConnection> store_open_copy_source(const std::string& path);
class CopyTruncationSkip {
 public:
  explicit CopyTruncationSkip(const std::atomic<bool>& called_off);
  ~CopyTruncationSkip();
  CopyTruncationSkip(const CopyTruncationSkip&) = delete;
  CopyTruncationSkip& operator=(const CopyTruncationSkip&) = delete;

 private:
  const std::atomic<bool>* previous_;
};

// Runs exactly one statement that returns no rows; answers the rows changed.
StoreResult<std::uint64_t> store_execute(StoreConnection& connection, std::string_view sql,
                                         const SqlParams& params = {});
// store_execute for the store operations, whose failures are AppErrors: the
// count of changed rows is dropped and a failure is mapped for the front end.
Result<void> store_execute_mapped(StoreConnection& connection, std::string_view sql, const SqlParams& params = {});
// The store's clock as every stored record writes it: UTC, milliseconds,
// "2024-05-01T10:00:00.000Z".
Result<std::string> store_now_timestamp(StoreConnection& connection);
// Runs every statement of a script in order, stopping at the first failure
// (what ran before it stays in effect).
StoreResult<void> store_execute_batch(StoreConnection& connection, std::string_view sql);
// "PRAGMA <name>=<value>"; the name must be a plain identifier.
StoreResult<void> store_set_pragma(StoreConnection& connection, std::string_view name, std::int64_t value);
StoreResult<std::uint32_t> store_read_user_version(StoreConnection& connection);

StoreResult<QueryRows> store_query_rows(StoreConnection& connection, std::string_view sql,
                                        const SqlParams& params = {});
StoreResult<PreparedQuery> store_prepare(StoreConnection& connection, std::string_view sql);
StoreResult<QueryRows> store_query_rows(const PreparedQuery& query, const SqlParams& params = {});
// Each row of the result handed to `visit` as SQLite steps to it, every
// column as SQLite's text of it (NULL as empty; bytes as stored, not checked
// as UTF-8) read where SQLite keeps it: for long texts read once, which
// store_query_rows would copy twice. The views last only for the call;
// `visit` answers false to stop there.
StoreResult<void> store_visit_text_rows(const PreparedQuery& query, const SqlParams& params,
                                        const std::function<bool(std::span<const std::string_view>)>& visit);

// Column 0 of the first row, accepting only an Integer, for statements that
// take no parameters (the opening checks rely on an exact integer).
StoreResult<std::int64_t> store_query_strict_integer(StoreConnection& connection, std::string_view sql);

// Single-row queries: the first row decoded (further rows are ignored);
// NoRows when there is none.
template <typename... Ts>
StoreResult<std::tuple<Ts...>> store_query_row(StoreConnection& connection, std::string_view sql,
                                               const SqlParams& params = {}) {
  auto rows = store_query_rows(connection, sql, params);
  if (!rows) return std::unexpected(std::move(rows.error()));
  if (rows->empty()) return std::unexpected(no_rows_failure());
  return decode_row<Ts...>(rows->row(0));
}

template <typename T>
StoreResult<T> store_query_value(StoreConnection& connection, std::string_view sql, const SqlParams& params = {}) {
  auto row = store_query_row<T>(connection, sql, params);
  if (!row) return std::unexpected(std::move(row.error()));
  return std::move(std::get<0>(*row));
}

// As store_query_row, but a missing row is an absent result, not a failure.
template <typename... Ts>
StoreResult<std::optional<std::tuple<Ts...>>> store_query_row_if_any(StoreConnection& connection,
                                                                     std::string_view sql,
                                                                     const SqlParams& params = {}) {
  auto row = store_query_row<Ts...>(connection, sql, params);
  if (row) return std::optional<std::tuple<Ts...>>(std::move(*row));
  if (row.error().kind == StoreError::Kind::NoRows) return std::optional<std::tuple<Ts...>>();
  return std::unexpected(std::move(row.error()));
}

// All-rows queries: every row decoded in result order by `decode` (a
// StoreRow → StoreResult<T> callable); the first row that fails ends it.
template <typename Decoder>
auto store_query_all_with(const PreparedQuery& query, const SqlParams& params, Decoder&& decode)
    -> StoreResult<std::vector<typename std::invoke_result_t<Decoder&, const StoreRow&>::value_type>> {
  using T = typename std::invoke_result_t<Decoder&, const StoreRow&>::value_type;
  auto rows = store_query_rows(query, params);
  if (!rows) return std::unexpected(std::move(rows.error()));
  std::vector<T> out;
  out.reserve(rows->size());
  for (std::size_t i = 0; i < rows->size(); ++i) {
    auto decoded = decode(rows->row(i));
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    out.push_back(std::move(*decoded));
  }
  return out;
}

template <typename... Ts>
StoreResult<std::vector<std::tuple<Ts...>>> store_query_all(const PreparedQuery& query, const SqlParams& params = {}) {
  return store_query_all_with(query, params, [](const StoreRow& row) { return decode_row<Ts...>(row); });
}

// Column 0 of every row.
template <typename T>
StoreResult<std::vector<T>> store_query_column(const PreparedQuery& query, const SqlParams& params = {}) {
  return store_query_all_with(query, params, [](const StoreRow& row) { return row.get<T>(0); });
}

// Up to `length` bytes of the blob in `column` of the row `rowid` of `table`,
// from byte `offset`, read through SQLite's incremental blob reader so that
// only the slice is loaded, however large the stored value. An offset at or
// past the end answers no bytes. The table and column are the caller's
// constants; a value that is not a blob (NULL, text) fails as SQLite says.
StoreResult<SqlBytes> store_read_blob_slice(StoreConnection& connection, std::string_view table,
                                            std::string_view column, std::int64_t rowid, std::uint64_t offset,
                                            std::size_t length);

// SQLite's incremental reader held open over one blob, for reading a large
// value slice after slice: the reader keeps its place in the value's chain
// of overflow pages, so each slice costs the same wherever it lies, where a
// reader opened afresh for every slice walks the chain from the start. The
// connection must outlive it and must not change the row meanwhile.
class StoreBlobReader {
 public:
  StoreBlobReader(StoreBlobReader&& other) noexcept;
  StoreBlobReader& operator=(StoreBlobReader&&) = delete;
  StoreBlobReader(const StoreBlobReader&) = delete;
  StoreBlobReader& operator=(const StoreBlobReader&) = delete;
  ~StoreBlobReader();

  std::uint64_t size() const { return size_; }
  // Up to `length` bytes from `offset`; none at or past the end.
  StoreResult<SqlBytes> read(std::uint64_t offset, std::size_t length) const;

 private:
  friend struct SqlAccess;
  StoreBlobReader(sqlite3* db, sqlite3_blob* blob, std::uint64_t size) : db_(db), blob_(blob), size_(size) {}

  sqlite3* db_;
  sqlite3_blob* blob_;
  std::uint64_t size_;
};
// The table and column are the caller's constants, as for
// store_read_blob_slice.
StoreResult<StoreBlobReader> store_open_blob_reader(StoreConnection& connection, std::string_view table,
                                                    std::string_view column, std::int64_t rowid);

// Transactions. Nested transactions are not supported: a second begin on a
// connection inside a transaction fails before BEGIN is sent.
//
// Whether a transaction is open on the connection (SQLite is out of
// autocommit mode); a closed connection has none.
bool store_in_transaction(StoreConnection& connection);

StoreResult<StoreTransaction> store_begin(StoreConnection& connection);
StoreResult<StoreTransaction> store_begin_immediate(StoreConnection& connection);
// COMMIT; when it fails, ROLLBACK is attempted and the COMMIT failure answered.
StoreResult<void> store_commit(StoreTransaction transaction);
// What dropping an unfinished guard does: ROLLBACK, its outcome ignored.
void store_rollback_unfinished(StoreTransaction& transaction);

// Values derived from stored rows, kept with the connection so that reading
// them again costs a lookup. A value is kept under a key of the caller's and
// the tables it was read from; every kept value is dropped as soon as a row
// of any of those tables is changed in place or deleted, a transaction rolls
// back, or a script runs. Meant for the versioned records, whose rows are
// written once and never changed: there a kept value stays true for as long
// as the connection is open. A large value names its size (about the bytes
// of the text it was read from); once the kept values pass either limit,
// all of them are dropped and keeping starts again.
inline constexpr std::size_t kStoreDerivedValueLimit = 4096;
inline constexpr std::size_t kStoreDerivedBytesLimit = std::size_t{96} << 20;
std::shared_ptr<const void> store_find_derived(StoreConnection& connection, std::string_view key);
void store_keep_derived(StoreConnection& connection, std::initializer_list<std::string_view> tables, std::string key,
                        std::shared_ptr<const void> value, std::size_t bytes = 0);

template <typename T>
std::shared_ptr<const T> store_find_derived_as(StoreConnection& connection, std::string_view key) {
  return std::static_pointer_cast<const T>(store_find_derived(connection, key));
}

// Values read from the database as it stands, for the rows that are changed
// in place: a value is kept until anything at all changes, that is until a
// row of any table is inserted, changed or deleted on this connection, a
// transaction rolls back, a script runs, or another connection commits (a
// lookup reads the data version in the caller's transaction, so it agrees
// with what the caller's own reads see).
std::shared_ptr<const void> store_find_unchanged(StoreConnection& connection, std::string_view key);
void store_keep_unchanged(StoreConnection& connection, std::string key, std::shared_ptr<const void> value);

template <typename T>
std::shared_ptr<const T> store_find_unchanged_as(StoreConnection& connection, std::string_view key) {
  return std::static_pointer_cast<const T>(store_find_unchanged(connection, key));
}

// The same for a value read from `tables` alone: a row inserted, changed or
// deleted in any other table leaves it kept. Found with
// store_find_unchanged.
void store_keep_read(StoreConnection& connection, std::initializer_list<std::string_view> tables, std::string key,
                     std::shared_ptr<const void> value);

// A key for a kept value: what it is, then whose.
inline std::string store_kept_key(std::string_view kind, std::string_view id) {
  std::string key(kind);
  key.append(1, '\x1f').append(id);
  return key;
}

// What `read` answers (an expected value), read once while none of `tables`
// changes; failures are not kept.
template <typename T, typename Read>
auto store_read_kept(StoreConnection& connection, std::initializer_list<std::string_view> tables, std::string key,
                     Read&& read) -> decltype(read()) {
  if (auto kept = store_find_unchanged_as<T>(connection, key)) return *kept;
  auto value = read();
  if (value) store_keep_read(connection, tables, std::move(key), std::make_shared<const T>(*value));
  return value;
}

}  // namespace kelvra::app
