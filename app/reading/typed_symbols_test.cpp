// Every sign of the keyboard page, typed as the sign and as the word students
// type for it, read by the checker: the line is judged against the line
// before it, right when it keeps its solutions and wrong when it changes
// them, so a sign that was dropped or misread shows as a wrong verdict.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/marked_texts.h"
#include "app/testing/service_fixture.h"
#include "core/parser/item_reader.h"

namespace kelvra::app::typed_symbols_test {
namespace {

struct TypedCase {
  std::string_view notation;
  std::string_view given;
  std::string_view typed;
  std::string_view verdict;
};

TEST(TypedSymbols, EverySignAndItsWordIsReadAsTheNotationSays) {
  testing::TestService test;
  const TypedCase cases[] = {
      // ∈ and its word, with a set.
      {"en", "x² − 5x + 6 = 0", "x ∈ {2, 3}", "ok"},
      {"en", "x² − 5x + 6 = 0", "x in {2, 3}", "ok"},
      {"en", "x² − 5x + 6 = 0", "x in {2, 4}", "wrong"},
      {"pt", "x² − 5x + 6 = 0", "x in {2; 3}", "ok"},
      // ∞ and its words, in an interval.
      {"en", "x − 4 < 0", "x ∈ (−∞, 4)", "ok"},
      {"en", "x − 4 < 0", "x in (-inf, 4)", "ok"},
      {"en", "x − 4 < 0", "x in (-infinity, 4)", "ok"},
      {"en", "x − 4 < 0", "x ∈ (−∞, 5)", "wrong"},
      {"en", "x − 4 > 0", "x in (4, +inf)", "ok"},
      {"pt", "x − 4 > 0", "x ∈ ]4, +infinity[", "ok"},
      // ∨ and its words.
      {"en", "x² − 5x + 6 = 0", "x = 2 ∨ x = 3", "ok"},
      {"en", "x² − 5x + 6 = 0", "x = 2 or x = 3", "ok"},
      {"pt", "x² − 5x + 6 = 0", "x = 2 ou x = 3", "ok"},
      {"en", "x² − 5x + 6 = 0", "x = 2 ∨ x = 4", "wrong"},
      // ∧ and its words.
      {"en", "x² < 9", "−3 < x ∧ x < 3", "ok"},
      {"en", "x² < 9", "−3 < x and x < 3", "ok"},
      {"pt", "x² < 9", "−3 < x e x < 3", "ok"},
      {"en", "x² < 9", "−3 < x and x < 4", "wrong"},
      // ∪ and ∩ of intervals.
      {"en", "x² > 9", "x ∈ (−∞, −3) ∪ (3, ∞)", "ok"},
      {"en", "x² > 9", "x in (-inf, -3) ∪ (3, inf)", "ok"},
      {"en", "x² < 9", "x ∈ (−3, ∞) ∩ (−∞, 3)", "ok"},
      {"en", "x² < 9", "x in (-3, inf) \\cap (-inf, 3)", "ok"},
      {"en", "x² < 9", "x ∈ (−3, ∞) ∩ (−∞, 4)", "wrong"},
      // ∉: the values the unknown is not.
      {"en", "x − 2 ≠ 0", "x ∉ {2}", "ok"},
      {"en", "x − 2 ≠ 0", "x ∉ {3}", "wrong"},
      // ∅.
      {"en", "x² + 1 = 0", "S = ∅", "ok"},
      {"en", "x² + 1 = 0", "x ∈ ∅", "ok"},
      {"en", "x² − 1 = 0", "S = ∅", "wrong"},
      // ≤, ≥, ≠.
      {"en", "2x ≤ 6", "x ≤ 3", "ok"},
      {"en", "2x ≥ 6", "x ≥ 3", "ok"},
      {"en", "2x ≠ 6", "x ≠ 3", "ok"},
      {"en", "2x ≤ 6", "x ≥ 3", "wrong"},
      // √ and its word, ±.
      {"en", "x² = 2", "x = √2 ∨ x = −√2", "ok"},
      {"en", "x² = 2", "x = sqrt(2) or x = -sqrt(2)", "ok"},
      {"en", "x² = 4", "x = ±2", "ok"},
      {"en", "x² = 4", "x = ±3", "wrong"},
      // ± typed as "+-", and the absolute value typed as abs(…).
      {"en", "x^2 = 49", "x = +-7", "ok"},
      {"en", "x^2 = 49", "x = +-6", "wrong"},
      {"pt", "x² = 2,25", "x = +-1,5", "ok"},
      {"fr", "x² − 2x = 1", "x = 1 +- √2", "ok"},
      {"en", "|2x + 1| = 7", "abs(2x + 1) = 7", "ok"},
      {"en", "abs(2x + 1) = 7", "2x + 1 = 7 or 2x + 1 = -7", "ok"},
      {"fr", "abs(2x + 1) = 7", "x = 3 ou x = -4", "ok"},
      {"pt", "abs(2x + 1) = 7", "x = 3 ou x = -3", "wrong"},
      // ·, ×, ÷ and the minus sign.
      {"en", "2 · x = 6", "x = 3", "ok"},
      {"en", "2 × x = 6", "x = 6 ÷ 2", "ok"},
      {"en", "x − 1 = 2", "x = 3", "ok"},
      {"en", "x − 1 = 2", "x = 1", "wrong"},
      // Superscript digits.
      {"en", "x² − 5x + 6 = 0", "(x − 2)(x − 3) = 0", "ok"},
      {"en", "x³ = 8", "x = 2", "ok"},
      {"en", "x³ = 8", "x = 3", "wrong"},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(std::string(c.notation) + ": " + std::string(c.given) + " → " + std::string(c.typed));
    const nlohmann::json marked = testing::mark_texts(test, {c.given, c.typed}, c.notation);
    ASSERT_TRUE(marked.contains("lines")) << marked.dump();
    EXPECT_EQ(marked["lines"].back()["verdict"], c.verdict) << marked["lines"].back().dump();
  }
}

// A working typed with "+-" and abs(…) is marked, line for line, as the same
// working written with ± and bars.
TEST(TypedSymbols, TypedPlusMinusAndAbsoluteValueAreMarkedAsTheSigns) {
  testing::TestService test;
  const struct {
    std::string_view notation;
    std::vector<std::string> typed;
    std::vector<std::string> signs;
  } cases[] = {
      {"en", {"abs(2x + 1) = 7", "2x + 1 = 7 or 2x + 1 = -7", "x = 3 or x = -4"},
       {"|2x + 1| = 7", "2x + 1 = 7 or 2x + 1 = -7", "x = 3 or x = -4"}},
      {"pt", {"abs(x - 2) = 5", "x - 2 = 5", "x = 7"}, {"|x - 2| = 5", "x - 2 = 5", "x = 7"}},
      {"en", {"x^2 = 49", "x = +-7"}, {"x^2 = 49", "x = ±7"}},
      {"fr", {"x² − 6x + 4 = 0", "x = (6 +- √20)/2", "x = 3 +- √5"},
       {"x² − 6x + 4 = 0", "x = (6 ± √20)/2", "x = 3 ± √5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.front());
    std::vector<std::string_view> typed(c.typed.begin(), c.typed.end());
    std::vector<std::string_view> signs(c.signs.begin(), c.signs.end());
    const nlohmann::json with_typed = testing::mark_texts(test, typed, c.notation);
    const nlohmann::json with_signs = testing::mark_texts(test, signs, c.notation);
    ASSERT_TRUE(with_signs.contains("lines")) << with_signs.dump();
    EXPECT_EQ(with_typed["lines"], with_signs["lines"]);
    for (const nlohmann::json& line : with_signs["lines"]) EXPECT_NE(line["verdict"], "unjudged") << line.dump();
  }
}

// "+-" and "+−" have one reading wherever typed mathematics is read: the
// marker, the notebook's item reader and the expression check each read
// them as the ± they read when it is typed, never as a plus before a minus.
TEST(TypedSymbols, EveryReaderReadsTypedPlusMinusAsTheSign) {
  testing::TestService test;
  for (const std::string_view typed : {"+-", "+\u2212"}) {
    SCOPED_TRACE(typed);
    const auto with = [typed](std::string_view before, std::string_view after) {
      return std::string(before) + std::string(typed) + std::string(after);
    };
    // The marker: "x = 4+-1" is both roots, so "x = 3" alone loses one.
    const nlohmann::json both = testing::mark_texts(test, {"(x − 4)² = 1", with("x = 4", "1")}, "en");
    ASSERT_TRUE(both.contains("lines")) << both.dump();
    EXPECT_EQ(both["lines"][1]["verdict"], "ok") << both["lines"][1].dump();
    const nlohmann::json signs = testing::mark_texts(test, {"(x − 4)² = 1", "x = 4±1"}, "en");
    EXPECT_EQ(both["lines"], signs["lines"]);

    // The item reader: the same refusal as the sign's, not the reading x = 3.
    auto item = core::read_scalar_item(with("x = 4", "1"), "s");
    auto sign = core::read_scalar_item("x = 4 \u00B1 1", "s");
    ASSERT_FALSE(item);
    ASSERT_FALSE(sign);
    EXPECT_EQ(item.error(), sign.error());

    // The expression check: the sign the polynomial notation has no place for.
    testing::expect_command_error(test.run("validate_expression", {{"expression", with("x^2 ", "1")}}),
                                  "invalid_expression",
                                  "Unsupported symbol \u2018\u00B1\u2019. Polynomial-v1 uses x, c, rational numbers "
                                  "and polynomial operations.");
  }
  // Apart, a plus and a minus stay two signs in every reader.
  ASSERT_TRUE(core::read_scalar_item("x = 4 + -1", "s"));
  EXPECT_TRUE(test.run("validate_expression", {{"expression", "x^2 + -1"}}));
}

// The words are whole words only: the letters of a name are never a sign.
TEST(TypedSymbols, NamesHoldingTheWordsStayNames) {
  testing::TestService test;
  const nlohmann::json marked = testing::mark_texts(test, {"sin x = 0", "sin x · 2 = 0"}, "en");
  ASSERT_TRUE(marked.contains("lines")) << marked.dump();
  EXPECT_EQ(marked["lines"].back()["verdict"], "ok") << marked["lines"].back().dump();
}

// A sign the reader cannot use is kept in the line and refused with a
// reason, never taken out of it.
TEST(TypedSymbols, ASignTheReaderCannotUseIsRefusedNotDropped) {
  testing::TestService test;
  const nlohmann::json marked = testing::mark_texts(test, {"x² − 5x + 6 = 0", "x ⊂ {2, 3}"}, "en");
  ASSERT_TRUE(marked.contains("lines")) << marked.dump();
  const nlohmann::json& last = marked["lines"].back();
  EXPECT_EQ(last["verdict"], "unjudged") << last.dump();
  EXPECT_TRUE(last["code"].is_string()) << last.dump();
}

}  // namespace
}  // namespace kelvra::app::typed_symbols_test
