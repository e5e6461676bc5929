/*
 * Checks that block kinds go out as bare strings, that both accepted shapes read back, and that
 * refused input gives the exact error text.
 */
#include "core/wire/block_kind_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/read_cases.h"

namespace kelvra::core::block_kind_json_test {
namespace {

using logic::BlockKind;
using test_support::kEveryRoad;
using test_support::kTextRoad;
using test_support::kValueRoad;

TEST(BlockKindJson, WrittenAsItsName) {
  EXPECT_EQ(write_json_text(BlockKind::Root).value(), R"("root")");
  EXPECT_EQ(write_json_text(BlockKind::Existential).value(), R"("existential")");
  EXPECT_EQ(print_json_value(write_json_value(BlockKind::Arbitrary)), R"("arbitrary")");
}

TEST(BlockKindJson, Reading) {
  // An expectation that starts with `=` means the read succeeds and gives the value written after
  // it, so `{"arbitrary":null}` ends as the plain string; otherwise the text is the error. The
  // number 3 needs two cases because the text road fails with a different message.
  test_support::run_wire_cases<BlockKind>({
      {kEveryRoad, R"("assumption")", R"(="assumption")"},
      {kEveryRoad, R"({"arbitrary":null})", R"(="arbitrary")"},
      {kEveryRoad, R"("Root")",
       "unknown variant `Root`, expected one of `root`, `assumption`, `arbitrary`, `existential`"},
      {kEveryRoad, R"({"root":null,"assumption":null})", "invalid value: map, expected map with a single key"},
      {kEveryRoad, R"({"root":1})", "invalid type: integer `1`, expected unit"},
      {kValueRoad, "3", "invalid type: integer `3`, expected string or map"},
      {kTextRoad, "3", "expected value"},
  });
}

}  // namespace
}  // namespace kelvra::core::block_kind_json_test
