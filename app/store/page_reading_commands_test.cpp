#include "app/store/page_reading_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/document/ids.h"
#include "app/store/command_applier.h"
#include "app/store/notebook_state.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"
#include "core/json/codec_value.h"

namespace kelvra::app::page_reading_commands_test {
namespace {

using nlohmann::json;
using testing::add_test_page;
using testing::TestPage;

constexpr std::string_view kNewerReading = "A newer reading is saved. Keep your correction and review that version.";
constexpr std::string_view kReadingLimit = "Keep this page reading within 128,000 characters.";
constexpr std::string_view kChooseCompleted = "Choose a completed reading for this page.";
constexpr std::string_view kNotInNotebook = "This record does not belong to the notebook.";
constexpr std::string_view kInvalidData = "The notebook command or stored record is invalid.";
constexpr std::string_view kStalePages =
    "A selected passage belongs to an earlier page. Choose active pages before accepting.";
constexpr std::string_view kBlockLimit =
    "Select a mathematical block of at most 1024 characters. The full page readings remain saved.";

PageEntry entry_of(const TestPage& page) {
  return PageEntry{.page_id = page.page_id, .page_version_id = page.version.id, .quarter_turns = 0};
}

json passage(const std::string& page_version_id, const std::string& reading_id, std::uint64_t start,
             std::uint64_t end) {
  return {{"pageVersionId", page_version_id}, {"readingVersionId", reading_id}, {"start", start}, {"end", end}};
}

std::string repeated(std::string_view unit, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += unit;
  return text;
}

// A notebook edited through the notebook command applier, each command at
// the current revision, with two pages shown.
struct ReadingNotebook : testing::TestNotebook {
  ReadingNotebook() {
    first = add_test_page(connection(), notebook_id, "First");
    second = add_test_page(connection(), notebook_id, "Second");
    show({entry_of(first), entry_of(second)});
  }

  json envelope(json payload) {
    return {{"commandId", "command-" + std::to_string(++commands)},
            {"notebookId", notebook_id},
            {"expectedRevision", revision()},
            {"payload", std::move(payload)}};
  }
  Result<json> send(std::string_view kind, const json& args) {
    return apply_notebook_command(store, kind, read_received_mutation(args));
  }
  Result<json> apply(std::string_view kind, json payload) { return send(kind, envelope(std::move(payload))); }

  // Saves a reading of the page version on top of whatever it has.
  PageReading save(const std::string& page_version_id, const std::string& text) {
    json payload = {{"pageVersionId", page_version_id}, {"text", text}};
    if (auto head = reading_head(page_version_id)) payload["baseReadingId"] = *head;
    const auto answer = apply("save_page_reading", payload);
    EXPECT_TRUE(answer.has_value()) << answer.error().message;
    return reading(reading_head(page_version_id).value());
  }

  // An extraction attempt of a page version as saving a result leaves it.
  std::string attempt(const std::string& page_version_id, std::string_view status,
                      const std::optional<std::string>& text, const std::string& of_notebook = "") {
    const std::string owner = of_notebook.empty() ? notebook_id : of_notebook;
    const std::string job_id = new_uuid_text();
    const std::string id = new_uuid_text();
    json data = {{"id", id}, {"jobId", job_id}, {"pageVersionId", page_version_id}, {"status", status}};
    if (text) data["text"] = *text;
    testing::must(
        store_execute(connection(), "INSERT INTO page_extraction_jobs VALUES(?1,?2,'complete','{}',1)", {job_id, owner})
            .has_value());
    testing::must(store_execute(connection(), "INSERT INTO page_extraction_attempts VALUES(?1,?2,?3,?4,?5,?6,1)",
                                {id, owner, job_id, page_version_id, std::string(status), data.dump()})
                      .has_value());
    return id;
  }

  void show(const std::vector<PageEntry>& shown) {
    ASSERT_TRUE(store_save_page_collection(connection(), notebook_id, shown, revision()).has_value());
  }

