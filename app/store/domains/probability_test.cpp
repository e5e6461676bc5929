/*
 * Tests the stored trial runs and the loading of probability contexts, each test on a notebook of
 * its own. The first namespace takes runs through start, finish, read and list, and compares
 * stored text, row counts and error messages, with sizes tried at the bound and one byte above it.
 * The second checks which items, contexts, runs and guide cases a payload or question brings into
 * a MathDocumentState. Larger tests are tables of named cases, where a case states either its
 * refusal or what it must load.
 */
#include "app/store/domains/probability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/identity/counting.h"
#include "app/identity/probability.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"
#include "app/store/domains/counting.h"
#include "app/store/record_readers.h"
#include "app/testing/investigation_store_book.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/view_test_records.h"
#include "core/json/format.h"
#include "core/json/parse.h"
#include "core/probability/testing/trial_requests.h"

namespace kelvra::app::probability_run_store_test {
namespace {

using nlohmann::json;
using testing::insert_test_row;

// A notebook with a probability item "die" (version "die-v", context
// "die-ctx") and a counting item "deal".
struct TrialBook {
  // No context records are stored, only their ids in the item versions. That is enough here,
  // because a start compares `contextId` with the recorded id and does not read the context
  // itself.
  TrialBook() {
    item("die", kProbabilityFamilyId, "die-ctx");
    item("deal", "counting-investigation-v1", "deal-ctx");
  }

  StoreConnection& db() { return fixture.connection(); }

  // Writes the version row directly, with an id made from the item's: "die" gives "die-v". The
  // payloads below spell these ids out, so the suffix must stay as it is.
  void item(const std::string& id, std::string_view family, std::string context) {
    Item version;
    version.id = id + "-v";
    version.notebook_id = fixture.notebook_id;
    version.item_id = id;
    version.authored_text = id;
    version.scope_id = "scope";
    version.meaning = testing::family_meaning(family, 1);
    version.context_version_id = std::move(context);
    version.created_at = "2024-01-01T00:00:00.000Z";
    insert_test_row(db(), "math_items", version.id, fixture.notebook_id, wire_write_item_json(version).value());
  }

  // By default ten trials from index 0, so a run of this recipe ends at index 10, where the
  // continuations below start.
  static json recipe(std::uint64_t start = 0, std::uint64_t count = 10) {
    json recipe = test_support::trial_request(count, {{"odd", "event"}});
    recipe["startIndex"] = start;
    return recipe;
  }

  // Has no `continueRunId`; the pending record then shows it as null. Each test alters a copy of
  // this valid payload.
  static json payload(std::string request_id, json recipe = TrialBook::recipe()) {
    return json{{"contextId", "die-ctx"},
                {"item", {{"itemId", "die"}, {"versionId", "die-v"}}},
                {"recipe", std::move(recipe)},
                {"requestId", std::move(request_id)}};
  }

  // Starts a run in a transaction of its own, as the applier does.
  Result<std::string> start(const json& payload) {
    auto transaction = store_begin(db());
    // Aborts instead of asserting, because gtest's fatal assertions return without a value and
    // cannot be used in a function that returns a result.
    if (!transaction) std::abort();
    auto started = store_start_probability_run(db(), fixture.notebook_id, read_probability_run_start(payload));
    // Only an accepted start is committed. A refused one leaves its transaction uncommitted, as
    // the row counts in the tests below expect.
    if (started && !store_commit(std::move(*transaction))) std::abort();
    return started;
  }

  // A finished run whose trials ended at `end_index`.
  void finish(const std::string& run_id, std::uint64_t end_index, std::string status = "complete") {
    // Holds just what later steps look at: the end index for continuations, the status and
    // stopping reason for the request row.
    const json run{{"endIndex", end_index}, {"status", std::move(status)}, {"stoppingReason", nullptr}};
    // A fatal failure leaves this helper only, not the test that called it, so the calling test
    // goes on and is still reported as failed.
    ASSERT_TRUE(store_finish_probability_run(db(), fixture.notebook_id, run_id, run));
  }

  // A failed query throws from `value()`, which ends the test as a failure.
  std::string text(const std::string& sql) { return store_query_value<std::string>(db(), sql).value(); }
  std::int64_t count(const std::string& table) {
    return store_query_value<std::int64_t>(db(), "SELECT COUNT(*) FROM " + table).value();
  }

