#include "app/store/page_markings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/document/limits.h"
#include "app/store/forget_notebook.h"
#include "app/store/notebook_opening.h"
#include "app/store/notebook_state.h"
#include "app/store/notebook_store.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/testing/must.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"

namespace kelvra::app::page_markings_test {
namespace {

using nlohmann::json;
using testing::add_test_extraction_attempt;
using testing::add_test_notebook;
using testing::add_test_page;
using testing::must;
using testing::TempFolder;
using testing::TestNotebook;
using testing::TestPage;

// A marking as the marker hands it over: one exercise of one judged line.
PageMarking marker_output(std::optional<std::string> page_version_id) {
  MarkedLine line;
  line.text = "2x = 4";
  line.kind = "line";
  line.source = "typed";
  line.mark.verdict = "ok";
  MarkedExercise exercise;
  exercise.label = "a)";
  exercise.lines = {line};
  exercise.verdict.code = "clean";
  PageMarking marking;
  marking.page_version_id = std::move(page_version_id);
  marking.rules = 6;
  marking.marker = 22;
  marking.exercises = {exercise};
  marking.practice = json{{"equation", "2x = 4"}};
  return marking;
}

struct MarkingStore : TestNotebook {
  std::uint64_t revision() { return store_read_notebook(connection(), notebook_id).value().revision; }

  json envelope(const std::string& command_id, json payload, std::optional<std::uint64_t> expected = std::nullopt) {
    return {{"commandId", command_id},
            {"notebookId", notebook_id},
            {"expectedRevision", expected ? *expected : revision()},
            {"payload", std::move(payload)}};
  }

  Mutation mutation(json payload, std::optional<std::uint64_t> expected = std::nullopt) {
    const ReceivedMutation received = read_received_mutation(envelope(new_uuid_text(), std::move(payload), expected));
    return *read_page_marking_mutation(kMarkPageCommand, received).value();
  }

  Result<json> save(std::optional<std::string> page_version_id, std::string_view command = kWritePageCommand) {
    return store_save_page_marking(connection(), command,
                                   read_received_mutation(envelope(new_uuid_text(), json::object())),
                                   marker_output(std::move(page_version_id)));
  }

  std::int64_t count(std::string_view table) {
    return store_query_value<std::int64_t>(connection(), "SELECT count(*) FROM " + std::string(table)).value();
  }

  // A marking row written as it stands, bypassing the marker's record, and
  // made the head of `page_key`.
  std::string put_marking(const json& data, const std::string& page_key = "") {
    return put_marking_in(notebook_id, data, page_key);
  }
  std::string put_marking_in(const std::string& notebook, const json& data, const std::string& page_key = "") {
    const std::string id = new_uuid_text();
    must(store_execute(connection(), "INSERT INTO page_markings VALUES(?1,?2,?3)", {id, notebook, data.dump()}));
    must(store_execute(connection(),
                       "INSERT INTO page_marking_heads VALUES(?1,?2,?3) ON CONFLICT(notebook_id,page_key) DO UPDATE "
                       "SET marking_id=excluded.marking_id",
                       {notebook, page_key, id}));
    return id;
  }

  TestPage show_page(std::uint8_t quarter_turns = 0) {
    TestPage page = add_test_page(connection(), notebook_id);
    auto entries = store_read_page_collection(connection(), notebook_id).value().entries;
    entries.push_back({.page_id = page.page_id, .page_version_id = page.version.id, .quarter_turns = quarter_turns});
    must(store_save_page_collection(connection(), notebook_id, entries, static_cast<std::int64_t>(revision())));
    return page;
  }

