/*
 * Tests the answer cache and its keys directly, then the same computation through a running
 * service. The cache fixture counts how often the body runs, which tells a hit from a miss. The
 * service fixtures send named commands to a test notebook, so loading, permits, request ids and
 * storage take part as well. One fixture holds the permits to observe waiting and refusal; another
 * stores a construction first and keeps the reference to that version, which later edits turn into
 * an outdated one.
 */
#include "app/service/geometry_computation.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "app/commands/command_runner.h"
#include "app/service/geometry_commands.h"
#include "app/testing/geometry_notebook.h"

namespace kelvra::app::geometry_computation_test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using testing::circle_and_line_proposal;
using testing::expect_command_error;
using testing::GeometryNotebook;

// The cache on its own, with a body that counts its runs.
class AnswerCache : public ::testing::Test {
 protected:
  // Each call starts a new budget, so work charged by one call cannot make the next one fail.
  // `runs_` grows only when the cache calls the body, that is on a miss.
  Result<json> ask(const std::string& key, Result<json> answer) {
    core::ComputationBudget budget = core::start_computation_budget();
    return geometry_operation_cache(cache_, key, budget, [&] {
      ++runs_;
      return answer;
    });
  }
  // Dereferences the lock without a check, so it may be called only while the cache can be locked.
  std::size_t kept() { return (*cache_.lock())->size(); }

  // GoogleTest builds a new fixture for each test, so every test begins with an empty cache and a
  // zero count.
  ComputationResultCache cache_;
  int runs_ = 0;
};

TEST_F(AnswerCache, ARepeatIsAnsweredWithoutRunningAgain) {
  ASSERT_EQ(ask("k", json{{"value", 1}}), (json{{"value", 1}}));
  // The kept answer, not the one the body would give now.
  ASSERT_EQ(ask("k", json{{"value", 2}}), (json{{"value", 1}}));
  // Two asks, one run: the second was a hit.
  EXPECT_EQ(runs_, 1);
  ASSERT_TRUE(ask("other", json{{"value", 3}}));
  EXPECT_EQ(runs_, 2);
}

// Covers the two cases in which an answer is returned but not stored, and the exact length at
// which keys stop being kept.
TEST_F(AnswerCache, FailuresAndLongKeysAreNotKept) {
  const Result<json> refused = std::unexpected(new_app_error("plot_limit", "Show at most four function curves."));
  ASSERT_FALSE(ask("k", refused));
  ASSERT_TRUE(ask("k", json(1)));
  // The refusal left nothing under "k", so the second ask ran the body too.
  EXPECT_EQ(runs_, 2);

  // The limit is inclusive: a key of exactly this length is kept, and one byte more is not.
  const std::string longest(kGeometryCacheKeyMaxBytes, 'k');
  const std::string longer(kGeometryCacheKeyMaxBytes + 1, 'k');
  ASSERT_TRUE(ask(longest, json(2)));
  ASSERT_TRUE(ask(longest, json(2)));
  ASSERT_TRUE(ask(longer, json(3)));
  ASSERT_TRUE(ask(longer, json(3)));
  // Two runs from "k", one for `longest`, whose repeat is a hit, and two for `longer`, whose
  // repeat misses: 2 + 1 + 2 = 5.
  EXPECT_EQ(runs_, 5);
  // The two entries are "k" and `longest`.
  EXPECT_EQ(kept(), 2u);
}

TEST_F(AnswerCache, TheThirtyThirdAnswerEvictsOne) {
  // Keys k0 to k31 fill the cache exactly to its limit, so nothing has been evicted yet.
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(ask("k" + std::to_string(i), json(i)));
  EXPECT_EQ(kept(), kComputationResultCacheLimit);
  ASSERT_TRUE(ask("k32", json(32)));
  // One entry went and one came, so the size stays at the limit.
  EXPECT_EQ(kept(), kComputationResultCacheLimit);
  // The newest is kept; exactly one of the others went.
  ASSERT_TRUE(ask("k32", json(-1)));
  // 32 fills and the first ask for k32 make 33 runs. The ask with -1 added none, so it was
  // answered from the cache.
  EXPECT_EQ(runs_, 33);
  int evicted = 0;
  for (int i = 0; i < 32; ++i) {
    // Looks into the map itself: asking for a missing key would run the body, store its answer and
    // evict another entry, which would spoil the count.
    if (!(*cache_.lock())->contains("k" + std::to_string(i))) ++evicted;
  }
  // Which entry goes is left open; the test fixes only that a single one does.
  EXPECT_EQ(evicted, 1);
}

