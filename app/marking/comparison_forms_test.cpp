#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/testing/marked_texts.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::comparison_forms_test {
namespace {

using nlohmann::json;

struct FormCase {
  // A leading "+" joins the line to the one above, as the keyboard page
  // sends the next step of an expression.
  std::vector<const char*> working;
  // The verdicts of the lines after the first, in order.
  std::vector<const char*> verdicts;
};

// Forms whose lines have an exact comparison at hand, each written right and
// with a slip: every line after the first is judged, a wrong one with the
// point that shows it.
TEST(ComparisonForms, JudgesEveryLineOfTheseForms) {
  testing::TestService test;
  const FormCase cases[] = {
      // Square roots of radicands with two primes, ± on a solved or an
      // unsolved side.
      {{"x² − 6 = 0", "x = ±√6"}, {"ok"}},
      {{"x² − 10 = 0", "x = ±√10"}, {"ok"}},
      {{"x² − 15 = 0", "x² = 15", "x = ±√15"}, {"ok", "ok"}},
      {{"x² − 15 = 0", "x = ±√5"}, {"wrong"}},
      {{"(x − 1)² = 5", "x − 1 = ±√5", "x = 1 ± √5"}, {"ok", "ok"}},
      {{"(x − 1)² = 5", "x + 1 = ±√5"}, {"wrong"}},
      {{"(x − 2)² = 6", "x = 2 ± √6"}, {"ok"}},
      {{"(x − 2)² = 6", "x = −2 ± √6"}, {"wrong"}},
      // The two cases of bars, and none when they equal a negative number.
      {{"|3x + 2| = 5", "3x + 2 = 5 or 3x + 2 = −5", "x = 1 or x = −7/3"}, {"ok", "ok"}},
      {{"|3x + 2| = 5", "3x + 2 = 5 or 3x − 2 = −5"}, {"wrong"}},
      {{"|x − 1| = −2", "no solution"}, {"ok"}},
      {{"|x − 1| = −2", "x − 1 = 2 or x − 1 = −2"}, {"wrong"}},
      // The unknown in an exponent over one base.
      {{"3^x = 243", "3^x = 3^5", "x = 5"}, {"ok", "ok"}},
      {{"3^x = 243", "3^x = 3^4"}, {"wrong"}},
      {{"8^x = 4", "2^(3x) = 2^2", "3x = 2", "x = 2/3"}, {"ok", "ok", "ok"}},
      {{"8^x = 4", "2^(3x) = 2^2", "3x = 2", "x = 3/2"}, {"ok", "ok", "wrong"}},
      {{"8^x = 4", "2^(2x) = 2^2"}, {"wrong"}},
      // A cancelled term: the lines are compared by their values.
      {{"(x + 8)/(x + 4)", "+8/4"}, {"wrong"}},
      {{"(2x + 8)/(x + 4)", "+2(x + 4)/(x + 4)", "+2"}, {"ok", "ok"}},
      // Powers of one symbol, past the degree a polynomial holds.
      {{"b^3 · b^6", "+b^9"}, {"ok"}},
      {{"b^3 · b^6", "+b^18"}, {"wrong"}},
      {{"(b^5)^4", "+b^20"}, {"ok"}},
      {{"(b^5)^4", "+b^9"}, {"wrong"}},
      // A line that begins with "=" is the next step of the expression above,
      // joined or not.
      {{"b^3 · b^6", "= b^9"}, {"ok"}},
      {{"b^3 · b^6", "= b^18"}, {"wrong"}},
      {{"2x + 3x", "+= 5x", "= 5x · 1"}, {"ok", "ok"}},
      {{"2x + 3x", "= 6x"}, {"wrong"}},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(std::string(c.working.front()) + " … " + c.working.back());
    auto marked = test.run("mark_lines", {{"lines", testing::written_lines_of(c.working)}, {"notation", "en"}});
    ASSERT_TRUE(marked) << marked.error().message;
    const json& lines = (*marked)["lines"];
    ASSERT_EQ(lines.size(), c.working.size());
    EXPECT_EQ(lines[0]["verdict"], "given");
    for (std::size_t k = 0; k < c.verdicts.size(); ++k) {
      const json& judged = lines[k + 1];
      EXPECT_EQ(judged["verdict"], c.verdicts[k]) << "line " << k + 1 << ": " << judged.dump();
      if (std::string_view(c.verdicts[k]) == "wrong") {
        EXPECT_TRUE(judged["witness"].is_object()) << "line " << k + 1 << ": " << judged.dump();
      }
    }
  }
}

}  // namespace
}  // namespace kelvra::app::comparison_forms_test