  testing::TestNotebook fixture;
};

TEST(ProbabilityRunStart, RecordsThePendingRunAndItsRequest) {
  TrialBook book;
  ASSERT_EQ(book.start(TrialBook::payload("run-1")).value(), "run-1");
  const std::string recipe = core::print_json_value(TrialBook::recipe());
  // Compared as text, so the alphabetical order of the members and the compact form are part of
  // the check, not only the values.
  EXPECT_EQ(book.text("SELECT data FROM probability_runs WHERE id='run-1'"),
            R"({"contextId":"die-ctx","continueRunId":null,"id":"run-1","itemRef":{"itemId":"die","versionId":"die-v"},)"
            R"("notebookId":")" + book.fixture.notebook_id + R"(","recipe":)" + recipe +
                R"(,"requestId":"run-1","sampler":"finite-probability-sampler-v1","status":"pending","version":1})");
  EXPECT_EQ(book.text("SELECT request_id FROM probability_runs WHERE id='run-1'"), "run-1");
  // The three columns are joined in SQL, so one comparison covers kind, status and metadata.
  EXPECT_EQ(book.text("SELECT kind||' '||status||' '||metadata FROM requests WHERE id='run-1'"),
            R"(probability pending {"runId":"run-1"})");
}

// A recipe padded with a member of its own to exactly `bytes` of text.
json recipe_of_size(std::size_t bytes) {
  json recipe = TrialBook::recipe();
  recipe["note"] = "";
  // Measured with the empty `note` already in place, so its name, quotes and comma are counted.
  // Each "x" then adds exactly one byte: from a base of 300, a size of 32,768 takes 32,468 of
  // them. `bytes` must not be below the base, or the unsigned subtraction wraps.
  const std::size_t base = core::json_value_text_size(recipe);
  recipe["note"] = std::string(bytes - base, 'x');
  EXPECT_EQ(core::json_value_text_size(recipe), bytes);
  return recipe;
}

TEST(ProbabilityRunStart, RefusesBeforeWritingAnything) {
  TrialBook book;
  // A discarded value asks for the member to be removed. Null could not serve as that signal,
  // since it is an ordinary JSON value a payload may hold.
  const auto with = [](json payload, const std::string& key, json value) {
    if (value.is_discarded()) {
      payload.erase(key);
    } else {
      payload[key] = std::move(value);
    }
    return payload;
  };
  // No case below is accepted, so "run-1" is never taken and all of them can share it.
  const json base = TrialBook::payload("run-1");
  json zero_count = TrialBook::recipe();
  // One below the smallest count allowed.
  zero_count["requestedCount"] = 0;
  const json gone = json(json::value_t::discarded);
  struct Case {
    const char* name;
    json payload;
    const char* code;
    const char* message;
  };
  // Each case spoils one part of a valid payload, so the message shows which check refused it. The
  // counting item also gets its own context "deal-ctx", which leaves its family as the only thing
  // wrong. A payload without a recipe is refused for its seed, the first thing missed in it.
  const std::vector<Case> cases = {
      {"no request id", with(base, "requestId", gone), "invalid_request", "Missing requestId."},
      {"request id a number", with(base, "requestId", 7), "invalid_request", "Missing requestId."},
      {"empty request id", with(base, "requestId", ""), "invalid_request", "The record identifier is invalid."},
      {"129 characters", with(base, "requestId", std::string(129, 'a')), "invalid_request",
       "The record identifier is invalid."},
      {"a dot", with(base, "requestId", "a.b"), "invalid_request", "The record identifier is invalid."},
      {"a space", with(base, "requestId", "a b"), "invalid_request", "The record identifier is invalid."},
      {"no item", with(base, "item", gone), "invalid_data", "The notebook command or stored record is invalid."},
      {"item not a reference", with(base, "item", "die-v"), "invalid_data",
       "The notebook command or stored record is invalid."},
      {"unknown version", with(base, "item", {{"itemId", "die"}, {"versionId", "nope"}}), "not_found",
       "This record does not belong to the notebook."},
      {"another item's version", with(base, "item", {{"itemId", "deal"}, {"versionId", "die-v"}}),
       "invalid_request", "Capture the Probability item and its own context."},
      {"a counting item", with(with(base, "item", {{"itemId", "deal"}, {"versionId", "deal-v"}}), "contextId",
                               "deal-ctx"),
       "invalid_request", "Capture the Probability item and its own context."},
      {"another context", with(base, "contextId", "other"), "invalid_request",
       "Capture the Probability item and its own context."},
      {"no context", with(base, "contextId", gone), "invalid_request",
       "Capture the Probability item and its own context."},
      {"no recipe", with(base, "recipe", gone), "invalid_probability", "Use 32 lowercase hexadecimal seed digits."},
      {"no trials", with(base, "recipe", zero_count), "invalid_probability", "Request 1 to 100,000 trials."},
      {"recipe of 32,769 bytes", with(base, "recipe", recipe_of_size(32'769)), "invalid_request",
       "Keep a trial recipe within 32 KiB."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted anew for each case, so a row left behind by one case is reported under that case's
    // name.
    const auto tables = testing::table_row_counts(book.db());
    auto started = book.start(c.payload);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().code, c.code);
    EXPECT_EQ(started.error().message, c.message);
    EXPECT_EQ(testing::table_row_counts(book.db()), tables);
  }
}

// The accepted side of the bounds refused above: 128 characters against 129, and 32,768 bytes
// against 32,769.
TEST(ProbabilityRunStart, TakesTheLongestIdentityAndRecipe) {
  TrialBook book;
  const std::string longest(128, 'Z');
  EXPECT_TRUE(book.start(TrialBook::payload(longest)));
  json payload = TrialBook::payload("run-2", recipe_of_size(32'768));
  EXPECT_TRUE(book.start(payload));
  EXPECT_EQ(book.count("probability_runs"), 2);
}

TEST(ProbabilityRunStart, AReusedRequestIdentityLeavesNothingBehind) {
  TrialBook book;
  ASSERT_TRUE(book.start(TrialBook::payload("run-1")));
  const auto tables = testing::table_row_counts(book.db());
  auto again = book.start(TrialBook::payload("run-1"));
  ASSERT_FALSE(again);
  // The start does not look for a used id itself. The refusal is the failed insert, which is why
  // it arrives as a general storage error and not as an invalid request.
  EXPECT_EQ(again.error().code, "storage_error");
  EXPECT_EQ(again.error().message, "The notebook storage operation could not be completed.");
  EXPECT_EQ(testing::table_row_counts(book.db()), tables);
}

TEST(ProbabilityRunStart, AContinuationMatchesTheRunItCarriesOn) {
  TrialBook book;
  // Two finished runs are prepared, one without a condition and one with it, both ending at 10, so
  // that `given` can be compared in both directions.
  json given_recipe = TrialBook::recipe();
  given_recipe["given"] = {{"kind", "whole"}};
  ASSERT_TRUE(book.start(TrialBook::payload("done")));
  book.finish("done", 10);
  ASSERT_TRUE(book.start(TrialBook::payload("done-given", given_recipe)));
  book.finish("done-given", 10);
  // Left unfinished on purpose: it has no `result`, and so no end index to continue from.
  ASSERT_TRUE(book.start(TrialBook::payload("pending")));

  int next = 0;
  // Accepted cases really insert a run, so each payload takes a request id of its own: "next-1",
  // "next-2" and so on.
  const auto continuing = [&next](const char* earlier, json recipe) {
    json payload = TrialBook::payload("next-" + std::to_string(++next), std::move(recipe));
    payload["continueRunId"] = earlier;
    return payload;
  };
  json other_seed = TrialBook::recipe(10);
  other_seed["seed"] = "ffffffffffffffffffffffffffffffff";
  json other_measurements = TrialBook::recipe(10);
  other_measurements["measurements"] = json::array({{{"id", "high"}, {"kind", "event"}}});
  // Null here and missing in the earlier recipe must count as equal.
  json null_given = TrialBook::recipe(10);
  null_given["given"] = nullptr;
  json other_given = given_recipe;
  other_given["startIndex"] = 10;
  other_given["given"] = {{"kind", "empty"}};
  json same_given = given_recipe;
  same_given["startIndex"] = 10;
  json other_item = continuing("done", TrialBook::recipe(10));
  // The trailing space makes another item id while the version id stays right. The start's own
  // item check refuses this, and the changed context below, before the earlier run is read, hence
  // the other message.
  other_item["item"]["itemId"] = "die ";
  json other_context = continuing("done", TrialBook::recipe(10));
  other_context["contextId"] = "elsewhere";

  const char* const kMismatch = "Continue the previous captured model, measurements, seed and end index.";
  const char* const kCapture = "Capture the Probability item and its own context.";
  struct Case {
    const char* name;
    json payload;
    const char* message;  // none: accepted
  };
  // The earlier runs end at 10, so 10 is accepted while 0 and 11 are not. The pending run is
  // continued from 0, which shows that its missing end index is not taken for zero. An unknown run
  // keeps the not-found message of the read.
  const std::vector<Case> cases = {
      {"from the end", continuing("done", TrialBook::recipe(10)), nullptr},
      {"given null matches none", continuing("done", null_given), nullptr},
      {"the same given", continuing("done-given", same_given), nullptr},
      {"from the start again", continuing("done", TrialBook::recipe(0)), kMismatch},
      {"past the end", continuing("done", TrialBook::recipe(11)), kMismatch},
      {"another seed", continuing("done", other_seed), kMismatch},
      {"other measurements", continuing("done", other_measurements), kMismatch},
      {"given where there was none", continuing("done", same_given), kMismatch},
      {"another given", continuing("done-given", other_given), kMismatch},
      {"another context", other_context, kCapture},
      {"another item", other_item, kCapture},
      {"a run still pending", continuing("pending", TrialBook::recipe(0)), kMismatch},
      {"an unknown run", continuing("nowhere", TrialBook::recipe(10)), "This record does not belong to the notebook."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto started = book.start(c.payload);
    if (c.message == nullptr) {
      // The message on the right is evaluated only when the expectation fails, so `error()` is not
      // asked of an accepted start.
      EXPECT_TRUE(started) << started.error().message;
      continue;
    }
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().message, c.message);
  }

  // A continuation named by anything but a text starts afresh and keeps
  // what it was given.
  json numbered = TrialBook::payload("numbered");
  // Stored as the number it was sent as; the comparison with "42" reads it back as text through
  // SQL.
  numbered["continueRunId"] = 42;
  ASSERT_TRUE(book.start(numbered));
  EXPECT_EQ(book.text("SELECT json_extract(data,'$.continueRunId') FROM probability_runs WHERE id='numbered'"),
            "42");
}

TEST(ProbabilityRunStart, AnOpeningInterruptsEveryPendingRun) {
  {
    TrialBook book;
    ASSERT_TRUE(book.start(TrialBook::payload("a")));
    ASSERT_TRUE(book.start(TrialBook::payload("b")));
    ASSERT_TRUE(book.start(TrialBook::payload("c")));
    // The finished run lies between two pending ones, so the interruption has to go by each run's
    // status and not by its place.
    book.finish("b", 10);
    const std::string before = book.text("SELECT data FROM probability_runs WHERE id='b'");
    ASSERT_TRUE(store_interrupt_pending_probability_runs(book.db()));
    for (const char* id : {"a", "c"}) {
      SCOPED_TRACE(id);
      // Parsed for these two because only some members are compared: the status and reason are
      // new, and the recipe must have survived.
      json run = core::parse_json_value(
                     book.text(std::string("SELECT data FROM probability_runs WHERE id='") + id + "'"))
                     .value();
      EXPECT_EQ(run["status"], "interrupted");
      EXPECT_EQ(run["terminalReason"], "appStopped");
      EXPECT_EQ(run["recipe"], TrialBook::recipe());
      EXPECT_EQ(book.text(std::string("SELECT status FROM requests WHERE id='") + id + "'"), "interrupted");
    }
    // Compared as stored text, so even a rewrite with the same values in another form would be
    // noticed.
    EXPECT_EQ(book.text("SELECT data FROM probability_runs WHERE id='b'"), before);
    EXPECT_EQ(book.text("SELECT status FROM requests WHERE id='b'"), "complete");
  }
}

TEST(ProbabilityRunRead, ReadsOnlyTheNotebooksOwnRuns) {
  TrialBook book;
  ASSERT_TRUE(book.start(TrialBook::payload("run-1")));
  // A real second notebook, so the first case below pairs an existing notebook with an existing
  // run that belongs elsewhere.
  const std::string other = testing::add_test_notebook(book.fixture.store, "Other");
  const json mine{{"notebookId", book.fixture.notebook_id}, {"runId", "run-1"}};
  EXPECT_EQ(store_read_probability_run(book.db(), read_probability_run_read(mine)).value()["status"], "pending");
  struct Case {
    json args;
    const char* code;
    const char* message;
  };
  // A run of another notebook and a run that does not exist get the same answer. The last two
  // cases leave out one required member each.
  const std::vector<Case> cases = {
      {{{"notebookId", other}, {"runId", "run-1"}}, "not_found", "This record does not belong to the notebook."},
      {{{"notebookId", book.fixture.notebook_id}, {"runId", "run-2"}}, "not_found",
       "This record does not belong to the notebook."},
      {{{"notebookId", book.fixture.notebook_id}}, "invalid_request", "Missing runId."},
      {{{"runId", "run-1"}}, "invalid_request", "Missing notebookId."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    auto read = store_read_probability_run(book.db(), read_probability_run_read(c.args));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, c.code);
    EXPECT_EQ(read.error().message, c.message);
  }
  // Reading one run parses its text, so a record cut down to its opening brace is refused as
  // invalid data.
  ASSERT_TRUE(store_execute(book.db(), "UPDATE probability_runs SET data='{' WHERE id='run-1'"));
  auto broken = store_read_probability_run(book.db(), read_probability_run_read(mine));
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().code, "invalid_data");
}

// The ids of a page's runs, newest first, and its next offset as text.
std::string page_of(const Result<json>& page) {
  // An error becomes text just as a page does, so one string comparison serves both. A page with
  // only the run "r1" on it reads "r1 next null".
  if (!page) return page.error().code + ": " + page.error().message;
  // The runs come as their stored texts; the tree is read once parsed back.
  const json parsed = core::parse_prepared_json_texts(*page).value_or(json());
  std::string text;
  for (const json& run : parsed["runs"]) text += run["id"].get<std::string>() + " ";
  return text + "next " + parsed["nextOffset"].dump();
}

TEST(ProbabilityRunList, PagesTwentyRunsNewestFirst) {
  TrialBook book;
  const json args{{"notebookId", book.fixture.notebook_id}};
  // Exactly one full page: with no 21st row there must be no next offset.
  for (int run = 1; run <= 20; ++run) ASSERT_TRUE(book.start(TrialBook::payload("r" + std::to_string(run))));
  std::string twenty;
  for (int run = 20; run >= 1; --run) twenty += "r" + std::to_string(run) + " ";
  EXPECT_EQ(page_of(store_list_probability_runs(book.db(), read_probability_run_read(args))), twenty + "next null");

  // The 21st run pushes "r1" off the first page, and the next offset becomes 20.
  ASSERT_TRUE(book.start(TrialBook::payload("r21")));
  const auto listed = [&](json offset) {
    json paged = args;
    paged["offset"] = std::move(offset);
    return page_of(store_list_probability_runs(book.db(), read_probability_run_read(paged)));
  };
  std::string newest = "r21 ";
  for (int run = 20; run >= 2; --run) newest += "r" + std::to_string(run) + " ";
  EXPECT_EQ(page_of(store_list_probability_runs(book.db(), read_probability_run_read(args))), newest + "next 20");
  // The offset taken from the first page leads to the one run that is left, and the paging ends
  // there.
  EXPECT_EQ(listed(20), "r1 next null");
  // A negative number, a text and a fraction all read as no offset and give the first page, not an
  // error.
  EXPECT_EQ(listed(-3), newest + "next 20");
  EXPECT_EQ(listed("5"), newest + "next 20");
  EXPECT_EQ(listed(2.5), newest + "next 20");
  // The largest signed 64-bit value is still a valid offset that lies past every run; the next
  // line goes one above it and is refused.
  EXPECT_EQ(listed(9'223'372'036'854'775'807ULL), "next null");
  EXPECT_EQ(listed(9'223'372'036'854'775'808ULL), "invalid_request: Choose a valid history page.");

  // The store tells a notebook that does not exist from one without runs.
  EXPECT_EQ(page_of(store_list_probability_runs(book.db(), read_probability_run_read(json{{"notebookId", "nobody"}}))),
            "not_found: This notebook is unavailable.");
  EXPECT_EQ(page_of(store_list_probability_runs(book.db(), read_probability_run_read(json::object()))),
            "invalid_request: Missing notebookId.");

  // Each run is handed on as its stored text, byte for byte; a row that is
  // not a record's outline (empty, or cut short) is refused, not answered.
  auto page = store_list_probability_runs(book.db(), read_probability_run_read(args));
  // Read through the list and through the record reader, the text of the newest run must be the
  // same, byte for byte.
  ASSERT_TRUE(page);
  const auto newest_text = core::prepared_json_text_of((*page)["runs"][0]);
  ASSERT_TRUE(newest_text);
  auto stored = store_read_record_text(book.db(), "probability_runs", book.fixture.notebook_id, "r21");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*newest_text, *stored);
  // One text is empty and one lacks its closing brace. "r21" is the newest run, so it stands on
  // the first page and the whole page is refused because of it.
  for (const char* broken : {"", "{\"id\":\"r21\""}) {
    SCOPED_TRACE(broken);
    ASSERT_TRUE(store_execute_mapped(book.db(), "UPDATE probability_runs SET data=?1 WHERE id='r21'", {broken}));
    EXPECT_EQ(page_of(store_list_probability_runs(book.db(), read_probability_run_read(args))),
              "invalid_data: The notebook command or stored record is invalid.");
  }
}

TEST(ProbabilityRunFinish, FinishesOnceAndTellsTheRequest) {
  TrialBook book;
  ASSERT_TRUE(book.start(TrialBook::payload("run-1")));
  // Carries `completedCount` as well, which must show up in the run's `result` but not in the
  // request's metadata, where only the run id and the stopping reason go.
  const json run{{"completedCount", 10},
                 {"endIndex", 10},
                 {"status", "canceled"},
                 {"stoppingReason", {{"code", "canceled"}, {"message", "The calculation was canceled."}}}};
  auto first = store_finish_probability_run(book.db(), book.fixture.notebook_id, "run-1", run);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ((*first)["status"], "canceled");
  EXPECT_EQ((*first)["result"], run);
  // The answer is the record as written, so a caller need not read the row again.
  EXPECT_EQ(book.text("SELECT data FROM probability_runs WHERE id='run-1'"), core::print_json_value(*first));
  EXPECT_EQ(book.text("SELECT status||' '||metadata FROM requests WHERE id='run-1'"),
            R"(canceled {"runId":"run-1","stoppingReason":{"code":"canceled","message":"The calculation was canceled."}})");

  // A late second finish answers the first and changes nothing.
  const json late{{"endIndex", 3}, {"status", "complete"}};
  // The late record has another status and another end index, so any part of it that was written
  // would show in the comparisons below.
  auto second = store_finish_probability_run(book.db(), book.fixture.notebook_id, "run-1", late);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(book.text("SELECT status FROM requests WHERE id='run-1'"), "canceled");

  // No status at all: null in the run, "interrupted" for its request.
  ASSERT_TRUE(book.start(TrialBook::payload("run-2")));
  // The two rows differ here by design: the run keeps null, and its request says "interrupted".
  auto statusless = store_finish_probability_run(book.db(), book.fixture.notebook_id, "run-2", json{{"endIndex", 0}});
  ASSERT_TRUE(statusless);
  EXPECT_TRUE((*statusless)["status"].is_null());
  EXPECT_EQ(book.text("SELECT status||' '||metadata FROM requests WHERE id='run-2'"),
            R"(interrupted {"runId":"run-2","stoppingReason":null})");

  const std::string other = testing::add_test_notebook(book.fixture.store, "Other");
  // The run id exists, but not in this notebook, so the finish is refused before the run's status
  // matters.
  auto elsewhere = store_finish_probability_run(book.db(), other, "run-1", run);
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.error().code, "not_found");
}

TEST(ProbabilityRunFinish, ARecordOverItsBoundStaysPending) {
  TrialBook book;
  ASSERT_TRUE(book.start(TrialBook::payload("run-1")));
  const std::string pending = book.text("SELECT data FROM probability_runs WHERE id='run-1'");
  // The run padded so that the finished record (the pending one with its
  // status and `result`) takes exactly `bytes`.
  const auto padded_to = [&](std::size_t bytes) {
    // Measured with the empty `text` in place inside the whole finished record, so the padding
    // makes up the exact difference to `bytes`. The status must be "complete" in both spots, as
    // the finish copies it out of the run.
    json run{{"status", "complete"}, {"text", ""}};
    json finished = core::parse_json_value(pending).value();
    finished["status"] = "complete";
    finished["result"] = run;
    run["text"] = std::string(bytes - core::json_value_text_size(finished), 'x');
    return run;
  };
  // Refused first: a finished run is finished for good.
  for (const std::size_t bytes : {kProbabilityRunMaxBytes + 1, kProbabilityRunMaxBytes}) {
    SCOPED_TRACE(bytes);
    const json run = padded_to(bytes);
    auto finished = store_finish_probability_run(book.db(), book.fixture.notebook_id, "run-1", run);
    if (bytes == kProbabilityRunMaxBytes + 1) {
      ASSERT_FALSE(finished);
      EXPECT_EQ(finished.error().code, "invalid_request");
      EXPECT_EQ(finished.error().message, "The terminal trial record exceeds 256 KiB.");
      // Both rows must be untouched by the refusal: the run's text as it was and the request still
      // pending. That is what lets the second round finish the same run.
      EXPECT_EQ(book.text("SELECT data FROM probability_runs WHERE id='run-1'"), pending);
      EXPECT_EQ(book.text("SELECT status FROM requests WHERE id='run-1'"), "pending");
      continue;
    }
    ASSERT_TRUE(finished) << finished.error().message;
    // The record at exactly 262,144 bytes is accepted, so the bound itself is included.
    EXPECT_EQ(core::json_value_text_size(*finished), kProbabilityRunMaxBytes);
  }
}

TEST(ProbabilityRunFinish, TheRoomLeftForATerminalRecordFillsTheBoundExactly) {
  TrialBook book;
  const json payload = TrialBook::payload("run-1");
  ASSERT_TRUE(book.start(payload));
  // Worked out from the payload alone, which gives the same frame as the record the start has just
  // written.
  const std::size_t room = probability_run_result_room(book.fixture.notebook_id, read_probability_run_start(payload));
  // The status must be "workLimit", the one the room is measured with. With "complete", one letter
  // shorter, the finished record would end one byte below the bound.
  json run{{"status", "workLimit"}, {"text", ""}};
  // The run's own braces, names and quotes belong to the room, so they are taken off before
  // padding.
  run["text"] = std::string(room - core::json_value_text_size(run), 'x');
  auto finished = store_finish_probability_run(book.db(), book.fixture.notebook_id, "run-1", run);
  ASSERT_TRUE(finished) << finished.error().message;
  EXPECT_EQ(core::json_value_text_size(*finished), kProbabilityRunMaxBytes);
}

}  // namespace
}  // namespace kelvra::app::probability_run_store_test

namespace kelvra::app::probability_store_test {
namespace {

using nlohmann::json;
using testing::insert_test_item;

// A notebook with a group "g1" of scope "s", probability items whose
// contexts may be bound to it, a counting item "k1" and saved trial runs.
struct ProbabilityBook : testing::InvestigationStoreBook {
  // Without a scope the context is bound to no group, so loading it brings no group and no group
  // member into the state.
  ProbabilityContext probability_context(std::string id, std::optional<ScopeRef> scope = std::nullopt) const {
    ProbabilityContext context;
    context.id = std::move(id);
    context.notebook_id = fixture.notebook_id;
    context.scope_id = "s";
    context.profile = {{"id", kFiniteProbabilityProfileId}, {"version", 1}};
    context.scalar_scope = std::move(scope);
    return context;
  }

