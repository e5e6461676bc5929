#include "core/data/cell_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::core::data::cell_keys_test {
namespace {

CellValue number(const char* text) {
  mpq_class value(text);
  value.canonicalize();
  return cell_value::Numeric{DataRational{value}};
}

TEST(DataCellKeyText, OneTextPerValue) {
  const std::pair<CellValue, std::string_view> cases[] = {
      {number("-6/8"), "n:-3/4"},
      {number("12"), "n:12"},
      {number("6/3"), "n:2"},
      {number("0"), "n:0"},
      // At and past the edges of a machine word.
      {number("-9223372036854775808"), "n:-9223372036854775808"},
      {number("9223372036854775807/2"), "n:9223372036854775807/2"},
      {number("9223372036854775808"), "n:9223372036854775808"},
      {number("-1/18446744073709551617"), "n:-1/18446744073709551617"},
      // The largest parts of one limb, and a numerator past one limb.
      {number("-18446744073709551615/18446744073709551614"), "n:-18446744073709551615/18446744073709551614"},
      {number("18446744073709551616/3"), "n:18446744073709551616/3"},
      {cell_value::Categorical{"f"}, "c:f"},
      {cell_value::Boolean{true}, "b:true"},
      {cell_value::Boolean{false}, "b:false"},
      {cell_value::Text{"f"}, "t:f"},
      {cell_value::Text{""}, "t:"},
      {cell_value::Missing{"blank"}, "missing"},
      {cell_value::Missing{"notRecorded"}, "missing"},
      {cell_value::Invalid{"invalid_number"}, "unsupported"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(data_cell_key_text(value), expected);
    // A number's key made from the number alone is the same text.
    if (const auto* numeric = std::get_if<cell_value::Numeric>(&value)) {
      EXPECT_EQ(data_number_key_text(numeric->value.value), expected);
    }
  }
}

// Key equality and the key hash, found without the texts, agree with the
// texts themselves: a reduced number has one text, missing values share
// one whatever their reason (an absent cell too), invalid ones whatever
// their code, and kinds never share one.
TEST(DataCellKeyText, EqualityAndHashAgreeWithTheTexts) {
  std::vector<std::optional<CellValue>> values;
  for (const char* text : {"1/2", "2/4", "-1/2", "1", "2", "0"}) values.push_back(number(text));
  const std::string big = "1267650600228229401496703205376";  // 2^100: more than one limb
  for (const std::string& text : {big + "/3", "-" + big + "/3", big + "1/3"}) values.push_back(number(text.c_str()));
  for (CellValue other :
       {CellValue{cell_value::Categorical{"x"}}, CellValue{cell_value::Categorical{"y"}},
        CellValue{cell_value::Text{"x"}}, CellValue{cell_value::Text{""}},
        CellValue{cell_value::Text{std::string(300, 'x')}}, CellValue{cell_value::Text{std::string(300, 'x') + "y"}},
        CellValue{cell_value::Boolean{true}}, CellValue{cell_value::Boolean{false}},
        CellValue{cell_value::Missing{"blank"}}, CellValue{cell_value::Missing{"notRecorded"}},
        CellValue{cell_value::Invalid{"invalid_number"}}, CellValue{cell_value::Invalid{"other"}}}) {
    values.push_back(std::move(other));
  }
  values.push_back(std::nullopt);  // a row without the cell
  const auto text_of = [](const std::optional<CellValue>& value) {
    return value ? data_cell_key_text(*value) : std::string("missing");
  };
  for (const auto& a : values) {
    const CellValue* a_at = a ? &*a : nullptr;
    for (const auto& b : values) {
      const CellValue* b_at = b ? &*b : nullptr;
      const bool same = text_of(a) == text_of(b);
      EXPECT_EQ(data_cell_keys_equal(a_at, b_at), same) << text_of(a) << " against " << text_of(b);
      if (same) {
        EXPECT_EQ(data_cell_key_hash(a_at, 7), data_cell_key_hash(b_at, 7)) << text_of(a);
      }
    }
  }
}

// The hash a walk works out from a number's small key is the one worked out
// from its limbs, so its bins meet those hashed from the cells (a zero
// numerator has no limb, a negative one its sign); any other value is hashed
// from the cell.
TEST(DataCellKey, IsTheKeyHashBesideTheSmallKey) {
  std::vector<std::optional<CellValue>> values;
  for (const char* text : {"0", "1", "-1", "-3/4", "7/2", "18446744073709551615",
                           "-18446744073709551615/18446744073709551614", "1/18446744073709551615",
                           "18446744073709551616/3", "-1/18446744073709551617"}) {
    values.push_back(number(text));
  }
  for (CellValue other : {CellValue{cell_value::Categorical{"x"}}, CellValue{cell_value::Text{"x"}},
                          CellValue{cell_value::Boolean{true}}, CellValue{cell_value::Missing{"blank"}},
                          CellValue{cell_value::Invalid{"invalid_number"}}}) {
    values.push_back(std::move(other));
  }
  values.push_back(std::nullopt);  // a row without the cell
  for (const auto& value : values) {
    const CellValue* at = value ? &*value : nullptr;
    const DataCellKey key = data_cell_key(at);
    const std::string text = value ? data_cell_key_text(*value) : std::string("missing");
    EXPECT_EQ(key.hash, data_cell_key_hash(at, 0)) << text;
    EXPECT_EQ(key.small, data_small_number_key(at)) << text;
  }
}

TEST(DataCompareCellValues, SameKindsOnly) {
  using enum CellComparison;
  struct Case {
    CellValue a;
    CellValue b;
    CellComparison expected;
  };
  const Case cases[] = {
      {number("9"), number("10"), Less},
      {number("1/2"), number("2/4"), Equal},
      {number("-1/3"), number("-1/2"), Greater},
      {cell_value::Boolean{false}, cell_value::Boolean{true}, Less},
      {cell_value::Boolean{true}, cell_value::Boolean{true}, Equal},
      {cell_value::Categorical{"a"}, cell_value::Categorical{"ab"}, Less},
      {cell_value::Categorical{"b"}, cell_value::Categorical{"ab"}, Greater},
      {cell_value::Text{"Z"}, cell_value::Text{"a"}, Less},
      {cell_value::Text{"\u00e9"}, cell_value::Text{"z"}, Greater},  // bytes, not letters
      {cell_value::Text{"x"}, cell_value::Text{"x"}, Equal},
      {cell_value::Categorical{"x"}, cell_value::Text{"x"}, NotComparable},
      {number("1"), cell_value::Text{"1"}, NotComparable},
      {number("1"), cell_value::Boolean{true}, NotComparable},
      {cell_value::Missing{"blank"}, cell_value::Missing{"blank"}, NotComparable},
      {cell_value::Missing{"blank"}, number("1"), NotComparable},
      {cell_value::Invalid{"x"}, cell_value::Invalid{"x"}, NotComparable},
  };
  for (const auto& [a, b, expected] : cases) {
    EXPECT_EQ(data_compare_cell_values(a, b), expected) << data_cell_key_text(a) << " against " << data_cell_key_text(b);
  }
}

Row row_with(std::string id, CellValue value) {
  Row row;
  row.id = std::move(id);
  row.cells["v"] = Cell{"", std::move(value), nullptr, {}};
  return row;
}

TEST(DataRowOrder, ValuesThenKeyTextsThenIds) {
  // In the expected order: by value within a kind, kinds by their key texts
  // ("b:", "c:", "missing", "n:", "t:", "unsupported"), ties by row id.
  const std::vector<Row> expected = {
      row_with("r1", cell_value::Boolean{false}),
      row_with("r2", cell_value::Boolean{true}),
      row_with("r3", cell_value::Categorical{"b"}),
      row_with("S:row:1", cell_value::Missing{"notRecorded"}),
      row_with("S:row:3", cell_value::Missing{"blank"}),
      row_with("r4", number("-1/2")),
      row_with("r0", number("9")),
      row_with("S:row:10", number("10")),
      row_with("S:row:9", number("10")),
      row_with("r5", number("22/2")),
      row_with("r6", cell_value::Text{""}),
      row_with("r7", cell_value::Text{"a"}),
      row_with("a", cell_value::Invalid{"invalid_number"}),
      row_with("b", cell_value::Invalid{"unknown_boolean"}),
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_FALSE(data_row_less("v", expected[i], expected[i])) << expected[i].id;
    for (std::size_t j = i + 1; j < expected.size(); ++j) {
      EXPECT_TRUE(data_row_less("v", expected[i], expected[j])) << expected[i].id << " before " << expected[j].id;
      EXPECT_FALSE(data_row_less("v", expected[j], expected[i])) << expected[j].id << " after " << expected[i].id;
    }
  }
  // Sorting a shuffled listing gives the same order.
  std::vector<const Row*> listing;
  for (std::size_t at = 0; at < expected.size(); ++at) listing.push_back(&expected[(at * 5) % expected.size()]);
  data_sort_rows(listing, "v");
  for (std::size_t at = 0; at < expected.size(); ++at) EXPECT_EQ(listing[at]->id, expected[at].id);
  // A row without the column's cell sorts as a missing value.
  Row without;
  without.id = "S:row:2";
  EXPECT_TRUE(data_row_less("v", expected[3], without));
  EXPECT_TRUE(data_row_less("v", without, expected[4]));
}

// A cell is found by its column id among a row's few cells, looked through
// in order, as among many, searched for: the ids present, absent before,
// between and after them, and those that a present id begins or ends.
TEST(DataRowCellValue, FindsTheCellOfItsColumnInRowsOfFewAndManyCells) {
  for (const std::vector<std::string>& ids : {std::vector<std::string>{"b", "bb", "d"},
                                              std::vector<std::string>{"b", "bb", "d", "f", "h", "j"}}) {
    SCOPED_TRACE(ids.size());
    Row row;
    for (const std::string& id : ids) row.cells[id].value = cell_value::Categorical{id};
    for (const char* probe : {"", "a", "b", "ba", "bb", "bbb", "c", "d", "db", "e", "j", "z"}) {
      const auto found = row.cells.find(probe);
      EXPECT_EQ(data_row_cell_value(row, probe), found != row.cells.end() ? &found->second.value : nullptr) << probe;
    }
  }
}

TEST(DataReadRequiredText, TextsOnly) {
  const nlohmann::json arguments = {{"columnId", "c1"}, {"path", ""}, {"op", 3}, {"kind", nullptr}};
  EXPECT_EQ(data_read_required_text(arguments, "columnId").value(), "c1");
  EXPECT_EQ(data_read_required_text(arguments, "path").value(), "");
  for (const std::string_view key : {"op", "kind", "xColumnId", "ColumnId"}) {
    EXPECT_EQ(data_read_required_text(arguments, key).error(),
              (MathError{"invalid_analysis", "Choose " + std::string(key) + "."}));
  }
  EXPECT_EQ(data_read_required_text(nlohmann::json::array({"columnId"}), "columnId").error().message,
            "Choose columnId.");
}

}  // namespace
}  // namespace kelvra::core::data::cell_keys_test