TEST_F(AnswerCache, TheLookupIsChargedToTheBudgetFirst) {
  core::ComputationBudget budget = core::start_computation_budget();
  // With the flag set before the call, the first charge already refuses, so neither the lookup nor
  // the body is reached.
  budget.cancel_flag->store(true);
  const Result<json> answer = geometry_operation_cache(cache_, "k", budget, [&]() -> Result<json> {
    ++runs_;
    return json(1);
  });
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().code, "canceled");
  EXPECT_EQ(runs_, 0);

  // A cache that cannot be used is passed by.
  cache_.mark_broken();
  EXPECT_EQ(ask("k", json(1)), json(1));
  EXPECT_EQ(ask("k", json(1)), json(1));
  // The same key ran twice, starting from zero, so the first answer was not stored and the second
  // ask could not find it.
  EXPECT_EQ(runs_, 2);
}

// The two requests differ in their id and in the order of their members, and neither may change
// the key.
TEST(GeometryCacheKey, TheRequestIdIsNotPartOfTheKey) {
  const json inputs = {{"documentId", "d"}};
  const json first = {{"operation", "plot"}, {"requestId", "r1"}, {"notebookId", "nb"}};
  const json second = {{"notebookId", "nb"}, {"operation", "plot"}, {"requestId", "r2"}};
  EXPECT_EQ(geometry_cache_key(inputs, read_geometry_item_request(first)), geometry_cache_key(inputs, read_geometry_item_request(second)));
  // Fixes the whole text: members sorted, no spaces and no `requestId`. Raising
  // kGeometryAnswerProfileVersion changes the last number, so this expectation has to change with
  // it.
  EXPECT_EQ(geometry_cache_key(inputs, read_geometry_item_request(first)),
            R"({"inputs":{"documentId":"d"},"parameters":{"notebookId":"nb","operation":"plot"},"profileVersion":1})");
  // Other captured inputs under the same request, and below it another request on the same inputs,
  // must each give a different key.
  EXPECT_NE(geometry_cache_key(inputs, read_geometry_item_request(first)), geometry_cache_key({{"documentId", "e"}}, read_geometry_item_request(first)));
  EXPECT_NE(geometry_cache_key(inputs, read_geometry_item_request(first)), geometry_cache_key(inputs, read_geometry_item_request({{"operation", "table"}})));
}

// Previews through the service while every permit is held: they wait under
// their request id, which runs once at a time and may be canceled.
class HeldPreview : public ::testing::Test {
 protected:
  // Takes both permits and holds them in the fixture, so a command that needs one cannot get it
  // during the test body. If either is missing, the fatal assertion keeps the body from running.
  void SetUp() override {
    first_ = notebook_.test.service->computation_permits->try_acquire();
    second_ = notebook_.test.service->computation_permits->try_acquire();
    ASSERT_TRUE(first_ && second_);
  }

  json preview(const std::string& request_id) {
    return {{"notebookId", notebook_.id}, {"requestId", request_id}, {"baseDocumentId", nullptr}, {"generation", 3}};
  }

  // Returns at once with a future while the command runs on the service's own tasks, so the test
  // can send further commands in the meantime.
  std::future<CommandAnswer> start(json args) {
    return boost::asio::co_spawn(notebook_.test.run_time.tasks(),
                                 run_notebook_command(notebook_.test.service, "preview_geometry_inputs", args),
                                 boost::asio::use_future);
  }

  // The command started above registers on another thread. Without this wait a second request
  // could register first, and the wrong one of the two would be refused. The entry is named by
  // notebook and request id together, as in "<notebook>:drag-1".
  void wait_until_registered(const std::string& request_id) {
    notebook_.test.wait_until_registered(notebook_.id + ":" + request_id);
  }

  // Members are destroyed in reverse order, so the permits declared below are given back while the
  // notebook's service still exists.
  GeometryNotebook notebook_;
  std::optional<Permit> first_;
  std::optional<Permit> second_;
};

TEST_F(HeldPreview, TheSameRequestIdTwiceIsRefusedAndACancelEndsTheWait) {
  auto waiting = start(preview("drag-1"));
  wait_until_registered("drag-1");
  expect_command_error(notebook_.test.run("preview_geometry_inputs", preview("drag-1")), "request_in_progress",
                       "This request is already running.");
  // The cancel names the waiting preview by the same pair of notebook and request id under which
  // it was registered.
  auto canceled = notebook_.test.run("cancel_math_operation", {{"notebookId", notebook_.id}, {"requestId", "drag-1"}});
  ASSERT_TRUE(canceled);
  EXPECT_EQ((*canceled)["canceled"], true);
  // The wait has a limit because get() alone would block for as long as the preview went on
  // waiting for a permit.
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  expect_command_error(waiting.get(), "canceled", "The calculation was canceled.");
}