  std::int64_t revision() { return count("SELECT revision FROM notebooks WHERE id=?1"); }
  std::int64_t count(std::string_view sql) {
    return store_query_value<std::int64_t>(connection(), sql, {notebook_id}).value();
  }
  std::int64_t readings() { return count("SELECT COUNT(*) FROM page_reading_versions WHERE notebook_id=?1"); }
  std::int64_t redo_frames() { return count("SELECT json_array_length(redo) FROM editing_heads WHERE notebook_id=?1"); }
  std::optional<std::string> reading_head(const std::string& page_version_id) {
    return store_read_page_reading_head(connection(), page_version_id).value();
  }
  PageReading reading(const std::string& id) {
    return store_read_page_reading(connection(), "page_reading_versions", notebook_id, id).value();
  }
  PageCollection collection() { return store_read_page_collection(connection(), notebook_id).value(); }
  PageReviewState view() { return store_read_page_review_state(connection(), notebook_id).value(); }
  DraftVersion draft() { return store_read_current_draft(connection(), notebook_id).value(); }

  TestPage first;
  TestPage second;
  int commands = 0;
};

// A payload refused with this error.
struct Refusal {
  const char* name;
  json payload;
  std::string code;
  std::string_view message;
};

template <typename T>
void expect_failure(const Result<T>& answer, std::string_view code, std::string_view message) {
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().code, code);
  EXPECT_EQ(answer.error().message, message);
}

// ---------------------------------------------------------------------------
// Readings

TEST(PageReadingCommandsTest, AReadingIsSavedOnlyOverTheReadingTheStudentSaw) {
  ReadingNotebook notebook;
  const std::string version = notebook.first.version.id;
  // No reading yet: a base is refused.
  expect_failure(
      notebook.apply("save_page_reading", {{"pageVersionId", version}, {"baseReadingId", "seen"}, {"text", "x"}}),
      "reading_conflict", kNewerReading);

  const auto revision = notebook.revision();
  const auto first = notebook.apply("save_page_reading", {{"pageVersionId", version}, {"text", "x + 1"}});
  ASSERT_TRUE(first.has_value()) << first.error().message;
  EXPECT_EQ(notebook.revision(), revision + 1);
  const PageReading saved = notebook.reading(notebook.reading_head(version).value());
  EXPECT_EQ(saved.text, "x + 1");
  EXPECT_TRUE(saved.corrected);
  EXPECT_EQ(saved.extraction_id, std::nullopt);
  EXPECT_EQ(saved.parent_id, std::nullopt);
  EXPECT_EQ(first->at("changes").at("pages").at("entries").at(0).at("readingId"), saved.id);

  // A reading exists: no base, a null base and an older base are refused.
  for (const json& base : {json("absent"), json(nullptr), json("older")}) {
    json payload = {{"pageVersionId", version}, {"text", "y"}};
    if (base != "absent") payload["baseReadingId"] = base;
    SCOPED_TRACE(payload.dump());
    expect_failure(notebook.apply("save_page_reading", payload), "reading_conflict", kNewerReading);
  }
  EXPECT_EQ(notebook.readings(), 1);

  // The same text again writes nothing, yet the answer still shows the pages.
  const auto same =
      notebook.apply("save_page_reading", {{"pageVersionId", version}, {"baseReadingId", saved.id}, {"text", "x + 1"}});
  ASSERT_TRUE(same.has_value()) << same.error().message;
  EXPECT_EQ(notebook.revision(), revision + 1);
  EXPECT_EQ(notebook.readings(), 1);
  EXPECT_EQ(same->at("changes").at("pages").at("entries").at(0).at("readingId"), saved.id);

  // A version no longer shown still takes a reading; a version of another
  // notebook does not.
  notebook.show({entry_of(notebook.second)});
  EXPECT_TRUE(
      notebook.apply("save_page_reading", {{"pageVersionId", version}, {"baseReadingId", saved.id}, {"text", "x + 2"}})
          .has_value());
  EXPECT_EQ(notebook.reading(notebook.reading_head(version).value()).parent_id, saved.id);
  const auto elsewhere =
      add_test_page(notebook.connection(), testing::add_test_notebook(notebook.store, "Other"), "Elsewhere");
  expect_failure(notebook.apply("save_page_reading", {{"pageVersionId", elsewhere.version.id}, {"text", "z"}}),
                 "not_found", kNotInNotebook);
}

TEST(PageReadingCommandsTest, AReadingHoldsAtMost128000Characters) {
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {"128,000 letters", repeated("a", 128000), true},
      {"128,001 letters", repeated("a", 128001), false},
      // Four bytes each, one character each.
      {"128,000 astral characters", repeated("\U0001D465", 128000), true},
      {"127,999 letters and two astral characters", repeated("a", 127999) + "\U0001D465\U0001D465", false},
  };
  ReadingNotebook notebook;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto page = add_test_page(notebook.connection(), notebook.notebook_id);
    const auto answer = notebook.apply("save_page_reading", {{"pageVersionId", page.version.id}, {"text", c.text}});
    if (c.accepted) {
      ASSERT_TRUE(answer.has_value()) << answer.error().message;
      EXPECT_EQ(notebook.reading(notebook.reading_head(page.version.id).value()).text, c.text);
    } else {
      expect_failure(answer, "reading_limit", kReadingLimit);
      EXPECT_EQ(notebook.reading_head(page.version.id), std::nullopt);
    }
  }
}

