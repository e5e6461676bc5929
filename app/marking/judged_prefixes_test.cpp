#include "app/marking/judged_prefixes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/marking/marking_memo.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::judged_prefixes_test {
namespace {

using nlohmann::json;
using Texts = std::vector<std::string>;

json working(const Texts& texts, const char* notation) {
  json lines = json::array();
  for (const std::string& text : texts) lines.push_back({{"text", text}});
  return {{"lines", lines}, {"notation", notation}};
}

Texts with_last(Texts texts, std::string last) {
  texts.back() = std::move(last);
  return texts;
}

Texts with_more(Texts texts, std::string more) {
  texts.push_back(std::move(more));
  return texts;
}

struct Marker {
  testing::TestService test;

  // The answer's text, judged with no kept marking (kept prefixes stay).
  std::string mark(const Texts& texts, const char* notation) {
    clear_marking_memo();
    auto marked = test.run("mark_lines", working(texts, notation));
    if (!marked) return "failed: " + marked.error().code;
    return marked->dump();
  }
  std::string cold(const Texts& texts, const char* notation) {
    clear_marker_memos();
    return mark(texts, notation);
  }
};

// The live check's sequence on each working: its last line while being
// typed, then the working, then one more line. Each answer is the cold
// answer byte for byte, and each judging after the first carries on from
// the prefix the one before it kept.
TEST(JudgedPrefixes, CarryingOnFromAPrefixAnswersAsAColdRun) {
  Marker marker;
  const struct {
    const char* name;
    Texts lines;
    const char* notation;
  } cases[] = {
      {"linear steps with a wrong one", {"2x + 1 = 5", "2x = 5 + 1", "x = 3", "x = 2"}, "en"},
      {"a product split into cases, a root lost",
       {"x² − 5x + 6 = 0", "(x − 2)(x − 3) = 0", "x − 2 = 0", "x = 2"},
       "en"},
      {"a system from the first two lines", {"x + y = 4", "+x − y = 2", "2x = 6", "x = 3"}, "en"},
      {"a square root squared", {"√(x + 2) = x", "x + 2 = x²", "x² − x − 2 = 0", "(x − 2)(x + 1) = 0"}, "en"},
      {"a check line", {"2x + 1 = 7", "2x = 6", "x = 3", "x = (3) : 2·3 + 1 = 6 + 1 = 7"}, "pt"},
      {"a derivative", {"f(x) = x^2 + 1", "f'(x) = 2·x + 0", "= 2x", "= 5"}, "en"},
      {"a statement at a line's end", {"sen x = 1/2, x = π/6 + 2kπ, k ∈ ℤ", "x = π/6", "x = 5π/6"}, "pt"},
      {"an answer set", {"x² = 9", "x = 3 or x = −3", "S = {3, −3}"}, "en"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string whole = marker.cold(c.lines, c.notation);
    const Texts longer = with_more(c.lines, "x = 1");
    const std::string extended = marker.cold(longer, c.notation);
    ASSERT_EQ(whole.find("failed"), std::string::npos) << whole;

    clear_marker_memos();
    marker.mark(with_last(c.lines, "x ="), c.notation);
    EXPECT_EQ(marker.mark(c.lines, c.notation), whole);
    EXPECT_EQ(marker.mark(longer, c.notation), extended);
    EXPECT_EQ(judged_prefixes_carried_on(), 2u);
  }
}

// A prefix is not carried on from when a later line changes what the
// preparation gives the lines before it, or when an earlier line changed.
TEST(JudgedPrefixes, ALaterLineThatChangesThePreparationOrAnEarlierChangeJudgesCold) {
  Marker marker;
  const struct {
    const char* name;
    Texts before;
    Texts after;
  } cases[] = {
      // A relation line is the working's answer unless an inequality
      // follows it.
      {"an inequality after the prefix", {"x² − 9 = 0", "x² = 9", "x = 3"}, {"x² − 9 = 0", "x² = 9", "x > 3"}},
      // With d( anywhere in the working, differentials read as such.
      {"a differential after the prefix", {"y = x^2", "y' dx = 2", "x = 1"}, {"y = x^2", "y' dx = 2", "d(y) = 2x dx"}},
      // The letter the working solves for is the first single unknown.
      {"the first single unknown after the prefix", {"2 = 2", "3 = 3", "S = {2}"}, {"2 = 2", "3 = 3", "y = 2"}},
      {"an earlier line changed", {"2x + 1 = 5", "2x = 4", "x = 2"}, {"2x + 1 = 7", "2x = 4", "x = 2"}},
      {"a space added to an earlier line", {"2x + 1 = 5", "2x = 4", "x = 2"}, {"2x + 1 = 5", "2x = 4 ", "x = 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cold = marker.cold(c.after, "en");
    clear_marker_memos();
    marker.mark(c.before, "en");
    EXPECT_EQ(judged_prefixes_kept(), 1u);
    EXPECT_EQ(marker.mark(c.after, "en"), cold);
    EXPECT_EQ(judged_prefixes_carried_on(), 0u);
  }
}

// A run that fails after taking a prefix keeps nothing of it: the next one
// judges cold and answers as a cold run.
}  // namespace
}  // namespace kelvra::app::judged_prefixes_test
