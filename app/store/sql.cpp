#include "app/store/sql.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <list>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "app/store/sql_copy_source.h"
#include "core/numeric.h"
#include "core/text/utf8.h"

namespace kelvra::app {

struct StoreConnection::StatementCache {
  struct Entry {
    std::string sql;
    sqlite3_stmt* statement;
    // The result's column names, shared by every run of the statement.
    std::shared_ptr<const std::vector<std::string>> column_names;
  };
  // Looks statements up by their SQL text without copying it.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // Most recently used first; `by_sql` points into it.
  std::list<Entry> entries;
  std::unordered_map<std::string_view, std::list<Entry>::iterator, TextHash, std::equal_to<>> by_sql;

  // The derived values and the tables they were read from.
  std::unordered_map<std::string, std::shared_ptr<const void>, TextHash, std::equal_to<>> derived;
  std::unordered_set<std::string, TextHash, std::equal_to<>> derived_tables;
  std::size_t derived_bytes = 0;
  // The values read from the database as it stands, each with the tables
  // it was read from; one kept without tables goes with any change at all.
  struct KeptRead {
    std::shared_ptr<const void> value;
    std::vector<std::string> tables;
  };
  std::unordered_map<std::string, KeptRead, TextHash, std::equal_to<>> unchanged;
  // The tables some kept read names (perhaps a few more), and how many
  // reads were kept without tables.
  std::unordered_set<std::string, TextHash, std::equal_to<>> unchanged_tables;
  std::size_t unchanged_without_tables = 0;
  // The data version (moved by other connections' commits) when the first
  // read was kept. SQLite's count of changed rows runs ahead of the row
  // reports when rows change unreported (a whole table emptied at once): the
  // gap between the two is noted at the same time, and a wider gap drops
  // every kept read.
  std::int64_t unchanged_data_version = 0;
  sqlite3_int64 reported_changes = 0;
  sqlite3_int64 unreported_changes = 0;
  // While a transaction of the layer is open its serial is here (0 when
  // none is), and the data version read in it stays true until it ends: the
  // transaction reads one snapshot of the database.
  std::uint64_t transaction_serial = 0;
  std::uint64_t last_serial = 0;
  std::uint64_t version_read_in = 0;

  // Write transactions committed; SQLite calls the commit hook only for
  // those.
  std::uint64_t commits = 0;

  ~StatementCache() { clear(); }

  void clear() {
    for (auto& entry : entries) sqlite3_finalize(entry.statement);
    by_sql.clear();
    entries.clear();
    forget_derived();
  }

  void forget_derived() {
    derived.clear();
    derived_tables.clear();
    derived_bytes = 0;
    forget_unchanged();
  }

  void forget_unchanged() {
    if (unchanged.empty()) return;
    unchanged.clear();
    unchanged_tables.clear();
    unchanged_without_tables = 0;
  }

  // Drops the kept reads that a changed row of `table` may have changed.
  void forget_changed(const char* table) {
    if (unchanged.empty()) return;
    if (unchanged_without_tables > 0) {
      std::erase_if(unchanged, [](const auto& entry) { return entry.second.tables.empty(); });
      unchanged_without_tables = 0;
    }
    if (table == nullptr) {
      forget_unchanged();
      return;
    }
    const auto watched = unchanged_tables.find(std::string_view(table));
    if (watched == unchanged_tables.end()) return;
    std::erase_if(unchanged, [&](const auto& entry) {
      const auto& tables = entry.second.tables;
      return std::find(tables.begin(), tables.end(), *watched) != tables.end();
    });
    unchanged_tables.erase(watched);
  }

