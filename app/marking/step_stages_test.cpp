/*
 * Runs relation detection on the first line of small made-up workings and compares the relation
 * and answer flags with a table. Each case gets a fresh state, so no flag carries over from the
 * case before.
 */
#include "app/marking/step_stages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvra::app::step_stages_test {
namespace {

// A judging state over the lines without a working's document: relation
// detection asks the notebook nothing.
JudgingState state_of(std::vector<const char*> texts) {
  JudgingState state(MarkerContext{.premises = {},
                                   .statement_in_force = std::nullopt,
                                   .condition_in_force = std::nullopt,
                                   .notation = core::lookup_notation("pt"),
                                   .document = MarkerDocument(core::lookup_notation("pt"))});
  for (const char* text : texts) state.lines.push_back(WrittenLine{text, std::nullopt, false, false});
  // Computed last because it reads the finished list of lines; a line pushed after this would not
  // be reflected in it.
  state.inequality_after = later_inequalities(state.lines, state.context.notation);
  return state;
}

// The first two cases differ only in the second line: x > 2 takes the answer flag from 2x + 1 = 5,
// x = 2 leaves it. With x ≤ 3 nothing follows, yet an inequality is itself expected to be a
// relation without being the answer.
TEST(StepStages, ARelationLineIsTheAnswerUnlessAnInequalityFollows) {
  const struct {
    std::vector<const char*> lines;
    bool relation;
    bool answer;
  } cases[] = {
      {{"2x + 1 = 5", "x > 2"}, true, false},
      {{"2x + 1 = 5", "x = 2"}, true, true},
      {{"x ≤ 3"}, true, false},
      {{"2x + 1"}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.front());
    JudgingState state = state_of(c.lines);
    state.expression = state.lines[0].text;
    detect_line_relation(state);
    EXPECT_EQ(state.relation, c.relation);
    EXPECT_EQ(state.context.answer, c.answer);
    EXPECT_TRUE(state.candidates.empty());
  }
}

}  // namespace
}  // namespace kelvra::app::step_stages_test