TEST_F(HeldPreview, AReadDoesNotWaitForAPermit) {
  const auto started = steady_clock::now();
  // The null reference is not what is refused here: with both permits held, the busy answer comes
  // first.
  expect_command_error(
      notebook_.test.run("read_geometry_construction", {{"notebookId", notebook_.id}, {"constructionRef", nullptr}}),
      "computation_busy", "Mathematical review is busy. Your input remains available.");
  // The bound tells an immediate refusal from a wait for a permit, which would not end while the
  // fixture holds both.
  EXPECT_LT(steady_clock::now() - started, milliseconds(500));
}

// A notebook holding the stored construction A, B, c, l, P.
class StoredConstruction : public ::testing::Test {
 protected:
  // Stores the construction through the same command a client uses. `construction_` stays at this
  // version when a test edits the construction later, and the tests for outdated references depend
  // on that.
  void SetUp() override {
    auto accepted = notebook_.test.run("accept_geometry_construction", notebook_.edit(circle_and_line_proposal()));
    ASSERT_TRUE(accepted) << accepted.error().message;
    construction_ = notebook_.construction_ref();
    ASSERT_TRUE(construction_.is_object());
  }

  // The document id is read at each call, while the construction reference is the one saved in
  // SetUp. After an edit the request therefore names the current document but an older
  // construction. `generation` may be any JSON value.
  json preview(json values, json generation = 1) {
    return {
        {"notebookId", notebook_.id},       {"requestId", "drag"},         {"baseDocumentId", notebook_.document_id()},
        {"constructionRef", construction_}, {"values", std::move(values)}, {"generation", std::move(generation)}};
  }

  // The report of the object `id` in an evaluation or a rendering.
  static json report_of(const json& reports, std::string_view id) {
    for (const json& report : reports) {
      if (report.value("id", "") == id) return report;
    }
    // A missing id gives null, so a caller's is_object() check fails before any member is read.
    return nullptr;
  }

  GeometryNotebook notebook_;
  json construction_;
};

TEST_F(StoredConstruction, APreviewMovesAPointWithoutStoringAndEchoesItsGeneration) {
  // Taken before the preview, so the comparison at the end shows that nothing was written.
  const std::int64_t revision = notebook_.revision();
  auto previewed = notebook_.test.run("preview_geometry_inputs", preview({{"@object:B:y", "0"}}, "g-7"));
  ASSERT_TRUE(previewed) << previewed.error().message;
  // The generation was sent as text and comes back as text, not turned into a number.
  EXPECT_EQ((*previewed)["generation"], "g-7");
  EXPECT_EQ((*previewed)["preview"], true);
  EXPECT_EQ((*previewed)["constructionRef"], construction_);
  const json moved = report_of((*previewed)["rendering"], "P");
  ASSERT_TRUE(moved.is_object()) << (*previewed)["rendering"].dump();
  // B moved to (1, 0): the line is the x-axis and P is (2, 0).
  EXPECT_EQ(moved["value"]["point"], (json{{"x", 2.0}, {"y", 0.0}}));
  EXPECT_EQ(notebook_.revision(), revision);
  EXPECT_EQ(notebook_.construction_ref(), construction_);

  // A preview sent in a payload is read the same way.
  json wrapped = {{"notebookId", notebook_.id}, {"requestId", "drag-2"}, {"payload", preview({{"@object:B:y", "0"}})}};
  auto from_payload = notebook_.test.run("preview_geometry_inputs", wrapped);
  ASSERT_TRUE(from_payload) << from_payload.error().message;
  // Only the rendering is compared: the wrapped preview carries the default generation 1, where
  // the first one sent "g-7".
  EXPECT_EQ((*from_payload)["rendering"], (*previewed)["rendering"]);
}

TEST_F(StoredConstruction, APreviewOfAnotherDocumentOrConstructionIsStale) {
  // An unknown base document is refused as such, although the construction reference is still
  // current.
  json moved_on = preview({{"@object:B:y", "0"}});
  moved_on["baseDocumentId"] = "an-older-document";
  expect_command_error(notebook_.test.run("preview_geometry_inputs", moved_on), "stale_document",
                       "The document changed during this gesture.");
  // Storing a new x for B makes a new version of the construction, so the saved reference falls
  // behind. The preview after it carries the current document id, passes the document check and is
  // refused for its construction.
  auto stored = notebook_.test.run(
      "set_geometry_inputs",
      notebook_.edit({{"constructionRef", construction_}, {"values", {{"@object:B:x", "2"}}}}, false));
  ASSERT_TRUE(stored) << stored.error().message;
  expect_command_error(notebook_.test.run("preview_geometry_inputs", preview({{"@object:B:y", "0"}})),
                       "stale_construction", "Preview the current construction.");
}