  std::string add_attempt(const TestPage& page, std::string_view status, const json& data) {
    const std::string id = add_test_extraction_attempt(connection(), notebook_id, page.version.id, status);
    must(store_execute(connection(), "UPDATE page_extraction_attempts SET data=?1 WHERE id=?2", {data.dump(), id}));
    return id;
  }
};

void expect_error(const auto& result, std::string_view code, std::string_view message) {
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, code);
  EXPECT_EQ(result.error().message, message);
}

// ---------------------------------------------------------------------------
// Saving.

TEST(PageMarkingsTest, SavesChainAPageAndKeepTheMarkersMembers) {
  MarkingStore s;
  const TestPage page = add_test_page(s.connection(), s.notebook_id);
  const std::uint64_t start = s.revision();

  const json first = must(s.save(page.version.id, kMarkPageCommand));
  EXPECT_EQ(first["number"], 1);
  EXPECT_EQ(first["parentId"], nullptr);
  EXPECT_EQ(first["notebookId"], s.notebook_id);
  EXPECT_EQ(first["notation"], "pt");
  EXPECT_EQ(s.revision(), start + 1);

  const json second = must(s.save(page.version.id, kMarkPageCommand));
  EXPECT_EQ(second["number"], 2);
  EXPECT_EQ(second["parentId"], first["id"]);
  EXPECT_EQ(must(store_read_page_marking_head(s.connection(), s.notebook_id, page.version.id)),
            second["id"].get<std::string>());
  EXPECT_EQ(s.revision(), start + 2);
  const NotebookSummary notebook = must(store_read_notebook(s.connection(), s.notebook_id));
  EXPECT_EQ(notebook.updated_at, second["createdAt"]);

  // The stored text: sorted keys, the marker's members as it wrote them and
  // the six members of the store.
  const std::string stored =
      store_query_value<std::string>(s.connection(), "SELECT data FROM page_markings WHERE id=?1",
                                     {second["id"].get<std::string>()})
          .value();
  EXPECT_EQ(stored, core::write_json_text(second).value());
  json markers = second;
  for (const char* key : {"id", "notebookId", "parentId", "number", "createdAt", "notation"}) markers.erase(key);
  EXPECT_EQ(markers, wire_write_page_marking_value(marker_output(page.version.id)));
  // The receipt names the marking only.
  EXPECT_EQ(store_query_value<std::string>(s.connection(), "SELECT result FROM commands ORDER BY rowid DESC LIMIT 1")
                .value(),
            json({{"markingId", second["id"]}}).dump());
}

TEST(PageMarkingsTest, AParentWithoutAUsableNumberStartsTheCountAgain) {
  for (const json& number : {json(-1), json(2.5), json(nullptr), json("3"), json(4)}) {
    SCOPED_TRACE(number.dump());
    MarkingStore s;
    json parent = {{"pageVersionId", nullptr}};
    if (!number.is_null()) parent["number"] = number;
    const std::string parent_id = s.put_marking(parent);
    const json child = must(s.save(std::nullopt));
    EXPECT_EQ(child["number"], number == json(4) ? 5 : 1);
    EXPECT_EQ(child["parentId"], parent_id);
  }
}

TEST(PageMarkingsTest, MarkingsWithoutAPageVersionShareTheEmptyKey) {
  for (const json& marking : {json{{"pageVersionId", nullptr}}, json{{"pageVersionId", 7}}, json::object()}) {
    EXPECT_EQ(page_marking_key(marking), "") << marking.dump();
  }
  EXPECT_EQ(page_marking_key(json{{"pageVersionId", "pv-1"}}), "pv-1");

  MarkingStore s;
  const json written = must(s.save(std::nullopt));
  EXPECT_EQ(must(store_read_page_marking_head(s.connection(), s.notebook_id, "")), written["id"].get<std::string>());
  EXPECT_EQ(must(store_read_page_marking(s.connection(), read_page_marking_arguments({{"notebookId", s.notebook_id}}))),
            written);
}

TEST(PageMarkingsTest, ReplayAnswersTheFirstMarkingAndAnotherCommandUnderItsIdConflicts) {
  MarkingStore s;
  const json args = s.envelope("cmd-1", json::object());
  const json first = must(store_save_page_marking(s.connection(), kWritePageCommand, read_received_mutation(args),
                                                  marker_output(std::nullopt)));
  const std::uint64_t revision = s.revision();

  PageMarking other = marker_output(std::nullopt);
  other.rules = 7;  // dropped: the replay answers what was saved
  EXPECT_EQ(must(store_save_page_marking(s.connection(), kWritePageCommand, read_received_mutation(args), other)),
            first);
  EXPECT_EQ(s.revision(), revision);
  EXPECT_EQ(s.count("page_markings"), 1);

  json changed = args;
  changed["payload"] = {{"lines", json::array({"x = 1"})}};
  expect_error(store_save_page_marking(s.connection(), kWritePageCommand, read_received_mutation(changed), other),
               "command_conflict", "This command identity has already been used for different content.");
}

TEST(PageMarkingsTest, ARefusedSaveLeavesNothing) {
  MarkingStore s;
  must(s.save(std::nullopt));
  const std::int64_t receipts = s.count("commands");
  const std::uint64_t revision = s.revision();
  const std::string head = must(store_read_page_marking_head(s.connection(), s.notebook_id, "")).value();

  expect_error(store_save_page_marking(s.connection(), kWritePageCommand,
                                       read_received_mutation(s.envelope("late", json::object(), revision - 1)),
                                       marker_output(std::nullopt)),
               "revision_conflict", "The notebook changed before the page was marked.");
  // Args that are no envelope are refused whichever command saves.
  expect_error(store_save_page_marking(s.connection(), kAmendPageMarkingCommand,
                                       read_received_mutation({{"commandId", "odd"}, {"notebookId", s.notebook_id}}),
                                       marker_output(std::nullopt)),
               "invalid_request", "The page marking request is malformed.");

  EXPECT_EQ(s.count("page_markings"), 1);
  EXPECT_EQ(s.count("page_marking_summaries"), 1);
  EXPECT_EQ(s.count("commands"), receipts);
  EXPECT_EQ(s.revision(), revision);
  EXPECT_EQ(must(store_read_page_marking_head(s.connection(), s.notebook_id, "")), head);
  EXPECT_FALSE(store_in_transaction(s.connection()));
}

// ---------------------------------------------------------------------------
// The checks before the marker runs.

TEST(PageMarkingsTest, EveryCommandRefusesABrokenEnvelopeWithItsOwnSentence) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {kWritePageCommand, "The page writing request is malformed."},
      {kMarkPageCommand, "The page marking request is malformed."},
      {kAmendPageMarkingCommand, "The page amending request is malformed."},
  };
  for (const auto& [command, sentence] : cases) {
    expect_error(read_page_marking_mutation(command, read_received_mutation({{"commandId", "c"}, {"notebookId", "n"}})),
                 "invalid_request", sentence);
  }
}