  // SQLite reports every row it inserts, changes or deletes, and every
  // rollback, on the connection's own thread.
  static void on_row_change(void* self, int operation, const char*, const char* table, sqlite3_int64) {
    auto& cache = *static_cast<StatementCache*>(self);
    ++cache.reported_changes;
    cache.forget_changed(table);
    if (operation == SQLITE_INSERT || cache.derived_tables.empty() || table == nullptr) return;
    if (cache.derived_tables.contains(std::string_view(table))) cache.forget_derived();
  }
  static int on_commit(void* self) {
    ++static_cast<StatementCache*>(self)->commits;
    return 0;  // the commit goes on
  }
  static void on_rollback(void* self) {
    auto& cache = *static_cast<StatementCache*>(self);
    cache.version_read_in = 0;
    cache.forget_derived();
  }
};

// The one place that reaches inside connections, queries and transactions.
struct SqlAccess {
  static sqlite3* db(StoreConnection& connection) { return connection.db_; }
  static StoreConnection::StatementCache& cache(StoreConnection& connection) { return *connection.cache_; }
  static StoreConnection make_connection(sqlite3* db) { return StoreConnection(db); }
  static PreparedQuery make_query(StoreConnection& connection, std::string sql) {
    return PreparedQuery(connection, std::move(sql));
  }
  static StoreTransaction make_transaction(StoreConnection& connection) { return StoreTransaction(connection); }
  static bool& finished(StoreTransaction& transaction) { return transaction.finished_; }
  static StoreInterruptHandle make_interrupt_handle(sqlite3* db) { return StoreInterruptHandle(db); }
  static StoreConnection* connection(StoreTransaction& transaction) { return transaction.connection_; }
  static StoreBlobReader make_blob_reader(sqlite3* db, sqlite3_blob* blob, int size) {
    return StoreBlobReader(db, blob, static_cast<std::uint64_t>(std::max(size, 0)));
  }
};

namespace {

StoreError failure_from(sqlite3* db, int code) {
  const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return sqlite_failure(code, message != nullptr ? message : "");
}

std::string_view value_kind_name(const SqlValue& value) {
  switch (value.kind()) {
    case SqlKind::Null:
      return "Null";
    case SqlKind::Integer:
      return "Integer";
    case SqlKind::Real:
      return "Real";
    case SqlKind::Text:
      return "Text";
    case SqlKind::Blob:
      return "Blob";
  }
  return "Null";
}

// The shortest decimal text that reads back to the same double, never with
// an exponent, and without a fractional part when the value is integral.
std::string real_to_text(double value) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

std::string describe_value(const SqlValue& value) {
  std::string out(value_kind_name(value));
  const auto& storage = value.storage();
  if (const auto* integer = std::get_if<std::int64_t>(&storage)) {
    out.append("(").append(std::to_string(*integer)).append(")");
  } else if (const auto* real = std::get_if<double>(&storage)) {
    out.append("(").append(real_to_text(*real)).append(")");
  } else if (const auto* text = std::get_if<std::string>(&storage)) {
    out.append("(\"").append(*text).append("\")");
  } else if (const auto* blob = std::get_if<SqlBytes>(&storage)) {
    out += "([";
    for (std::size_t i = 0; i < blob->size(); ++i) {
      if (i > 0) out += ", ";
      out += std::to_string((*blob)[i]);
    }
    out += "])";
  }
  return out;
}

StoreError conversion_failure(const SqlValue& value, std::string_view type_name) {
  return decode_failure("a column holds " + describe_value(value) + ", read as " + std::string(type_name));
}

std::string_view trim_ascii_space(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

// An optional sign followed by decimal digits only, within the signed 64-bit
// range.
std::optional<std::int64_t> parse_decimal_i64(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::string_view digits = text.front() == '-' ? text.substr(1) : text;
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Ends the use of a cached statement: reset and cleared bindings, whatever
// happened while it ran.
struct StatementLease {
  sqlite3_stmt* statement;
  ~StatementLease() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
};

struct OwnedStatement {
  sqlite3_stmt* statement = nullptr;
  ~OwnedStatement() { sqlite3_finalize(statement); }
};

StoreResult<sqlite3_stmt*> cached_statement(StoreConnection& connection, std::string_view sql) {
  sqlite3* db = SqlAccess::db(connection);
  if (db == nullptr) return std::unexpected(gone_failure());
  auto& cache = SqlAccess::cache(connection);
  auto& entries = cache.entries;
  if (const auto found = cache.by_sql.find(sql); found != cache.by_sql.end()) {
    entries.splice(entries.begin(), entries, found->second);
    return entries.front().statement;
  }
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &statement, &tail);
  if (rc != SQLITE_OK) return std::unexpected(failure_from(db, rc));
  OwnedStatement owned{statement};
  if (statement == nullptr) return std::unexpected(layer_failure("The SQL text holds no statement."));
  // Anything after the first statement but white space and comments would be
  // a second statement; refuse the text before running any of it.
  const std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
  if (!rest.empty()) {
    OwnedStatement second;
    const int second_rc = sqlite3_prepare_v2(db, rest.data(), static_cast<int>(rest.size()), &second.statement, nullptr);
    if (second_rc != SQLITE_OK) return std::unexpected(failure_from(db, second_rc));
    if (second.statement != nullptr) return std::unexpected(layer_failure("The SQL text holds more than one statement."));
  }
  owned.statement = nullptr;
  auto names = std::make_shared<std::vector<std::string>>();
  const int columns = sqlite3_column_count(statement);
  names->reserve(static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    const char* name = sqlite3_column_name(statement, c);
    names->emplace_back(name != nullptr ? name : "");
  }
  entries.push_front({std::string(sql), statement, std::move(names)});
  cache.by_sql.emplace(entries.front().sql, entries.begin());
  if (entries.size() > kStoreStatementCacheSize) {
    cache.by_sql.erase(entries.back().sql);
    sqlite3_finalize(entries.back().statement);
    entries.pop_back();
  }
  return statement;
}

StoreResult<void> bind_params(sqlite3* db, sqlite3_stmt* statement, const SqlParams& params) {
  const int expected = sqlite3_bind_parameter_count(statement);
  if (static_cast<std::size_t>(expected) != params.size()) {
    return std::unexpected(layer_failure("The statement takes " + std::to_string(expected) + " parameters but " +
                                         std::to_string(params.size()) + " were given."));
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    const auto& storage = params[i].storage();
    int rc = SQLITE_OK;
    if (const auto* integer = std::get_if<std::int64_t>(&storage)) {
      rc = sqlite3_bind_int64(statement, index, *integer);
    } else if (const auto* real = std::get_if<double>(&storage)) {
      rc = sqlite3_bind_double(statement, index, *real);
    } else if (const auto* text = std::get_if<std::string>(&storage)) {
      rc = sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (const auto* blob = std::get_if<SqlBytes>(&storage)) {
      // An empty blob has no data pointer, and a null pointer would bind NULL.
      rc = blob->empty() ? sqlite3_bind_zeroblob(statement, index, 0)
                         : sqlite3_bind_blob64(statement, index, blob->data(), blob->size(), SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_null(statement, index);
    }
    if (rc != SQLITE_OK) return std::unexpected(failure_from(db, rc));
  }
  return {};
}

SqlValue column_value(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return SqlValue(static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
      return SqlValue(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      const int length = sqlite3_column_bytes(statement, column);
      if (text == nullptr) return SqlValue(std::string());
      return SqlValue(core::utf8_lossy(std::string_view(text, static_cast<std::size_t>(length))));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
      const int length = sqlite3_column_bytes(statement, column);
      return SqlValue(data == nullptr ? SqlBytes() : SqlBytes(data, data + length));
    }
    default:
      return SqlValue();
  }
}

StoreResult<QueryRows> run_query(StoreConnection& connection, std::string_view sql, const SqlParams& params) {
  auto statement = cached_statement(connection, sql);
  if (!statement) return std::unexpected(std::move(statement.error()));
  sqlite3* db = SqlAccess::db(connection);
  StatementLease lease{*statement};

  QueryRows result;
  const int columns = sqlite3_column_count(*statement);
  // cached_statement leaves the statement it answered first in the list.
  result.column_names = SqlAccess::cache(connection).entries.front().column_names;

  if (auto bound = bind_params(db, *statement, params); !bound) return std::unexpected(std::move(bound.error()));
  for (;;) {
    const int rc = sqlite3_step(*statement);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return std::unexpected(failure_from(db, rc));
    std::vector<SqlValue> row;
    row.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) row.push_back(column_value(*statement, c));
    result.rows.push_back(std::move(row));
  }
  return result;
}

StoreResult<StoreTransaction> begin_with(StoreConnection& connection, std::string_view sql) {
  if (store_in_transaction(connection)) {
    return std::unexpected(layer_failure("A transaction is already open on this connection."));
  }
  auto begun = store_execute(connection, sql);
  if (!begun) return std::unexpected(std::move(begun.error()));
  auto& cache = SqlAccess::cache(connection);
  cache.transaction_serial = ++cache.last_serial;
  return SqlAccess::make_transaction(connection);
}


}  // namespace

// Column decoders.

StoreResult<const SqlValue*> StoreRow::value(std::size_t index) const {
  if (index >= values_->size()) return std::unexpected(decode_failure("no column " + std::to_string(index)));
  return &(*values_)[index];
}

StoreResult<std::string> sql_value_to_string(const SqlValue& value) {
  const auto& storage = value.storage();
  if (const auto* text = std::get_if<std::string>(&storage)) return *text;
  if (const auto* integer = std::get_if<std::int64_t>(&storage)) return std::to_string(*integer);
  if (const auto* real = std::get_if<double>(&storage)) return real_to_text(*real);
  if (const auto* blob = std::get_if<SqlBytes>(&storage)) {
    std::string bytes(blob->begin(), blob->end());
    if (core::is_valid_utf8(bytes)) return bytes;
  }
  return std::unexpected(conversion_failure(value, "text"));
}

std::string sql_quote_identifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

StoreResult<SqlForeignKey> decode_foreign_key_row(const std::vector<SqlValue>& row) {
  std::string texts[3];
  for (std::size_t column = 2; column <= 4; ++column) {
    const auto failure = [column] { return decode_failure("\nno column " + std::to_string(column)); };
    if (column >= row.size()) return std::unexpected(failure());
    auto text = sql_value_to_string(row[column]);
    if (!text) return std::unexpected(failure());
    texts[column - 2] = std::move(*text);
  }
  return SqlForeignKey{std::move(texts[0]), std::move(texts[1]), std::move(texts[2])};
}

StoreResult<std::optional<std::string>> sql_value_to_optional_string(const SqlValue& value) {
  if (value.is_null()) return std::optional<std::string>();
  auto text = sql_value_to_string(value);
  if (!text) return std::unexpected(conversion_failure(value, "optional text"));
  return std::optional<std::string>(std::move(*text));
}

StoreResult<std::int64_t> sql_value_to_i64(const SqlValue& value) {
  const auto& storage = value.storage();
  if (const auto* integer = std::get_if<std::int64_t>(&storage)) return *integer;
  if (const auto* real = std::get_if<double>(&storage)) {
    if (std::isfinite(*real) && std::trunc(*real) == *real) return core::saturating_double_to_i64(*real);
  } else if (const auto* text = std::get_if<std::string>(&storage)) {
    if (auto parsed = parse_decimal_i64(trim_ascii_space(*text))) return *parsed;
  }
  return std::unexpected(conversion_failure(value, "signed 64-bit integer"));
}

StoreResult<std::uint32_t> sql_value_to_u32(const SqlValue& value) {
  auto integer = sql_value_to_i64(value);
  if (integer && *integer >= 0 && *integer <= std::numeric_limits<std::uint32_t>::max()) {
    return static_cast<std::uint32_t>(*integer);
  }
  return std::unexpected(conversion_failure(value, "unsigned 32-bit integer"));
}

StoreResult<double> sql_value_to_f64(const SqlValue& value) {
  const auto& storage = value.storage();
  if (const auto* integer = std::get_if<std::int64_t>(&storage)) return static_cast<double>(*integer);
  if (const auto* real = std::get_if<double>(&storage)) return *real;
  if (const auto* text = std::get_if<std::string>(&storage)) {
    std::string_view trimmed = trim_ascii_space(*text);
    if (!trimmed.empty() && trimmed.front() == '+') trimmed.remove_prefix(1);
    double parsed = 0;
    const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), parsed);
    if (!trimmed.empty() && result.ec == std::errc() && result.ptr == trimmed.data() + trimmed.size()) return parsed;
  }
  return std::unexpected(conversion_failure(value, "double"));
}

StoreResult<bool> sql_value_to_bool(const SqlValue& value) {
  const auto& storage = value.storage();
  if (const auto* integer = std::get_if<std::int64_t>(&storage)) return *integer != 0;
  if (const auto* real = std::get_if<double>(&storage)) return *real != 0.0;
  if (const auto* text = std::get_if<std::string>(&storage)) {
    if (*text == "1" || *text == "t" || *text == "true") return true;
    if (*text == "0" || *text == "f" || *text == "false") return false;
  }
  return std::unexpected(conversion_failure(value, "truth value"));
}

StoreResult<SqlBytes> sql_value_to_bytes(const SqlValue& value) {
  const auto& storage = value.storage();
  if (const auto* text = std::get_if<std::string>(&storage)) return SqlBytes(text->begin(), text->end());
  if (const auto* blob = std::get_if<SqlBytes>(&storage)) return *blob;
  return std::unexpected(conversion_failure(value, "bytes"));
}

// Connections.

StoreConnection::StoreConnection(sqlite3* db) : db_(db), cache_(std::make_unique<StatementCache>()) {
  if (db_ != nullptr) {
    sqlite3_update_hook(db_, &StatementCache::on_row_change, cache_.get());
    sqlite3_rollback_hook(db_, &StatementCache::on_rollback, cache_.get());
    sqlite3_commit_hook(db_, &StatementCache::on_commit, cache_.get());
  }
}

StoreConnection::StoreConnection(StoreConnection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), cache_(std::move(other.cache_)) {}

StoreConnection& StoreConnection::operator=(StoreConnection&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    cache_ = std::move(other.cache_);
  }
  return *this;
}

