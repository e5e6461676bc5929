/*
 * Tests the check of a specification, the column lookup and the specification proposed for a
 * table. The check is tested by a table of changes: each case starts from the same valid
 * specification, alters it, and names the one message it must fail with, or none. Limits are
 * mostly tested in pairs, at the last accepted size and one above it, and cases with two faults
 * pin down which is reported first. The other two tests compare found addresses and proposed
 * columns directly.
 */
#include "core/data/specification.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/data/testing/data_fixtures.h"

namespace kelvra::core::data::specification_test {
namespace {

// Each group of checks has its own message, so the expected text also shows which step refused the
// specification.
constexpr std::string_view kNaming = "Name this Data investigation and define 1\u201332 columns.";
constexpr std::string_view kDescriptions = "Use bounded descriptions and a supported origin.";
constexpr std::string_view kColumns = "Supply unique column identities, bounded labels and an explicit decimal mark.";
constexpr std::string_view kLevels = "Category identities must be distinct.";
constexpr std::string_view kTokens = "Token mappings must refer to declared meanings.";
constexpr std::string_view kTokenBytes = "Keep tokens within 4096 bytes.";

Column column_named(std::string id, ColumnKind kind = ColumnKind::Numeric) {
  return kelvra::test_support::data_column(std::move(id), kind);
}

// The changes below rely on this layout: "age" is column 0, "colour" is column 1, and its tokens
// point at the levels "r" and "b". A change to a level id can therefore leave a token without its
// level.
DataSpecification valid_specification() {
  Column colour = column_named("colour", ColumnKind::Categorical);
  colour.category_levels = {{"r", "Red"}, {"b", "Blue"}};
  colour.interpretation.category_token_map = {{"red", "r"}, {"blue", "b"}};
  return kelvra::test_support::data_specification({column_named("age"), colour});
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Walks the check from the specification's own fields down to the tokens of one column, in the
// order the check itself follows.
TEST(DataValidateSchema, FirstFaultInOrder) {
  using Change = std::function<void(DataSpecification&)>;
  // Makes a change that replaces the columns with `count` new ones, whose ids "0", "1" and so on
  // differ, so that only their number can be at fault. The inner lambda copies the count because
  // it outlives this call.
  const auto columns = [](std::size_t count) {
    return [count](DataSpecification& s) {
      s.columns.clear();
      for (std::size_t i = 0; i < count; ++i) s.columns.push_back(column_named(std::to_string(i)));
    };
  };
  // Turns a change of one column into a change of the specification, applied to "colour". It keeps
  // its own copy of the function, as the argument is gone by the time the case runs.
  const auto colour = [](const std::function<void(Column&)>& change) {
    return [change](DataSpecification& s) { change(s.columns[1]); };
  };
  struct Case {
    std::string_view label;
    Change change;
    std::string_view expected;  // empty: the specification passes
  };
  // An accepted size next to a refused one fixes the limit exactly: 32 and 33 columns, 512 and 513
  // bytes of name, 128 and 129 bytes of id. The 128 two-byte characters take 256 bytes and still
  // pass, which shows that labels are counted in characters.
  const Case cases[] = {
      {"as built", [](DataSpecification&) {}, ""},
      {"no columns", columns(0), kNaming},
      {"32 columns", columns(32), ""},
      {"33 columns", columns(33), kNaming},
      {"another kind", [](DataSpecification& s) { s.kind = "DataInvestigation"; }, kNaming},
      {"name of 512 bytes", [](DataSpecification& s) { s.name = std::string(512, 'n'); }, ""},
      {"name of 513 bytes", [](DataSpecification& s) { s.name = std::string(513, 'n'); }, kNaming},
      {"name of spaces", [](DataSpecification& s) { s.name = "   "; }, kNaming},
      {"name of Unicode white space", [](DataSpecification& s) { s.name = "\u00a0\u2003\t"; }, kNaming},
      {"origin in other letter case", [](DataSpecification& s) { s.origin_kind = "Observed"; }, kDescriptions},
      {"no origin", [](DataSpecification& s) { s.origin_kind = ""; }, kDescriptions},
      {"authored example", [](DataSpecification& s) { s.origin_kind = "authoredExample"; }, ""},
      {"question of 4,096 bytes", [](DataSpecification& s) { s.question = std::string(4096, 'q'); }, ""},
      {"question of 4,097 bytes", [](DataSpecification& s) { s.question = std::string(4097, 'q'); }, kDescriptions},
      {"unit of 4,097 bytes", [](DataSpecification& s) { s.observation_unit = std::string(4097, 'u'); },
       kDescriptions},
      {"collection of 8,192 bytes",
       [](DataSpecification& s) { s.collection_description = std::string(8192, 'c'); }, ""},
      {"collection of 8,193 bytes",
       [](DataSpecification& s) { s.collection_description = std::string(8193, 'c'); }, kDescriptions},
      {"blank name before a bad origin",
       [](DataSpecification& s) {
         // Both fields are at fault; the name is checked first and its message must win.
         s.name = "";
         s.origin_kind = "x";
       },
       kNaming},
      {"bad origin before a repeated column",
       [](DataSpecification& s) {
         // The origin belongs to the whole specification and is checked before the columns are
         // compared.
         s.origin_kind = "x";
         s.columns[1].id = "age";
       },
       kDescriptions},
      {"repeated column id", colour([](Column& c) { c.id = "age"; }), kColumns},
      {"repeated column name", colour([](Column& c) { c.name = "Column age"; }), ""},
      {"empty column id", colour([](Column& c) { c.id = ""; }), kColumns},
      {"column id of 128 bytes", colour([](Column& c) { c.id = std::string(128, 'i'); }), ""},
      {"column id of 129 bytes", colour([](Column& c) { c.id = std::string(129, 'i'); }), kColumns},
      {"blank column name", colour([](Column& c) { c.name = " \n"; }), kColumns},
      {"name of 128 two-byte characters", colour([](Column& c) { c.name = repeated("\u00e9", 128); }), ""},
      {"name of 129 characters", colour([](Column& c) { c.name = repeated("\u00e9", 129); }), kColumns},
      {"name holding a NUL", colour([](Column& c) { c.name = std::string("Col\0our", 7); }), kColumns},
      {"name that is one NUL", colour([](Column& c) { c.name = std::string(1, '\0'); }), kColumns},
      {"unit of 129 characters", colour([](Column& c) { c.unit_label = repeated("m", 129); }), kColumns},
      {"257 levels",
       colour([](Column& c) {
         // The new levels no longer include "r" and "b", so the tokens are cleared too and the
         // number of levels stays the only fault.
         c.category_levels.clear();
         for (int i = 0; i < 257; ++i) c.category_levels.push_back({std::to_string(i), "L"});
         c.interpretation.category_token_map.clear();
       }),
       kColumns},
      {"decimal mark ;", colour([](Column& c) { c.interpretation.decimal_mark = ";"; }), kColumns},
      {"no decimal mark", colour([](Column& c) { c.interpretation.decimal_mark = ""; }), kColumns},
      {"decimal mark ,", colour([](Column& c) { c.interpretation.decimal_mark = ","; }), ""},
      {"repeated level", colour([](Column& c) { c.category_levels[1].id = "r"; }), kLevels},
      {"empty level id", colour([](Column& c) { c.category_levels.push_back({"", "Green"}); }), kLevels},
      {"level id of 129 bytes",
       colour([](Column& c) { c.category_levels.push_back({std::string(129, 'g'), "Green"}); }), kLevels},
      {"level label of 129 characters",
       colour([](Column& c) { c.category_levels[0].label = repeated("\u00e9", 129); }), kLevels},
      {"token for an undeclared level", colour([](Column& c) { c.interpretation.category_token_map["g"] = "g"; }),
       kTokens},
      {"257 missing tokens",
       colour([](Column& c) {
         // 257 short tokens, so that their number is at fault and not their length.
         for (int i = 0; i < 257; ++i) c.interpretation.missing_tokens.push_back(std::to_string(i));
       }),
       kTokens},
      {"257 boolean tokens",
       colour([](Column& c) {
         // The keys must differ, as a map would fold equal ones into one entry and stay under the
         // limit.
         for (int i = 0; i < 257; ++i) c.interpretation.boolean_token_map[std::to_string(i)] = true;
       }),
       kTokens},
      {"level fault before a token fault",
       colour([](Column& c) {
         // Now both levels are called "r", and the token "blue" points at a level that is gone.
         // The levels are checked before the tokens, so neither it nor the token below is
         // reported.
         c.category_levels[1].id = "r";
         c.interpretation.category_token_map["g"] = "g";
       }),
       kLevels},
      {"missing token of 4,096 bytes",
       colour([](Column& c) { c.interpretation.missing_tokens.push_back(std::string(4096, 'm')); }), ""},
      {"missing token of 4,097 bytes",
       colour([](Column& c) { c.interpretation.missing_tokens.push_back(std::string(4097, 'm')); }), kTokenBytes},
      {"category key of 4,097 bytes",
       colour([](Column& c) { c.interpretation.category_token_map[std::string(4097, 'k')] = "r"; }), kTokenBytes},
      {"boolean key of 4,097 bytes",
       colour([](Column& c) { c.interpretation.boolean_token_map[std::string(4097, 'k')] = false; }), kTokenBytes},
      {"an earlier column's token fault first",
       [](DataSpecification& s) {
         // An empty id is an earlier kind of fault than a long token, but it is in a later column;
         // column 0 is checked to its end first.
         s.columns[0].interpretation.missing_tokens.push_back(std::string(4097, 'm'));
         s.columns[1].id = "";
       },
       kTokenBytes},
      {"levels and tokens on a numeric column",
       [](DataSpecification& s) {
         // The column kind plays no part in the check: levels and tokens pass on a numeric column
         // as long as they agree with each other.
         s.columns[0].category_levels = {{"x", "X"}};
         s.columns[0].interpretation.category_token_map = {{"ex", "x"}};
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Built anew for each case, so changes do not add up.
    DataSpecification specification = valid_specification();
    c.change(specification);
    const auto checked = validate_data_schema(specification);
    // The message is streamed only if the expectation fails, so error() is not called on a result
    // that passed.
    if (c.expected.empty()) {
      EXPECT_TRUE(checked) << checked.error().message;
    } else {
      // Stops the test at the first wrongly accepted case, since the next line reads the error and
      // there would be none.
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error(), (MathError{"invalid_data_schema", std::string(c.expected)}));
    }
  }
}

TEST(DataFindSchemaColumn, ExactIdsOnly) {
  DataSpecification specification = valid_specification();
  // Added before the lookups, because growing the vector may move the columns and would leave an
  // earlier pointer dangling.
  specification.columns.push_back(column_named("age", ColumnKind::Text));  // a later repeat is never found
  const auto found = find_schema_column(specification, "age");
  ASSERT_TRUE(found);
  // Compares addresses: the lookup must give the column inside the specification, not an equal
  // copy.
  EXPECT_EQ(*found, &specification.columns[0]);
  EXPECT_EQ(find_schema_column(specification, "colour").value(), &specification.columns[1]);
  // Another letter case, a trailing space, no text and a mere beginning of an id must each miss.
  for (const std::string_view absent : {"Age", "age ", "", "colou"}) {
    const auto missing = find_schema_column(specification, absent);
    ASSERT_FALSE(missing) << absent;
    EXPECT_EQ(missing.error(), (MathError{"missing_column", "Choose a column in this captured schema."}));
  }
}

TEST(DataDefaultSpecification, NamesAndKindsFromTheTable) {
  ParsedTable table;
  // The length is given for the header with a NUL inside, since a plain literal would end at the
  // NUL and lose "ul".
  table.header = {"Mass", "", "Label", "Blank", "Padded", "Mixed", std::string("N\0ul", 4), std::string(2, '\0')};
  // Read these downwards, one column at a time. "Mass" holds 1, 2.5 and an empty field, which does
  // not count against a number. The second column fails on "2,5", "Label" on "x" despite its later
  // "1", and "Padded" on the space before its 1. "Mixed" is numeric because "3/4" and "-1e3" are
  // both exact numbers.
  table.records = {
      {"1", "1", "x", "", " 1", "3/4", "a", "b"},
      {"2.5", "2,5", "1", "", "2", "-1e3", "a", "b"},
      {"", "", "", "", "", "", "", ""},
  };
  const DataSpecification specification = data_default_specification(table);
  EXPECT_EQ(specification.kind, "dataInvestigation");
  EXPECT_EQ(specification.name, "Data investigation");
  EXPECT_EQ(specification.origin_kind, "unspecified");
  // Joined together, the three texts are empty only if each of them is.
  EXPECT_EQ(specification.question + specification.observation_unit + specification.collection_description, "");
  struct Expected {
    std::string_view id;
    std::string_view name;
    ColumnKind kind;
  };
  const Expected expected[] = {
      {"column-1", "Mass", ColumnKind::Numeric}, {"column-2", "Column 2", ColumnKind::Text},
      {"column-3", "Label", ColumnKind::Text},   {"column-4", "Blank", ColumnKind::Text},
      {"column-5", "Padded", ColumnKind::Text},  {"column-6", "Mixed", ColumnKind::Numeric},
      // A header's NULs are left out of the name proposed for it.
      {"column-7", "Nul", ColumnKind::Text},     {"column-8", "Column 8", ColumnKind::Text},
  };
  // An assertion, because the loop below indexes the columns by the expected positions.
  ASSERT_EQ(specification.columns.size(), std::size(expected));
  for (std::size_t at = 0; at < std::size(expected); ++at) {
    const Column& column = specification.columns[at];
    EXPECT_EQ(column.id, expected[at].id);
    EXPECT_EQ(column.name, expected[at].name);
    EXPECT_EQ(column.kind, expected[at].kind) << column.id;
    EXPECT_EQ(column.unit_label, "");
    EXPECT_TRUE(column.category_levels.empty());
    EXPECT_EQ(column.interpretation, data_default_read_options());
  }
  // The proposal for this table must pass the check as it stands, including the columns whose
  // headers held NULs.
  EXPECT_TRUE(validate_data_schema(specification));
  // A table without records proposes text columns.
  const ParsedTable header_only{{"a"}, {}, U',', true};
  // No record means no value was seen, so the column must not be taken as numeric.
  EXPECT_EQ(data_default_specification(header_only).columns.at(0).kind, ColumnKind::Text);
}

}  // namespace
}  // namespace kelvra::core::data::specification_test
