/*
 * Runs the math item commands through a real test service and checks their replies, stored records
 * and refusals. Most tests start from a notebook whose typed draft has been saved and prepared as
 * a review batch, then accept that batch to get items with item and version ids that later
 * commands must name. Some tests hold the computation permits themselves, so that a command must
 * be refused, queue or use the lane for short work. The last two send requests to every domain and
 * tell from the reply which one took them.
 */
#include "app/commands/math_item_arms.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/service_entry.h"
#include "app/marking/marker_frame.h"

#include "app/service/computation.h"
#include "app/testing/held_wait_clock.h"
#include "app/testing/operation_documents.h"
#include "app/testing/service_fixture.h"
#include "app/testing/view_test_records.h"

namespace kelvra::app::math_item_arms_test {
namespace {

using nlohmann::json;
using testing::TestService;

// A notebook whose draft holds the three statements, prepared for review.
struct ReviewedNotebook {
  // Declared before id because members are initialised in declaration order and id is made by
  // calling the service.
  TestService test;
  std::string id = test.create_notebook();
  // Stays empty when preparing fails, so the commands that name the batch fail too.
  std::string batch_id;

  // Saving comes before preparing, because the batch is made from the stored draft. The checks are
  // EXPECT and not ASSERT: a fatal assertion returns from its function and cannot be used in a
  // constructor.
  explicit ReviewedNotebook(const std::string& draft = "f(x) = x^2 - a\na = 9\n2x + 1 = 7") {
    EXPECT_TRUE(test.run("save_expression_draft", test.edit(id, {{"expression", draft}})));
    auto prepared = test.run("prepare_math_items", test.edit(id, json::object()));
    EXPECT_TRUE(prepared) << prepared.error().message;
    if (prepared) batch_id = (*prepared)["changes"]["mathReviewBatchId"].get<std::string>();
  }

  // Reads the notebook's current document id straight from the store. An empty string stands for a
  // store that could not be locked, a failed query or a notebook with no head. The guard ends with
  // this function, so listing runs its command without holding the store.
  std::string document_id() {
    auto guard = lock_notebook_store(*test.service);
    if (!guard) return {};
    auto head = store_query_value<std::string>(guard->connection(),
                                               "SELECT document_id FROM math_document_heads WHERE notebook_id=?1", {id});
    return head ? *head : std::string();
  }

  // The first page of the current document's items or working steps.
  json listing(const char* command) {
    // The head is looked up on each call, so a listing made after an edit shows the document that
    // is current then and not the one before it.
    const std::string document = document_id();
    if (document.empty()) return json::array();
    auto listed = test.run(command, {{"notebookId", id}, {"documentId", document}});
    // The message is streamed only when the check fails, so error() is not called on a successful
    // result. A failed listing is recorded here and then answered as an empty array.
    EXPECT_TRUE(listed) << listed.error().message;
    return listed ? (*listed)["items"] : json::array();
  }
  json list() { return listing("list_math_items"); }
  json steps() { return listing("list_working_steps"); }