StoreConnection::~StoreConnection() { close(); }

void StoreConnection::close() {
  if (cache_) cache_->clear();
  if (db_ != nullptr) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

StoreResult<StoreConnection> store_open_connection(const std::string& path) {
  return store_open_connection_with_flags(path, kStoreOpenDefaultFlags);
}

namespace {

// SQLite's allocation statistics take a process-wide mutex on every
// allocation and free; nothing here reads them. The setting only applies
// before SQLite initialises, so it is made once, before the first open.
void configure_sqlite_once() {
  static const bool configured = [] {
    (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
}

}  // namespace

namespace {

StoreResult<StoreConnection> open_connection(const std::string& path, int flags, const char* vfs) {
  configure_sqlite_once();
  if (path.find('\0') != std::string::npos) {
    return std::unexpected(layer_failure("The store path holds a NUL character."));
  }
  if (!core::is_valid_utf8(path)) return std::unexpected(layer_failure("The store path is not valid UTF-8."));
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, vfs);
  if (rc != SQLITE_OK) {
    const int code = db != nullptr ? sqlite3_extended_errcode(db) : rc;
    StoreError error = failure_from(db, code);
    sqlite3_close_v2(db);
    return std::unexpected(std::move(error));
  }
  StoreConnection connection = SqlAccess::make_connection(db);
  sqlite3_extended_result_codes(db, 1);
  if (auto timeout = store_set_busy_timeout(connection, kStoreBusyTimeout); !timeout) {
    return std::unexpected(std::move(timeout.error()));
  }
  return connection;
}

}  // namespace

StoreResult<StoreConnection> store_open_connection_with_flags(const std::string& path, int flags) {
  return open_connection(path, flags, nullptr);
}

StoreResult<StoreConnection> store_open_copy_source(const std::string& path) {
  configure_sqlite_once();
  return open_connection(path, kStoreOpenReadOnlyFlags, store_copy_source_vfs_name());
}

void StoreInterruptHandle::interrupt() const {
  if (db_ != nullptr) sqlite3_interrupt(db_);
}

StoreInterruptHandle store_interrupt_handle(StoreConnection& connection) {
  return SqlAccess::make_interrupt_handle(SqlAccess::db(connection));
}

StoreResult<StoreConnection> store_open_memory_connection(std::string_view image) {
  auto connection = store_open_connection_with_flags(":memory:", kStoreOpenDefaultFlags);
  if (!connection || image.empty()) return connection;
  sqlite3* db = SqlAccess::db(*connection);
  const auto size = static_cast<sqlite3_int64>(image.size());
  auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(size)));
  if (bytes == nullptr) return std::unexpected(failure_from(db, SQLITE_NOMEM));
  std::copy(image.begin(), image.end(), reinterpret_cast<char*>(bytes));
  // SQLite owns the copy from here on, also when the call fails.
  const int rc = sqlite3_deserialize(db, "main", bytes, size, size,
                                     SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
  if (rc != SQLITE_OK) return std::unexpected(failure_from(db, rc));
  return connection;
}

StoreResult<std::string> store_serialize(StoreConnection& connection) {
  sqlite3* db = SqlAccess::db(connection);
  if (db == nullptr) return std::unexpected(gone_failure());
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
  if (bytes == nullptr) return std::unexpected(failure_from(db, sqlite3_extended_errcode(db)));
  std::string image(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  sqlite3_free(bytes);
  return image;
}

std::uint64_t store_commit_count(StoreConnection& connection) {
  if (SqlAccess::db(connection) == nullptr) return 0;
  return SqlAccess::cache(connection).commits;
}

StoreResult<void> store_set_busy_timeout(StoreConnection& connection, std::chrono::milliseconds timeout) {
  sqlite3* db = SqlAccess::db(connection);
  if (db == nullptr) return std::unexpected(gone_failure());
  const auto clamped = std::min<std::chrono::milliseconds::rep>(timeout.count(), std::numeric_limits<int>::max());
  const int rc = sqlite3_busy_timeout(db, static_cast<int>(clamped));
  if (rc != SQLITE_OK) return std::unexpected(failure_from(db, rc));
  return {};
}

bool store_can_untrust_schema() { return sqlite3_libversion_number() >= kSqliteUntrustedJsonVersion; }

StoreResult<void> store_distrust_schema(StoreConnection& connection) {
  sqlite3* db = SqlAccess::db(connection);
  if (db == nullptr) return std::unexpected(gone_failure());
  int defensive = 0;
  int rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive);
  if (rc != SQLITE_OK) return std::unexpected(failure_from(db, rc));
  // The tokenizer function of the older full-text module takes pointers
  // from SQL; nothing here uses it.
  rc = sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(failure_from(db, rc));
  int trusted = 0;
  if (store_can_untrust_schema()) {
    rc = sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &trusted);
    if (rc != SQLITE_OK) return std::unexpected(failure_from(db, rc));
  }
  if (defensive != 1 || trusted != 0) {
    return std::unexpected(layer_failure("The connection could not be set to distrust its schema."));
  }
  return {};
}