TEST(PageReadingCommandsTest, OnlyAFinishedAttemptOfThePageIsAdopted) {
  ReadingNotebook notebook;
  const std::string version = notebook.first.version.id;
  const std::string other_notebook = testing::add_test_notebook(notebook.store, "Other");
  const auto elsewhere = add_test_page(notebook.connection(), other_notebook, "Elsewhere");
  struct Case {
    const char* name;
    std::string extraction_id;
    std::string code;
    std::string_view message;
  };
  const Case refused[] = {
      {"pending", notebook.attempt(version, "pending", std::nullopt), "invalid_request", kChooseCompleted},
      {"queued", notebook.attempt(version, "queued", std::nullopt), "invalid_request", kChooseCompleted},
      {"failed", notebook.attempt(version, "failed", std::nullopt), "invalid_request", kChooseCompleted},
      {"another page", notebook.attempt(notebook.second.version.id, "complete", "y"), "invalid_request",
       kChooseCompleted},
      {"another notebook", notebook.attempt(elsewhere.version.id, "complete", "y", other_notebook), "not_found",
       kNotInNotebook},
      {"no text", notebook.attempt(version, "complete", std::nullopt), "invalid_request", "Missing text."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    expect_failure(
        notebook.apply("adopt_page_extraction", {{"pageVersionId", version}, {"extractionId", c.extraction_id}}),
        c.code, c.message);
  }
  EXPECT_EQ(notebook.readings(), 0);

  // A blank page read as "empty" is adopted with its blank text.
  const auto empty = notebook.attempt(version, "empty", "  ");
  ASSERT_TRUE(notebook.apply("adopt_page_extraction", {{"pageVersionId", version}, {"extractionId", empty}}));
  const PageReading blank = notebook.reading(notebook.reading_head(version).value());
  EXPECT_EQ(blank.text, "  ");
  EXPECT_EQ(blank.extraction_id, empty);
  EXPECT_FALSE(blank.corrected);

  // A correction keeps the extraction it corrects; adopting an extraction
  // whose text the reading already holds writes nothing.
  const auto read = notebook.attempt(version, "complete", "x = 2");
  const PageReading corrected = notebook.save(version, "x = 2");
  EXPECT_TRUE(corrected.corrected);
  EXPECT_EQ(corrected.extraction_id, empty);
  const auto revision = notebook.revision();
  const auto again = notebook.apply(
      "adopt_page_extraction", {{"pageVersionId", version}, {"baseReadingId", corrected.id}, {"extractionId", read}});
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_EQ(notebook.revision(), revision);
  EXPECT_EQ(notebook.reading_head(version), corrected.id);
  EXPECT_TRUE(again->at("changes").contains("pages"));

  // Adopting is checked against the reading the student saw, like saving.
  expect_failure(notebook.apply("adopt_page_extraction", {{"pageVersionId", version}, {"extractionId", read}}),
                 "reading_conflict", kNewerReading);
}

// ---------------------------------------------------------------------------
// The page view and page drafts

TEST(PageReadingCommandsTest, ThePageViewKeepsPassagesOfEarlierPagesThatADraftRefuses) {
  ReadingNotebook notebook;
  const PageReading first = notebook.save(notebook.first.version.id, "$x+1$ and $$=2$$");
  const PageReading second = notebook.save(notebook.second.version.id, "y");
  const json on_first = passage(notebook.first.version.id, first.id, 0, 5);
  const json on_second = passage(notebook.second.version.id, second.id, 0, 1);

  const PageReviewState current = notebook.view();
  const auto view_with = [&](const std::function<void(json&)>& change) {
    json state = core::write_json_value(current);
    change(state);
    return json{{"baseStateId", current.id}, {"state", std::move(state)}};
  };
  const Refusal refused[] = {
      {"another base",
       {{"baseStateId", "older"}, {"state", core::write_json_value(current)}},
       "page_view_conflict",
       "The page selection has changed."},
      {"no state", {{"baseStateId", current.id}}, "invalid_request", "Supply the page view."},
      {"state of a wrong shape", view_with([](json& state) { state["zoom"] = 2; }), "invalid_data", kInvalidData},
      {"unknown mode", view_with([](json& state) { state["sourceMode"] = "Pages"; }), "invalid_request",
       "Choose a page view."},
      {"page not shown", view_with([&](json& state) { state["selectedPageId"] = "elsewhere"; }), "invalid_request",
       "Select an active page."},
      {"passage past its reading",
       view_with([&](json& state) { state["passages"] = {passage(notebook.second.version.id, second.id, 0, 2)}; }),
       "invalid_request", "The passage does not match its saved reading."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    expect_failure(notebook.apply("save_page_review_state", c.payload), c.code, c.message);
  }

  // The first page is retaken: its old version leaves the collection.
  const auto retaken = add_test_page(notebook.connection(), notebook.notebook_id, "Retaken");
  notebook.show({entry_of(retaken), entry_of(notebook.second)});
  const auto saved = notebook.apply("save_page_review_state", view_with([&](json& state) {
                                      state["selectedPageId"] = notebook.second.page_id;
                                      state["interpretationMode"] = "mathematics";
                                      state["passages"] = {on_first, on_second};
                                    }));
  ASSERT_TRUE(saved.has_value()) << saved.error().message;
  const PageReviewState view = notebook.view();
  EXPECT_NE(view.id, current.id);
  EXPECT_EQ(view.passages.size(), 2U);
  EXPECT_EQ(saved->at("changes").at("pages").at("review").at("id"), view.id);

  // The same view sent again, under any id, is no change.
  const auto revision = notebook.revision();
  json same = core::write_json_value(view);
  same["id"] = "another";
  const auto unchanged = notebook.apply("save_page_review_state", {{"baseStateId", view.id}, {"state", same}});
  ASSERT_TRUE(unchanged.has_value()) << unchanged.error().message;
  EXPECT_EQ(notebook.revision(), revision);
  EXPECT_FALSE(unchanged->at("changes").contains("pages"));

  const DraftVersion draft = notebook.draft();
  const std::string collection_id = notebook.collection().id;
  expect_failure(notebook.apply("prepare_page_draft", {{"baseDraftId", draft.id},
                                                       {"collectionRevisionId", collection_id},
                                                       {"passages", {on_second, on_first}}}),
                 "stale_pages", kStalePages);
  EXPECT_EQ(notebook.draft().id, draft.id);
}

TEST(PageReadingCommandsTest, ADraftJoinsThePassagesAfterTheChecksInOrder) {
  ReadingNotebook notebook;
  const PageReading first = notebook.save(notebook.first.version.id, "$x+1$ and $$=2$$");
  const PageReading second = notebook.save(notebook.second.version.id, "$$");
  const json x_plus_1 = passage(notebook.first.version.id, first.id, 0, 5);
  const json equals_2 = passage(notebook.first.version.id, first.id, 10, 16);
  const json dollars = passage(notebook.second.version.id, second.id, 0, 2);

  const std::string draft_id = notebook.draft().id;
  const std::string collection_id = notebook.collection().id;
  const auto payload = [&](json passages) {
    return json{{"baseDraftId", draft_id}, {"collectionRevisionId", collection_id}, {"passages", std::move(passages)}};
  };
  const auto without = [&](std::string_view key) {
    json sent = payload({x_plus_1});
    sent.erase(std::string(key));
    return sent;
  };
  const Refusal refused[] = {
      {"no base draft", without("baseDraftId"), "draft_conflict",
       "Newer mathematical writing is saved. Keep it or review the selected passages again."},
      {"no collection", without("collectionRevisionId"), "page_conflict",
       "The page collection changed. Review the selection again."},
      {"no passages", without("passages"), "invalid_data", kInvalidData},
      {"passages not a list", payload(x_plus_1), "invalid_data", kInvalidData},
      {"no passage", payload(json::array()), "invalid_request", "Select mathematics from a page reading."},
      {"twenty-one passages", payload(json(std::vector<json>(21, x_plus_1))), "invalid_request",
       "Select at most twenty passages."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    expect_failure(notebook.apply("prepare_page_draft", c.payload), c.code, c.message);
  }

  // "$$" alone loses one "$" at each end and joins as an empty line.
  const auto revision = notebook.revision();
  const auto prepared = notebook.apply("prepare_page_draft", payload({x_plus_1, dollars, equals_2}));
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message;
  const DraftVersion draft = notebook.draft();
  EXPECT_EQ(draft.text, "x+1\n\n=2");
  EXPECT_EQ(draft.parent_id, draft_id);
  EXPECT_EQ(notebook.revision(), revision + 1);
  EXPECT_EQ(prepared->at("changes").at("draft").at("id"), draft.id);
  const json origin = prepared->at("changes").at("draft").at("origin");
  EXPECT_EQ(origin["kind"], "pages");
  EXPECT_EQ(origin["collectionRevisionId"], collection_id);
  EXPECT_EQ(origin["passages"], json({x_plus_1, dollars, equals_2}));
  EXPECT_EQ(origin["corrected"], false);

  // The same passages again: nothing written, the revision stays.
  const auto again = notebook.apply("prepare_page_draft", {{"baseDraftId", draft.id},
                                                           {"collectionRevisionId", collection_id},
                                                           {"passages", {x_plus_1, dollars, equals_2}}});
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_EQ(notebook.draft().id, draft.id);
  EXPECT_EQ(notebook.revision(), revision + 1);
}

TEST(PageReadingCommandsTest, ADraftBlockHoldsAtMost1024CharactersWithItsLineFeeds) {
  ReadingNotebook notebook;
  // 512 characters each, of two bytes each.
  const std::string half = repeated("\u00e9", 512);
  const PageReading reading = notebook.save(notebook.first.version.id, half + half);
  const json head = passage(notebook.first.version.id, reading.id, 0, 512);
  struct Case {
    const char* name;
    json second;
    bool accepted;
  };
  const Case cases[] = {
      {"512, a line feed and 511", passage(notebook.first.version.id, reading.id, 512, 1023), true},
      {"512, a line feed and 512", passage(notebook.first.version.id, reading.id, 512, 1024), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = notebook.apply("prepare_page_draft", {{"baseDraftId", notebook.draft().id},
                                                              {"collectionRevisionId", notebook.collection().id},
                                                              {"passages", {head, c.second}}});
    if (c.accepted) {
      ASSERT_TRUE(answer.has_value()) << answer.error().message;
      EXPECT_EQ(notebook.draft().text, half + "\n" + repeated("\u00e9", 511));
    } else {
      expect_failure(answer, "mathematical_input_limit", kBlockLimit);
    }
  }
}

// ---------------------------------------------------------------------------
// History and receipts

// None of the four kinds is an undoable step. Undo and redo of the action
// before them move the collection and leave what they wrote; the readings
// and the draft end the redo branch, the page view does not.
TEST(PageReadingCommandsTest, UndoAndRedoPassOverEachKindAndOnlyThePageViewKeepsRedo) {
  struct Case {
    const char* name;
    std::function<std::pair<std::string, json>(ReadingNotebook&)> edit;
    // The head the kind moves: the reading, the view or the draft.
    std::function<std::string(ReadingNotebook&)> head;
    bool keeps_redo;
  };
  const auto reading_head = [](ReadingNotebook& notebook) {
    return notebook.reading_head(notebook.first.version.id).value_or("");
  };
  // Every call writes a text of its own, so that every one is a change.
  const Case cases[] = {
      {"save_page_reading",
       [](ReadingNotebook& notebook) {
         json payload = {{"pageVersionId", notebook.first.version.id},
                         {"text", "corrected " + std::to_string(notebook.commands)}};
         if (auto head = notebook.reading_head(notebook.first.version.id)) payload["baseReadingId"] = *head;
         return std::pair{std::string("save_page_reading"), payload};
       },
       reading_head, false},
      {"adopt_page_extraction",
       [](ReadingNotebook& notebook) {
         json payload = {{"pageVersionId", notebook.first.version.id},
                         {"extractionId", notebook.attempt(notebook.first.version.id, "complete",
                                                           "read " + std::to_string(notebook.commands))}};
         if (auto head = notebook.reading_head(notebook.first.version.id)) payload["baseReadingId"] = *head;
         return std::pair{std::string("adopt_page_extraction"), payload};
       },
       reading_head, false},
      {"save_page_review_state",
       [](ReadingNotebook& notebook) {
         PageReviewState state = notebook.view();
         state.interpretation_mode = state.interpretation_mode == "reading" ? "mathematics" : "reading";
         return std::pair{std::string("save_page_review_state"),
                          json{{"baseStateId", state.id}, {"state", core::write_json_value(state)}}};
       },
       [](ReadingNotebook& notebook) { return notebook.view().id; }, true},
      // The second time the draft already holds the passages: nothing is
      // written, and still the redo branch ends.
      {"prepare_page_draft",
       [](ReadingNotebook& notebook) {
         const std::string reading_id = notebook.reading_head(notebook.second.version.id).value();
         return std::pair{std::string("prepare_page_draft"),
                          json{{"baseDraftId", notebook.draft().id},
                               {"collectionRevisionId", notebook.collection().id},
                               {"passages", {passage(notebook.second.version.id, reading_id, 0, 5)}}}};
       },
       [](ReadingNotebook& notebook) { return notebook.draft().id; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadingNotebook notebook;
    notebook.save(notebook.second.version.id, "x = 1");
    const auto shown = notebook.collection().entries;
    const std::vector<PageEntry> reversed = {shown[1], shown[0]};
    const auto reorder = [&] {
      ASSERT_TRUE(notebook.apply("reorder_pages", {{"pageIds", {shown[1].page_id, shown[0].page_id}}}));
    };
    const auto step = [&](std::string_view kind) { ASSERT_TRUE(notebook.apply(kind, json::object())); };

    // The kind after an action: undo and redo of that action leave its head.
    reorder();
    auto [kind, payload] = c.edit(notebook);
    const json args = notebook.envelope(payload);
    const auto answer = notebook.send(kind, args);
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    const std::string written = c.head(notebook);
    step("undo_edit");
    EXPECT_EQ(notebook.collection().entries, shown);
    EXPECT_EQ(c.head(notebook), written);
    step("redo_edit");
    EXPECT_EQ(notebook.collection().entries, reversed);
    EXPECT_EQ(c.head(notebook), written);

    // The same command id answers its receipt and writes nothing more.
    const auto revision = notebook.revision();
    const auto replayed = notebook.send(kind, args);
    ASSERT_TRUE(replayed.has_value()) << replayed.error().message;
    EXPECT_EQ(*replayed, *answer);
    EXPECT_EQ(notebook.revision(), revision);
    EXPECT_EQ(c.head(notebook), written);

    // The kind after an undo: redo survives only a page view.
    step("undo_edit");
    auto [next_kind, next_payload] = c.edit(notebook);
    ASSERT_TRUE(notebook.apply(next_kind, next_payload));
    EXPECT_EQ(notebook.redo_frames(), c.keeps_redo ? 1 : 0);
    step("redo_edit");
    EXPECT_EQ(notebook.collection().entries, c.keeps_redo ? reversed : shown);
  }
}

}  // namespace
}  // namespace kelvra::app::page_reading_commands_test