  // Cuts a listed item down to the two ids that commands take as a reference. Tests also compare
  // it whole with premises and conclusions, so an extra field here would break those comparisons.
  static json ref_of(const json& listed) { return {{"itemId", listed["itemId"]}, {"versionId", listed["versionId"]}}; }
};

// x^2 - 9 = 0 accepted as the document's only item; answers its reference.
json accept_quadratic(ReviewedNotebook& notebook) {
  // One choice for one item: the caller must have built the notebook from a draft of a single
  // statement.
  const json choices = json::array({{{"mode", "acceptMeaning"}}});
  TestService& test = notebook.test;
  auto accepted =
      test.run("accept_math_items", test.edit(notebook.id, {{"batchId", notebook.batch_id}, {"choices", choices}}));
  EXPECT_TRUE(accepted) << accepted.error().message;
  const json items = notebook.list();
  // Any count other than one gives a null value, which is why callers assert is_object() before
  // they use the reference.
  return items.size() == 1 ? ReviewedNotebook::ref_of(items[0]) : json();
}

// Builds the arguments of run_math_operation at operation version 1. Passing nullptr as the
// arguments sends a JSON null, which is what the solve requests do.
json operation_request(const ReviewedNotebook& notebook, const json& item, const char* id, json arguments) {
  return {{"notebookId", notebook.id},
          {"item", item},
          {"operation", {{"id", id}, {"version", 1}}},
          {"arguments", std::move(arguments)}};
}

// Choices match the three default statements by position. The first is accepted as typed, "a = 9"
// becomes a given of the statement at index 0, and the third is accepted with its text changed
// from "2x + 1 = 7" to "2x + 1 = 9". Three statements therefore become two items.
const json kChoices = json::array({{{"mode", "acceptMeaning"}},
                                    {{"mode", "given"}, {"forIndex", 0}},
                                    {{"mode", "acceptMeaning"}, {"text", "2x + 1 = 9"}}});

TEST(MathItemArms, ReviewAcceptReadAndEditThroughTheService) {
  ReviewedNotebook notebook;
  TestService& test = notebook.test;

  auto review = test.run("review_math_items", {{"notebookId", notebook.id}, {"batchId", notebook.batch_id},
                                               {"choices", kChoices}});
  ASSERT_TRUE(review) << review.error().message;
  // The review still shows all three lines; the given is folded into the function only on
  // acceptance, where two items are left.
  ASSERT_EQ((*review)["items"].size(), 3u);
  EXPECT_EQ((*review)["batchId"], notebook.batch_id);

  // Kept in a variable so that the second run sends the very same command. The batch is used up by
  // the first run, so the second can succeed only by answering the stored reply.
  const json accept = test.edit(notebook.id, {{"batchId", notebook.batch_id}, {"choices", kChoices}});
  auto accepted = test.run("accept_math_items", accept);
  ASSERT_TRUE(accepted) << accepted.error().message;
  auto replayed = test.run("accept_math_items", accept);
  ASSERT_TRUE(replayed) << replayed.error().message;
  EXPECT_EQ(*replayed, *accepted);

  json items = notebook.list();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["authoredText"], "f(x) = x^2 - a");
  EXPECT_EQ(items[1]["authoredText"], "2x + 1 = 9");

  auto read = test.run("read_math_item", {{"notebookId", notebook.id}, {"versionId", items[1]["versionId"]}});
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ((*read)["capability"]["status"], "ready") << (*read)["capability"].dump();

  // Copies the ids before the context changes, because items is read again below and the old
  // version id is needed for the comparison.
  const json f_ref = {{"itemId", items[0]["itemId"]}, {"versionId", items[0]["versionId"]}};
  auto context = test.run("set_math_context", test.edit(notebook.id, {{"item", f_ref}, {"domain", "complex"}}));
  ASSERT_TRUE(context) << context.error().message;
  items = notebook.list();
  // Changing the context gives the item a new version, so a reference taken before an edit must be
  // read again before it is used in the next one.
  EXPECT_NE(items[0]["versionId"], f_ref["versionId"]);

  // The inner braces become a JSON array, as their elements are plain strings and not key and
  // value pairs. The order given is the new order of the document.
  auto reordered = test.run("reorder_math_items",
                            test.edit(notebook.id, {{"itemIds", {items[1]["itemId"], items[0]["itemId"]}}}));
  ASSERT_TRUE(reordered) << reordered.error().message;
  EXPECT_EQ(notebook.list()[0]["authoredText"], "2x + 1 = 9");

  // This listing was taken before the reorder, so index 1 is still the equation although it now
  // stands first in the notebook. Its version id is still accepted, so reordering did not replace
  // that version.
  const json equation_ref = {{"itemId", items[1]["itemId"]}, {"versionId", items[1]["versionId"]}};
  auto removed = test.run("remove_math_item", test.edit(notebook.id, {{"item", equation_ref}}));
  ASSERT_TRUE(removed) << removed.error().message;
  items = notebook.list();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["authoredText"], "f(x) = x^2 - a");