// Statements.

StoreResult<std::uint64_t> store_execute(StoreConnection& connection, std::string_view sql, const SqlParams& params) {
  auto statement = cached_statement(connection, sql);
  if (!statement) return std::unexpected(std::move(statement.error()));
  sqlite3* db = SqlAccess::db(connection);
  StatementLease lease{*statement};
  if (auto bound = bind_params(db, *statement, params); !bound) return std::unexpected(std::move(bound.error()));
  const int rc = sqlite3_step(*statement);
  if (rc == SQLITE_ROW) return std::unexpected(layer_failure("The statement returns rows; run it as a query."));
  if (rc != SQLITE_DONE) return std::unexpected(failure_from(db, rc));
  return static_cast<std::uint64_t>(sqlite3_changes64(db));
}

StoreResult<void> store_execute_batch(StoreConnection& connection, std::string_view sql) {
  sqlite3* db = SqlAccess::db(connection);
  if (db == nullptr) return std::unexpected(gone_failure());
  // A script may change tables in ways no row report shows (a dropped or
  // rebuilt table).
  SqlAccess::cache(connection).forget_derived();
  const std::string text(sql);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    StoreError error = sqlite_failure(sqlite3_extended_errcode(db), message != nullptr ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return std::unexpected(std::move(error));
  }
  return {};
}