TEST(PageMarkingsTest, ALessonOrPracticeRecordIsKeptWithinTheRecordLimit) {
  // {"theme":"…"} of exactly `size` bytes of JSON text.
  const auto record_of = [](std::size_t size) { return json{{"theme", std::string(size - 12, 't')}}; };
  ASSERT_EQ(record_of(kRecordMaxBytes).dump().size(), kRecordMaxBytes);
  struct Case {
    const char* key;
    std::size_t size;
    bool kept;
  };
  const Case cases[] = {
      {"lesson", kRecordMaxBytes, true},
      {"lesson", kRecordMaxBytes + 1, false},
      {"practice", kRecordMaxBytes, true},
      {"practice", kRecordMaxBytes + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " of " + std::to_string(c.size));
    const json args = {{"commandId", "c"},
                       {"notebookId", "n"},
                       {"expectedRevision", 1},
                       {"payload", {{"lines", json::array()}, {c.key, record_of(c.size)}}}};
    for (const std::string_view command : {kWritePageCommand, kMarkPageCommand}) {
      const ReceivedMutation received = read_received_mutation(args);
      const auto read = read_page_marking_mutation(command, received);
      if (c.kept) {
        EXPECT_TRUE(read.has_value()) << read.error().message;
      } else {
        expect_error(read, "invalid_request", "Keep a page's lesson and practice records within 256 KiB.");
      }
    }
  }
}

TEST(PageMarkingsTest, ChecksRefuseAnUnknownNotebookAndAStaleRevision) {
  MarkingStore s;
  Mutation stale = s.mutation(json::object(), s.revision() + 1);
  Mutation unknown = s.mutation(json::object());
  unknown.notebook_id = "nobody";
  expect_error(store_check_write_page(s.connection(), stale), "revision_conflict",
               "The notebook changed before the page was marked.");
  expect_error(store_read_page_marking_source(s.connection(), stale), "revision_conflict",
               "The notebook changed before the page was marked.");
  expect_error(store_read_amendable_page_marking(s.connection(), unknown), "not_found",
               "This notebook is unavailable.");
}

TEST(PageMarkingsTest, LinesAreWrittenOnlyInANotebookWithoutPhotographedPages) {
  MarkingStore s;
  EXPECT_TRUE(store_check_write_page(s.connection(), s.mutation(json::object())));
  s.show_page();
  expect_error(store_check_write_page(s.connection(), s.mutation(json::object())), "invalid_request",
               "This notebook holds a photographed page.");
}

TEST(PageMarkingsTest, APhotographedPageIsMarkedFromAFinishedReadingOfIt) {
  MarkingStore s;
  const TestPage page = s.show_page();
  const ImageAsset preview = testing::add_test_image(s.connection(), s.notebook_id);
  const json lines = json::array({{{"type", "math"}, {"text", "x = 1"}}});
  auto mark = [&](const std::string& attempt, const std::string& version) {
    return store_read_page_marking_source(
        s.connection(), s.mutation({{"pageVersionId", version}, {"extractionId", attempt}}));
  };

  const PageMarkingSource source =
      must(mark(s.add_attempt(page, "complete", {{"assetId", preview.id}, {"lines", lines}}), page.version.id));
  EXPECT_EQ(source.page_version_id, page.version.id);
  EXPECT_EQ(source.reading, (json{{"lines", lines}, {"width", 40}, {"height", 30}}));
  EXPECT_EQ(source.image, (json{{"assetId", preview.id}, {"width", 40}, {"height", 30}}));
  // A reading that found nothing is marked with no lines.
  EXPECT_EQ((*must(mark(s.add_attempt(page, "empty", {{"assetId", preview.id}}), page.version.id)).reading)["lines"],
            json::array());

  for (const char* status : {"pending", "queued", "failed", "canceled"}) {
    SCOPED_TRACE(status);
    expect_error(mark(s.add_attempt(page, status, {{"assetId", preview.id}}), page.version.id), "reading_missing",
                 "This page has no finished reading to mark.");
  }
  const TestPage other = s.show_page();
  expect_error(mark(s.add_attempt(other, "complete", {{"assetId", preview.id}}), page.version.id), "invalid_request",
               "This reading belongs to another page.");
  expect_error(mark("no-such-attempt", page.version.id), "not_found", "This reading does not belong to the notebook.");
  expect_error(mark(s.add_attempt(page, "complete", json::object()), page.version.id), "invalid_request",
               "Missing assetId.");
  expect_error(store_read_page_marking_source(s.connection(), s.mutation({{"pageVersionId", page.version.id}})),
               "invalid_request", "Missing extractionId.");
}

TEST(PageMarkingsTest, OnlyTheHeadOfAPageIsAmended) {
  MarkingStore s;
  const json parent = must(s.save(std::nullopt));
  const json head = must(s.save(std::nullopt));
  auto amend = [&](const json& id) {
    return store_read_amendable_page_marking(s.connection(), s.mutation({{"markingId", id}}));
  };
  EXPECT_EQ(must(amend(head["id"])), head);
  expect_error(amend(parent["id"]), "stale_marking",
               "This marking is not the latest of its page. Open the page again.");

  const std::string foreign = s.put_marking_in(add_test_notebook(s.store), json::object());
  expect_error(amend(foreign), "not_found", "This record does not belong to the notebook.");
  expect_error(store_read_amendable_page_marking(s.connection(), s.mutation(json::object())), "invalid_request",
               "Missing markingId.");
}

