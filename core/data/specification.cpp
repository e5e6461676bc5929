/*
 * Checks a data specification, finds its columns, and proposes a first specification for a table
 * just read. The check runs small predicates from the outside in, and each group of them shares
 * one message, so the first predicate to fail decides what the user reads. The order also bounds
 * the work: the numbers of columns and levels are tested before the loops that compare them
 * pairwise. The proposal only fills in values and does not call the check.
 */
#include "core/data/specification.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/text/trim.h"
#include "core/text/utf8.h"

namespace kelvra::core::data {
namespace {

// Compared byte for byte, so "Observed" is refused.
constexpr std::array<std::string_view, 4> kOriginKinds{"observed", "simulated", "unspecified", "authoredExample"};

MathError invalid_schema(std::string_view message) { return math_error_with_code("invalid_data_schema", message); }

// White space beyond ASCII counts too: a name made of a no-break space, an em space and a tab is
// blank.
bool is_blank_text(std::string_view text) { return trimmed_utf8(text).empty(); }

// 128 two-byte characters take 256 bytes and pass by the count; 129 of them fail.
bool within_characters(std::string_view text, std::size_t limit) {
  // Each character takes at least one byte: short texts need no count.
  return text.size() <= limit || count_scalars(text) <= limit;
}

// A NUL ends a text wherever it is handed on as a C string (a file name, a
// header of an export, a clipboard), so that a name holding one is shown
// and kept cut short.
constexpr char kNul = '\0';

// Looks for the id among the columns before `at` only, so a column never clashes with itself and
// the first has nothing to clash with. With at most 32 columns that is 496 comparisons in all.
// Names may repeat, and a unit may be empty.
bool schema_column_fits(const DataSpecification& specification, std::size_t at) {
  const Column& column = specification.columns[at];
  const auto same_id = [&](const Column& earlier) { return earlier.id == column.id; };
  return !column.id.empty() && column.id.size() <= kColumnIdByteLimit &&
         std::none_of(specification.columns.begin(), specification.columns.begin() + static_cast<std::ptrdiff_t>(at),
                      same_id) &&
         !is_blank_text(column.name) && within_characters(column.name, kColumnLabelCharacterLimit) &&
         column.name.find(kNul) == std::string::npos &&
         within_characters(column.unit_label, kColumnLabelCharacterLimit) &&
         column.category_levels.size() <= kColumnLevelLimit &&
         (column.interpretation.decimal_mark == "." || column.interpretation.decimal_mark == ",");
}

// Runs after schema_column_fits has limited the levels to 256, which keeps the pairwise search to
// 32,640 comparisons. A label may be empty or repeated; only ids must differ.
bool schema_levels_distinct(const Column& column) {
  const auto& levels = column.category_levels;
  for (std::size_t at = 0; at < levels.size(); ++at) {
    const Level& level = levels[at];
    const auto same_id = [&](const Level& earlier) { return earlier.id == level.id; };
    if (level.id.empty() || level.id.size() > kColumnIdByteLimit ||
        std::any_of(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(at), same_id) ||
        !within_characters(level.label, kColumnLabelCharacterLimit)) {
      return false;
    }
  }
  return true;
}

// The sizes are tested first, so at most 256 tokens are looked up among the levels. Boolean tokens
// map straight to true or false and have nothing to look up.
bool schema_tokens_declared(const Column& column) {
  const ColumnInterpretation& reading = column.interpretation;
  if (reading.missing_tokens.size() > kColumnTokenLimit || reading.category_token_map.size() > kColumnTokenLimit ||
      reading.boolean_token_map.size() > kColumnTokenLimit) {
    return false;
  }
  return std::all_of(reading.category_token_map.begin(), reading.category_token_map.end(),
                     [&](const auto& entry) { return column_has_level(column, entry.second); });
}

// Only the keys of the category map are measured: its values are already known to be ids of
// declared levels, and those are at most 128 bytes.
bool schema_tokens_short(const ColumnInterpretation& reading) {
  const auto short_text = [](std::string_view text) { return text.size() <= kColumnTokenByteLimit; };
  return std::all_of(reading.missing_tokens.begin(), reading.missing_tokens.end(), short_text) &&
         std::all_of(reading.category_token_map.begin(), reading.category_token_map.end(),
                     [&](const auto& entry) { return short_text(entry.first); }) &&
         std::all_of(reading.boolean_token_map.begin(), reading.boolean_token_map.end(),
                     [&](const auto& entry) { return short_text(entry.first); });
}

}  // namespace

MathOutcome<void> validate_data_schema(const DataSpecification& specification) {
  if (specification.kind != "dataInvestigation" || is_blank_text(specification.name) ||
      specification.name.size() > kSpecificationNameByteLimit || specification.columns.empty() ||
      specification.columns.size() > kSpecificationColumnLimit) {
    return std::unexpected(invalid_schema("Name this Data investigation and define 1\u201332 columns."));
  }
  if (std::find(kOriginKinds.begin(), kOriginKinds.end(), specification.origin_kind) == kOriginKinds.end() ||
      specification.question.size() > kSpecificationDescriptionByteLimit ||
      specification.observation_unit.size() > kSpecificationDescriptionByteLimit ||
      specification.collection_description.size() > kSpecificationCollectionByteLimit) {
    return std::unexpected(invalid_schema("Use bounded descriptions and a supported origin."));
  }
  // Each column passes all four checks before the next is looked at, so a token fault in the first
  // column is reported ahead of an empty id in the second.
  for (std::size_t at = 0; at < specification.columns.size(); ++at) {
    const Column& column = specification.columns[at];
    if (!schema_column_fits(specification, at)) {
      return std::unexpected(
          invalid_schema("Supply unique column identities, bounded labels and an explicit decimal mark."));
    }
    if (!schema_levels_distinct(column)) return std::unexpected(invalid_schema("Category identities must be distinct."));
    if (!schema_tokens_declared(column)) {
      return std::unexpected(invalid_schema("Token mappings must refer to declared meanings."));
    }
    if (!schema_tokens_short(column.interpretation)) return std::unexpected(invalid_schema("Keep tokens within 4096 bytes."));
  }
  return {};
}

// The pointer leads into the given specification, so it is good only while that lives and its
// columns are not moved, for instance by adding one.
MathOutcome<const Column*> find_schema_column(const DataSpecification& specification, std::string_view column_id) {
  for (const Column& column : specification.columns) {
    if (column.id == column_id) return &column;
  }
  return std::unexpected(math_error_with_code("missing_column", "Choose a column in this captured schema."));
}

DataSpecification data_default_specification(const ParsedTable& table) {
  DataSpecification specification;
  specification.kind = "dataInvestigation";
  specification.name = "Data investigation";
  specification.origin_kind = "unspecified";
  specification.columns.reserve(table.header.size());
  for (std::size_t at = 0; at < table.header.size(); ++at) {
    const std::string number = std::to_string(at + 1);
    Column column;
    column.id = "column-" + number;
    // The header text stays as read; the name proposed for it leaves its
    // NULs out, which no specification's column name may hold.
    std::string name = table.header[at];
    // Done before the test for an empty name, so a header made only of NULs gets a numbered name
    // as well.
    std::erase(name, kNul);
    column.name = name.empty() ? "Column " + number : std::move(name);
    column.interpretation = data_default_read_options();
    // Both flags are needed: a column without a filled field never meets a bad number, and
    // all_numbers alone would make it numeric.
    bool seen_value = false;
    bool all_numbers = true;
    for (const auto& record : table.records) {
      // A record shorter than the header counts as empty in the columns it lacks.
      if (at >= record.size() || record[at].empty()) continue;
      seen_value = true;
      // The text is tested as it stands, so "2,5" and " 1" each make their column text. One such
      // field settles the matter and ends the search.
      if (!data_parse_exact_number(record[at], ".")) {
        all_numbers = false;
        break;
      }
    }
    column.kind = seen_value && all_numbers ? ColumnKind::Numeric : ColumnKind::Text;
    specification.columns.push_back(std::move(column));
  }
  return specification;
}

}  // namespace kelvra::core::data