TEST_F(StoredConstruction, AnOperationIsAnsweredOnceAndThenFromTheCache) {
  const json measure = {{"notebookId", notebook_.id},
                        {"requestId", "m-1"},
                        {"profile", "functions-geometry"},
                        {"constructionRef", construction_},
                        {"operation", "measure"},
                        {"objectId", "P"},
                        {"selector", "x"}};
  auto measured = notebook_.test.run("run_math_operation", measure);
  ASSERT_TRUE(measured) << measured.error().message;
  // P is (√2, √2), at distance √(2 + 2) = 2 from the origin, the same distance as the (2, 0) of
  // the preview test.
  EXPECT_EQ((*measured)["result"]["latex"], "\\sqrt{2}");
  EXPECT_EQ((*measured)["resultKind"], "exact");
  ComputationResultCache& cache = *notebook_.test.service->result_cache;
  ASSERT_EQ((*cache.lock())->size(), 1u);
  // Marked where it is kept: a repeat under another request id is answered
  // from there.
  (*cache.lock())->begin()->second["kept"] = true;
  // The id is not in the key, so this request finds the marked entry. A newly computed answer
  // would have no "kept" member.
  json again = measure;
  again["requestId"] = "m-2";
  auto repeated = notebook_.test.run("run_math_operation", again);
  ASSERT_TRUE(repeated) << repeated.error().message;
  EXPECT_EQ((*repeated)["kept"], true);
  EXPECT_EQ((*repeated)["result"], (*measured)["result"]);

  // Named by its construction alone, the request arrives here too, as
  // other parameters.
  json unprofiled = measure;
  // Without the profile the parameters differ and so does the key. The request misses, computes
  // the same result and adds a second entry.
  unprofiled.erase("profile");
  auto by_reference = notebook_.test.run("run_math_operation", unprofiled);
  ASSERT_TRUE(by_reference) << by_reference.error().message;
  // The mark was set on the first entry only, so its absence shows that this answer was computed.
  EXPECT_FALSE(by_reference->contains("kept"));
  EXPECT_EQ((*by_reference)["result"], (*measured)["result"]);
  EXPECT_EQ((*cache.lock())->size(), 2u);

  // A refusal is not kept.
  json unknown = measure;
  unknown["operation"] = "area";
  expect_command_error(notebook_.test.run("run_math_operation", unknown), "invalid_request",
                       "Choose a construction operation.");
  // Still the two entries from before: the refused operation added none.
  EXPECT_EQ((*cache.lock())->size(), 2u);
}

TEST_F(StoredConstruction, AConstructionIsReadWithItsExactEvaluation) {
  const json request = {{"notebookId", notebook_.id}, {"constructionRef", construction_}};
  auto read = notebook_.test.run("read_geometry_construction", request);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ((*read)["dependenciesCurrent"], true);
  EXPECT_EQ((*read)["construction"]["id"], construction_["versionId"]);
  // The exact form of √2, a sqrt call on the rational 2/1. A read gives coordinates as such trees,
  // while a preview's rendering gives plain numbers such as 2.0.
  const json root_two = {{"argument", {{"kind", "rational"}, {"value", {{"denominator", "1"}, {"numerator", "2"}}}}},
                         {"function", "sqrt"},
                         {"kind", "elementaryCall"}};
  EXPECT_EQ(report_of((*read)["evaluation"], "P")["value"]["point"], (json{{"x", root_two}, {"y", root_two}}));
  EXPECT_EQ((*read)["curves"], json::array());

  // Once the construction moved on, its old version is read as not current.
  ASSERT_TRUE(notebook_.test.run(
      "set_geometry_inputs",
      notebook_.edit({{"constructionRef", construction_}, {"values", {{"@object:B:y", "0"}}}}, false)));
  // The same request as before the edit: the old version can still be read, and only its currency
  // has changed.
  auto old = notebook_.test.run("read_geometry_construction", request);
  ASSERT_TRUE(old) << old.error().message;
  EXPECT_EQ((*old)["dependenciesCurrent"], false);
}