TEST(PageMarkingsTest, ReadingAMarkingByIdByPageOrOfTheWrittenPage) {
  MarkingStore s;
  const TestPage page = add_test_page(s.connection(), s.notebook_id);
  auto read = [&](json args) {
    args["notebookId"] = s.notebook_id;
    return store_read_page_marking(s.connection(), read_page_marking_arguments(args));
  };
  EXPECT_EQ(must(read({{"pageVersionId", page.version.id}})), nullptr);
  EXPECT_EQ(must(read(json::object())), nullptr);

  const json first = must(s.save(page.version.id));
  const json second = must(s.save(page.version.id));
  EXPECT_EQ(must(read({{"pageVersionId", page.version.id}})), second);
  EXPECT_EQ(must(read({{"markingId", first["id"]}})), first);
  // A markingId that is no text is not a marking named.
  EXPECT_EQ(must(read({{"markingId", 3}, {"pageVersionId", page.version.id}})), second);

  const std::string foreign = s.put_marking_in(add_test_notebook(s.store), json::object());
  expect_error(read({{"markingId", foreign}}), "not_found", "This record does not belong to the notebook.");
  expect_error(read({{"pageVersionId", "no-such-version"}}), "not_found",
               "This record does not belong to the notebook.");
  expect_error(store_read_page_marking(s.connection(), read_page_marking_arguments({{"notebookId", "nobody"}})),
               "not_found", "This notebook is unavailable.");
  expect_error(store_read_page_marking(s.connection(), read_page_marking_arguments(json::object())),
               "invalid_request", "Missing notebookId.");
}

// ---------------------------------------------------------------------------
// The list.

json marked_line(std::string text, json mark, std::string kind = "line", json row = nullptr) {
  json line = {{"text", std::move(text)}, {"kind", std::move(kind)}, {"mark", std::move(mark)}};
  if (!row.is_null()) line["row"] = std::move(row);
  return line;
}

json exercise(json lines, json statement = nullptr) {
  json out = {{"lines", std::move(lines)}};
  if (!statement.is_null()) out["statement"] = std::move(statement);
  return out;
}