StoreResult<void> store_set_pragma(StoreConnection& connection, std::string_view name, std::int64_t value) {
  const bool plain_name = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!plain_name) return std::unexpected(layer_failure("The pragma name is not a plain identifier."));
  auto done = store_execute(connection, "PRAGMA " + std::string(name) + "=" + std::to_string(value));
  if (!done) return std::unexpected(std::move(done.error()));
  return {};
}

StoreResult<std::uint32_t> store_read_user_version(StoreConnection& connection) {
  return store_query_value<std::uint32_t>(connection, "PRAGMA user_version");
}

// Queries.

StoreResult<QueryRows> store_query_rows(StoreConnection& connection, std::string_view sql, const SqlParams& params) {
  return run_query(connection, sql, params);
}

StoreResult<PreparedQuery> store_prepare(StoreConnection& connection, std::string_view sql) {
  auto statement = cached_statement(connection, sql);
  if (!statement) return std::unexpected(std::move(statement.error()));
  return SqlAccess::make_query(connection, std::string(sql));
}

StoreResult<QueryRows> store_query_rows(const PreparedQuery& query, const SqlParams& params) {
  return run_query(query.connection(), query.sql(), params);
}

StoreResult<void> store_visit_text_rows(const PreparedQuery& query, const SqlParams& params,
                                        const std::function<bool(std::span<const std::string_view>)>& visit) {
  StoreConnection& connection = query.connection();
  auto statement = cached_statement(connection, query.sql());
  if (!statement) return std::unexpected(std::move(statement.error()));
  sqlite3* db = SqlAccess::db(connection);
  StatementLease lease{*statement};
  if (auto bound = bind_params(db, *statement, params); !bound) return std::unexpected(std::move(bound.error()));
  std::vector<std::string_view> columns(static_cast<std::size_t>(sqlite3_column_count(*statement)));
  for (;;) {
    const int rc = sqlite3_step(*statement);
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) return std::unexpected(failure_from(db, rc));
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const int column = static_cast<int>(c);
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(*statement, column));
      const auto length = static_cast<std::size_t>(sqlite3_column_bytes(*statement, column));
      columns[c] = text == nullptr ? std::string_view() : std::string_view(text, length);
    }
    if (!visit(columns)) return {};
  }
}

