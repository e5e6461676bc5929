/*
 * Drives the logic commands through the notebook command runner and checks the outcome words, the
 * diagnostics and the rows they leave in the store. Most tests build an argument in a
 * LogicNotebook, name its current proof version in a request, run a check, a model save or an
 * operation on it, and count rows in logic_checks or logic_models to show what was recorded.
 * HeldPermits takes the computation permits before it sends anything, so its requests stop in the
 * wait and never reach the engine. The last test calls the size limit on replies directly, with no
 * notebook at all.
 */
#include "app/service/logic_computation.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "app/commands/command_runner.h"
#include "app/testing/logic_notebook.h"

namespace kelvra::app::logic_computation_test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using testing::classical_rule;
using testing::expect_command_error;
using testing::LogicNotebook;

// A citation of a premise carries the reference stored in the proof, not the formula. Index 0 is P
// and index 1 is P → Q, the order given to create_argument; at() throws for an index the proof
// does not have.
json premise(const json& proof, std::size_t index) {
  return {{"kind", "premise"}, {"itemRef", proof["premises"].at(index)}};
}

// P, P → Q ⊢ Q, with its one line Q by implication elimination citing its
// premises in the given order.
class ModusPonens : public ::testing::Test {
 protected:
  // The argument starts without any line: a test that needs the derivation calls append_q, and the
  // operations test relies on its absence.
  void SetUp() override {
    notebook_.create_argument({"P", "P → Q"}, "Q");
    proof_ = (*notebook_.read_proof())["proof"];
  }

  // Appends Q to the root block and returns the answer of the edit, not a verdict on the step.
  CommandAnswer append_q(bool swapped) {
    // The rule wants the implication first and its antecedent second, so the right order is
    // premise 1 (P → Q), then premise 0 (P). The swapped order is still accepted as an edit and
    // fails only when the proof is checked.
    json citations = swapped ? json{premise(proof_, 0), premise(proof_, 1)} : json{premise(proof_, 1), premise(proof_, 0)};
    return notebook_.edit_proof({{"kind", "appendLine"},
                                 {"blockId", proof_["root"]["id"]},
                                 {"conclusion", "Q"},
                                 {"rule", classical_rule("implies_elim")},
                                 {"citations", std::move(citations)}});
  }

  LogicNotebook notebook_;
  // The proof as read before any edit. Tests take the root block id and the premise references
  // from it, which stay valid across edits, but must ask notebook_.proof_ref() for the version,
  // which does not.
  json proof_;
};

TEST_F(ModusPonens, ACheckedProofIsRecordedReplayedAndReadBack) {
  auto appended = append_q(false);
  ASSERT_TRUE(appended) << appended.error().message;
  const std::string line = notebook_.line_steps().back();
  // The goal must be tied to the line that proves it; without this step the check below would
  // answer "unchecked", as the revision test shows.
  ASSERT_TRUE(notebook_.edit_proof({{"kind", "chooseGoal"}, {"stepId", line}}));

  // Kept in one variable because the replay has to send the identical command, ids included: the
  // recorded answer is found by the command.
  const json args = notebook_.request({{"proofRef", notebook_.proof_ref()}});
  auto checked = notebook_.test.run("check_logic_proof", args);
  ASSERT_TRUE(checked) << checked.error().message;
  EXPECT_EQ((*checked)["outcome"], "established");
  // Two vocabularies meet here: the answer as a whole says "established", while the proof result
  // and the stored check record say "complete".
  EXPECT_EQ((*checked)["result"]["outcome"], "complete");
  EXPECT_EQ((*checked)["proofRef"], notebook_.proof_ref());
  EXPECT_EQ((*checked)["check"]["outcome"], "complete");
  EXPECT_EQ(notebook_.count("SELECT count(*) FROM logic_checks WHERE notebook_id=?1"), 1);

  // The same command again is the recorded answer; nothing is computed or
  // stored again.
  auto replayed = notebook_.test.run("check_logic_proof", args);
  ASSERT_TRUE(replayed);
  EXPECT_EQ(*replayed, *checked);
  EXPECT_EQ(notebook_.count("SELECT count(*) FROM logic_checks WHERE notebook_id=?1"), 1);

  auto read = notebook_.read_proof();
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ((*read)["dependenciesCurrent"], true);
  // Reading the proof brings back the check stored for it; the equal id shows it is the same
  // record and not a second one.
  EXPECT_EQ((*read)["check"]["id"], (*checked)["check"]["id"]);
  EXPECT_EQ((*read)["steps"].size(), 1u);
}