TEST(PageMarkingListTest, SummariesReadTheHeadlineFactsOfAMarking) {
  const json ok = {{"verdict", "ok"}};
  const json drawn = {{"verdict", "ok"}, {"code", "drawing_photo"}};
  struct Case {
    const char* name;
    json marking;
    json expected;  // the summary members that differ from the marking's copies
  };
  const std::vector<Case> cases = {
      {"outcomes of the verdict's exercise, its line numbered",
       {{"exercises", {exercise({marked_line("2x = 4", {{"verdict", "given"}}),
                                 marked_line("x = 3", {{"verdict", "wrong"}, {"slip", {{"kind", "sign"}}}}),
                                 marked_line("x = 3", {{"verdict", "ok"}, {"carried", true}}),
                                 marked_line("x = 1", {{"verdict", "unjudged"}}),
                                 marked_line("x = 2", {{"verdict", "ok"}, {"carried", "true"}}),
                                 marked_line("x = 2", {{"verdict", "ok"}, {"restsOn", 3}}),
                                 marked_line("x = 2", {{"verdict", "ok"}, {"restsOn", nullptr}}),
                                 marked_line("x = 2", {{"verdict", "ok"}, {"unsought", true}})})}},
        {"verdict", {{"exercise", 0}, {"line", 1}}}},
       {{"firstLine", "2x = 4"},
        {"strip", {"given", "wrong", "carried", "open", "right", "open", "right", "open"}},
        {"number", 2},
        {"slips", {"sign"}}}},
      {"no verdict exercise judges the first; a line beyond the lines has no number",
       {{"exercises", {exercise({marked_line("a", ok)}), exercise({marked_line("b", {{"verdict", "wrong"}})})}},
        {"verdict", {{"line", 5}}}},
       {{"firstLine", "a"}, {"strip", {"right"}}, {"number", nullptr}}},
      {"drawn lines of one row share a number",
       {{"exercises", {exercise({marked_line("A(1;2)", ok, "drawn", 2), marked_line("B(3;4)", ok, "drawn", 2),
                                 marked_line("y = 1", ok)})}},
        {"verdict", {{"exercise", 0}, {"line", 2}}}},
       {{"firstLine", "A(1;2)"}, {"strip", {"right", "right", "right"}}, {"number", 2}}},
      {"drawn lines of two rows count apart",
       {{"exercises", {exercise({marked_line("A(1;2)", ok, "drawn", 2), marked_line("B(3;4)", ok, "drawn", 3),
                                 marked_line("y = 1", ok)})}},
        {"verdict", {{"exercise", 0}, {"line", 2}}}},
       {{"firstLine", "A(1;2)"}, {"strip", {"right", "right", "right"}}, {"number", 3}}},
      {"words of drawings and curve answers are no first line; the equation stands in",
       {{"exercises",
         {exercise({marked_line("reta", ok), marked_line("ponto", ok), marked_line("curva", ok),
                    marked_line("tra\xC3\xA7o", ok), marked_line("o desenho", drawn, "drawn"),
                    marked_line("curva (0;0) (1;1)", ok), {{"text", 5}}})}},
        {"practice", {{"equation", "y = x"}}}},
       {{"firstLine", "y = x"}, {"strip", {"right", "right", "right", "right", "right", "right", "right"}}}},
      {"a later line that is written text is the first line",
       {{"exercises", {exercise({marked_line("reta", ok)}), exercise({marked_line("curvas", ok)})}}},
       {{"firstLine", "curvas"}, {"strip", {"right"}}}},
      {"without exercises there is no first line even with an equation",
       {{"practice", {{"equation", "y = x"}}}, {"verdict", {{"exercise", 0}, {"line", 0}}}},
       json::object()},
      {"a slip kind is listed once, in order of first appearance",
       {{"exercises",
         {exercise({marked_line("a", {{"verdict", "wrong"}, {"slip", {{"kind", "sign"}}}}),
                    marked_line("b", {{"verdict", "wrong"}, {"slip", {{"kind", "order"}}}})}),
          exercise({marked_line("c", {{"verdict", "wrong"}, {"slip", {{"kind", "sign"}}}}),
                    marked_line("d", {{"verdict", "wrong"}, {"slip", {{"kind", 4}}}})})}}},
       {{"firstLine", "a"}, {"slips", {"sign", "order"}}, {"strip", {"wrong", "wrong"}}}},
      {"statements: two exercises with lines, each a statement",
       {{"exercises", {exercise({marked_line("a", ok)}, {{"solvable", true}}), exercise(json::array()),
                       exercise({marked_line("b", ok)}, {{"solvable", false}})}}},
       {{"firstLine", "a"}, {"statements", true}, {"strip", {"right"}}}},
      {"statements: one exercise with lines is not enough",
       {{"exercises", {exercise({marked_line("a", ok)}, {{"solvable", true}}), exercise(json::array())}}},
       {{"firstLine", "a"}, {"strip", {"right"}}}},
      {"statements: a statement that is no object",
       {{"exercises", {exercise({marked_line("a", ok)}, {{"solvable", true}}), exercise({marked_line("b", ok)}, true)}}},
       {{"firstLine", "a"}, {"strip", {"right"}}}},
      {"written by hand: the first row has ink",
       {{"rows", {{{"ink", json::object()}}, {{"read", "x"}}}}},
       {{"byHand", true}}},
      {"written by hand: the first row has a drawing",
       {{"rows", {{{"drawing", json::object()}}}}},
       {{"byHand", true}}},
      {"typed rows",
       {{"rows", {{{"read", "x"}}, {{"ink", json::object()}}}}},
       json::object()},
      {"wrongly typed members count as absent",
       {{"exercises", "many"}, {"rows", json::object()}, {"verdict", {{"exercise", -1}, {"line", "0"}}},
        {"practice", 3}},
       json::object()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarkingStore s;
    json marking = c.marking;
    marking["id"] = "m-1";
    marking["notation"] = "pt";
    marking["lesson"] = {{"topic", "linear"}};
    s.put_marking(marking);

    const json list = must(store_list_page_markings(s.connection()));
    ASSERT_EQ(list.size(), 1u);
    // The row kept for the list holds the same facts as the marking.
    must(store_fill_page_marking_summaries(s.connection()));
    EXPECT_EQ(s.count("page_marking_summaries"), 1);
    EXPECT_EQ(must(store_list_page_markings(s.connection())), list);
    json expected = {{"byHand", false},
                     {"firstLine", nullptr},
                     {"lesson", {{"topic", "linear"}}},
                     {"markingId", "m-1"},
                     {"notation", "pt"},
                     {"notebookId", s.notebook_id},
                     {"number", nullptr},
                     {"pageVersionId", nullptr},
                     {"practice", marking.value("practice", json(nullptr))},
                     {"slips", json::array()},
                     {"statements", false},
                     {"strip", json::array()},
                     {"thumbnailAssetId", nullptr},
                     {"updatedAt", must(store_read_notebook(s.connection(), s.notebook_id)).updated_at},
                     {"verdict", marking.value("verdict", json(nullptr))}};
    expected.update(c.expected);
    EXPECT_EQ(list[0], expected);
  }
}

TEST(PageMarkingListTest, NotebooksAreListedByTheirFirstPageNewestFirst) {
  TempFolder folder;
  NotebookStore store = testing::open_test_store(folder);
  StoreConnection& connection = store.connection;
  auto notebook = [&](const std::string& updated_at) {
    const std::string id = add_test_notebook(store);
    must(store_execute(connection, "UPDATE notebooks SET updated_at=?1 WHERE id=?2", {updated_at, id}));
    return id;
  };
  auto put_marking = [&](const std::string& notebook_id, const std::string& page_key, const std::string& id) {
    must(store_execute(connection, "INSERT INTO page_markings VALUES(?1,?2,?3)",
                       {id, notebook_id, json({{"id", id}, {"pageVersionId", page_key}}).dump()}));
    must(store_execute(connection, "INSERT INTO page_marking_heads VALUES(?1,?2,?3)", {notebook_id, page_key, id}));
  };
  auto show = [&](const std::string& notebook_id, std::uint8_t quarter_turns) {
    TestPage page = add_test_page(connection, notebook_id);
    auto entries = store_read_page_collection(connection, notebook_id).value().entries;
    entries.push_back({.page_id = page.page_id, .page_version_id = page.version.id, .quarter_turns = quarter_turns});
    must(store_save_page_collection(connection, notebook_id, entries, 1));
    return page;
  };
  auto thumbnail = [&](const TestPage& page, int turns) {
    return store_query_value<std::string>(connection,
                                          "SELECT asset_id FROM page_derivatives WHERE page_version_id=?1 AND "
                                          "quarter_turns=?2 AND purpose='thumbnail'",
                                          {page.version.id, turns})
        .value();
  };

  // Unmarked, no page: left out.
  notebook("2024-01-05T00:00:00.000Z");
  // Marked written page: listed without a page.
  const std::string written = notebook("2024-01-04T00:00:00.000Z");
  put_marking(written, "", "m-written");
  // Two pages turned once, the second page and the written page marked: listed
  // by the first page, unmarked, with the thumbnail of its rotation.
  const std::string photographed = notebook("2024-01-03T00:00:00.000Z");
  const TestPage first = show(photographed, 1);
  const TestPage second = show(photographed, 0);
  put_marking(photographed, second.version.id, "m-second");
  put_marking(photographed, "", "m-aside");
  // Same time: in id order.
  const std::string tie_a = notebook("2024-01-02T00:00:00.000Z");
  const std::string tie_b = notebook("2024-01-02T00:00:00.000Z");
  put_marking(tie_a, "", "m-a");
  put_marking(tie_b, "", "m-b");

  const json list = must(store_list_page_markings(connection));
  std::vector<std::string> order;
  for (const json& summary : list) order.push_back(summary["notebookId"]);
  EXPECT_EQ(order, (std::vector<std::string>{written, photographed, std::min(tie_a, tie_b), std::max(tie_a, tie_b)}));

  EXPECT_EQ(list[0]["markingId"], "m-written");
  EXPECT_EQ(list[0]["pageVersionId"], nullptr);
  EXPECT_EQ(list[0]["thumbnailAssetId"], nullptr);

  const json unmarked = list[1];
  EXPECT_EQ(unmarked, (json{{"byHand", false},
                            {"firstLine", nullptr},
                            {"lesson", nullptr},
                            {"markingId", nullptr},
                            {"notation", nullptr},
                            {"notebookId", photographed},
                            {"number", nullptr},
                            {"pageVersionId", first.version.id},
                            {"practice", nullptr},
                            {"slips", json::array()},
                            {"statements", false},
                            {"strip", json::array()},
                            {"thumbnailAssetId", thumbnail(first, 1)},
                            {"updatedAt", "2024-01-03T00:00:00.000Z"},
                            {"verdict", nullptr}}));
  EXPECT_EQ(unmarked.dump().find("\"byHand\""), 1u);  // keys in byte-wise order from the first

  // A listed page without its thumbnail fails the whole list.
  must(store_execute(connection, "DELETE FROM page_derivatives WHERE page_version_id=?1 AND purpose='thumbnail'",
                     {first.version.id}));
  expect_error(store_list_page_markings(connection), "storage_error",
               "The notebook storage operation could not be completed.");
}

TEST(PageMarkingListTest, AHeadThatNamesNoMarkingOfItsNotebookFailsTheList) {
  MarkingStore s;
  EXPECT_EQ(must(store_list_page_markings(s.connection())), json::array());
  const std::string foreign = s.put_marking_in(add_test_notebook(s.store), json::object());
  must(store_execute(s.connection(), "INSERT INTO page_marking_heads VALUES(?1,'',?2)", {s.notebook_id, foreign}));
  expect_error(store_list_page_markings(s.connection()), "not_found", "This record does not belong to the notebook.");
}

TEST(PageMarkingListTest, EverySaveKeepsTheFactsOfItsPageBesideTheHead) {
  MarkingStore s;
  const TestPage page = s.show_page();
  must(s.save(page.version.id, kMarkPageCommand));
  const json second = must(s.save(page.version.id, kMarkPageCommand));
  const json written = must(s.save(std::nullopt));
  auto kept_for = [&](const std::string& page_key) {
    return store_query_value<std::string>(
               s.connection(), "SELECT marking_id FROM page_marking_summaries WHERE notebook_id=?1 AND page_key=?2",
               {s.notebook_id, page_key})
        .value_or("none");
  };
  // One row a page, following its head.
  EXPECT_EQ(s.count("page_marking_summaries"), 2);
  EXPECT_EQ(kept_for(page.version.id), second["id"]);
  EXPECT_EQ(kept_for(""), written["id"]);

  const json listed = must(store_list_page_markings(s.connection()));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["markingId"], second["id"]);
  EXPECT_EQ(listed[0]["firstLine"], "2x = 4");
  // Without the rows the list reads the same from the markings.
  must(store_execute(s.connection(), "DELETE FROM page_marking_summaries"));
  EXPECT_EQ(must(store_list_page_markings(s.connection())), listed);

  // A head moved without its row (by a program older than the rows) is
  // listed from its own marking, not from the row left behind.
  must(s.save(page.version.id, kMarkPageCommand));
  const std::string moved = s.put_marking({{"id", "m-later"}, {"notation", "fr"}}, page.version.id);
  const json relisted = must(store_list_page_markings(s.connection()));
  EXPECT_EQ(relisted[0]["markingId"], "m-later");
  EXPECT_EQ(relisted[0]["notation"], "fr");
  EXPECT_NE(kept_for(page.version.id), moved);
}

