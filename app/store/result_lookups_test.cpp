#include "app/store/result_lookups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/store/undo_redo.h"
#include "app/testing/must.h"
#include "app/testing/notebook_fixture.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app::result_lookups_test {
namespace {

using testing::must;
using testing::TestNotebook;

class ResultLookupsTest : public ::testing::Test {
 protected:
  StoreConnection& connection() { return fixture_.connection(); }
  const std::string& notebook() const { return fixture_.notebook_id; }

  std::string add_math_revision(const std::string& expression) {
    MathRevision revision;
    revision.id = new_uuid_text();
    revision.expression = expression;
    revision.reason = "accepted";
    must(store_execute(connection(), "INSERT INTO mathematics VALUES(?1,?2,?3,0)",
                       {revision.id, notebook(), must(wire_write_math_revision_json(revision))}));
    return revision.id;
  }

  void store_result(const std::string& math_id, const std::optional<std::string>& evaluation_json) {
    core::MathResult result;
    result.expression = "x";
    result.root_set = "{0}";
    must(store_execute(connection(), "INSERT INTO math_results VALUES(?1,?2,?3)",
                       {math_id, must(core::wire_write_math_result_json(result)), evaluation_json}));
  }

  // Records an action moving the current mathematics from `from` to `to`.
  std::string record_math_step(const std::optional<std::string>& from, const std::optional<std::string>& to) {
    Selection before = must(store_read_notebook_selection(connection(), notebook()));
    before.math_revision_id = from;
    Selection after = before;
    after.math_revision_id = to;
    auto head = must(store_read_editing_head(connection(), notebook()));
    return must(store_record_action(connection(), notebook(), head, "accept", before, after, 2));
  }

  void set_head(const std::optional<std::string>& head_id, const std::vector<std::string>& redo_ids) {
    std::vector<RedoFrame> frames;
    for (const auto& id : redo_ids) {
      RedoFrame frame;
      frame.action_id = id;
      frame.resulting_draft_id = "d";
      frames.push_back(std::move(frame));
    }
    must(store_execute(connection(), "UPDATE editing_heads SET head_id=?1,redo=?2 WHERE notebook_id=?3",
                       {head_id, must(wire_write_redo_frame_list_json(frames)), notebook()}));
  }

  std::optional<MathState> find(std::string_view command) {
    return must(store_find_undo_redo_math_state(connection(), command, notebook()));
  }

  TestNotebook fixture_;
};

TEST_F(ResultLookupsTest, StoredResultWithOrWithoutEvaluation) {
  const std::string plain = add_math_revision("x");
  const std::string evaluated = add_math_revision("x+1");
  EXPECT_EQ(must(store_read_math_result(connection(), plain)), std::nullopt);

  store_result(plain, std::nullopt);
  const Evaluation evaluation{};
  store_result(evaluated, must(wire_write_evaluation_json(evaluation)));
  auto stored = must(store_read_math_result(connection(), plain));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->result.root_set, "{0}");
  EXPECT_EQ(stored->evaluation, std::nullopt);
  stored = must(store_read_math_result(connection(), evaluated));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->evaluation, evaluation);

  must(store_execute(connection(), "UPDATE math_results SET result_json='{' WHERE math_id=?1", {plain}));
  auto broken = store_read_math_result(connection(), plain);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), invalid_data_error());
}

TEST_F(ResultLookupsTest, OnlyTheTwoHistoryStepsAnswer) {
  const std::string math = add_math_revision("x");
  const std::string action = record_math_step(math, std::nullopt);
  set_head(action, {action});
  for (std::string_view command : {"Undo_edit", "REDO_EDIT", "restore_revision", "accept_expression", ""}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(find(command), std::nullopt);
  }
  // Any other name reads nothing, so an unknown notebook is no failure either.
  EXPECT_EQ(must(store_find_undo_redo_math_state(connection(), "set_domain", "no-such-notebook")), std::nullopt);
  EXPECT_EQ(must(store_find_undo_redo_math_state(connection(), "undo_edit", "no-such-notebook")), std::nullopt);
  EXPECT_EQ(must(store_find_undo_redo_math_state(connection(), "undo_edit", "")), std::nullopt);
}

TEST_F(ResultLookupsTest, StepWithNothingToDoAnswersNone) {
  EXPECT_EQ(find("undo_edit"), std::nullopt);
  EXPECT_EQ(find("redo_edit"), std::nullopt);
  // An action that restores no mathematics needs no analysis.
  const std::string action = record_math_step(std::nullopt, std::nullopt);
  set_head(action, {action});
  EXPECT_EQ(find("undo_edit"), std::nullopt);
  EXPECT_EQ(find("redo_edit"), std::nullopt);
}

TEST_F(ResultLookupsTest, AnswersTheStateOfARevisionWithoutResult) {
  const std::string m1 = add_math_revision("x");
  const std::string m2 = add_math_revision("x^2");
  const std::string m3 = add_math_revision("x^3");
  const std::string older = record_math_step(m1, m2);
  const std::string newer = record_math_step(m2, m3);

  // Undo restores the head action's before; redo the top frame's after.
  set_head(newer, {newer, older});
  auto state = find("undo_edit");
  ASSERT_TRUE(state);
  ASSERT_TRUE(state->requested);
  EXPECT_EQ(state->requested->id, m2);
  EXPECT_EQ(state->notebook.id, notebook());
  state = find("redo_edit");
  ASSERT_TRUE(state && state->requested);
  EXPECT_EQ(state->requested->id, m2);  // the last frame, `older`, ends at m2
  set_head(older, {older, newer});
  state = find("undo_edit");
  ASSERT_TRUE(state && state->requested);
  EXPECT_EQ(state->requested->id, m1);
  state = find("redo_edit");
  ASSERT_TRUE(state && state->requested);
  EXPECT_EQ(state->requested->id, m3);

  // A stored result, even one without evaluation, makes the step need nothing.
  store_result(m1, std::nullopt);
  store_result(m3, std::nullopt);
  EXPECT_EQ(find("undo_edit"), std::nullopt);
  EXPECT_EQ(find("redo_edit"), std::nullopt);
}

TEST_F(ResultLookupsTest, MissingActionIsNotFound) {
  set_head("missing", {});
  auto found = store_find_undo_redo_math_state(connection(), "undo_edit", notebook());
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error(), new_app_error("not_found", "This record does not belong to the notebook."));
  EXPECT_TRUE(must(store_find_undo_redo_math_state(connection(), "redo_edit", notebook())) == std::nullopt);
}

}  // namespace
}  // namespace kelvra::app::result_lookups_test