TEST_F(StoredConstruction, ABranchIsStoredAsANewConstructionOfTheDocument) {
  const std::int64_t revision = notebook_.revision();
  auto branched = notebook_.test.run(
      "branch_geometry_construction",
      notebook_.edit({{"constructionRef", construction_}, {"title", "Circle and line · branch"}}, false));
  ASSERT_TRUE(branched) << branched.error().message;
  // The branch counts as a single edit of the notebook.
  EXPECT_EQ(notebook_.revision(), revision + 1);
  const json listed = notebook_.document()["constructions"];
  // The original stays listed beside its branch.
  ASSERT_EQ(listed.size(), 2u) << listed.dump();
  // Only the branch records where it came from, so one row has `branchOf` and the original has
  // none.
  EXPECT_EQ(notebook_.count("SELECT COUNT(*) FROM geometry_constructions WHERE notebook_id=?1 AND "
                            "json_extract(data, '$.branchOf') IS NOT NULL"),
            1);
  // A version the document moved past is not branched.
  ASSERT_TRUE(notebook_.test.run(
      "set_geometry_inputs",
      notebook_.edit({{"constructionRef", construction_}, {"values", {{"@object:B:y", "0"}}}}, false)));
  // After the edit above, the saved reference names a version that is no longer current, so
  // branching it is refused.
  expect_command_error(
      notebook_.test.run("branch_geometry_construction",
                         notebook_.edit({{"constructionRef", construction_}, {"title", "Again"}}, false)),
      "invalid_request", "Branch the current construction.");
}

// A function item: read as the functions workspace reads it, and operated on
// through the same computation.
TEST(FunctionItemService, AFunctionItemIsReadAndTabulated) {
  GeometryNotebook notebook;
  auto accepted =
      notebook.test.run("accept_function_specification", notebook.edit(testing::x_squared_minus_one_proposal()));
  ASSERT_TRUE(accepted) << accepted.error().message;
  const json listed = notebook.document()["items"][0];
  // Accepts both forms of a listed item, a pair of item id and version id or an object with those
  // members, and gives the object form that the requests below need.
  const json item = listed.is_array() ? json{{"itemId", listed[0]}, {"versionId", listed[1]}} : listed;

  auto read = notebook.test.run(
      "read_math_item", {{"notebookId", notebook.id}, {"versionId", item["versionId"]}, {"itemId", item["itemId"]}});
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ((*read)["capability"], (json{{"status", "ready"}}));
  EXPECT_EQ((*read)["dependenciesCurrent"], true);
  EXPECT_EQ((*read)["specification"]["name"], "f");
  // The version is recorded, but "g" is not the item it belongs to, so the mismatch is refused
  // instead of either id being ignored.
  expect_command_error(
      notebook.test.run("read_math_item",
                        {{"notebookId", notebook.id}, {"versionId", item["versionId"]}, {"itemId", "g"}}),
      "invalid_request", "The item identity differs from its version.");
  // read_geometry_construction reads it the same way by its version.
  auto by_version =
      notebook.test.run("read_geometry_construction", {{"notebookId", notebook.id}, {"versionId", item["versionId"]}});
  ASSERT_TRUE(by_version) << by_version.error().message;
  EXPECT_EQ((*by_version)["specification"], (*read)["specification"]);

  json table = {
      {"notebookId", notebook.id}, {"requestId", "t-1"},     {"profile", "functions-geometry"}, {"item", item},
      {"operation", "table"},      {"rows", {"0", "1", "2"}}};
  auto rows = notebook.test.run("run_math_operation", table);
  ASSERT_TRUE(rows) << rows.error().message;
  // One result row for each requested value.
  ASSERT_EQ((*rows)["result"]["rows"].size(), 3u);
  table["rows"] = json::array();
  // Values 0 to 32 make 33 rows, one more than allowed.
  for (int i = 0; i < 33; ++i) table["rows"].push_back(std::to_string(i));
  expect_command_error(notebook.test.run("run_math_operation", table), "invalid_request", "Use at most 32 table rows.");
  // The single entry is the table of three rows. The reads before it and the refused table stored
  // nothing.
  EXPECT_EQ((*notebook.test.service->result_cache->lock())->size(), 1u);
}

TEST(FunctionItemService, AReadNeedsARecordedVersion) {
  MathDocumentState state;
  // The state is empty, so an unknown version and a missing one must end in the same refusal.
  for (const json& arguments : {json{{"versionId", "f@1"}}, json::object()}) {
    SCOPED_TRACE(arguments.dump());
    auto read = read_function_item(state, read_function_item_read_request(arguments));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, "invalid_request");
    EXPECT_EQ(read.error().message, "Choose a recorded function version.");
  }
}

}  // namespace
}  // namespace kelvra::app::geometry_computation_test