// Where a notebook's row says the list finds its rows, as they lie now.
bool noted_where_its_rows_lie(StoreConnection& connection, const std::string& notebook_id) {
  return must(store_query_value<bool>(
      connection,
      "SELECT listed_collection_head_row IS (SELECT rowid FROM page_collection_heads WHERE notebook_id=n.id) AND "
      "listed_collection_row IS (SELECT c.rowid FROM page_collection_heads h JOIN page_collections c ON "
      "c.id=h.collection_id WHERE h.notebook_id=n.id) AND "
      "listed_marking_head_row IS (SELECT rowid FROM page_marking_heads WHERE notebook_id=n.id AND page_key='') AND "
      "listed_summary_row IS (SELECT rowid FROM page_marking_summaries WHERE notebook_id=n.id AND page_key='') "
      "FROM notebooks n WHERE id=?1",
      {notebook_id}));
}

TEST(PageMarkingListTest, EverySaveThatMovesAListedRowNotesWhereItLies) {
  MarkingStore s;
  EXPECT_TRUE(noted_where_its_rows_lie(s.connection(), s.notebook_id)) << "created";
  must(s.save(std::nullopt));
  EXPECT_TRUE(noted_where_its_rows_lie(s.connection(), s.notebook_id)) << "written page marked";
  const std::string empty = must(store_read_page_collection(s.connection(), s.notebook_id)).id;
  s.show_page();
  EXPECT_TRUE(noted_where_its_rows_lie(s.connection(), s.notebook_id)) << "page shown";
  must(store_move_page_heads(s.connection(), s.notebook_id, empty, std::nullopt));
  EXPECT_TRUE(noted_where_its_rows_lie(s.connection(), s.notebook_id)) << "page undone";
}

