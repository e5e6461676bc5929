/*
 * Marks short workings through the test service and checks the verdicts, proof records and slip in
 * the answer. The cases are a proof that confirms, one that is right in itself but contradicts the
 * line before, and a product with no written value.
 */
#include "app/marking/line_proof.h"

#include <gtest/gtest.h>

#include "app/testing/marked_texts.h"

namespace kelvra::app::line_proof_test {
namespace {

using nlohmann::json;

TEST(LineProof, ConfirmsADivisionFromItsRecordNotFromItsText) {
  testing::TestService test;
  json lines = testing::mark_texts(test, {"12 + 5 = 17", "17 : 5 = 3, resto 2", "3 \xC3\x97 5 + 2 = 17"})["lines"];
  EXPECT_EQ(lines[1]["verdict"], "ok");
  EXPECT_EQ(lines[2]["verdict"], "ok");
  // 3 × 5 is 15 and the added 2 gives the expected 17; "of" counts lines from 0.
  EXPECT_EQ(lines[2]["proof"], (json{{"added", "2"},
                                     {"confirms", true},
                                     {"expected", "17"},
                                     {"first", "3"},
                                     {"gives", "17"},
                                     {"of", 1},
                                     {"operation", "multiplication"},
                                     {"second", "5"}}));
}

TEST(LineProof, AProofThatGivesAnotherNumberShowsTheGivenLineWrong) {
  testing::TestService test;
  // Marked alone first, to show that the line is merely given until a proof follows it.
  json given = testing::mark_texts(test, {"12 + 5 = 18"})["lines"];
  EXPECT_EQ(given[0]["verdict"], "given");

  json lines = testing::mark_texts(test, {"12 + 5 = 18", "18 \xE2\x88\x92 5 = 13"})["lines"];
  EXPECT_EQ(lines[0]["verdict"], "wrong");
  EXPECT_EQ(lines[1]["verdict"], "ok");
  // The line's own equality holds, but the sum above started from 12, not 13.
  EXPECT_EQ(lines[1]["proof"]["confirms"], false);
  EXPECT_EQ(lines[1]["proof"]["gives"], "13");
  EXPECT_EQ(lines[1]["proof"]["expected"], "12");
  EXPECT_EQ(lines[1]["proof"]["operation"], "subtraction");
  EXPECT_EQ(lines[1]["proof"]["added"], nullptr);
}

// A bare product that does not give back the dividend shows the given
// division wrong, with the zero its quotient lost.
TEST(LineProof, ABareProofOpensAThreadOfItsOwn) {
  testing::TestService test;
  json lines = testing::mark_texts(test, {"1025 \xC3\xB7 5 = 25", "25 \xC3\x97 5"})["lines"];
  EXPECT_EQ(lines[0]["verdict"], "wrong");
  // 1025 ÷ 5 is 205, and 25 is that quotient without its zero.
  EXPECT_EQ(lines[0]["slip"]["kind"], "quotient-zero");
  EXPECT_EQ(lines[0]["slip"]["right"], "205");
  EXPECT_EQ(lines[1]["verdict"], "given");
  EXPECT_EQ(lines[1]["thread"], 1);
  EXPECT_EQ(lines[1]["proof"]["confirms"], false);
  EXPECT_EQ(lines[1]["proof"]["gives"], "125");
}

}  // namespace
}  // namespace kelvra::app::line_proof_test
