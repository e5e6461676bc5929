/*
 * Pins how each domain workspace command is dispatched and what it may do while no computation
 * permit is free. One table pairs command names with a route; the tests walk it, check the arm
 * found for each name, then run commands against a TestService whose permits the test itself
 * holds. The permit tests rely on order: permits are drained first, the refusal is observed, and
 * the permits are released before anything that needs one is run. The last test skips the arms and
 * calls the applier directly, with no prepared change.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/command_runner.h"
#include "app/commands/math_item_arms.h"
#include "app/commands/notebook_arms.h"
#include "app/run_time/async_semaphore.h"
#include "app/store/command_applier.h"
#include "app/testing/probability_items.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::command_table_test {
namespace {

using nlohmann::json;
using testing::TestService;

// Compared as the full message text together with the code computation_busy, so rewording it in
// the service breaks the two permit tests.
constexpr std::string_view kBusy = "Mathematical review is busy. Your input remains available.";

// How a domain workspace command reaches its work.
enum class Route {
  // The route decides what the tests expect of a command. reviewed_edit and review must answer
  // busy when no permit is free; forwarded and trials are left out of that check; the remaining
  // routes may fail for other reasons but not with computation_busy.
  reviewed_edit,  // item edit path, prepared on a computation permit
  logic_edit,     // item edit path, prepared without a permit
  plain_edit,     // notebook edit path, nothing computed
  review,         // a domain loader, then one computation on a permit
  store_read,     // one store reader, no permit
  forwarded,      // a handler that tracks its own request
  profile,        // a document built into the program
  trials,         // the trial start
};

// A name and its expected route. A new domain command needs a row here, and the totals asserted
// below (76 rows, 36 prepared kinds) have to move with it.
struct DomainCommand {
  std::string_view name;
  Route route;
};

// Every command of the domain workspaces, by domain within each route.
constexpr DomainCommand kDomainCommands[] = {
    {"accept_data", Route::reviewed_edit},
    {"branch_data", Route::reviewed_edit},
    {"edit_data_rows", Route::reviewed_edit},
    {"append_data_import", Route::reviewed_edit},
    {"accept_probability", Route::reviewed_edit},
    {"branch_probability", Route::reviewed_edit},
    {"set_probability_inputs", Route::reviewed_edit},
    {"accept_counting", Route::reviewed_edit},
    {"branch_counting", Route::reviewed_edit},
    {"set_counting_parameters", Route::reviewed_edit},
    {"accept_integer", Route::reviewed_edit},
    {"branch_integer", Route::reviewed_edit},
    {"set_integer_values", Route::reviewed_edit},
    {"accept_sequence", Route::reviewed_edit},
    {"branch_sequence", Route::reviewed_edit},
    {"set_sequence_parameters", Route::reviewed_edit},
    {"accept_geometry_construction", Route::reviewed_edit},
    {"branch_geometry_construction", Route::reviewed_edit},
    {"set_geometry_inputs", Route::reviewed_edit},
    {"remove_geometry_object", Route::reviewed_edit},
    {"accept_function_specification", Route::reviewed_edit},
    {"accept_algebra_scope", Route::reviewed_edit},
    {"branch_algebra_scope", Route::reviewed_edit},
    {"accept_algebra_system", Route::reviewed_edit},
    {"remove_algebra_system", Route::reviewed_edit},
    {"set_algebra_context", Route::reviewed_edit},
    {"create_logic_proof", Route::logic_edit},
    {"edit_logic_proof", Route::logic_edit},
    {"remove_logic_proof", Route::logic_edit},
    {"set_data_view", Route::plain_edit},
    {"set_probability_view", Route::plain_edit},
    {"set_counting_view", Route::plain_edit},
    {"set_integer_view", Route::plain_edit},
    {"set_sequence_view", Route::plain_edit},
    {"set_geometry_view", Route::plain_edit},
    {"set_algebra_view", Route::plain_edit},
    {"set_logic_view", Route::plain_edit},
    {"begin_data_import", Route::plain_edit},
    {"write_data_import_chunk", Route::plain_edit},
    {"finish_data_import", Route::plain_edit},
    {"discard_data_import", Route::plain_edit},
    {"review_probability", Route::review},
    {"prepare_probability_copy", Route::review},
    {"prepare_trial_data", Route::review},
    {"prepare_empirical_probability", Route::review},
    {"review_counting", Route::review},
    {"review_integer", Route::review},
    {"review_sequence", Route::review},
    {"read_geometry_construction", Route::review},
    {"review_geometry_construction", Route::review},
    {"review_function_specification", Route::review},
    {"review_algebra_scope", Route::review},
    {"review_algebra_system", Route::review},
    {"read_probability_view", Route::store_read},
    {"read_counting_view", Route::store_read},
    {"read_integer_view", Route::store_read},
    {"read_sequence_view", Route::store_read},
    {"read_algebra_scope", Route::store_read},
    {"read_algebra_system", Route::store_read},
    {"list_probability_runs", Route::store_read},
    {"read_probability_run", Route::store_read},
    {"read_data_view", Route::store_read},
    {"read_data_original", Route::store_read},
    {"read_data_import", Route::store_read},
    {"read_data_cell_origin", Route::store_read},
    {"list_logic_models", Route::store_read},
    {"read_logic_model", Route::store_read},
    {"read_logic_proof", Route::store_read},
    {"review_data", Route::forwarded},
    {"read_data_rows", Route::forwarded},
    {"preview_geometry_inputs", Route::forwarded},
    {"check_logic_proof", Route::forwarded},
    {"save_logic_model", Route::forwarded},
    {"algebra_definitions", Route::profile},
    {"logic_definitions", Route::profile},
    {"start_probability_trials", Route::trials},
};

// The kinds whose mathematics the applier only commits: the reviewed and
// logical edits above and the math item edits.
constexpr std::string_view kMathItemKinds[] = {"prepare_math_items", "accept_math_items",  "set_math_context",
                                               "remove_math_item",   "reorder_math_items", "append_working_step",
                                               "remove_working_step"};

// True for the three routes that change a notebook through an edit envelope. The permit test uses
// it to choose between test.edit arguments and a bare notebookId.
bool is_edit(Route route) {
  return route == Route::reviewed_edit || route == Route::logic_edit || route == Route::plain_edit;
}

// Looks names up without running them, so it needs no service. It compares arm pointers, which
// ties a row's route to the function that really serves it.
TEST(DomainWorkspaceCommands, EveryNameIsServedOnceAndEditsTakeTheirPath) {
  // The rows add up as 26 reviewed edits, 3 logic edits, 12 plain edits, 12 reviews, 15 store
  // reads, 5 forwarded, 2 profiles and 1 trial start, which is 76.
  EXPECT_EQ(std::size(kDomainCommands), 76U);
  std::set<std::string_view> names;
  for (const DomainCommand& command : kDomainCommands) {
    SCOPED_TRACE(command.name);
    // insert reports false in second when the name is already in the set, so a row listed twice
    // fails here even if both rows carry the same route.
    EXPECT_TRUE(names.insert(command.name).second);
    const CommandArm arm = find_command_arm(command.name);
    // An assertion rather than an expectation: a name without an arm ends the test at once, and
    // SCOPED_TRACE tells which name it was.
    ASSERT_NE(arm, nullptr);
    if (command.route == Route::plain_edit) {
      EXPECT_EQ(arm, &notebook_edit_path);
    }
    const bool item_edit = command.route == Route::reviewed_edit || command.route == Route::logic_edit;
    // Compares two booleans, so it fails in both directions: an item edit served by another arm,
    // and also a review, read or plain edit that is served by item_edit_path.
    EXPECT_EQ(arm == &item_edit_path, item_edit);
    // Whether a command counts as reading follows its prefix and not its route.
    // read_geometry_construction is expected to be a reading command although its route is review
    // and takes a permit, while review_data is expected not to be one.
    EXPECT_EQ(is_reading_command(command.name), command.name.starts_with("read_") || command.name.starts_with("list_"));
  }
}

// With every computation permit held: the permit routes answer busy at once
// and write nothing; the logic route, the plain edits, the reads and the
// profile documents are not held up.
TEST(DomainWorkspaceCommands, OnlyThePermitRoutesAreRefusedWhileEveryPermitIsHeld) {
  TestService test;
  const std::string notebook = test.create_notebook();
  // The notebook's revision paired with its number of recorded commands. Comparing the pair before
  // and after a command catches a write that touches either of them.
  auto written = [&] {
    return std::pair(test.count(notebook, "SELECT revision FROM notebooks WHERE id=?1"),
                     test.count(notebook, "SELECT count(*) FROM commands WHERE notebook_id=?1"));
  };
  // The vector owns the permits taken by the loop below, which ends when try_acquire yields
  // nothing. They stay taken until the vector is cleared, so nothing else in this test can get
  // one.
  std::vector<Permit> held;
  while (auto permit = test.service->computation_permits->try_acquire()) held.push_back(std::move(*permit));
  // If another holder had a permit, the drained count would fall short and the busy answers below
  // would no longer be caused by this test alone.
  ASSERT_EQ(held.size(), kComputationPermits);

  for (const DomainCommand& command : kDomainCommands) {
    // These handlers are not run here, so this test says nothing about how they behave without a
    // permit.
    if (command.route == Route::forwarded || command.route == Route::trials) continue;
    const std::string name(command.name);
    SCOPED_TRACE(name);
    // The payload is left empty on purpose. A permit route must still answer busy, which means the
    // missing permit is reported ahead of any complaint about missing fields.
    const json args = is_edit(command.route) ? test.edit(notebook, json::object()) : json{{"notebookId", notebook}};
    // Taken anew for each command, because earlier rows are free to change the notebook and only
    // this command's effect is being judged.
    const auto before = written();
    const CommandAnswer answer = test.run(name, args);
    if (command.route == Route::reviewed_edit || command.route == Route::review) {
      testing::expect_command_error(answer, "computation_busy", kBusy);
      EXPECT_EQ(written(), before);
    } else if (!answer) {
      // With so little in the arguments many of these commands are refused, and that is accepted.
      // Only the busy code would show that the route had waited on a permit.
      EXPECT_NE(answer.error().code, "computation_busy") << answer.error().message;
    }
  }

  // A logical edit is prepared and applied with no permit free, and so is an
  // edit whose payload names the logic family.
  auto created = test.run("create_logic_proof", test.edit(notebook, {{"baseDocumentId", nullptr},
                                                                     {"signature", json::parse(R"([
    {"id": "s:P", "name": "P", "role": "predicate", "arity": 0}])")},
                                                                     {"premises", {"P"}},
                                                                     {"goal", "P"},
                                                                     {"title", "An argument"}}));
  ASSERT_TRUE(created) << created.error().message;
  // accept_probability is a reviewed edit and answered busy in the loop above. With family
  // logic-v1 in its payload it must get past the permit check, whether it then succeeds or is
  // refused for another reason.
  auto logic_family = test.run("accept_probability", test.edit(notebook, {{"family", "logic-v1"}}));
  if (!logic_family) {
    EXPECT_NE(logic_family.error().code, "computation_busy") << logic_family.error().message;
  }

  // Plain edits change the notebook without one.
  EXPECT_TRUE(test.run("set_sequence_view", test.edit(notebook, {{"generation", 1}, {"reviewDraft", "a_0 = 1"}})));
  // Three bytes are announced and none are sent. The import is begun and then discarded under the
  // same importId, so both ends of its life are run without a permit.
  EXPECT_TRUE(test.run("begin_data_import",
                       test.edit(notebook, {{"importId", "imp"}, {"byteLength", 3}, {"name", "t.csv"}})));
  EXPECT_TRUE(test.run("discard_data_import", test.edit(notebook, {{"importId", "imp"}})));

  // The profile documents are the same on every call.
  for (const char* name : {"algebra_definitions", "logic_definitions"}) {
    auto first = test.run(name, json::object());
    ASSERT_TRUE(first) << name;
    EXPECT_TRUE(first->is_object()) << name;
    // The second call adds a notebookId that names no notebook of this test. An equal answer shows
    // that the document does not depend on the arguments.
    EXPECT_EQ(test.run(name, json{{"notebookId", "elsewhere"}}), first) << name;
  }

  // Clearing the vector gives the permits back. The full count afterwards also shows that no
  // command run above kept a permit or returned one too many.
  held.clear();
  EXPECT_EQ(test.service->computation_permits->available(), kComputationPermits);
}

// A domain edit refused for lack of a permit wrote nothing, so the same
// command sent again later is applied.
TEST(DomainWorkspaceCommands, ABusyEditIsAppliedWhenSentAgainWithItsCommandId) {
  TestService test;
  const std::string notebook = test.create_notebook();
  json bindings = json::array();
  for (const auto& [input_id, value] : testing::weighted_outcomes_bindings()) {
    bindings.push_back(testing::ProbabilityItemsBuilder::local(input_id, value));
  }
  // Built once and sent three times below, so the command id stays the same. Calling test.edit
  // again for each send would not test a repeat of the same command.
  const json accept = test.edit(notebook, {{"specification", testing::weighted_outcomes_specification()},
                                           {"bindings", bindings},
                                           {"text", "Weighted outcomes"},
                                           {"baseDocumentId", nullptr},
                                           {"mappingConfirmed", true}});
  const std::int64_t commands = test.count(notebook, "SELECT count(*) FROM commands WHERE notebook_id=?1");
  {
    // The permits live only in this inner block. Leaving it releases them, which is what lets the
    // next send of the same command go through.
    std::vector<Permit> held;
    while (auto permit = test.service->computation_permits->try_acquire()) held.push_back(std::move(*permit));
    testing::expect_command_error(test.run("accept_probability", accept), "computation_busy", kBusy);
  }
  // The refused send must leave no command record behind, since the same id is about to be used
  // for the send that is applied.
  EXPECT_EQ(test.count(notebook, "SELECT count(*) FROM commands WHERE notebook_id=?1"), commands);
  auto applied = test.run("accept_probability", accept);
  ASSERT_TRUE(applied) << applied.error().message;
  EXPECT_EQ(test.current_document(notebook)["items"].size(), 1U);
  // A third send of the applied command must give the same answer as the second one, rather than a
  // refusal or a new result.
  EXPECT_EQ(test.run("accept_probability", accept), applied);
}

// The applier commits a domain edit's change only when one was prepared:
// a caller that hands none is refused and nothing is written.
TEST(DomainWorkspaceCommands, EachPreparedChangeKindRefusesToApplyWithoutItsChange) {
  TestService test;
  const std::string notebook = test.create_notebook();
  // Starts from the 7 math item kinds and adds the 26 reviewed and 3 logic edits of the table,
  // which gives the 36 asserted below. Plain edits stay out because nothing is prepared for them.
  std::vector<std::string_view> kinds(std::begin(kMathItemKinds), std::end(kMathItemKinds));
  for (const DomainCommand& command : kDomainCommands) {
    if (command.route == Route::reviewed_edit || command.route == Route::logic_edit) kinds.push_back(command.name);
  }
  ASSERT_EQ(kinds.size(), 36U);
  const std::int64_t commands = test.count(notebook, "SELECT count(*) FROM commands WHERE notebook_id=?1");
  for (const std::string_view kind : kinds) {
    SCOPED_TRACE(kind);
    const json envelope = test.edit(notebook, json::object());
    // Calls the applier without going through a command's arm, which is where a change would be
    // prepared. The call passes no change, so each kind has to be refused by the applier itself.
    auto refused = with_store(*test.service, [&](NotebookStore& store) {
      return apply_notebook_command(store, std::string(kind), read_received_mutation(envelope));
    });
    testing::expect_command_error(refused, "invalid_request", "Prepare the mathematical change first.");
  }
  // The revision is still 1 after 36 refused calls, so not one of them advanced the notebook.
  EXPECT_EQ(test.count(notebook, "SELECT revision FROM notebooks WHERE id=?1"), 1);
  EXPECT_EQ(test.count(notebook, "SELECT count(*) FROM commands WHERE notebook_id=?1"), commands);
}

}  // namespace
}  // namespace kelvra::app::command_table_test