  // The review was consumed by the first acceptance.
  auto again = test.run("accept_math_items", test.edit(notebook.id, {{"batchId", notebook.batch_id},
                                                                    {"choices", kChoices}}));
  // This edit is built anew and is not answered from the earlier receipt, so it reaches the batch
  // and is refused.
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, "stale_document");
}

// A typed sum or product written out is read, saved and read back however
// many terms it has, up to the reader's node bound: it is no nesting. Past
// the bound, or past the levels parts may nest, review says why.
TEST(MathItemArms, ATypedSumIsSavedAndReadBackToTheNodeBound) {
  const json choices = json::array({{{"mode", "acceptMeaning"}}});
  // Writes count ones joined by the sign. The first one is in the starting text, so the loop adds
  // count - 1 more: a count of 3 with "+" gives "y = 1+1+1".
  const auto written_out = [](int count, std::string_view sign) {
    std::string typed = "y = 1";
    for (int k = 1; k < count; ++k) typed.append(sign).append("1");
    return typed;
  };
  // 1 + 2(1 + 2(… −1)): a sum and a product at each bracket.
  const auto nested = [](int brackets, std::string_view inner) {
    // Wraps from the inside out: two brackets around "-1" give "y = 1 + 2(1 + 2(-1))". Each
    // bracket adds two levels, so 23 of them use 46 of the 48 allowed, and 24 use all 48 before
    // the innermost 1 is counted.
    std::string typed(inner);
    for (int k = 0; k < brackets; ++k) typed = "1 + 2(" + typed + ")";
    return "y = " + typed;
  };
  // The counts sit on both sides of the two bounds. 48 and 49 terms would straddle the level bound
  // if each operator nested the one before it. 64 ones, 63 operators and y make exactly 128 nodes;
  // 65 ones, 64 operators and y make 130 and are refused.
  const struct {
    std::string typed;
    const char* refusal;  // null: saved
  } cases[] = {
      {written_out(48, "+"), nullptr},
      {written_out(49, "+"), nullptr},
      {written_out(63, "+"), nullptr},
      {written_out(64, "+"), nullptr},  // 128 nodes with y
      {written_out(64, "*"), nullptr},
      {written_out(43, "-"), nullptr},
      {nested(23, "-1"), nullptr},  // 48 levels
      {written_out(65, "+"), "This item exceeds 128 syntax nodes."},
      {nested(24, "1"), "This item nests more than 48 levels."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A new notebook for each case keeps the later listing at exactly one item.
    ReviewedNotebook notebook(c.typed);
    auto review = notebook.test.run("review_math_items",
                                    {{"notebookId", notebook.id}, {"batchId", notebook.batch_id}, {"choices", choices}});
    ASSERT_TRUE(review) << review.error().message;
    ASSERT_EQ((*review)["items"].size(), 1u);
    const json& item = (*review)["items"][0];
    // A statement over a bound does not fail the review command. The reply succeeds and the
    // refusal is the item's own diagnostic, so it is checked here and the case ends without an
    // acceptance.
    if (c.refusal != nullptr) {
      EXPECT_EQ(item["diagnostic"]["code"], "syntax_limit") << item.dump();
      EXPECT_EQ(item["diagnostic"]["message"], c.refusal) << item.dump();
      continue;
    }
    // A missing diagnostic and a null one both mean none. The message indexes a const value, which
    // requires the key to exist; it is built only when the check fails, and then the key is there.
    EXPECT_FALSE(item.contains("diagnostic") && !item["diagnostic"].is_null()) << item["diagnostic"].dump();
    ASSERT_TRUE(item["meaning"].is_object());
    auto accepted = notebook.test.run(
        "accept_math_items", notebook.test.edit(notebook.id, {{"batchId", notebook.batch_id}, {"choices", choices}}));
    ASSERT_TRUE(accepted) << accepted.error().code << ": " << accepted.error().message;
    const json listed = notebook.list();
    ASSERT_EQ(listed.size(), 1u);
    auto read =
        notebook.test.run("read_math_item", {{"notebookId", notebook.id}, {"versionId", listed[0]["versionId"]}});
    ASSERT_TRUE(read) << read.error().code << ": " << read.error().message;
    // Compares the meaning shown in review with the one read back from the store, so a term lost
    // or regrouped while saving would show.
    EXPECT_EQ((*read)["item"]["meaning"], item["meaning"]);
  }
}

TEST(MathItemArms, ItemEditsAndReadsAreRefusedWhileEveryPermitIsHeld) {
  ReviewedNotebook notebook;
  TestService& test = notebook.test;
  // Both permits are kept in named locals until the test ends; a discarded result would give its
  // permit back at once. Acceptance takes its permit without waiting, so it is refused straight
  // away.
  auto held = test.service->computation_permits->try_acquire();
  auto other = test.service->computation_permits->try_acquire();
  testing::expect_command_error(
      test.run("accept_math_items", test.edit(notebook.id, {{"batchId", notebook.batch_id}, {"choices", kChoices}})),
      "computation_busy", "Mathematical review is busy. Your input remains available.");
  // Logic lines are read at once, without a permit.
  auto logic = test.run("review_math_items", {{"notebookId", notebook.id},
                                              {"batchId", notebook.batch_id},
                                              {"family", "logic-v1"},
                                              {"signature", json::array()}});
  // Success is not required of this request. What matters is that, if it is refused, the reason is
  // something other than a held permit.
  if (!logic) {
    EXPECT_NE(logic.error().code, "computation_busy") << logic.error().message;
  }
  // The refused acceptance must have stored nothing, since the change is prepared under a permit
  // before the store applies it.
  EXPECT_TRUE(notebook.list().empty());
}

// Two long markings of other windows hold both computation permits. The
// review of a reading of three lines is answered on the lane for short work;
// a longer one waits its turn and is answered once a marking ends. Each is
// refused only when its own wait is over, on the service's wait clock, and
// ends once its caller has gone.
TEST(MathItemArms, AReviewBesideTwoLongMarkingsIsAnsweredAndRefusedOnlyOnceItsOwnWaitIsOver) {
  const struct {
    const char* name;
    const char* draft;
    std::size_t items;
  } cases[] = {{"three lines", "f(x) = x^2 - a\na = 9\n2x + 1 = 7", 3},
               {"five lines", "a = 1\nb = 2\nc = 3\nd = 4\ne = 5", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReviewedNotebook notebook(c.draft);
    TestService& test = notebook.test;
    testing::HeldWaitClock clock;
    // Set before any review starts, so that waits are measured on a clock that the test moves by
    // hand.
    test.service->wait_clock = &clock;
    // Repeats the rule of the review command: up to kShortRunLines statements use the lane for
    // short work, and more than that wait for a computation permit. waited_on is the semaphore on
    // which this case's review queues.
    const bool short_review = c.items <= kShortRunLines;
    AsyncSemaphore& waited_on = short_review ? *test.service->short_work_permits : *test.service->computation_permits;
    const json args = {{"notebookId", notebook.id}, {"batchId", notebook.batch_id}};
    // Starts the review on the service's tasks and returns at once with a future, so the test
    // thread can release permits, move the clock or cancel while the review waits. A null stop
    // flag means the review cannot be canceled.
    const auto review = [&](core::CancelFlag stop = nullptr) {
      return boost::asio::co_spawn(test.run_time.tasks(),
                                   run_service_command(test.service, "review_math_items", args, std::move(stop)),
                                   boost::asio::use_future);
    };
    // Queued on its lane, or (a fault) answered at once.
    const auto queued_or_answered = [&waited_on](const std::future<CommandAnswer>& answer) {
      // A zero wait only polls the future. Watching both conditions lets the loop end when the
      // review is answered without queuing; the timeout check that follows then reports it.
      while (waited_on.waiting() == 0 && answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    // Held as optionals so that one permit can be given back in the middle of the test with
    // reset().
    std::optional<Permit> first = test.service->computation_permits->try_acquire();
    std::optional<Permit> second = test.service->computation_permits->try_acquire();
    ASSERT_TRUE(first && second);

    std::future<CommandAnswer> answered = review();
    // The short review must be answered while both permits are still held. The long one must first
    // be seen queued, and only then is a permit released for it.
    if (!short_review) {
      queued_or_answered(answered);
      ASSERT_EQ(answered.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
      first.reset();
    }
    // Sixty seconds of real time is only a ceiling against a hang; the wait returns as soon as the
    // answer is ready.
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const CommandAnswer reviewed = answered.get();
    ASSERT_TRUE(reviewed) << reviewed.error().code;
    EXPECT_EQ((*reviewed)["items"].size(), c.items);
    // In the long case the permit was given away above and is taken again here, so both are held
    // for the next steps. Getting it also shows that the review returned its permit. In the short
    // case first is still held.
    if (!first) first = test.service->computation_permits->try_acquire();
    ASSERT_TRUE(first);

    // Its own lane held as well: refused once its wait is over, or ended
    // by its caller going.
    std::vector<Permit> lane;
    while (auto held = test.service->short_work_permits->try_acquire()) lane.push_back(std::move(*held));
    // Every permit that this review could use is now taken, so it has to queue in either case.
    std::future<CommandAnswer> late = review();
    queued_or_answered(late);
    ASSERT_EQ(late.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    // The review must be queued before the clock moves, or its wait would begin after the move and
    // not run out. The clock moves by the allowance of the lane in use.
    clock.move_on(short_review ? kShortWorkWait : kPermitWaitAllowance);
    ASSERT_EQ(late.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    testing::expect_command_error(late.get(), "computation_busy",
                                  "Mathematical review is busy. Your input remains available.");

    const core::CancelFlag stop = core::make_cancel_flag();
    std::future<CommandAnswer> gone = review(stop);
    // Waiting until the review is queued makes the flag end a wait already under way; set earlier,
    // it would be caught by the check at the start of the command. The clock is not moved again,
    // so only the flag can end this wait.
    queued_or_answered(gone);
    stop->store(true);
    ASSERT_EQ(gone.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    testing::expect_command_error(gone.get(), "canceled", "The calculation was canceled.");
    // A canceled review must also leave the queue, or a later permit could go to a caller that has
    // gone.
    EXPECT_EQ(waited_on.waiting(), 0u);
  }
}

TEST(MathItemArms, RunMathOperationAnswersTheRecordOfTheNamedItem) {
  ReviewedNotebook notebook("x^2 - 9 = 0");
  const json item = accept_quadratic(notebook);
  ASSERT_TRUE(item.is_object());

  auto solved = notebook.test.run("run_math_operation", operation_request(notebook, item, "solve", nullptr));
  ASSERT_TRUE(solved) << solved.error().message;
  EXPECT_EQ((*solved)["outcome"], "established");
  EXPECT_EQ((*solved)["claim"], "Complete solution set");
  EXPECT_EQ((*solved)["inputs"], json::array({item}));
  // Starts as null and becomes an array at the first push_back, so a reply without values fails
  // the comparison. Arrays compare in order, so -3 must come before 3.
  json values;
  for (const json& value : (*solved)["result"]["values"]) values.push_back(value["exact"]["value"]);
  EXPECT_EQ(values, json::array({testing::exact_value(-3), testing::exact_value(3)})) << solved->dump();

  // 3 and -3 both give 9 - 9 = 0, while 2 gives 4 - 9 = -5. A wrong value is a successful command
  // with the outcome "refuted", not an error.
  const struct {
    int candidate;
    const char* outcome;
  } checks[] = {{3, "established"}, {-3, "established"}, {2, "refuted"}};
  for (const auto& check : checks) {
    SCOPED_TRACE(check.candidate);
    auto checked = notebook.test.run(
        "run_math_operation",
        operation_request(notebook, item, "check_value", {{"value", testing::exact_value(check.candidate)}}));
    ASSERT_TRUE(checked) << checked.error().message;
    EXPECT_EQ((*checked)["outcome"], check.outcome);
    EXPECT_EQ((*checked)["result"]["argument"], testing::exact_value(check.candidate));
  }

  // Keeps the real item id and changes only the version, so the refusal comes from the version.
  // The request after it names a valid item and fails on the operation instead.
  json stale = item;
  stale["versionId"] = "absent";
  testing::expect_command_error(
      notebook.test.run("run_math_operation", operation_request(notebook, stale, "solve", nullptr)), "stale_item",
      "This item version is absent from the selected document.");
  testing::expect_command_error(
      notebook.test.run("run_math_operation", operation_request(notebook, item, "divide_both_sides", nullptr)),
      "invalid_request", "Choose a registered mathematical operation and version.");
}

TEST(MathItemArms, AppendWorkingStepStoresTheStepItsEvidenceAndItsConclusionItem) {
  ReviewedNotebook notebook("x^2 - 9 = 0");
  TestService& test = notebook.test;
  const json item = accept_quadratic(notebook);
  ASSERT_TRUE(item.is_object());

  // No relation is sent. Adding 9 to both sides of x^2 - 9 = 0 gives x^2 = 9, and the stored step
  // is expected to say "equivalent".
  const json payload = {{"item", item}, {"conclusion", "x^2 = 9"}, {"explanation", "add 9"}};
  auto appended = test.run("append_working_step", test.edit(notebook.id, payload));
  ASSERT_TRUE(appended) << appended.error().message;

  const json items = notebook.list();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]["authoredText"], "x^2 = 9");
  const json steps = notebook.steps();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0]["relation"], "equivalent");
  EXPECT_EQ(steps[0]["premises"], json::array({item}));
  // The conclusion is an item of its own, and the step points to it by both ids.
  EXPECT_EQ(steps[0]["conclusion"]["ref"], ReviewedNotebook::ref_of(items[1]));

  auto read = test.run("read_working_step", {{"notebookId", notebook.id}, {"stepId", steps[0]["id"]}});
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ((*read)["step"]["explanation"], "add 9");
  ASSERT_EQ((*read)["evidence"].size(), 1u);
  const json& evidence = (*read)["evidence"][0];
  EXPECT_EQ(evidence["id"], (*read)["step"]["evidenceIds"][0]);
  EXPECT_EQ(evidence["notebookId"], notebook.id);
  EXPECT_EQ(evidence["operation"]["id"], "check_identity");
  EXPECT_EQ((*read)["conclusion"]["authoredText"], "x^2 = 9");

  // The step leaves with its conclusion item; the premise stays.
  auto removed = test.run("remove_working_step", test.edit(notebook.id, {{"stepId", steps[0]["id"]}}));
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_TRUE(notebook.steps().empty());
  ASSERT_EQ(notebook.list().size(), 1u);
  EXPECT_EQ(ReviewedNotebook::ref_of(notebook.list()[0]), item);
  // The same step is removed again by a new command, so the answer is a refusal and not the first
  // removal's stored reply.
  testing::expect_command_error(test.run("remove_working_step", test.edit(notebook.id, {{"stepId", steps[0]["id"]}})),
                                "invalid_request", "This working step is absent.");
}

TEST(MathItemArms, AKeptSolutionSetIsCheckedAgainstTheItem) {
  ReviewedNotebook notebook("x^2 - 9 = 0");
  TestService& test = notebook.test;
  const json item = accept_quadratic(notebook);
  ASSERT_TRUE(item.is_object());
  auto solved = test.run("run_math_operation", operation_request(notebook, item, "solve", nullptr));
  ASSERT_TRUE(solved) << solved.error().message;
  auto read_item = test.run("read_math_item", {{"notebookId", notebook.id}, {"versionId", item["versionId"]}});
  ASSERT_TRUE(read_item) << read_item.error().message;
  // The kept solution set must state the domain and the target symbol of the item, and both are
  // taken from the item's own context.
  const json& context = (*read_item)["context"];
  json complete = (*solved)["result"];
  complete["kind"] = "solutions";
  complete["domain"] = context["domain"];
  complete["targetSymbolId"] = context["targetSymbolId"];
  // Checked first because erase(0) below relies on two values with -3 in front, leaving only 3 in
  // the partial set.
  ASSERT_EQ(complete["values"].size(), 2u) << complete.dump();
  json partial = complete;
  partial["values"].erase(0);  // -3 left out

  const struct {
    const char* name;
    json conclusion;
    const char* outcome;
  } cases[] = {{"complete", complete, "established"}, {"without -3", partial, "refuted"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto appended = test.run("append_working_step", test.edit(notebook.id, {{"item", item},
                                                                            {"conclusion", c.conclusion},
                                                                            {"relation", "solves"}}));
    // The step is stored in both cases. For the partial set, 3 does solve the equation but the
    // claim is a complete set, so the evidence says "refuted" while the command succeeds.
    ASSERT_TRUE(appended) << appended.error().message;
    const json steps = notebook.steps();
    ASSERT_FALSE(steps.empty());
    // Both cases use the same notebook, so the newest step is the last one. After the loop there
    // are two, and removing one leaves one.
    auto read = test.run("read_working_step", {{"notebookId", notebook.id}, {"stepId", steps.back()["id"]}});
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ((*read)["step"]["relation"], "solves");
    EXPECT_EQ((*read)["step"]["conclusion"]["kind"], "result");
    const json& evidence = (*read)["evidence"][0];
    EXPECT_EQ(evidence["outcome"], c.outcome) << evidence.dump();
    EXPECT_EQ(evidence["claim"], "Complete solution set");
  }
  // A result conclusion adds no item, so removing its step leaves the items.
  auto removed = test.run("remove_working_step", test.edit(notebook.id, {{"stepId", notebook.steps()[0]["id"]}}));
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(notebook.steps().size(), 1u);
  EXPECT_EQ(notebook.list().size(), 1u);
}

TEST(MathItemArms, OperationsAndStepEditsAreRefusedWhileEveryPermitIsHeld) {
  ReviewedNotebook notebook("x^2 - 9 = 0");
  TestService& test = notebook.test;
  const json item = accept_quadratic(notebook);
  ASSERT_TRUE(item.is_object());
  // Taken only after the item is accepted, since acceptance needs a permit too.
  auto held = test.service->computation_permits->try_acquire();
  auto other = test.service->computation_permits->try_acquire();
  const char* busy = "Mathematical review is busy. Your input remains available.";
  testing::expect_command_error(test.run("run_math_operation", operation_request(notebook, item, "solve", nullptr)),
                                "computation_busy", busy);
  testing::expect_command_error(
      test.run("append_working_step", test.edit(notebook.id, {{"item", item}, {"conclusion", "x^2 = 9"}})),
      "computation_busy", busy);
  // No step has this id, yet the answer is busy and not absent: the permit is asked for before the
  // step is looked up.
  testing::expect_command_error(test.run("remove_working_step", test.edit(notebook.id, {{"stepId", "step"}})),
                                "computation_busy", busy);
  EXPECT_TRUE(notebook.steps().empty());
  EXPECT_EQ(notebook.list().size(), 1u);
}

// A request that names a domain goes to that domain's computation: one
// whose computation is not built refuses before the store is read (the
// notebook need not exist), the connected one reads the group it names, the
// functions and geometry, integer and sequence ones the notebook's review,
// and without a domain the item decides.
TEST(MathItemArms, OperationsNamingADomainGoToItsComputation) {
  TestService test;
  const std::string notebook = test.create_notebook();
  struct Case {
    json args;
    const char* code;
    const char* message;
  };
  // Each row leaves out or misnames something its domain needs early, so the refusal shows how far
  // the request got. A null constructionRef still names its domain, while the last row's null
  // scope and system do not and the request falls through to the item.
  const Case cases[] = {
      // The data computation loads its review input first.
      {{{"profile", "finite-data-v1"}, {"notebookId", "no-such-notebook"}}, "not_found",
       "This notebook is unavailable."},
      // The integer and sequence computations load the review, then read
      // the ids.
      {{{"profile", "rational-sequences-v1"}}, "invalid_request", "Missing requestId."},
      {{{"profile", "integer-number-theory-v1"}, {"versionId", "nowhere"}}, "not_found",
       "This record does not belong to the notebook."},
      // The functions and geometry computation: the review is loaded before
      // the ids are read.
      {{{"profile", "functions-geometry"}}, "invalid_request", "Missing requestId."},
      {{{"constructionRef", nullptr}}, "invalid_request", "Missing requestId."},
      {{{"profile", "functions-geometry"}, {"notebookId", "no-such-notebook"}}, "not_found",
       "This notebook is unavailable."},
      // The logic computation: its answer is recorded, so the command's
      // receipt is looked up before anything else.
      {{{"proofRef", {{"proofId", "p"}, {"versionId", "v"}}}}, "invalid_request", "Missing commandId."},
      // The connected computation: the group named is read before the ids.
      {{{"scope", {{"scopeId", "s"}, {"versionId", "v"}}}}, "not_found",
       "This record does not belong to the notebook."},
      {{{"scope", "v"}}, "invalid_request", "Missing requestId."},
      {{{"system", 5}}, "invalid_data", "The notebook command or stored record is invalid."},
      // Neither a known profile nor a group: the item is looked for.
      {{{"profile", "finite-data"}, {"scope", nullptr}, {"system", nullptr}}, "stale_item",
       "This item version is absent from the selected document."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    json args = c.args;
    // Rows that name their own notebook keep it; the others get the real, empty one. The row is
    // const, so the fields are added to a copy.
    if (!args.contains("notebookId")) args["notebookId"] = notebook;
    args["operation"] = {{"id", "solve"}, {"version", 1}};
    testing::expect_command_error(test.run("run_math_operation", std::move(args)), c.code, c.message);
  }
}

// read_math_item asks the families in one order and the first that claims
// the item reads it: an item of each family, recorded without the context
// its domain needs, shows which domain took it by that domain's refusal;
// an item no family claims is read as a plain item.
TEST(MathItemArms, ReadMathItemHandsEachFamilyToItsDomainInOrder) {
  struct Case {
    const char* family;
    int version;
    const char* answer;  // "code: message"
  };
  // Rows follow the order in which the read command asks the families. The two scalar-v1 rows
  // differ only in version: 3 is read as a function item and 2 as a member of a connected group.
  const Case cases[] = {
      {"data-investigation-v1", 1, "invalid_request: Missing data context."},
      {"probability-investigation-v1", 1, "invalid_request: The probability context is absent."},
      {"counting-investigation-v1", 1, "invalid_request: The counting context is absent."},
      {"integer-investigation-v1", 1, "invalid_request: The integer context is absent."},
      {"sequence-v1", 1, "invalid_request: The sequence context is absent."},
      // A function item without its specification is a damaged record.
      {"scalar-v1", 3, "invalid_data: The notebook command or stored record is invalid."},
      {"scalar-v1", 2, "invalid_request: Supply the historical group version for this item."},
      {"logic-v1", 1, "invalid_request: The formula has no context."},
      {"unclaimed-v1", 1, "answered"},
  };
  TestService test;
  const std::string notebook = test.create_notebook();
  int item = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    // The lambda is called at once so that its guard is released before the read command runs, as
    // that command opens the store itself. The counter gives every item its own name in the shared
    // notebook.
    const ItemRef ref = [&] {
      auto guard = lock_notebook_store(*test.service);
      return testing::insert_test_item(guard->connection(), notebook, "i" + std::to_string(++item),
                                       testing::family_meaning(c.family, c.version));
    }();
    auto read = test.run("read_math_item", {{"notebookId", notebook}, {"versionId", ref.version_id}});
    EXPECT_EQ(read ? std::string("answered") : read.error().code + ": " + read.error().message, c.answer);
  }
}

}  // namespace
}  // namespace kelvra::app::math_item_arms_test