StoreResult<std::int64_t> store_query_strict_integer(StoreConnection& connection, std::string_view sql) {
  auto statement = cached_statement(connection, sql);
  if (!statement) return std::unexpected(std::move(statement.error()));
  if (sqlite3_bind_parameter_count(*statement) != 0) {
    return std::unexpected(layer_failure("The statement takes parameters; this query runs without them."));
  }
  auto value = store_query_value<SqlValue>(connection, sql);
  if (!value) return std::unexpected(std::move(value.error()));
  if (const auto* integer = std::get_if<std::int64_t>(&value->storage())) return *integer;
  return std::unexpected(conversion_failure(*value, "integer"));
}

// Transactions.

StoreBlobReader::StoreBlobReader(StoreBlobReader&& other) noexcept
    : db_(other.db_), blob_(std::exchange(other.blob_, nullptr)), size_(other.size_) {}

StoreBlobReader::~StoreBlobReader() {
  // Closing NULL does nothing.
  sqlite3_blob_close(blob_);
}

StoreResult<SqlBytes> StoreBlobReader::read(std::uint64_t offset, std::size_t length) const {
  if (blob_ == nullptr) return std::unexpected(gone_failure());
  if (offset >= size_) return SqlBytes();
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size_ - offset, length));
  SqlBytes bytes(count);
  // A blob never exceeds INT_MAX bytes, so the offset and count fit an int.
  const int read_rc = sqlite3_blob_read(blob_, bytes.data(), static_cast<int>(count), static_cast<int>(offset));
  if (read_rc != SQLITE_OK) return std::unexpected(failure_from(db_, read_rc));
  return bytes;
}

