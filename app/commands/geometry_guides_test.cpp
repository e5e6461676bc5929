/*
 * Runs guides on functions and constructions from start to applied case, sending real commands to
 * a service on a real store while a local fake server plays the chat provider. A test first
 * accepts mathematics into the notebook, since plans and references are looked up in its current
 * items, then starts a guide and waits for its completion event before reading the stored attempt.
 * The checks cover the anchor and question context, the computed cards, and the refusals, replay
 * and undo of an applied case.
 */
#include "app/commands/geometry_guides.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/store/sql.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/geometry_store_notebook.h"
#include "app/testing/provider_test_settings.h"

namespace kelvra::app::geometry_guides_test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using testing::FakeHttpServer;

constexpr const char* kNotebookChanged =
    "The notebook changed. Keep this earlier case for comparison and review a current proposal.";

// A notebook on a real store with the circle and line (or f(x) = x^2 - 1)
// and the chat fake answering with a guide plan.
class GeometryGuidesTest : public ::testing::Test {
 protected:
  // The providers are replaced here, before a test runs its first command, so each chat request
  // goes to the loopback server. The deadline of 4000 ms bounds how long a missing answer can hold
  // a test up.
  GeometryGuidesTest() {
    ProviderSettings settings = testing::loopback_provider_settings(fake);
    settings.chat_deadline = milliseconds(4000);
    settings.deepseek_key = std::string("sk-geometry-guide-5521");
    notebook.test.service->providers = std::move(settings);
  }

  testing::TestService& test() { return notebook.test; }

  // The item id of the current construction's object with this label.
  std::string object_id(const std::string& label) {
    for (const Item& item : notebook.load().items) {
      // An item whose payload has no label yields null, which equals no text, so it is passed
      // over. If two items shared a label the first would be taken.
      if (item.meaning && (**item.meaning)["payload"].value("label", json()) == label) return item.item_id;
    }
    // `ADD_FAILURE` records the failure and goes on; the fatal `ASSERT_` macros cannot be used in
    // a function that returns a value.
    ADD_FAILURE() << "no object " << label;
    return {};
  }
  // Pairs the item's lasting id with the id of its present version, so a reference taken before an
  // edit may differ from one taken after it. An unknown label gives null without recording a
  // failure.
  json object_ref(const std::string& label) {
    for (const Item& item : notebook.load().items) {
      if (item.meaning && (**item.meaning)["payload"].value("label", json()) == label) {
        return {{"itemId", item.item_id}, {"versionId", item.id}};
      }
    }
    return nullptr;
  }

  // The ids are looked up at the call, so the construction must have been accepted before the plan
  // is built.
  json plane_plan() { return testing::plane_guide_plan(object_id("B"), object_id("P")); }

  // The question is saved as a draft first because `start_guide` refers to it by its version id.
  // `mathRevisionId` is null since the target is named by the payload's `item` or
  // `constructionRef`.
  CommandAnswer start(json payload, const json& context = nullptr) {
    json draft = {{"text", "Where does P go?"}};
    if (!context.is_null()) draft["context"] = context;
    auto saved = test().run("save_question_draft", test().edit(notebook.id, draft));
    EXPECT_TRUE(saved) << saved.error().message;
    payload["questionDraftVersionId"] = (*saved)["changes"]["questionDraft"]["id"];
    payload["mathRevisionId"] = nullptr;
    return test().run("start_guide", test().edit(notebook.id, std::move(payload)));
  }

  // A guide started with the plan, waited for until it is complete.
  std::string guide_for(const json& plan, json payload, const json& context = nullptr) {
    // The answer is queued before the guide starts, because the service may call the provider as
    // soon as the command is accepted.
    fake.respond(testing::streamed_chat_answer(plan.dump()));
    auto receipt = start(std::move(payload), context);
    EXPECT_TRUE(receipt) << receipt.error().message;
    // The receipt's `requestId` doubles as the guide's id: later calls pass it as `guideId`.
    const std::string guide = receipt ? (*receipt)["requestId"].get<std::string>() : std::string();
    EXPECT_EQ(test().wait_for_event(guide, "guideComplete")["status"], "complete");
    return guide;
  }

  json attempt(const std::string& guide) {
    auto read = test().run("open_guide", {{"notebookId", notebook.id}, {"guideId", guide}});
    EXPECT_TRUE(read) << read.error().message;
    return read ? *read : json();
  }

  // Reads the stored row directly, so the test sees what was written and not what a command
  // chooses to show. The store stays locked until the helper returns.
  json stored_question_context(const std::string& guide) {
    auto guard = lock_notebook_store(*test().service);
    EXPECT_TRUE(guard);
    auto text = store_query_value<std::string>(guard->connection(),
                                               "SELECT data FROM tutor_contexts WHERE request_id=?1", {guide});
    EXPECT_TRUE(text) << text.error().message;
    return text ? json::parse(*text)["questionContext"] : json();
  }