  void insert_probability_context(const ProbabilityContext& context) {
    // Goes through the store's own writer, so a context used in these tests has passed its
    // notebook and size checks.
    ASSERT_TRUE(ProbabilityStore::write_contexts(db(), fixture.notebook_id, {context}));
  }

  ItemRef probability_item(const std::string& name, std::optional<std::string> context_id) {
    return item(name, kProbabilityFamilyId, std::move(context_id));
  }

  // A saved run `id` whose record is `data`.
  void run(const std::string& id, const json& data) {
    // Inserted directly, without a start or a request row, so a test can store records no start
    // would write, such as one without an `itemRef`.
    ASSERT_TRUE(store_execute(db(), "INSERT INTO probability_runs VALUES(?1,?2,?1,?3)",
                              {id, fixture.notebook_id, core::print_json_value(data)}));
  }
};

using testing::item_ref_value;

TEST(ProbabilityStore, CollectsEachVersionOnceWithItsGroupAndOnlyListsOtherFamilies) {
  ProbabilityBook book;
  // Both probability items share this context, so it is reached twice over and must still be
  // listed once.
  book.insert_probability_context(book.probability_context("pc", book.group));
  const ItemRef first = book.probability_item("p1", "pc");
  const ItemRef second = book.probability_item("p2", "pc");
  const ItemRef counting = book.item("k1", kCountingFamilyId, "kc");
  const ItemRef plain = insert_test_item(book.db(), book.fixture.notebook_id, "plain");

  MathDocumentState state = book.state();
  // The first item is given twice. The counting item and the plain one belong to other families
  // and are only listed.
  for (const ItemRef& ref : {first, first, second, counting, plain}) {
    ASSERT_TRUE(ProbabilityStore::collect_item_context(book.db(), state, ref));
  }
  EXPECT_EQ(state.items.size(), 5U);  // the four named and the group's member
  ASSERT_EQ(state.probability_contexts.size(), 1U);
  EXPECT_EQ(state.probability_contexts[0], book.probability_context("pc", book.group));
  // The group comes along with the context bound to it, and once only, although both items lead to
  // it.
  ASSERT_EQ(state.scopes.size(), 1U);
  EXPECT_TRUE(state.counting_contexts.empty());

  const ItemRef bare = book.probability_item("bare", std::nullopt);
  auto absent = ProbabilityStore::collect_item_context(book.db(), state, bare);
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error(), new_app_error("invalid_request", "The probability context is absent."));
  // The item is listed before its missing context is noticed, so a state is not put back as it was
  // when a collect is refused.
  EXPECT_TRUE(std::ranges::find(state.items, bare.version_id, &Item::id) != state.items.end());
}

TEST(ProbabilityStore, PayloadReferencesRunsAndTheSourceItem) {
  ProbabilityBook book;
  StoreConnection& db = book.db();
  book.insert_probability_context(book.probability_context("pc"));
  book.insert_probability_context(book.probability_context("pc-2"));
  const ItemRef probability = book.probability_item("p1", "pc");
  const ItemRef model = book.probability_item("p2", "pc-2");
  // Stored so that a counting source can be followed all the way to its context by the counting
  // resolver.
  CountingContext counting_context;
  counting_context.id = "kc";
  counting_context.notebook_id = book.fixture.notebook_id;
  counting_context.scope_id = "s";
  ASSERT_TRUE(CountingStore::write_contexts(db, book.fixture.notebook_id, {counting_context}));
  const ItemRef counting = book.item("k1", kCountingFamilyId, "kc");
  // This run belongs to the item "p2", so naming the run must also load the context "pc-2".
  book.run("run-1", {{"id", "run-1"}, {"itemRef", item_ref_value(model)}});
  // Has no `itemRef`, so there is no item to load the context of, and the payload naming it is
  // refused.
  book.run("run-bare", {{"id", "run-bare"}});

  // A case without a refusal is accepted, and the counts after it default to 0, so a case names
  // only what it loads. An item that is also its own replacement gives one context, while two
  // different model items give two.
  const struct {
    const char* name;
    json payload;
    std::optional<AppError> refusal;
    std::size_t probability_contexts = 0;
    std::size_t counting_contexts = 0;
    std::size_t runs = 0;
  } cases[] = {
      {"nothing named", json::object(), std::nullopt},
      {"null references",
       {{"item", nullptr}, {"replaceItem", nullptr}, {"scopeRef", nullptr}, {"runId", nullptr}, {"guideCase", nullptr}},
       std::nullopt},
      {"a text item", {{"item", "p1"}}, invalid_data_error()},
      {"the item and its replacement", {{"item", item_ref_value(probability)}, {"replaceItem", item_ref_value(probability)}},
       std::nullopt, 1},
      {"a membership's model item", {{"membership", {{"model", {{"item", item_ref_value(model)}}}}}}, std::nullopt, 1},
      {"a claim's and the payload's model items",
       {{"claim", {{"model", {{"item", item_ref_value(model)}}}}}, {"model", {{"item", item_ref_value(probability)}}}},
       std::nullopt, 2},
      {"a model item that is text is skipped", {{"model", {{"item", "p2"}}}}, std::nullopt},
      {"a model item that is no reference", {{"claim", {{"model", {{"item", {{"itemId", 1}}}}}}}},
       invalid_data_error()},
      {"a saved run with its item", {{"runId", "run-1"}}, std::nullopt, 1, 0, 1},
      {"a run id that is a number", {{"runId", 1}}, std::nullopt},
      {"a run of no notebook's", {{"runId", "run-9"}},
       new_app_error("not_found", "This record does not belong to the notebook.")},
      {"a run without its item", {{"runId", "run-bare"}}, invalid_data_error()},
      {"a counting source model", {{"sourceModel", {{"item", item_ref_value(counting)}}}}, std::nullopt, 0, 1},
      {"a probability source value", {{"sourceValue", {{"item", item_ref_value(model)}}}}, std::nullopt, 1},
      {"a null source value disables the model",
       {{"sourceValue", nullptr}, {"sourceModel", {{"item", item_ref_value(counting)}}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each case; contexts collected by an earlier case would otherwise be counted
    // again.
    MathDocumentState fresh = book.state();
    auto resolved = store_resolve_probability_payload_refs(db, fresh, read_review_load_payload(c.payload));
    if (c.refusal) {
      ASSERT_FALSE(resolved);
      EXPECT_EQ(resolved.error(), *c.refusal);
      continue;
    }
    ASSERT_TRUE(resolved) << resolved.error().message;
    EXPECT_EQ(fresh.probability_contexts.size(), c.probability_contexts);
    EXPECT_EQ(fresh.counting_contexts.size(), c.counting_contexts);
    ASSERT_EQ(fresh.probability_runs.size(), c.runs);
    if (c.runs == 1) {
      EXPECT_EQ((*fresh.probability_runs[0])["id"], "run-1");
    }
    // None of these payloads names a guide case to capture, so nothing may be pending.
    EXPECT_FALSE(fresh.pending_derivation);
  }

  // The document's probability items are collected whatever the payload
  // names; a counting item's source is not handed back to probability.
  MathDocumentState listed = book.state();
  // Here the item is put into the state beforehand and the payload is empty, so the one context
  // found comes from the listed items alone.
  listed.items.push_back(store_read_math_item(db, "math_items", book.fixture.notebook_id, probability.version_id).value());
  ASSERT_TRUE(store_resolve_probability_payload_refs(db, listed, read_review_load_payload(json::object())));
  EXPECT_EQ(listed.probability_contexts.size(), 1U);
  MathDocumentState from_counting = book.state();
  // The handover goes one way: probability passes a source on to counting, but the counting
  // resolver leaves a probability source alone.
  ASSERT_TRUE(store_resolve_counting_payload_refs(
      db, from_counting, read_review_load_payload({{"sourceModel", {{"item", item_ref_value(model)}}}})));
  EXPECT_TRUE(from_counting.probability_contexts.empty());
}

// A question reads the item only in the context it was asked in, and of
// runs only the one a selection names by a text `runId`, as stored.
TEST(ProbabilityStore, AQuestionReadsTheItemInItsRecordedContextAndTheRunItsSelectionNames) {
  ProbabilityBook book;
  // Bound to the group, which is why an accepted question below finds two items: the one asked
  // about and the group's member.
  book.insert_probability_context(book.probability_context("pc", book.group));
  book.insert_probability_context(book.probability_context("pc-2"));
  const ItemRef item = book.probability_item("p1", "pc");
  const ItemRef bare = book.probability_item("bare", std::nullopt);
  // The run's own item is another's: the question does not look at it.
  book.run("run-1", {{"id", "run-1"}, {"itemRef", item_ref_value(ItemRef{"else", "else-v"})}});
  const std::string other_notebook = testing::add_test_notebook(book.fixture.store, "Other");
  // This run exists, but in the other notebook, so its refusal comes from the notebook and not
  // from a missing row.
  ASSERT_TRUE(store_execute(book.db(), "INSERT INTO probability_runs VALUES('run-x',?1,'run-x','{\"id\":\"run-x\"}')",
                            {other_notebook}));
  const AppError mismatch =
      new_app_error("invalid_request", "This question does not match the probability's recorded context.");
  const AppError not_ours = new_app_error("not_found", "This record does not belong to the notebook.");

  // Several cases show the order of the checks. An unknown context is a mismatch although its
  // selection names a good run, and an item without a context is refused as absent before any
  // comparison.
  const struct {
    const char* name;
    ItemRef item;
    const char* context_id;
    std::optional<json> selection;
    std::optional<AppError> refusal;
    std::size_t runs = 0;
  } cases[] = {
      {"the whole item", item, "pc", std::nullopt, std::nullopt},
      {"a trial reads its run", item, "pc", json{{"kind", "trial"}, {"runId", "run-1"}}, std::nullopt, 1},
      {"an input reads none", item, "pc", json{{"kind", "input"}, {"inputId", "p"}}, std::nullopt},
      {"an operation reads none", item, "pc", json{{"kind", "operation"}, {"arguments", json::object()}},
       std::nullopt},
      {"a run id that is no text reads none", item, "pc", json{{"kind", "trial"}, {"runId", 7}}, std::nullopt},
      {"another context version", item, "pc-2", std::nullopt, mismatch},
      {"a context that is not recorded at all", item, "nowhere", json{{"kind", "trial"}, {"runId", "run-1"}},
       mismatch},
      {"no context recorded: refused before the comparison", bare, "pc", std::nullopt,
       new_app_error("invalid_request", "The probability context is absent.")},
      {"a version of another item", ItemRef{"p9", item.version_id}, "pc", std::nullopt,
       new_app_error("invalid_request", "The item identity differs from its version.")},
      {"a run of no notebook's", item, "pc", json{{"kind", "trial"}, {"runId", "run-9"}}, not_ours},
      {"a run of another notebook", item, "pc", json{{"kind", "trial"}, {"runId", "run-x"}}, not_ours},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = store_read_probability_question(book.db(), book.fixture.notebook_id, c.item, c.context_id, c.selection);
    if (c.refusal) {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), *c.refusal);
      continue;
    }
    ASSERT_TRUE(read) << read.error().message;
    // The question starts from nothing of the document: the item, the
    // group's member and the context alone.
    EXPECT_FALSE(read->document);
    EXPECT_EQ(read->items.size(), 2U);
    ASSERT_EQ(read->probability_contexts.size(), 1U);
    // The other stored context, "pc-2", must not be brought along.
    EXPECT_EQ(read->probability_contexts[0].id, "pc");
    ASSERT_EQ(read->probability_runs.size(), c.runs);
    if (c.runs == 1) {
      // The run arrives as stored, still naming an item that this notebook does not have.
      EXPECT_EQ((*read->probability_runs[0])["itemRef"]["itemId"], "else");
    }
  }
}

TEST(ProbabilityStore, CapturesACaseOfAProbabilityGuideOnly) {
  ProbabilityBook book;
  // The same cases go into both guides, so the guide's profile is the only difference between
  // them.
  const json cases = json::array({{{"id", "c1"}, {"snapshot", {{"values", {{"p", "1/4"}}}}}}});
  const std::string probability = book.guide(kFiniteProbabilityProfileId, cases);
  const std::string counting = book.guide(kFiniteCountingProfileId, cases);

  // The counting guide is asked for a case it does not have and still gives no error: a guide of
  // another profile is passed over before its cases are searched.
  const struct {
    const char* name;
    json guide_case;
    std::optional<AppError> refusal;
    json captured;  // null when nothing is captured
  } table[] = {
      {"a case with its snapshot",
       {{"guideId", probability}, {"caseId", "c1"}},
       std::nullopt,
       {{"guideCase", {{"caseId", "c1"}, {"guideId", probability}}}, {"snapshot", {{"values", {{"p", "1/4"}}}}}}},
      {"a counting guide, whatever the case", {{"guideId", counting}, {"caseId", "none"}}, std::nullopt, nullptr},
      {"a missing case", {{"guideId", probability}, {"caseId", "c9"}},
       new_app_error("invalid_request", "Choose a captured guide case."), nullptr},
      {"no guide id", {{"caseId", "c1"}}, new_app_error("invalid_request", "Missing guideId."), nullptr},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.name);
    MathDocumentState state = book.state();
    auto resolved = store_resolve_probability_payload_refs(book.db(), state,
                                                           read_review_load_payload({{"guideCase", c.guide_case}}));
    if (c.refusal) {
      ASSERT_FALSE(resolved);
      EXPECT_EQ(resolved.error(), *c.refusal);
      continue;
    }
    ASSERT_TRUE(resolved) << resolved.error().message;
    // A state with nothing captured reads as null here, which is how the table writes it, so one
    // comparison covers both outcomes.
    EXPECT_EQ(state.pending_derivation.value_or(nullptr), c.captured);
  }
}

TEST(ProbabilityStore, ChangesWriteContextsOfTheirOwnNotebookWithinTheBound) {
  ProbabilityBook book;
  StoreConnection& db = book.db();
  const std::string notebook = book.fixture.notebook_id;

  MathDocumentChange change;
  change.probability_contexts = {book.probability_context("pc-1", book.group)};
  // The save writes within its caller's transaction and does not commit, so the test opens and
  // closes one around it.
  ASSERT_TRUE(store_execute(db, "BEGIN"));
  auto saved = store_save_math_change(db, notebook, change);
  ASSERT_TRUE(saved) << saved.error().message;
  ASSERT_TRUE(store_execute(db, "COMMIT"));
  EXPECT_EQ(store_read_typed_record<ProbabilityContext>(db, "probability_contexts", notebook, "pc-1").value(),
            change.probability_contexts[0]);

  ProbabilityContext foreign = book.probability_context("pc-3");
  foreign.notebook_id = "another";
  // The foreign context comes second, so a valid one before it does not let the call pass.
  auto refused = ProbabilityStore::write_contexts(db, notebook, {book.probability_context("pc-2"), foreign});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "The probability context belongs to another notebook.");

