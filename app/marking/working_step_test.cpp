/*
 * Checks how judge_working_step handles a step that cannot be recorded because the working
 * document is full. The test builds the thread, lines and marks by hand, runs the coroutine to its
 * end and reads the changes back from marks and thread.
 */
#include "app/marking/working_step.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/working_document.h"

namespace kelvra::app::working_step_test {
namespace {

using nlohmann::json;

// Points the opening, latest and anchor items at one accepted item, as for a working that has only
// its first line.
WorkingThread thread_from(const json& reference) {
  const ItemRef item = testing::item_ref_of(reference);
  WorkingThread thread;
  thread.opening_item = item;
  thread.latest_item = item;
  thread.anchor_item = item;
  thread.relation = true;
  thread.checked = true;
  return thread;
}

// A step that would take the document past its item limit leaves
// the line "too_long" instead of failing the whole judging.
TEST(WorkingStep, AStepPastTheDocumentLimitIsTooLong) {
  testing::WorkingDocument working;
  const json premise = working.accept("2x + 1 = 5");
  ASSERT_TRUE(premise.is_object());
  // Must come after accept, which needs room for the premise itself.
  working.fill_document_to(kMarkerItemLimit);
  const std::vector<WrittenLine> lines{{"2x + 1 = 5", std::nullopt, false, false}, {"2x = 4", std::nullopt, false, false}};
  std::vector<LineVerdict> marks(2);
  WorkingThread thread = thread_from(premise);
  const WorkingStepRequest request{.lines = lines,
                                   .marks = marks,
                                   .outcome = "established",
                                   .expression = "2x = 4",
                                   .index = 1,
                                   .context = working.context,
                                   .thread = thread,
                                   .record = nullptr};
  auto judged = working.run(judge_working_step(request));
  ASSERT_TRUE(judged) << judged.error().message;
  EXPECT_EQ(marks[1].verdict, "unjudged");
  EXPECT_EQ(marks[1].code, "too_long");
  EXPECT_EQ(thread.latest_line, 0u);
}

}  // namespace
}  // namespace kelvra::app::working_step_test