// Follows one line through three states: a wrong citation order, the corrected order, and then the
// old version checked again after the document has moved on.
TEST_F(ModusPonens, AWrongStepShowsItsReasonAndARevisionFixesIt) {
  ASSERT_TRUE(append_q(true));
  auto wrong = notebook_.check();
  ASSERT_TRUE(wrong) << wrong.error().message;
  // A misapplied rule counts as a missing prerequisite, not as "refuted": the step fails to prove
  // Q but says nothing against Q.
  EXPECT_EQ((*wrong)["outcome"], "prerequisiteMissing");
  const json& verdict = (*wrong)["result"]["lines"].at(0);
  EXPECT_EQ(verdict["diagnostic"]["message"],
            "The conclusion, citations or discharged scope do not satisfy this rule.");

  // The revision addresses the existing line by its step id, so the proof still has one line
  // afterwards and index 0 of the result is the corrected one.
  const std::string line = notebook_.line_steps().back();
  auto revised = notebook_.edit_proof({{"kind", "reviseLine"},
                                       {"blockId", proof_["root"]["id"]},
                                       {"stepId", line},
                                       {"conclusion", "Q"},
                                       {"rule", classical_rule("implies_elim")},
                                       {"citations", {premise(proof_, 1), premise(proof_, 0)}}});
  ASSERT_TRUE(revised) << revised.error().message;
  auto fixed = notebook_.check();
  ASSERT_TRUE(fixed) << fixed.error().message;
  // The verdict on the line and the outcome of the whole proof are separate: this line holds while
  // the proof below is still "unchecked".
  EXPECT_EQ((*fixed)["result"]["lines"].at(0)["outcome"], "established");
  // No goal chosen yet: the derivation holds but the proof is not complete.
  EXPECT_EQ((*fixed)["outcome"], "unchecked");

  // The older version still reads, but it no longer rests on the current
  // document: its check is answered without running the kernel.
  auto stale = notebook_.check((*wrong)["proofRef"]);
  ASSERT_TRUE(stale) << stale.error().message;
  EXPECT_EQ((*stale)["outcome"], "unchecked");
  EXPECT_EQ((*stale)["result"]["diagnostic"]["code"], "source_review_required");
}

TEST_F(ModusPonens, OperationsOnTheArgumentThroughRunMathOperation) {
  // Builds a new request for each call, so no case is answered from the record of an earlier one.
  auto run = [&](json operation) {
    return notebook_.test.run("run_math_operation",
                              notebook_.request({{"proofRef", notebook_.proof_ref()}, {"operation", operation}}));
  };
  struct Case {
    const char* id;
    const char* outcome;
  };
  // The argument is valid: a countermodel needs Q false and P true, but then P → Q is false. So
  // the truth table establishes it and the search has no countermodel to give. check_proof is
  // "unchecked" because no line was appended, and integrate, which is no logic operation, still
  // gets an answer and not an error.
  for (const Case& c : {Case{"truth_table", "established"}, Case{"find_countermodel", "unavailable"},
                        Case{"describe", "evaluated"}, Case{"check_proof", "unchecked"},
                        Case{"integrate", "prerequisiteMissing"}}) {
    auto answer = run({{"id", c.id}, {"version", 1}});
    ASSERT_TRUE(answer) << c.id << ": " << answer.error().message;
    EXPECT_EQ((*answer)["outcome"], c.outcome) << c.id;
    // The dependency keys are expected on every answer in the table, including the one that
    // refuses the operation.
    EXPECT_EQ((*answer)["dependencyVersions"]["premises"], proof_["premises"]) << c.id;
  }
  auto unknown = run({{"id", "integrate"}, {"version", 1}});
  EXPECT_EQ((*unknown)["diagnostic"]["code"], "operation_unavailable");
  // Pins the number of rules that describe lists; a rule added or removed has to change this count
  // too.
  EXPECT_EQ((*run({{"id", "describe"}, {"version", 1}}))["result"]["rules"].size(), 24u);
  // An unknown id is answered with an outcome, but a known id with an unsupported version, or a
  // request without an id, fails the command itself. The code operation_unavailable occurs in both
  // forms, so a caller cannot tell them apart by the code alone.
  expect_command_error(run({{"id", "truth_table"}, {"version", 2}}), "operation_unavailable",
                       "This operation version is unavailable.");
  expect_command_error(run({{"version", 1}}), "invalid_request", "Missing id.");
}

