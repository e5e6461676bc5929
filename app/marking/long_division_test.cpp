/*
 * Checks the marking of divisions with remainder at two levels: the slip finder called directly on
 * rationals, and whole workings marked through a test service. The direct cases compare the
 * complete slip JSON, so any changed member fails them. The workings look at one line's verdict,
 * remainder record and slip, and at the count of questions asked, which differs between a line
 * that writes its own division and a bare result that takes it from the line above.
 */
#include "app/marking/long_division.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/testing/marked_texts.h"

namespace kelvra::app::long_division_test {
namespace {

using nlohmann::json;

core::BoundedRational whole(std::int64_t value) { return core::rational_from_integer(value); }

TEST(LongDivisionSlip, NamesTheZeroLostFromTheQuotientAndTheDroppedRemainder) {
  const struct {
    const char* name;
    core::BoundedRational dividend, divisor, quotient, remainder;
    // Empty where no slip is to be named, as for quotient 4 in 17 : 5, which is wrong but fits
    // neither pattern. In 1025 : 5, 10 gives 2, the next digit 2 is smaller than 5 and gives 0,
    // then 25 gives 5: 205, written as 25 without that zero.
    std::optional<json> slip;
  } cases[] = {
      {"a zero lost from the quotient", whole(1025), whole(5), whole(25), whole(0),
       json{{"kind", "quotient-zero"},
            {"right", "205"},
            {"values",
             {{"before", "10"},
              {"dividend", "1025"},
              {"divisor", "5"},
              {"quotient", "205"},
              {"remainder", "0"},
              {"small", "2"},
              {"written", "25"}}}}},
      {"the right quotient with its remainder dropped", whole(17), whole(5), whole(3), whole(0),
       json{{"kind", "remainder-dropped"},
            {"right", "3, resto 2"},
            {"values", {{"dividend", "17"}, {"divisor", "5"}, {"quotient", "3"}, {"remainder", "2"}}}}},
      {"a quotient that is not the true one", whole(17), whole(5), whole(4), whole(0), std::nullopt},
      {"a zero divisor", whole(17), whole(0), whole(3), whole(0), std::nullopt},
      {"a dividend that is not whole", core::rational_from_parts("35", "2").value(), whole(5), whole(3), whole(0),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(long_division_slip(c.dividend, c.divisor, c.quotient, c.remainder), c.slip);
  }
}

// `large` is expected true when the remainder is not smaller than the divisor.
json division_record(const char* dividend, const char* divisor, const char* quotient, const char* remainder,
                     bool large) {
  return {{"dividend", dividend}, {"divisor", divisor}, {"large", large}, {"quotient", quotient},
          {"remainder", remainder}};
}

TEST(LongDivisionLine, ChecksTheDivisionWrittenOnTheLineWithoutAskingTheNotebook) {
  testing::TestService test;
  {
    json marked = testing::mark_texts(test, {"17 \xC3\xB7 5", "17 : 5 = 3, resto 2"});
    json& judged = marked["lines"][1];
    EXPECT_EQ(judged["verdict"], "ok");
    EXPECT_EQ(judged["remainder"], division_record("17", "5", "3", "2", false));
    EXPECT_EQ(marked["questions"], 0);
  }
  {
    // 5 · 2 + 7 is 17, so the equality holds; the line is wrong only because 7 is not below 5.
    json judged = testing::mark_texts(test, {"17 \xC3\xB7 5", "17 : 5 = 2, resto 7"})["lines"][1];
    EXPECT_EQ(judged["verdict"], "wrong");
    EXPECT_EQ(judged["remainder"], division_record("17", "5", "2", "7", true));
    EXPECT_EQ(judged["slip"], nullptr);
  }
  {
    json judged = testing::mark_texts(test, {"1025 \xC3\xB7 5", "1025 : 5 = 25, resto 0"})["lines"][1];
    EXPECT_EQ(judged["verdict"], "wrong");
    EXPECT_EQ(judged["slip"]["kind"], "quotient-zero");
    EXPECT_EQ(judged["slip"]["right"], "205");
  }
  {
    // As the first line of its working, even a correct division gets no remainder record.
    json lines = testing::mark_texts(test, {"17 : 5 = 3, resto 2"})["lines"];
    EXPECT_EQ(lines[0]["remainder"], nullptr);
  }
}

TEST(LongDivisionLine, TakesAResultAloneFromTheDivisionOfItsThread) {
  testing::TestService test;
  {
    // With no division above to supply dividend and divisor, the result is left unjudged, not
    // wrong.
    json judged = testing::mark_texts(test, {"x = 1", "3, resto 2"})["lines"][1];
    EXPECT_EQ(judged["verdict"], "unjudged");
    EXPECT_EQ(judged["code"], "remainder_without_division");
  }
  {
    json marked = testing::mark_texts(test, {"17 \xC3\xB7 5", "3, resto 2"});
    json& judged = marked["lines"][1];
    EXPECT_EQ(judged["verdict"], "ok");
    EXPECT_EQ(judged["thread"], 0);
    EXPECT_EQ(judged["against"], 0);
    EXPECT_EQ(judged["remainder"], division_record("17", "5", "3", "2", false));
    EXPECT_GE(marked["questions"], 1);
  }
}

}  // namespace
}  // namespace kelvra::app::long_division_test
