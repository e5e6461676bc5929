/*
 * Checks the JSON reader for terms against accepted forms and exact error texts, then calls the
 * value reader and the kind lookup directly.
 */
#include "core/logic/term_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/read_cases.h"

namespace kelvra::core::term_json_test {
namespace {

using namespace logic;
using test_support::kContentRoad;
using test_support::kEveryRoad;

TEST(TermJson, ReadingTerms) {
  // An expected text starting with "=" gives the JSON the term is written back as, with "kind"
  // first whatever the input order; other texts are error messages. In the array form the tag is
  // taken off before counting, so ["constant","c","d"] reports length 2 and ["apply","f"] length
  // 1.
  test_support::run_wire_cases<Term>({
      {kEveryRoad, R"({"id":"x","kind":"variable"})", R"(={"kind":"variable","id":"x"})"},
      {kEveryRoad, R"({"kind":"variable","id":"x"})", R"(={"kind":"variable","id":"x"})"},
      {kEveryRoad, R"({"kind":"Variable","id":"x"})",
       "unknown variant `Variable`, expected one of `variable`, `parameter`, `constant`, `apply`"},
      {kEveryRoad, R"({"id":"x"})", "missing field `kind`"},
      {kEveryRoad, R"({"kind":"apply","symbolId":"f","arguments":[{"kind":"variable","id":"x"}]})",
       R"(={"kind":"apply","symbolId":"f","arguments":[{"kind":"variable","id":"x"}]})"},
      {kEveryRoad, R"({"kind":"apply","symbolId":"f"})", "missing field `arguments`"},
      {kEveryRoad, R"({"kind":"apply","symbolId":"f","arguments":[{"kind":"constant","symbolId":"c"},{"id":"y"}]})",
       "missing field `kind`"},
      {kEveryRoad, R"({"kind":"parameter","id":"p","symbolId":"s"})", "unknown field `symbolId`, expected `id`"},
      {kEveryRoad, R"("x")", R"(invalid type: string "x", expected internally tagged enum Term)"},
      {kEveryRoad, R"([])", "missing field `kind`"},
      {kEveryRoad, R"(["constant","c","d"])", "invalid length 2, expected 1 element in sequence"},
      {kEveryRoad, R"(["apply","f"])", "invalid length 1, expected struct variant Term::Apply with 2 elements"},
      {kContentRoad, R"({"kind":4,"id":"x"})", "invalid value: integer `4`, expected variant index 0 <= i < 4"},
  });
  // Each inner pair starts with a string, so nlohmann::json builds an object here, not an array of
  // arrays.
  EXPECT_EQ(wire_read_logic_term_value(nlohmann::json{{"kind", "constant"}, {"symbolId", "c"}}).value(),
            Term{term::Constant{"c"}});
  EXPECT_EQ(wire_read_term_kind("apply").value(), 3u);
  // Kind names match by exact case, so the capitalized name fails with the same message as a whole
  // term does.
  EXPECT_EQ(wire_read_term_kind("Apply").error().message,
            "unknown variant `Apply`, expected one of `variable`, `parameter`, `constant`, `apply`");
}

}  // namespace
}  // namespace kelvra::core::term_json_test