TEST_F(ModusPonens, ModelsAreSavedListedReadAndEvaluated) {
  // In the interpretation below a sentence letter is a predicate without arguments, given by the
  // set of tuples it holds for. s:P has the empty tuple in its set and is true; s:Q has an empty
  // set and is false.
  const json context = (*notebook_.read_proof())["context"]["id"];
  // P true, Q false.
  const json interpretation = {{"domain", {"o1"}},
                               {"constants", json::object()},
                               {"variables", json::object()},
                               {"predicates", {{"s:P", {json::array()}}, {"s:Q", json::array()}, {"s:R", json::array()}}},
                               {"functions", json::object()}};
  auto saved = notebook_.test.run(
      "save_logic_model", notebook_.request({{"contextVersionId", context}, {"interpretation", interpretation}}));
  ASSERT_TRUE(saved) << saved.error().message;
  ASSERT_TRUE((*saved)["modelId"].is_string());

  // Saved on the proof alone, a model still belongs to the proof's context.
  auto on_proof = notebook_.test.run(
      "save_logic_model", notebook_.request({{"proofRef", notebook_.proof_ref()}, {"interpretation", interpretation}}));
  ASSERT_TRUE(on_proof) << on_proof.error().message;
  // The request named only the proof, so the context id in the answer was found through it.
  EXPECT_EQ((*on_proof)["contextVersionId"], context);

  auto page = notebook_.test.run("list_logic_models", {{"notebookId", notebook_.id}});
  ASSERT_TRUE(page) << page.error().message;
  // Both saves carried the same interpretation and still made two entries: equal models are not
  // merged.
  ASSERT_EQ((*page)["items"].size(), 2u);
  // The list leaves the interpretation out; it has to be fetched with read_logic_model. The null
  // cursor below means there is no further page.
  EXPECT_FALSE((*page)["items"][0].contains("interpretation"));
  EXPECT_EQ((*page)["nextCursor"], json());
  auto model = notebook_.test.run("read_logic_model", {{"notebookId", notebook_.id}, {"versionId", (*saved)["id"]}});
  ASSERT_TRUE(model) << model.error().message;
  EXPECT_EQ((*model)["interpretation"], (*saved)["interpretation"]);

  // The saved model makes the premise P → Q false: not a countermodel.
  const json model_ref = {{"modelId", (*saved)["modelId"]}, {"versionId", (*saved)["id"]}};
  auto evaluated = notebook_.test.run(
      "run_math_operation", notebook_.request({{"proofRef", notebook_.proof_ref()},
                                               {"modelRef", model_ref},
                                               {"operation", {{"id", "evaluate_model"}, {"version", 1}}}}));
  ASSERT_TRUE(evaluated) << evaluated.error().message;
  EXPECT_EQ((*evaluated)["outcome"], "evaluated");
  // One truth value for each premise, in their order: P is true, and P → Q is false because P is
  // true and Q is false.
  EXPECT_EQ((*evaluated)["result"]["premises"], json({true, false}));

  // The version exists but belongs to a different model id. Both halves of the reference must
  // agree, so a valid version alone is not enough.
  const json wrong_ref = {{"modelId", "another"}, {"versionId", (*saved)["id"]}};
  expect_command_error(
      notebook_.test.run("run_math_operation", notebook_.request({{"proofRef", notebook_.proof_ref()},
                                                                  {"modelRef", wrong_ref},
                                                                  {"operation", {{"id", "evaluate_model"}, {"version", 1}}}})),
      "invalid_reference", "The model identity differs from its version.");

  // An interpretation that leaves a symbol out is not saved, and nothing is
  // stored.
  json partial = interpretation;
  // The copy is changed and not the original, which the cases below still need complete.
  partial["predicates"].erase("s:Q");
  auto refused =
      notebook_.test.run("save_logic_model", notebook_.request({{"contextVersionId", context}, {"interpretation", partial}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "needs_interpretation");
  // A request with no interpretation at all shares its code with the incomplete one. The unknown
  // context after it is refused as not_found even though its interpretation is complete.
  expect_command_error(notebook_.test.run("save_logic_model", notebook_.request({{"contextVersionId", context}})),
                       "needs_interpretation", "Supply a complete finite interpretation.");
  expect_command_error(
      notebook_.test.run("save_logic_model",
                         notebook_.request({{"contextVersionId", "nowhere"}, {"interpretation", interpretation}})),
      "not_found", "Select an existing logic signature.");
  // Still the two rows saved at the start: the three refusals above added none.
  EXPECT_EQ(notebook_.count("SELECT count(*) FROM logic_models WHERE notebook_id=?1"), 2);

  // A model's record given whole must name this signature, by its text.
  const struct {
    const char* name;
    // Sent as the request's interpretation. It may be a bare interpretation or a whole model
    // record, whose own contextVersionId is then compared with the context of the request.
    json given;
    const char* message;
  } refusals[] = {
      {"another signature", {{"contextVersionId", "another"}, {"interpretation", interpretation}},
       "The saved model belongs to another signature version."},
      {"a signature that is no text", {{"contextVersionId", 7}, {"interpretation", interpretation}},
       "The saved model belongs to another signature version."},
      {"no interpretation", "P", "Supply all finite interpretation fields."},
      {"a record without one", {{"contextVersionId", context}, {"interpretation", "P"}},
       "Supply all finite interpretation fields."},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    expect_command_error(
        notebook_.test.run("save_logic_model",
                           notebook_.request({{"contextVersionId", context}, {"interpretation", c.given}})),
        "needs_interpretation", c.message);
  }
  EXPECT_EQ(notebook_.count("SELECT count(*) FROM logic_models WHERE notebook_id=?1"), 2);
  // The accepted counterpart of the table: a whole record that names the request's own context is
  // unwrapped and its inner interpretation saved.
  auto own_record = notebook_.test.run(
      "save_logic_model",
      notebook_.request({{"contextVersionId", context},
                         {"interpretation", {{"contextVersionId", context}, {"interpretation", interpretation}}}}));
  ASSERT_TRUE(own_record) << own_record.error().message;
  EXPECT_TRUE((*own_record)["modelId"].is_string());
}

TEST(LogicCountermodel, AFoundCountermodelIsKeptAndCited) {
  LogicNotebook notebook;
  // P ∨ Q does not entail P: with P false and Q true the premise holds and the conclusion fails.
  notebook.create_argument({"P ∨ Q"}, "P");
  auto found = notebook.test.run("run_math_operation",
                                 notebook.request({{"proofRef", notebook.proof_ref()},
                                                   {"operation", {{"id", "find_countermodel"}, {"version", 1}}}}));
  ASSERT_TRUE(found) << found.error().message;
  EXPECT_EQ((*found)["outcome"], "refuted");
  // The operation has a side effect: the countermodel it finds is stored as a model, and the
  // answer cites it so that it can be read later.
  EXPECT_TRUE((*found)["modelRef"].is_object());
  EXPECT_EQ(notebook.count("SELECT count(*) FROM logic_models WHERE notebook_id=?1"), 1);
}

TEST(LogicRequests, RefusalsBeforeAnyComputation) {
  LogicNotebook notebook;
  notebook.create_argument({"P"}, "P");
  // The arguments are written out by hand because notebook.request() would supply the requestId
  // whose absence is tested.
  expect_command_error(notebook.test.run("check_logic_proof", {{"notebookId", notebook.id}, {"commandId", "c1"},
                                                               {"proofRef", notebook.proof_ref()}}),
                       "invalid_request", "Missing requestId.");
  // A version the notebook never stored is refused by the loader.
  expect_command_error(notebook.check(json{{"proofId", notebook.proof_ref()["proofId"]}, {"versionId", "elsewhere"}}),
                       "not_found", "This record does not belong to the notebook.");
  // A proofRef that is not an object fails while it is being decoded, before anything is looked
  // up, hence invalid_data and not not_found.
  expect_command_error(notebook.check(json("not a reference")), "invalid_data",
                       "The notebook command or stored record is invalid.");
  // Without a proof, a check has nothing to work on.
  auto bare = notebook.test.run("check_logic_proof", notebook.request({{"contextVersionId", nullptr}}));
  // Only the refusal is asserted, not its code: the request names neither a proof nor a usable
  // context.
  ASSERT_FALSE(bare);
}

// Checks while both computation permits are held: they wait under their
// request id, and a wait ends as an answer that is recorded.
class HeldPermits : public ::testing::Test {
 protected:
  // try_acquire does not wait, so the assertion fails at once if two permits are not free. These
  // tests depend on there being exactly two: with a third, the requests would run and not wait.
  void SetUp() override {
    notebook_.create_argument({"P"}, "P");
    first_ = notebook_.test.service->computation_permits->try_acquire();
    second_ = notebook_.test.service->computation_permits->try_acquire();
    ASSERT_TRUE(first_ && second_);
  }

  // Starts a check on the service's tasks and returns at once, so the test thread can act while
  // the request waits. The coroutine owns its arguments, and the answer arrives through the
  // future.
  std::future<CommandAnswer> start(json args) {
    return boost::asio::co_spawn(notebook_.test.run_time.tasks(),
                                 run_notebook_command(notebook_.test.service, "check_logic_proof", std::move(args)),
                                 boost::asio::use_future);
  }

  // Running computations are keyed by notebook id and request id joined with a colon. A test must
  // wait for the key before it cancels or repeats the request, or it could get there before the
  // request has registered.
  void wait_until_registered(const std::string& request_id) {
    notebook_.test.wait_until_registered(notebook_.id + ":" + request_id);
  }

  LogicNotebook notebook_;
  // Declared after notebook_, so the permits are destroyed before the notebook and its service.
  std::optional<Permit> first_;
  std::optional<Permit> second_;
};

TEST_F(HeldPermits, ACanceledWaitIsRecordedAsACanceledCheck) {
  // A fixed request id, so that the duplicate and the cancel below can name this very request.
  const json args = notebook_.request({{"proofRef", notebook_.proof_ref()}, {"requestId", "held"}});
  auto waiting = start(args);
  wait_until_registered("held");
  // The same request id under a second command is refused while the first is alive, and the first
  // keeps waiting undisturbed.
  expect_command_error(notebook_.test.run("check_logic_proof", notebook_.request({{"proofRef", notebook_.proof_ref()},
                                                                                  {"requestId", "held"}})),
                       "request_in_progress", "This computation is already running.");
  ASSERT_TRUE(notebook_.test.run("cancel_math_operation", {{"notebookId", notebook_.id}, {"requestId", "held"}}));
  // One second is shorter than the two-second deadline, so it is the cancel that should end the
  // wait; the outcome word below tells the two endings apart.
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  auto canceled = waiting.get();
  ASSERT_TRUE(canceled) << canceled.error().message;
  EXPECT_EQ((*canceled)["outcome"], "canceled");
  EXPECT_EQ((*canceled)["diagnostic"]["message"], "The computation was canceled.");
  // The envelope of a wait has no proofRef of its own; it is filled in from the request's echo
  // before the answer is recorded.
  EXPECT_EQ((*canceled)["proofRef"], notebook_.proof_ref());
  // A check row is written although the kernel never ran.
  EXPECT_EQ(notebook_.count("SELECT count(*) FROM logic_checks WHERE notebook_id=?1"), 1);
}

TEST_F(HeldPermits, PermitsHeldPastTwoSecondsEndTheWait) {
  const auto started = steady_clock::now();
  auto waited = notebook_.check();
  ASSERT_TRUE(waited) << waited.error().message;
  // Only a lower bound: the wait may not give up early, while a busy machine may make it longer.
  EXPECT_GE(steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_EQ((*waited)["outcome"], "limitExceeded");
  EXPECT_EQ((*waited)["diagnostic"]["message"], "The computation deadline was reached while waiting.");
  // The key is free again once the request ends.
  auto table = notebook_.test.service->computations.lock();
  ASSERT_TRUE(table);
  EXPECT_TRUE((*table)->empty());
}

// Tests both sides of the limit: a reply of exactly kLogicReplyMaxBytes passes unchanged, and one
// byte more is replaced.
TEST(LogicReplyAllowance, TheLargestReplyKeptAndTheNextReplaced) {
  const json echo = {{"contextVersionId", "ctx"}, {"proofRef", nullptr}, {"dependencyVersions", {{"goal", nullptr}}}};
  json reply = {{"outcome", "evaluated"}, {"diagnostic", nullptr}, {"result", {{"pad", ""}}}};
  reply.update(echo);
  // The length of everything but the padding, measured after the echo's keys are in. Each 'x' is
  // written as one byte without escaping, so a padding of the limit minus this length gives a text
  // of exactly 245760 bytes.
  const std::size_t fixed = reply.dump().size();
  reply["result"]["pad"] = std::string(kLogicReplyMaxBytes - fixed, 'x');
  ASSERT_EQ(reply.dump().size(), kLogicReplyMaxBytes);
  // No echo is needed, since the reply already carries the context, proof and dependency keys.
  auto kept = logic_reply_within_allowance(reply, std::nullopt);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, reply);

  // One more 'x' makes 245761 bytes, the smallest reply that is too long.
  reply["result"]["pad"] = std::string(kLogicReplyMaxBytes - fixed + 1, 'x');
  auto replaced = logic_reply_within_allowance(reply, std::nullopt);
  ASSERT_TRUE(replaced);
  EXPECT_EQ((*replaced)["outcome"], "limitExceeded");
  EXPECT_EQ((*replaced)["diagnostic"]["code"], "result_limit");
  EXPECT_EQ((*replaced)["diagnostic"]["message"], "The result exceeds the 256 KiB record allowance.");
  // With no echo passed, these keys can only come from the reply that was replaced: the payload is
  // dropped but its context and dependencies survive.
  EXPECT_EQ((*replaced)["contextVersionId"], "ctx");
  EXPECT_EQ((*replaced)["dependencyVersions"], echo["dependencyVersions"]);

  // A wait's envelope takes the echo's keys.
  auto echoed = logic_reply_within_allowance(logic_outcome_reply("canceled", "The computation was canceled."), echo);
  ASSERT_TRUE(echoed);
  // The envelope holds only the outcome, result and diagnostic, so this value must have come from
  // the echo.
  EXPECT_EQ((*echoed)["contextVersionId"], "ctx");
}

}  // namespace
}  // namespace kelvra::app::logic_computation_test
