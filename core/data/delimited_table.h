#pragma once

// The strict reader of delimited tables (comma, semicolon or tab separated,
// fields quoted with double quotes). It interprets nothing: every field text
// stays as written, and anything doubtful is refused rather than repaired.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"

namespace kelvra::core::data {

// Largest input read: a classroom table of a few thousand rows is far less,
// and the whole text is held in memory while it is read.
inline constexpr std::size_t kTableInputByteLimit = 8 * 1024 * 1024;
// Longest field text, in bytes.
inline constexpr std::size_t kTableFieldByteLimit = 4'096;
// Most fields of one record: one per column of a specification.
inline constexpr std::size_t kTableFieldLimit = 32;
// Most data records, and most cells (records times fields), of one table.
inline constexpr std::size_t kTableRecordLimit = 10'000;
inline constexpr std::size_t kTableCellLimit = 100'000;
// Characters read between two looks at the cancel check and the clock.
inline constexpr std::size_t kTableCheckInterval = 4'096;
// Reading stops when it has taken longer than this since the call.
inline constexpr std::chrono::seconds kTableReadTimeLimit{10};

// A table as read: field texts only.
struct ParsedTable {
  // The first record when the table has a header row, else "Column 1",
  // "Column 2", ... up to the width.
  std::vector<std::string> header;
  // The data records in file order, each as wide as the header.
  std::vector<std::vector<std::string>> records;
  char32_t delimiter = U',';
  bool has_header = false;

  friend bool operator==(const ParsedTable&, const ParsedTable&) = default;
};

// Reads `bytes` as a table of fields separated by `delimiter` (comma,
// semicolon or tab); with `has_header` the first record is the header.
// `is_canceled` is asked at the start and every kTableCheckInterval
// characters, the clock right after it. All or nothing: fails with
// "canceled", "import_limit", "invalid_utf8" or "invalid_csv".
MathOutcome<ParsedTable> data_read_delimited_table(std::string_view bytes, char32_t delimiter, bool has_header,
                                                   const OutsideCancelHook& is_canceled,
                                                   const BudgetClock& clock = steady_budget_clock());

}  // namespace kelvra::core::data