TEST(PageMarkingListTest, RowsNotedWhereTheyNoLongerLieAreReadByTheirKeys) {
  MarkingStore s;
  // A photographed page marked beside a marked written page; a written page
  // marked; one marked by a bare write that noted nothing; one unmarked.
  const TestPage page = s.show_page();
  must(s.save(page.version.id, kMarkPageCommand));
  must(s.save(std::nullopt));
  const std::string written = add_test_notebook(s.store);
  must(store_save_page_marking(
      s.connection(), kWritePageCommand,
      read_received_mutation({{"commandId", new_uuid_text()},
                             {"notebookId", written},
                             {"expectedRevision", must(store_read_notebook(s.connection(), written)).revision},
                             {"payload", json::object()}}),
      marker_output(std::nullopt)));
  s.put_marking_in(add_test_notebook(s.store), {{"id", "m-bare"}});
  add_test_notebook(s.store);
  const json listed = must(store_list_page_markings(s.connection()));
  ASSERT_EQ(listed.size(), 3u);

  for (const char* notes :
       {"listed_collection_head_row=NULL,listed_collection_row=NULL,listed_marking_head_row=NULL,"
        "listed_summary_row=NULL",
        // Each names rows of other notebooks, or none.
        "listed_collection_head_row=rowid%4+1,listed_collection_row=rowid%4+1,listed_marking_head_row=rowid%4+1,"
        "listed_summary_row=rowid%4+1",
        "listed_collection_head_row=-1,listed_collection_row=1000000,listed_marking_head_row=0,"
        "listed_summary_row=2"}) {
    SCOPED_TRACE(notes);
    must(store_execute(s.connection(), std::string("UPDATE notebooks SET ") + notes));
    EXPECT_EQ(must(store_list_page_markings(s.connection())), listed);
  }
  must(store_note_every_page_list_rows(s.connection()));
  EXPECT_EQ(must(store_list_page_markings(s.connection())), listed);
}

