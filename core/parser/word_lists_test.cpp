/*
 * Checks the word lists and the letter lookup against the shipped notation table, and the letter
 * gathering against a small hand-built table too, so a change to the shipped rows can require new
 * expectations here.
 */
#include "core/parser/word_lists.h"

#include <gtest/gtest.h>

namespace kelvra::core::word_lists_test {
namespace {

TEST(NotationWordLists, OfWordsOncePerWordInByteOrder) {
  EXPECT_EQ(collect_notation_of_words(), (std::vector<std::string>{"de", "of"}));
  // Equal addresses show that repeated calls return the same static list, not equal copies.
  EXPECT_EQ(&collect_notation_of_words(), &collect_notation_of_words());
  EXPECT_EQ(remainder_words(), (std::vector<std::string>{"remainder", "reste", "resto"}));
}

TEST(NotationWordLists, CountingLettersRowByRow) {
  NotationTable rows;
  rows["a"].counting = {"C", "Perm"};  // only the first character counts
  rows["b"].counting = {"", "Π"};      // an empty text gives no pair
  rows["c"].counting = {"C", ""};
  const std::vector<NotationCountingLetter> expected = {
      {U'C', CountingKind::Combinations},
      {U'P', CountingKind::Arrangements},
      {U'Π', CountingKind::Arrangements},
      {U'C', CountingKind::Combinations},
  };
  EXPECT_EQ(iterate_notation_counting_letters(rows), expected);

  // The shipped table, in code order en, en-GB, es, fr, pt; repeats kept here.
  const auto shipped = iterate_notation_counting_letters(load_notation_table());
  // Five rows at two letters each: no shipped row has an empty counting text.
  ASSERT_EQ(shipped.size(), 10U);
  // Index 5 is 2·2 + 1, the arrangements letter of the third row, es.
  EXPECT_EQ(shipped[5], (NotationCountingLetter{U'V', CountingKind::Arrangements}));
}

TEST(NotationWordLists, CountingLetterKinds) {
  EXPECT_EQ(counting_letter_kind(U'C'), CountingKind::Combinations);
  EXPECT_EQ(counting_letter_kind(U'A'), CountingKind::Arrangements);
  EXPECT_EQ(counting_letter_kind(U'P'), CountingKind::Arrangements);
  EXPECT_EQ(counting_letter_kind(U'V'), CountingKind::Arrangements);
  // Letters are compared by exact scalar value, without case folding.
  EXPECT_EQ(counting_letter_kind(U'c'), std::nullopt);
  EXPECT_EQ(counting_letter_kind(U'K'), std::nullopt);
}

}  // namespace
}  // namespace kelvra::core::word_lists_test
