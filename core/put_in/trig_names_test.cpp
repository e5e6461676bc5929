/*
 * Checks key names against two notations at once, so that each row shows which part of the output
 * depends on the notation and which does not.
 */
#include "core/put_in/trig_names.h"

#include <gtest/gtest.h>

namespace kelvra::core::trig_names_test {
namespace {

TEST(FormatTrigName, CallsTakeTheRowsWordLettersStayAsTheyAre) {
  const Notation& en = *find_notation("en");
  const Notation& pt = *find_notation("pt");
  struct Case {
    PutInKey side;
    std::string_view english;
    std::string_view portuguese;
  };
  // The "ln" row pins the fallback: a function name other than sen or cos takes the tangent word.
  // The letter row has no operator in either notation.
  const Case cases[] = {
      {put_in_call_key("sen", "x"), "\\operatorname{sin} x", "\\operatorname{sen} x"},
      {put_in_call_key("cos", "t"), "\\operatorname{cos} t", "\\operatorname{cos} t"},
      {put_in_call_key("tg", "x"), "\\operatorname{tan} x", "\\operatorname{tg} x"},
      {put_in_call_key("ln", "x"), "\\operatorname{tan} x", "\\operatorname{tg} x"},
      {put_in_letter_key("x"), "x", "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_trig_name(c.side, en), c.english) << c.side.function << " " << c.side.letter;
    EXPECT_EQ(format_trig_name(c.side, pt), c.portuguese) << c.side.function << " " << c.side.letter;
  }
}

}  // namespace
}  // namespace kelvra::core::trig_names_test
