/*
 * Checks both written forms of a book number, its reading back and the wording of a refusal, then
 * sweeps the declaration.
 */
#include "app/json/book_work_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::book_work_json_test {
namespace {

TEST(BookWorkJson, NumberWritesDeclaredAndSortedOrderAndReadsBack) {
  const BookNumber number{2, "11", "right", false};
  // Text keeps the declared order, while the generic value below sorts its keys, which moves
  // `of_x` ahead of `side`.
  EXPECT_EQ(core::write_json_text(number).value(), R"({"at":2,"value":"11","side":"right","of_x":false})");
  EXPECT_EQ(core::print_json_value(core::write_json_value(number)),
            R"({"at":2,"of_x":false,"side":"right","value":"11"})");
  EXPECT_EQ(core::read_json_value<BookNumber>(core::write_json_value(number)).value(), number);
  // The message says usize because of the codec named in the declaration, though the field is a
  // 64-bit integer.
  EXPECT_EQ(core::read_json_text<BookNumber>(R"({"at":-1,"value":"3","side":"left","of_x":true})").error().message,
            "invalid value: integer `-1`, expected usize");
}

TEST(BookWorkJson, SweepOfTheNumberDeclaration) {
  core::test_support::sweep_json_record<BookNumber>(
      nlohmann::json{{"at", 0}, {"value", "3"}, {"side", "left"}, {"of_x", true}});
}

}  // namespace
}  // namespace kelvra::app::book_work_json_test