  // A failed lock or query gives -1, which no row count can equal, so a broken query cannot pass
  // for an expected count.
  std::int64_t count(const char* sql, const std::string& value) {
    auto guard = lock_notebook_store(*test().service);
    return guard ? store_query_value<std::int64_t>(guard->connection(), sql, {value}).value_or(-1) : -1;
  }

  // Each call makes a new edit. Sending one returned value twice is a replay; calling this twice
  // with equal arguments makes two separate requests. A null `confirmed` leaves `mappingConfirmed`
  // out, which differs from sending false.
  json apply_args(const std::string& guide, const std::string& case_id, const json& expected,
                  const json& confirmed = true) {
    json payload = {{"guideId", guide}, {"caseId", case_id}, {"expectedMathRevisionId", expected}};
    if (!confirmed.is_null()) payload["mappingConfirmed"] = confirmed;
    return test().edit(notebook.id, std::move(payload));
  }

  // Declared before the notebook so that it is built first and destroyed last: the constructor
  // needs it for the settings, and the service inside the notebook goes away while the server
  // still exists.
  FakeHttpServer fake;
  testing::GeometryStoreNotebook notebook;
};

TEST_F(GeometryGuidesTest, AGuideOnAnObjectIsAPlaneGuideAboutThatObject) {
  notebook.accept_circle_and_line();
  const json construction = notebook.construction_ref();
  const json context = {{"kind", "geometryObject"}, {"constructionRef", construction}, {"itemRef", object_ref("P")}};
  const std::string guide =
      guide_for(plane_plan(), {{"constructionRef", construction}, {"objectRef", object_ref("P")}}, context);

  const json stored = attempt(guide);
  EXPECT_EQ(stored["anchor"]["profile"], (json{{"id", "euclidean-plane-v1"}, {"version", 1}}));
  EXPECT_EQ(stored["anchor"]["mathRevisionId"], construction["versionId"]);
  EXPECT_EQ(stored["anchor"]["snapshot"]["request"]["objectRef"], object_ref("P"));
  // The draft carried this same context, so equality shows that the capture built from the payload
  // agrees with what the question was asked about.
  EXPECT_EQ(stored_question_context(guide), context);
  const json& result = stored["result"];
  ASSERT_TRUE(result.is_object()) << stored.dump();
  ASSERT_EQ(result["cases"].size(), 3u);
  EXPECT_EQ(result["cases"][0]["label"], "Original inputs");
  const json& cards = result["steps"][0]["cards"];
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0]["evidence"]["result"]["latex"], "\\sqrt{2}");
  EXPECT_EQ(cards[1]["evidence"]["result"]["latex"], "2");
  EXPECT_EQ(result["steps"][0]["status"], "passed");
  const std::string instruction = json::parse(fake.requests()[0].body)["messages"][1]["content"];
  EXPECT_NE(instruction.find(R"("profile":{"id":"euclidean-plane-v1","version":1})"), std::string::npos);

  // A retry keeps the anchor; its messages name no math revision, for the
  // anchor names a construction version.
  test().service->providers.deepseek_key.reset();
  // The provider key is gone and no second answer is queued, so the retry's status is left
  // unchecked; the test waits for the completion event and compares only the anchor and the
  // messages.
  auto retried = test().run("retry_guide", test().edit(notebook.id, {{"guideId", guide}}));
  ASSERT_TRUE(retried) << retried.error().message;
  const std::string again = (*retried)["requestId"].get<std::string>();
  test().wait_for_event(again, "guideComplete");
  EXPECT_EQ(attempt(again)["anchor"], stored["anchor"]);
  EXPECT_EQ(count("SELECT count(*) FROM messages WHERE request_id=?1 AND math_id IS NULL", again), 2);
}