  // A record of exactly 256 KiB is stored; one byte more is refused.
  ProbabilityContext large = book.probability_context("pc-large");
  large.profile = "";
  // The record is measured with an empty profile text, and the rest of the 262,144 bytes is filled
  // with "x", one byte each.
  const std::size_t room = 262'144 - record_json_text(large).value().size();
  *large.profile = std::string(room, 'x');
  ASSERT_TRUE(ProbabilityStore::write_contexts(db, notebook, {large}));
  // "pc-above" has eight characters, as "pc-large" has, so the measured room still holds and the
  // record is exactly one byte too large.
  large.id = "pc-above";
  *large.profile = std::string(room + 1, 'x');
  auto too_large = ProbabilityStore::write_contexts(db, notebook, {large});
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error(), new_app_error("invalid_request", "Keep each probability record within 256 KiB."));
}

TEST(ProbabilityStore, FamilyTestAndReviewLoader) {
  ProbabilityBook book;
  StoreConnection& db = book.db();
  book.insert_probability_context(book.probability_context("pc"));
  const ItemRef item = book.probability_item("p1", "pc");
  // Differs from the family id in its capital letter alone, so the test for the family must
  // respect case.
  const ItemRef near_miss = book.item("p2", "Probability-investigation-v1", std::nullopt);
  const json named = {{"notebookId", book.fixture.notebook_id}, {"versionId", item.version_id}};
  EXPECT_EQ(ProbabilityStore::is_item(db, read_item_version_arguments(named)).value(), true);
  EXPECT_EQ(ProbabilityStore::is_item(db, read_item_version_arguments({{"notebookId", book.fixture.notebook_id},
                                                                       {"versionId", near_miss.version_id}}))
                .value(),
            false);
  auto unknown = ProbabilityStore::is_item(
      db, read_item_version_arguments({{"notebookId", book.fixture.notebook_id}, {"versionId", "nowhere"}}));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().code, "not_found");

  auto review = ProbabilityStore::load_item_review(db, read_review_load_request(named));
  ASSERT_TRUE(review) << review.error().message;
  ASSERT_EQ(review->state.probability_contexts.size(), 1U);
  json mismatched = named;
  // A null `itemId` is not the same as none: without the member the review above loads, but with
  // null it is compared with the version's item and refused.
  mismatched["itemId"] = nullptr;
  auto refused = ProbabilityStore::load_item_review(db, read_review_load_request(mismatched));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "The item identity differs from its version.");
}

}  // namespace
}  // namespace kelvra::app::probability_store_test