TEST(PageMarkingListTest, ARangeAnswersItsSliceOfTheWholeList) {
  MarkingStore s;
  // Five marked written pages, one second apart, and an unmarked notebook
  // among them that the list leaves out and the range does not count.
  for (int n = 0; n < 6; ++n) {
    const std::string notebook = n == 0 ? s.notebook_id : add_test_notebook(s.store);
    if (n != 2) s.put_marking_in(notebook, {{"id", "m-" + std::to_string(n)}});
    must(store_execute(s.connection(), "UPDATE notebooks SET updated_at=?1 WHERE id=?2",
                       {"2024-01-01T00:00:0" + std::to_string(n) + ".000Z", notebook}));
  }
  const json all = must(store_list_page_markings(s.connection()));
  ASSERT_EQ(all.size(), 5u);
  auto slice = [&](std::size_t from, std::size_t to) {
    return json(std::vector<json>(all.begin() + static_cast<std::ptrdiff_t>(from),
                                  all.begin() + static_cast<std::ptrdiff_t>(to)));
  };
  struct Case {
    json args;
    std::size_t from;
    std::size_t to;
  };
  const std::vector<Case> cases = {
      {json::object(), 0, 5},
      {{{"offset", 1}, {"limit", 2}}, 1, 3},
      {{{"offset", 4}, {"limit", 3}}, 4, 5},
      {{{"offset", 2}}, 2, 5},
      {{{"offset", 7}, {"limit", 2}}, 5, 5},
      {{{"limit", 0}}, 0, 1},  // a page holds at least one
      // Positions that are no counts are taken as absent, as before them.
      {{{"offset", -1}, {"limit", "2"}}, 0, 5},
      {{{"offset", 1.5}, {"limit", nullptr}}, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(must(store_list_page_markings(s.connection(), read_page_marking_list_range(c.args))),
              slice(c.from, c.to));
  }
  EXPECT_EQ(read_page_marking_list_range({{"limit", 100000}}).limit, kPageMarkingListPageMax);

  // A list asked for again answers the store as it is now.
  must(store_execute(s.connection(), "UPDATE notebooks SET updated_at='2025-01-01T00:00:00.000Z' WHERE id=?1",
                     {all[4]["notebookId"].get<std::string>()}));
  EXPECT_EQ(must(store_list_page_markings(s.connection(), read_page_marking_list_range({{"limit", 1}})))[0]["notebookId"],
            all[4]["notebookId"]);
}

// A store as the previous version left it: markings without their kept
// facts, and tables without their notebook_id indexes.
TEST(PageMarkingListTest, AStoreFromBeforeTheKeptFactsOpensListsDeletesAndOpensAsBefore) {
  TempFolder folder;
  std::string kept;
  std::string deleted;
  json before;
  {
    NotebookStore store = testing::open_test_store(folder);
    kept = add_test_notebook(store);
    deleted = add_test_notebook(store);
    for (const std::string& notebook : {kept, deleted}) {
      for (int version = 0; version < 2; ++version) {
        const json args = {{"commandId", new_uuid_text()},
                           {"notebookId", notebook},
                           {"expectedRevision", must(store_read_notebook(store.connection, notebook)).revision},
                           {"payload", json::object()}};
        must(store_save_page_marking(store.connection, kWritePageCommand, read_received_mutation(args),
                                     marker_output(std::nullopt)));
      }
    }
    before = must(store_list_page_markings(store.connection));
    must(store_execute_batch(
        store.connection,
        "DROP TABLE page_marking_summaries; DROP INDEX commands_book; DROP INDEX guide_message_contexts_book; "
        "DROP INDEX math_contexts_book; DROP INDEX math_documents_book; DROP INDEX math_evidence_book; "
        "DROP INDEX math_input_origins_book; DROP INDEX math_review_batches_book; DROP INDEX page_collections_book; "
        "DROP INDEX page_extraction_attempts_book; DROP INDEX page_extraction_jobs_book; "
        "DROP INDEX page_imports_book; DROP INDEX page_markings_book; DROP INDEX page_review_state_book; "
        "DROP INDEX question_contexts_book; DROP INDEX source_pages_book; DROP INDEX notebooks_listed; "
        "PRAGMA user_version=16;"));
  }
  NotebookStore store = testing::open_test_store(folder);
  StoreConnection& connection = store.connection;
  EXPECT_EQ(must(store_read_user_version(connection)), kNotebookStoreVersion);
  EXPECT_EQ(must(store_query_value<std::int64_t>(
                connection, "SELECT count(*) FROM sqlite_master WHERE type='index' AND name LIKE '%\\_book' ESCAPE '\\'")),
            42);  // 27 before, 15 added
  // Each page's current marking, and only that, got its row.
  EXPECT_EQ(must(store_query_value<std::int64_t>(
                connection, "SELECT count(*) FROM page_marking_summaries s JOIN page_marking_heads h ON "
                            "h.notebook_id=s.notebook_id AND h.page_key=s.page_key AND h.marking_id=s.marking_id")),
            2);
  EXPECT_EQ(must(store_list_page_markings(connection)), before);

  must(store_forget_notebook(connection, read_delete_page_arguments(json{{"notebookId", deleted}})));
  const json after = must(store_list_page_markings(connection));
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0]["notebookId"], kept);
  EXPECT_EQ(must(store_query_value<std::int64_t>(connection, "SELECT count(*) FROM page_marking_summaries")), 1);
  EXPECT_TRUE(store_open_notebook(connection, kept, std::nullopt, std::nullopt).has_value());
}

TEST(PageMarkingListTest, ACollectionThatCannotBeReadFailsTheList) {
  for (const char* broken : {"{", "{\"entries\":{}}", "[]"}) {
    SCOPED_TRACE(broken);
    MarkingStore s;
    s.put_marking({{"id", "m-1"}});
    must(store_execute(s.connection(),
                       "UPDATE page_collections SET data=?1 WHERE id=(SELECT collection_id FROM page_collection_heads "
                       "WHERE notebook_id=?2)",
                       {broken, s.notebook_id}));
    auto listed = store_list_page_markings(s.connection());
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().code, "invalid_data");
  }
}

TEST(PageMarkingListTest, EntriesWithLinesAreThoseWithAtLeastOneLine) {
  const json entries = json::array({{{"lines", json::array()}}, {{"lines", {json::object()}}}, json::object(),
                                    {{"lines", "x"}}, 3});
  const auto selected = select_entries_with_lines(&entries);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0], &entries[1]);
  EXPECT_TRUE(select_entries_with_lines(nullptr).empty());
}

}  // namespace
}  // namespace kelvra::app::page_markings_test
