#include "core/data/delimited_table.h"

#include <array>
#include <utility>

#include "core/text/utf8.h"

namespace kelvra::core::data {
namespace {

constexpr std::string_view kTableByteOrderMark = "\xEF\xBB\xBF";

MathError table_review_canceled() { return math_error_with_code("canceled", "Table review was canceled."); }

MathError table_import_limit(std::string_view message) { return math_error_with_code("import_limit", message); }

MathError table_invalid_csv(std::string_view message) { return math_error_with_code("invalid_csv", message); }

MathError table_bounds_exceeded() { return table_import_limit("The table exceeds its row, column or cell bounds."); }

// The later bytes of a multi-byte character: the input is well-formed UTF-8,
// so every other byte starts a character.
bool is_table_continuation_byte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool is_table_delimiter(char32_t delimiter) { return delimiter == U',' || delimiter == U';' || delimiter == U'\t'; }

}  // namespace

MathOutcome<ParsedTable> data_read_delimited_table(std::string_view bytes, char32_t delimiter, bool has_header,
                                                   const OutsideCancelHook& is_canceled, const BudgetClock& clock) {
  const BudgetClock::TimePoint started = clock.now();
  const auto canceled = [&] { return is_canceled && is_canceled(); };
  if (canceled()) return std::unexpected(table_review_canceled());
  if (bytes.size() > kTableInputByteLimit || !is_table_delimiter(delimiter)) {
    return std::unexpected(table_import_limit("Choose comma, semicolon or tab and a file within 8 MiB."));
  }
  if (!is_valid_utf8(bytes)) return std::unexpected(math_error_with_code("invalid_utf8", "The original is not UTF-8."));
  if (bytes.starts_with(kTableByteOrderMark)) bytes.remove_prefix(kTableByteOrderMark.size());

  const char separator = static_cast<char>(delimiter);
  // Bytes that end a run of plain text outside quotes.
  std::array<bool, 256> ends_plain_run{};
  for (const char special : {separator, '"', '\n', '\r'}) ends_plain_run[static_cast<unsigned char>(special)] = true;

  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  // The text of the current field is gathered here and copied out at its
  // end, so the buffer keeps its capacity from field to field and each field
  // text is allocated once, at its final size.
  std::string field;
  // Fields of the first record: every later one is expected as wide.
  std::size_t expected_width = 0;
  bool in_quotes = false;
  // The current field was quoted and its quote has closed: only a delimiter,
  // a line end or a second quote (a doubled quote inside it) may follow.
  bool closed_quote = false;
  // A line feed right after a carriage return belongs to the same line end.
  bool after_carriage_return = false;
  // Something was read since the last record ended.
  bool pending = false;
  // Characters before the current position, and the number of the character
  // at which the cancel check and the clock are next asked.
  std::size_t characters = 0;
  std::size_t next_check = kTableCheckInterval;

  const auto checkpoint = [&]() -> MathOutcome<void> {
    next_check += kTableCheckInterval;
    if (canceled()) return std::unexpected(table_review_canceled());
    if (clock.now() - started > kTableReadTimeLimit) {
      return std::unexpected(table_import_limit("Table parsing reached its ten-second limit."));
    }
    return {};
  };
  // Plain text joins the current field: the bytes [from, to).
  const auto take_plain = [&](std::size_t from, std::size_t to) -> MathOutcome<void> {
    if (from == to) return {};
    pending = true;
    after_carriage_return = false;
    if (!in_quotes && closed_quote) return std::unexpected(table_invalid_csv("Characters follow a closed quoted field."));
    field.append(bytes.substr(from, to - from));
    if (field.size() > kTableFieldByteLimit) return std::unexpected(table_bounds_exceeded());
    return {};
  };
  const auto end_field = [&] {
    record.emplace_back(field);
    field.clear();
  };
  const auto end_record = [&] {
    end_field();
    if (records.empty()) expected_width = record.size();
    records.push_back(std::move(record));
    record = {};
    record.reserve(expected_width);
    closed_quote = false;
    pending = false;
  };

  std::size_t at = 0;
  while (at < bytes.size()) {
    // The run of plain text from here: inside quotes up to the next quote,
    // outside up to the next delimiter, quote or line end.
    std::size_t run_end = at;
    if (in_quotes) {
      run_end = bytes.find('"', at);
      if (run_end == std::string_view::npos) run_end = bytes.size();
    } else {
      while (run_end < bytes.size() && !ends_plain_run[static_cast<unsigned char>(bytes[run_end])]) ++run_end;
    }
    // Taken in pieces that end where a check falls due, so that the check
    // comes before the character it falls on, as it would one at a time.
    while (at < run_end) {
      std::size_t piece_end = at;
      std::size_t counted = characters;
      if (characters + (run_end - at) < next_check) {
        // No check falls due in the run even if every byte were a character.
        piece_end = run_end;
        for (std::size_t byte = at; byte < run_end; ++byte) {
          counted += is_table_continuation_byte(static_cast<unsigned char>(bytes[byte])) ? 0 : 1;
        }
      } else {
        for (; piece_end < run_end; ++piece_end) {
          if (is_table_continuation_byte(static_cast<unsigned char>(bytes[piece_end]))) continue;
          if (counted + 1 == next_check) break;
          ++counted;
        }
      }
      if (auto taken = take_plain(at, piece_end); !taken) return std::unexpected(std::move(taken.error()));
      characters = counted;
      at = piece_end;
      if (at < run_end) {
        if (auto checked = checkpoint(); !checked) return std::unexpected(std::move(checked.error()));
        // The character the check fell on is counted with the next piece.
      }
    }
    if (at == bytes.size()) break;

    // One delimiter, quote or line end.
    const char c = bytes[at++];
    if (++characters == next_check) {
      if (auto checked = checkpoint(); !checked) return std::unexpected(std::move(checked.error()));
    }
    if (after_carriage_return) {
      after_carriage_return = false;
      if (c == '\n') continue;
    }
    if (in_quotes) {
      // Closed for now; a quote right after it is the second of a pair.
      in_quotes = false;
      closed_quote = true;
      continue;
    }
    if (c == separator) {
      end_field();
      closed_quote = false;
      pending = true;
      if (record.size() > kTableFieldLimit) return std::unexpected(table_bounds_exceeded());
      continue;
    }
    if (c == '\n' || c == '\r') {
      end_record();
      after_carriage_return = c == '\r';
      if (records.size() > kTableRecordLimit + 1) return std::unexpected(table_bounds_exceeded());
      continue;
    }
    pending = true;
    if (closed_quote) {
      // Two quotes in a row inside a quoted field stand for one.
      field.push_back('"');
      in_quotes = true;
      closed_quote = false;
      if (field.size() > kTableFieldByteLimit) return std::unexpected(table_bounds_exceeded());
      continue;
    }
    if (!field.empty()) return std::unexpected(table_invalid_csv("A quote must begin a quoted field."));
    in_quotes = true;
  }

  if (in_quotes) return std::unexpected(table_invalid_csv("Close the quoted field."));
  if (pending || !field.empty() || !record.empty()) end_record();

  const std::size_t width = records.empty() ? 1 : records.front().size();
  bool uneven = width > kTableFieldLimit;
  for (const auto& each : records) uneven = uneven || each.size() != width;
  if (uneven) return std::unexpected(table_invalid_csv("Every logical record must have the same number of fields."));

  ParsedTable table;
  table.delimiter = delimiter;
  table.has_header = has_header;
  if (has_header && !records.empty()) {
    table.header = std::move(records.front());
    records.erase(records.begin());
  } else {
    table.header.reserve(width);
    for (std::size_t column = 1; column <= width; ++column) table.header.push_back("Column " + std::to_string(column));
  }
  if (records.size() > kTableRecordLimit || records.size() * width > kTableCellLimit) {
    return std::unexpected(table_import_limit("Use at most 10,000 observations and 100,000 cells."));
  }
  table.records = std::move(records);
  return table;
}

}  // namespace kelvra::core::data