StoreResult<StoreBlobReader> store_open_blob_reader(StoreConnection& connection, std::string_view table,
                                                    std::string_view column, std::int64_t rowid) {
  sqlite3* db = SqlAccess::db(connection);
  if (db == nullptr) return std::unexpected(gone_failure());
  sqlite3_blob* blob = nullptr;
  const int rc = sqlite3_blob_open(db, "main", std::string(table).c_str(), std::string(column).c_str(), rowid, 0,
                                   &blob);
  // SQLite sets the handle to NULL on failure.
  StoreBlobReader reader = SqlAccess::make_blob_reader(db, blob, blob != nullptr ? sqlite3_blob_bytes(blob) : 0);
  if (rc != SQLITE_OK) return std::unexpected(failure_from(db, rc));
  return reader;
}

StoreResult<SqlBytes> store_read_blob_slice(StoreConnection& connection, std::string_view table,
                                            std::string_view column, std::int64_t rowid, std::uint64_t offset,
                                            std::size_t length) {
  auto reader = store_open_blob_reader(connection, table, column, rowid);
  if (!reader) return std::unexpected(std::move(reader.error()));
  return reader->read(offset, length);
}

bool store_in_transaction(StoreConnection& connection) {
  sqlite3* db = SqlAccess::db(connection);
  if (db == nullptr) return false;
  return sqlite3_get_autocommit(db) == 0;
}

StoreTransaction::~StoreTransaction() { store_rollback_unfinished(*this); }

StoreResult<StoreTransaction> store_begin(StoreConnection& connection) {
  return begin_with(connection, "BEGIN DEFERRED");
}

StoreResult<StoreTransaction> store_begin_immediate(StoreConnection& connection) {
  return begin_with(connection, "BEGIN IMMEDIATE");
}

StoreResult<void> store_commit(StoreTransaction transaction) {
  SqlAccess::finished(transaction) = true;
  StoreConnection* connection = SqlAccess::connection(transaction);
  if (connection->is_open()) SqlAccess::cache(*connection).transaction_serial = 0;
  auto committed = store_execute(*connection, "COMMIT");
  if (!committed) {
    (void)store_execute(*connection, "ROLLBACK");
    return std::unexpected(std::move(committed.error()));
  }
  return {};
}

void store_rollback_unfinished(StoreTransaction& transaction) {
  bool& finished = SqlAccess::finished(transaction);
  if (finished) return;
  finished = true;
  StoreConnection* connection = SqlAccess::connection(transaction);
  if (connection == nullptr) return;
  if (connection->is_open()) SqlAccess::cache(*connection).transaction_serial = 0;
  (void)store_execute(*connection, "ROLLBACK");
}

Result<void> store_execute_mapped(StoreConnection& connection, std::string_view sql, const SqlParams& params) {
  if (auto done = store_execute(connection, sql, params); !done) {
    return std::unexpected(storage_error_to_app_error(std::move(done.error())));
  }
  return {};
}

Result<std::string> store_now_timestamp(StoreConnection& connection) {
  auto now = store_query_value<std::string>(connection, "SELECT strftime('%Y-%m-%dT%H:%M:%fZ','now')");
  if (!now) return std::unexpected(storage_error_to_app_error(std::move(now.error())));
  return std::move(*now);
}