TEST_F(GeometryGuidesTest, AGuideOnAFunctionIsAFunctionGuideAboutTheItemInItsContext) {
  notebook.accept_x_squared_minus_one();
  const json function = notebook.function_item_ref();
  const json plan = testing::x_squared_minus_one_guide_plan();
  // No context is passed with the draft, so the question context checked below has to come from
  // the captured item.
  const std::string guide = guide_for(plan, {{"item", function}});
  const json stored = attempt(guide);
  EXPECT_EQ(stored["anchor"]["profile"]["id"], "real-functions-v1");
  EXPECT_EQ(stored["anchor"]["mathRevisionId"], function["versionId"]);
  EXPECT_EQ(stored_question_context(guide),
            (json{{"kind", "item"},
                  {"itemRef", function},
                  {"contextVersionId", stored["anchor"]["snapshot"]["item"]["contextVersionId"]}}));
  // f(2) = 3 now; 2 is outside the restriction to [0, 1].
  const json& step = stored["result"]["steps"][0];
  ASSERT_EQ(step["cards"].size(), 2u) << step.dump();
  EXPECT_EQ(step["cards"][0]["evidence"]["result"]["value"]["latex"], "3");
  EXPECT_EQ(step["cards"][0]["status"], "passed");
  EXPECT_EQ(step["cards"][1]["label"], "short");
  EXPECT_EQ(step["cards"][1]["evidence"]["status"], "outsideDomain");
  EXPECT_EQ(step["cards"][1]["status"], "unavailable");
  // One card that cannot be computed makes the whole step unavailable although the first card
  // passed. Being outside the domain is an ordinary outcome, hence the null diagnostic.
  EXPECT_EQ(step["status"], "unavailable");
  EXPECT_TRUE(step["diagnostic"].is_null());
}

TEST_F(GeometryGuidesTest, ACaseIsAppliedOnlyConfirmedAndAtTheCapturedDocumentAsOneUndoableChange) {
  notebook.accept_circle_and_line();
  const json construction = notebook.construction_ref();
  const std::string guide = guide_for(plane_plan(), {{"constructionRef", construction}});
  const json version = construction["versionId"];
  // Asked about the construction as a whole, the guide names no object.
  EXPECT_TRUE(stored_question_context(guide).is_null());
  struct Refused {
    const char* name;
    json args;
    const char* code;
    const char* message;
  };
  const char* kConfirm = "Review and confirm the proposed case.";
  // The rows follow the order of the checks: confirmation, expected version, choice of case, then
  // whether the case changes anything. Each row after the first three is confirmed, so it gets
  // past the earlier checks and reaches the one it is about.
  const std::vector<Refused> refused{
      {"no confirmation", apply_args(guide, "flat", version, nullptr), "review_required", kConfirm},
      {"a confirmation in words", apply_args(guide, "flat", version, "true"), "review_required", kConfirm},
      {"a confirmation withheld", apply_args(guide, "flat", version, false), "review_required", kConfirm},
      {"another version expected", apply_args(guide, "flat", "other"), "stale_guide",
       "Review the guide at its captured mathematical version."},
      {"the current case", apply_args(guide, "current", version), "not_found", "Choose a proposed case."},
      {"a case the guide lacks", apply_args(guide, "tall", version), "not_found", "Choose a proposed case."},
      {"a case without a change", apply_args(guide, "same", version), "invalid_request",
       "This case has no proposed change."},
  };
  // Taken before the refusals and compared after them, to show that none of them touched the
  // notebook.
  const json document = notebook.load().document->id;
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    testing::expect_command_error(test().run("apply_guided_case", r.args), r.code, r.message);
  }
  EXPECT_EQ(notebook.load().document->id, document);

  // Kept in a variable because the replay below must send exactly the same edit again.
  const json apply = apply_args(guide, "flat", version);
  auto applied = test().run("apply_guided_case", apply);
  ASSERT_TRUE(applied) << applied.error().code << ": " << applied.error().message;
  const json moved = notebook.construction_ref();
  // Applying makes a new version of the same construction, not a second construction.
  EXPECT_EQ(moved["constructionId"], construction["constructionId"]);
  EXPECT_NE(moved["versionId"], version);
  auto replayed = test().run("apply_guided_case", apply);
  ASSERT_TRUE(replayed);
  // The replay answers with the first receipt even though the document has moved on, and the
  // construction is not changed a second time.
  EXPECT_EQ(*replayed, *applied);
  EXPECT_EQ(notebook.construction_ref(), moved);
  // The document moved on: the guide's case is kept for comparison only.
  testing::expect_command_error(test().run("apply_guided_case", apply_args(guide, "flat", version)), "stale_guide",
                                kNotebookChanged);

  // One undo step brings the captured construction back, and the guide
  // applies again.
  ASSERT_TRUE(test().run("undo_edit", test().edit(notebook.id, json::object())));
  // Undo restores the captured version itself, id included, not an equal copy under a new id.
  EXPECT_EQ(notebook.construction_ref(), construction);
  // A fresh edit is needed here: sending `apply` again would return its stored receipt and change
  // nothing.
  auto again = test().run("apply_guided_case", apply_args(guide, "flat", version));
  ASSERT_TRUE(again) << again.error().message;
}

}  // namespace
}  // namespace kelvra::app::geometry_guides_test