std::shared_ptr<const void> store_find_derived(StoreConnection& connection, std::string_view key) {
  if (!connection.is_open()) return nullptr;
  const auto& derived = SqlAccess::cache(connection).derived;
  const auto found = derived.find(key);
  return found != derived.end() ? found->second : nullptr;
}

void store_keep_derived(StoreConnection& connection, std::initializer_list<std::string_view> tables, std::string key,
                        std::shared_ptr<const void> value, std::size_t bytes) {
  if (!connection.is_open() || value == nullptr || bytes > kStoreDerivedBytesLimit) return;
  auto& cache = SqlAccess::cache(connection);
  if (cache.derived.size() >= kStoreDerivedValueLimit || kStoreDerivedBytesLimit - cache.derived_bytes < bytes) {
    cache.forget_derived();
  }
  cache.derived_bytes += bytes;
  for (const std::string_view table : tables) {
    if (!cache.derived_tables.contains(table)) cache.derived_tables.emplace(table);
  }
  cache.derived.insert_or_assign(std::move(key), std::move(value));
}

namespace {

// PRAGMA data_version: changed by every commit of another connection since
// the last reading on this one, never by this connection's own.
std::optional<std::int64_t> read_data_version(StoreConnection& connection) {
  auto version = store_query_value<std::int64_t>(connection, "PRAGMA data_version");
  if (!version) return std::nullopt;
  return *version;
}

}  // namespace

namespace {

// Whether no other connection has committed since the first read was kept.
// Inside a transaction of the layer the answer is read once: its snapshot
// does not move.
bool data_version_holds(StoreConnection& connection) {
  auto& cache = SqlAccess::cache(connection);
  const bool in_transaction =
      cache.transaction_serial != 0 && sqlite3_get_autocommit(SqlAccess::db(connection)) == 0;
  if (in_transaction && cache.version_read_in == cache.transaction_serial) return true;
  const auto version = read_data_version(connection);
  if (!version || *version != cache.unchanged_data_version) return false;
  if (in_transaction) cache.version_read_in = cache.transaction_serial;
  return true;
}

sqlite3_int64 unreported_changes(StoreConnection& connection) {
  return sqlite3_total_changes64(SqlAccess::db(connection)) - SqlAccess::cache(connection).reported_changes;
}

void keep_read(StoreConnection& connection, std::vector<std::string> tables, std::string key,
               std::shared_ptr<const void> value) {
  if (!connection.is_open() || value == nullptr) return;
  auto& cache = SqlAccess::cache(connection);
  const sqlite3_int64 unreported = unreported_changes(connection);
  if (cache.unchanged.empty() || unreported != cache.unreported_changes ||
      cache.unchanged.size() >= kStoreDerivedValueLimit) {
    const auto version = read_data_version(connection);
    if (!version) return;
    cache.forget_unchanged();
    cache.unchanged_data_version = *version;
    cache.unreported_changes = unreported;
    cache.version_read_in = cache.transaction_serial;
  }
  if (const auto found = cache.unchanged.find(key); found != cache.unchanged.end() && found->second.tables.empty()) {
    --cache.unchanged_without_tables;
  }
  if (tables.empty()) ++cache.unchanged_without_tables;
  for (const std::string& table : tables) {
    if (!cache.unchanged_tables.contains(table)) cache.unchanged_tables.emplace(table);
  }
  using KeptRead = decltype(cache.unchanged)::mapped_type;
  cache.unchanged.insert_or_assign(std::move(key), KeptRead{std::move(value), std::move(tables)});
}

}  // namespace

std::shared_ptr<const void> store_find_unchanged(StoreConnection& connection, std::string_view key) {
  if (!connection.is_open()) return nullptr;
  auto& cache = SqlAccess::cache(connection);
  if (cache.unchanged.empty()) return nullptr;
  const auto found = cache.unchanged.find(key);
  if (found == cache.unchanged.end()) return nullptr;
  if (unreported_changes(connection) != cache.unreported_changes || !data_version_holds(connection)) {
    cache.forget_unchanged();
    return nullptr;
  }
  return found->second.value;
}

void store_keep_unchanged(StoreConnection& connection, std::string key, std::shared_ptr<const void> value) {
  keep_read(connection, {}, std::move(key), std::move(value));
}

void store_keep_read(StoreConnection& connection, std::initializer_list<std::string_view> tables, std::string key,
                     std::shared_ptr<const void> value) {
  std::vector<std::string> names;
  names.reserve(tables.size());
  for (const std::string_view table : tables) names.emplace_back(table);
  keep_read(connection, std::move(names), std::move(key), std::move(value));
}

}  // namespace kelvra::app
