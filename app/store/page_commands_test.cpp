/*
 * Runs page commands against a real store through the notebook command applier, then reads the
 * rows back to see what was written. Commands carry the revision read just before they are sent,
 * so a test can chain them without tracking revisions itself. Starting states are saved straight
 * into the store, outside any command, which keeps the revision and the action log clear for the
 * assertions. Import tests first stage a photograph in one chunk, then finish it with the token
 * that staging answered. Refused commands are checked twice: by exact code and message, and by the
 * stored state they must leave as it was.
 */
#include "app/store/page_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/json/math_document_json.h"
#include "app/store/command_applier.h"
#include "app/store/drafts.h"
#include "app/store/notebook_state.h"
#include "app/store/page_imports.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/store/view_common.h"
#include "app/testing/image_fixtures.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"
#include "core/text/sha256.h"

namespace kelvra::app::page_commands_test {
namespace {

using nlohmann::json;
using testing::add_test_page;
using testing::TestNotebook;
using testing::TestPage;

// The refusal texts are compared whole, so rewording one in the commands means changing it here as
// well.
constexpr std::string_view kSelectedChanged = "The selected page has changed. Refresh its saved version.";
constexpr std::string_view kChooseRotation = "Choose a quarter-turn rotation.";
constexpr std::string_view kEveryPageOnce = "Include every active page once.";
constexpr std::string_view kStopped = "Resume this saved import explicitly before adding its page.";
constexpr std::string_view kOtherReplacement = "This saved replacement belongs to another page version.";
constexpr std::string_view kRetakenChanged = "The page being retaken has changed. Its original is preserved.";

// The entry a test shows for a page or expects to read back. The turn goes in as given, without
// reduction to 0..3, which the test of a stored turn of 5 depends on.
PageEntry entry_of(const TestPage& page, std::uint8_t turns = 0) {
  return PageEntry{.page_id = page.page_id, .page_version_id = page.version.id, .quarter_turns = turns};
}

// A notebook driven through the notebook command applier, each command
// against the current revision.
struct PageNotebook : TestNotebook {
  // Wraps the payload in an envelope and applies it. With the default `prepared` no page image
  // reaches the command, which is how the last test provokes the refusal of a finish without one.
  Result<json> apply(std::string_view kind, json payload, PreparedInputs prepared = {}) {
    return apply_notebook_command(store, kind, read_received_mutation(envelope(std::move(payload))),
                                  std::move(prepared));
  }
  // Takes a fresh command id and the revision at the moment of the call. The same payload sent
  // twice is therefore two commands, not a repeat of one, and an envelope goes stale if the
  // notebook's revision is raised before it is applied.
  json envelope(json payload) {
    return {{"commandId", "command-" + std::to_string(++commands)},
            {"notebookId", notebook_id},
            {"expectedRevision", revision()},
            {"payload", std::move(payload)}};
  }

  // Read from the table at each call. A new notebook stands at 1, so one command that changes
  // something brings it to 2.
  std::int64_t revision() { return count("SELECT revision FROM notebooks WHERE id=?1", {notebook_id}); }
  // A failing query throws out of value() and fails the test, so it can't be mistaken for a count
  // of zero.
  std::int64_t count(std::string_view sql, const SqlParams& params = {}) {
    return store_query_value<std::int64_t>(connection(), sql, params).value();
  }
  // A table name can't be bound as an SQL parameter, so it is joined into the text; callers pass
  // literals. The table needs a `notebook_id` column.
  std::int64_t rows(std::string_view table) {
    return count("SELECT COUNT(*) FROM " + std::string(table) + " WHERE notebook_id=?1", {notebook_id});
  }
  // The outer SELECT yields one row even when the notebook has no actions: the inner query then
  // gives NULL, which reads as nullopt. Without it an empty log would give no row at all. The
  // highest rowid is the latest action.
  std::optional<std::string> last_action() {
    return store_query_value<std::optional<std::string>>(
               connection(),
               "SELECT (SELECT json_extract(data,'$.kind') FROM notebook_actions WHERE notebook_id=?1 "
               "ORDER BY rowid DESC LIMIT 1)",
               {notebook_id})
        .value();
  }
  // Reads the current collection afresh and returns a copy, so a vector kept from before a command
  // stays as the old state to compare with.
  std::vector<PageEntry> entries() { return store_read_page_collection(connection(), notebook_id).value().entries; }
  PageReviewState view() { return store_read_page_review_state(connection(), notebook_id).value(); }

  // Saves a new collection at the current revision without going through a command: the revision
  // stays put and no action is recorded. The assertion returns from this helper alone, so after a
  // failure the test itself runs on.
  void show(const std::vector<PageEntry>& shown) {
    ASSERT_TRUE(store_save_page_collection(connection(), notebook_id, shown, revision()).has_value());
  }
  // Starts from the stored view and replaces just the selection, so the view's other settings
  // carry over. Passing nullopt clears the selection.
  void select(const std::optional<std::string>& page_id) {
    auto state = view();
    state.selected_page_id = page_id;
    ASSERT_TRUE(store_save_page_review_state(connection(), notebook_id, state, revision()).has_value());
  }

  // Raised before use, so the first command is "command-1".
  int commands = 0;
};

// Stops before error() is read when the answer holds a value, since reading the error of a success
// is undefined. The stop leaves this helper, not the calling test.
template <typename T>
void expect_failure(const Result<T>& answer, std::string_view code, std::string_view message) {
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().code, code);
  EXPECT_EQ(answer.error().message, message);
}

// ---------------------------------------------------------------------------
// Reordering, rotating and removing

TEST(PageCommandsTest, RefusedEditsAndEditsThatChangeNothingLeaveTheNotebookAlone) {
  PageNotebook notebook;
  const auto a = add_test_page(notebook.connection(), notebook.notebook_id, "A");
  const auto b = add_test_page(notebook.connection(), notebook.notebook_id, "B");
  const auto c = add_test_page(notebook.connection(), notebook.notebook_id, "C");
  // B starts at two turns, so that asking for 2 is a request without effect while 4, -1 and the
  // others would be noticed if they got through.
  notebook.show({entry_of(a), entry_of(b, 2), entry_of(c)});

  struct Case {
    std::string kind;
    json payload;
    std::string code;  // empty: accepted without a change
    std::string_view message;
  };
  // Serves as it is for two cases: a rotation without `quarterTurns` and a reading edit without
  // `pageVersionId`.
  const json at_b = {{"pageId", b.page_id}, {"basePageVersionId", b.version.id}};
  // Takes json rather than an integer so that 1.5, "1" and 1.0 arrive with their JSON type. 1.0
  // stays a floating-point number and is refused although its value is a valid turn.
  auto rotate_b = [&](json turns) {
    json payload = at_b;
    payload["quarterTurns"] = std::move(turns);
    return payload;
  };
  // The reorder cases separate the checks. [A, A, C] has the right length but two distinct ids, so
  // comparing lengths would let it through. [A, C] is too short. [A, "elsewhere", C] has three
  // distinct ids and fails only when the entries are looked up. A `pageIds` that is missing is
  // invalid_request, while one of the wrong JSON type is invalid_data.
  const std::vector<Case> cases = {
      {"rotate_page", rotate_b(4), "invalid_request", kChooseRotation},
      {"rotate_page", rotate_b(-1), "invalid_request", kChooseRotation},
      {"rotate_page", rotate_b(1.5), "invalid_request", kChooseRotation},
      {"rotate_page", rotate_b(1.0), "invalid_request", kChooseRotation},
      {"rotate_page", rotate_b("1"), "invalid_request", kChooseRotation},
      {"rotate_page", at_b, "invalid_request", kChooseRotation},
      {"rotate_page", rotate_b(2), "", ""},
      // The version of another page does not name this one.
      {"rotate_page", {{"pageId", b.page_id}, {"basePageVersionId", a.version.id}, {"quarterTurns", 1}},
       "page_conflict", kSelectedChanged},
      {"remove_page", {{"pageId", b.page_id}}, "page_conflict", kSelectedChanged},
      {"remove_page", {{"pageId", 7}, {"basePageVersionId", b.version.id}}, "page_conflict", kSelectedChanged},
      {"reorder_pages", json::object(), "invalid_request", "Supply the ordered page IDs."},
      {"reorder_pages", {{"pageIds", a.page_id}}, "invalid_data", "The notebook command or stored record is invalid."},
      {"reorder_pages", {{"pageIds", {a.page_id, 2, c.page_id}}}, "invalid_data",
       "The notebook command or stored record is invalid."},
      {"reorder_pages", {{"pageIds", {a.page_id, a.page_id, c.page_id}}}, "invalid_request", kEveryPageOnce},
      {"reorder_pages", {{"pageIds", {a.page_id, c.page_id}}}, "invalid_request", kEveryPageOnce},
      {"reorder_pages", {{"pageIds", {a.page_id, "elsewhere", c.page_id}}}, "invalid_request",
       "A page does not belong to this collection."},
      {"reorder_pages", {{"pageIds", {a.page_id, b.page_id, c.page_id}}}, "", ""},
      {"save_page_reading", at_b, "invalid_request", "Missing pageVersionId."},
  };
  // Taken once, before the loop: the cases share one notebook, so each is held against the
  // starting state and a change slipped in by one case shows up in those after it too.
  const auto shown = notebook.entries();
  const auto collections = notebook.rows("page_collections");
  const auto revision = notebook.revision();
  // This `c` hides page C from here on; the payloads that name that page are already built.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind + " " + c.payload.dump());
    const auto answer = notebook.apply(c.kind, c.payload);
    if (c.code.empty()) {
      ASSERT_TRUE(answer.has_value()) << answer.error().message;
      // A command without effect is still accepted; the absent "pages" key tells the caller that
      // there is nothing to redraw.
      EXPECT_FALSE((*answer)["changes"].contains("pages"));
    } else {
      expect_failure(answer, c.code, c.message);
    }
    // Checked for accepted cases as well: a request that changes nothing must not raise the
    // revision, or other clients' expected revisions would go stale for no reason.
    EXPECT_EQ(notebook.revision(), revision);
    EXPECT_EQ(notebook.rows("page_collections"), collections);
    EXPECT_EQ(notebook.entries(), shown);
    EXPECT_EQ(notebook.last_action(), std::nullopt);
  }
}

TEST(PageCommandsTest, RotatingSetsTheTurnAndReorderingKeepsEachPageAsShown) {
  PageNotebook notebook;
  const auto a = add_test_page(notebook.connection(), notebook.notebook_id, "A");
  const auto b = add_test_page(notebook.connection(), notebook.notebook_id, "B");
  const auto c = add_test_page(notebook.connection(), notebook.notebook_id, "C");
  // B starts at 3 so that setting and adding give different results: a request for 1 must leave 1,
  // whereas adding would give 3 + 1 = 4, a full circle back to 0.
  notebook.show({entry_of(a), entry_of(b, 3), entry_of(c)});

  const auto rotated =
      notebook.apply("rotate_page", {{"pageId", b.page_id}, {"basePageVersionId", b.version.id}, {"quarterTurns", 1}});
  ASSERT_TRUE(rotated.has_value()) << rotated.error().message;
  EXPECT_EQ(notebook.entries(), (std::vector{entry_of(a), entry_of(b, 1), entry_of(c)}));
  EXPECT_EQ(notebook.last_action(), "page-rotate");
  // The answer lists entries in collection order, so index 1 is B.
  EXPECT_EQ((*rotated)["changes"]["pages"]["entries"][1]["quarterTurns"], 1);
  EXPECT_EQ(notebook.revision(), 2);

  // The request carries ids alone. B's turn of 1 has to come from the entry already stored, or
  // reordering would quietly straighten the page.
  ASSERT_TRUE(notebook.apply("reorder_pages", {{"pageIds", {c.page_id, b.page_id, a.page_id}}}).has_value());
  EXPECT_EQ(notebook.entries(), (std::vector{entry_of(c), entry_of(b, 1), entry_of(a)}));
  EXPECT_EQ(notebook.last_action(), "page-reorder");
  EXPECT_EQ(notebook.revision(), 3);

  // A copy restored from elsewhere may hold any 8-bit turn; it reads as its
  // remainder, so asking for that remainder is no change.
  notebook.show({entry_of(c), entry_of(b, 5), entry_of(a)});
  // Here 5 reads as 5 mod 4 = 1, the value the next request asks for.
  const auto state = store_read_pages_state(notebook.connection(), notebook.notebook_id);
  ASSERT_TRUE(state.has_value()) << state.error().message;
  EXPECT_EQ((*state)["entries"][1]["quarterTurns"], 1);
  // Counted after the turn of 5 was saved, because that save appends a collection row of its own.
  const auto collections = notebook.rows("page_collections");
  ASSERT_TRUE(notebook
                  .apply("rotate_page",
                         {{"pageId", b.page_id}, {"basePageVersionId", b.version.id}, {"quarterTurns", 1}})
                  .has_value());
  // The comparison is made on the remainder. Comparing the raw 5 with the requested 1 would have
  // appended a version that looks the same to the user.
  EXPECT_EQ(notebook.rows("page_collections"), collections);
  ASSERT_TRUE(notebook
                  .apply("rotate_page",
                         {{"pageId", b.page_id}, {"basePageVersionId", b.version.id}, {"quarterTurns", 2}})
                  .has_value());
  // A different remainder is a real change, and the stored turn becomes the requested 2.
  EXPECT_EQ(notebook.entries()[1].quarter_turns, 2);
}

// Zero ids match zero entries, so the empty list counts as a complete order and is accepted. The
// single collection row is the one the notebook began with.
TEST(PageCommandsTest, ReorderingNothingOnAnEmptyNotebookChangesNothing) {
  PageNotebook notebook;
  const auto answer = notebook.apply("reorder_pages", {{"pageIds", json::array()}});
  ASSERT_TRUE(answer.has_value()) << answer.error().message;
  EXPECT_EQ(notebook.revision(), 1);
  EXPECT_EQ(notebook.rows("page_collections"), 1);
}

TEST(PageCommandsTest, RemovingTheSelectedPageSelectsItsNeighbour) {
  // The indexes refer to the order before the removal. In the first case the expected page is at
  // index 3 beforehand and at index 2 once its predecessor has gone.
  struct Case {
    std::size_t pages;
    std::size_t removed;
    std::optional<std::size_t> selected;  // the selected page before
    std::optional<std::size_t> expected;  // the selected page after
  };
  const Case cases[] = {
      {5, 2, 2, 3},                        // the third of five: the fourth follows
      {5, 4, 4, 3},                        // the last: the new last
      {1, 0, 0, std::nullopt},             // the only page: no selection
      {5, 1, 3, 3},                        // another page selected: left alone
      {5, 1, std::nullopt, std::nullopt},  // none selected
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("remove " + std::to_string(c.removed) + " of " + std::to_string(c.pages));
    // A new notebook for each case, so row counts and the latest action aren't coloured by the
    // case before.
    PageNotebook notebook;
    std::vector<TestPage> pages;
    std::vector<PageEntry> shown;
    for (std::size_t i = 0; i < c.pages; ++i) {
      pages.push_back(add_test_page(notebook.connection(), notebook.notebook_id));
      // Turns run 0, 1, 2, 3, 0, so a page that came back from undo with its turn lost or swapped
      // with a neighbour's would be noticed.
      shown.push_back(entry_of(pages.back(), static_cast<std::uint8_t>(i % 4)));
    }
    notebook.show(shown);
    if (c.selected) notebook.select(pages[*c.selected].page_id);
    // Counted after the selection was saved, since that save may add a view row too.
    const auto views = notebook.rows("page_review_state");

    const TestPage& removed = pages[c.removed];
    const auto answer =
        notebook.apply("remove_page", {{"pageId", removed.page_id}, {"basePageVersionId", removed.version.id}});
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    auto expected_entries = shown;
    expected_entries.erase(expected_entries.begin() + static_cast<std::ptrdiff_t>(c.removed));
    EXPECT_EQ(notebook.entries(), expected_entries);
    EXPECT_EQ(notebook.view().selected_page_id,
              c.expected ? std::optional(pages[*c.expected].page_id) : std::nullopt);
    // Removing the selected page writes one new view version; removing another writes none. With
    // no selection the optional compares unequal to the index, which gives 0 as wanted.
    EXPECT_EQ(notebook.rows("page_review_state"), views + (c.selected == c.removed ? 1 : 0));
    EXPECT_EQ(notebook.last_action(), "page-remove");

    // Undoing brings the page back with its place, version and turn.
    ASSERT_TRUE(notebook.apply("undo_edit", json::object()).has_value());
    EXPECT_EQ(notebook.entries(), shown);
    // Undo has to bring back the selection along with the collection: in the first case it returns
    // from the fourth page to the third.
    EXPECT_EQ(notebook.view().selected_page_id,
              c.selected ? std::optional(pages[*c.selected].page_id) : std::nullopt);
  }
}

TEST(PageCommandsTest, RemovingAPageReleasesTheDraftTakenFromIt) {
  PageNotebook notebook;
  auto& connection = notebook.connection();
  const auto a = add_test_page(connection, notebook.notebook_id);
  const auto b = add_test_page(connection, notebook.notebook_id);
  notebook.show({entry_of(a), entry_of(b)});
  // Read after the pages are shown, because the draft's origin records the id of the collection it
  // was taken from.
  const auto collection = store_read_page_collection(connection, notebook.notebook_id).value();
  const auto reading =
      store_save_page_reading(connection, notebook.notebook_id, a.version.id, "x+1", std::nullopt, false, 1).value();
  // The origin names A's version and reading with the range 0 to 3, the whole of "x+1".
  const InputOrigin from_a = input_origin::Pages{collection.id, {{a.version.id, reading.id, 0, 3}}, false};
  ASSERT_TRUE(store_save_draft_version(connection, notebook.notebook_id, "x+1", from_a, 1).has_value());

  // B goes first, as a control. Its removal makes a new collection version, so the draft's origin
  // now names an older one; that alone must not release the draft, whose source page is still
  // shown.
  ASSERT_TRUE(notebook.apply("remove_page", {{"pageId", b.page_id}, {"basePageVersionId", b.version.id}}));
  EXPECT_EQ(store_read_current_draft(connection, notebook.notebook_id).value().text, "x+1");
  const auto answer =
      notebook.apply("remove_page", {{"pageId", a.page_id}, {"basePageVersionId", a.version.id}});
  ASSERT_TRUE(answer.has_value()) << answer.error().message;
  // The draft is emptied and its origin becomes typed, so it no longer points at a page that has
  // left the collection. The answer carries the draft as well, so the caller can update its
  // editor.
  const auto draft = store_read_current_draft(connection, notebook.notebook_id).value();
  EXPECT_EQ(draft.text, "");
  EXPECT_TRUE(std::holds_alternative<input_origin::Typed>(draft.origin));
  EXPECT_TRUE((*answer)["changes"].contains("draft"));
}

TEST(PageCommandsTest, RemovingReviewsTheDocumentsSourcesRotatingAndReorderingDoNot) {
  PageNotebook notebook;
  auto& connection = notebook.connection();
  const auto a = add_test_page(connection, notebook.notebook_id, "A");
  const auto b = add_test_page(connection, notebook.notebook_id, "B");
  notebook.show({entry_of(a), entry_of(b)});
  // An item read from a page version that has left the collection: any
  // review of the document's sources drops it.
  Item item;
  item.id = "item-v1";
  item.notebook_id = notebook.notebook_id;
  item.item_id = "item";
  item.authored_text = "x";
  item.sources = {{{"kind", "page"}, {"pageVersionId", "gone"}, {"readingVersionId", "r"}, {"start", 0}, {"end", 1}}};
  item.scope_id = "scope";
  item.created_at = "2024-01-01T00:00:00.000Z";
  Document document;
  document.id = "doc-1";
  document.notebook_id = notebook.notebook_id;
  // A document refers to an item by both its stable id and the id of the stored version, here
  // "item" and "item-v1".
  document.items = {ItemRef{item.item_id, item.id}};
  ASSERT_TRUE(store_execute(connection, "INSERT INTO math_items VALUES(?1,?2,?3)",
                            {item.id, notebook.notebook_id, wire_write_item_json(item).value()}));
  ASSERT_TRUE(store_execute(connection, "INSERT INTO math_documents VALUES(?1,?2,?3)",
                            {document.id, notebook.notebook_id, wire_write_document_json(document).value()}));
  // The head row makes "doc-1" the current document. The rows are inserted directly, with values
  // in column order, so a change to these tables has to be followed here.
  ASSERT_TRUE(store_execute(connection, "INSERT INTO math_document_heads VALUES(?1,?2)",
                            {notebook.notebook_id, document.id}));
  // Queries at each call, so it can be asked again after each group of commands.
  const auto head = [&] { return store_read_document_head(connection, notebook.notebook_id).value(); };

  const json at_a = {{"pageId", a.page_id}, {"basePageVersionId", a.version.id}};
  json rotate_a = at_a;
  rotate_a["quarterTurns"] = 1;
  // Two changes that go through, followed by a removal refused for naming B's version. If any of
  // them reviewed the sources, the item from "gone" would be dropped and the head would move off
  // "doc-1".
  ASSERT_TRUE(notebook.apply("rotate_page", rotate_a));
  ASSERT_TRUE(notebook.apply("reorder_pages", {{"pageIds", {b.page_id, a.page_id}}}));
  expect_failure(notebook.apply("remove_page", {{"pageId", a.page_id}, {"basePageVersionId", b.version.id}}),
                 "page_conflict", kSelectedChanged);
  EXPECT_EQ(head(), "doc-1");

  // A's original version id still names the page: rotating and reordering change its entry in the
  // collection, not its page version.
  ASSERT_TRUE(notebook.apply("remove_page", at_a));
  const auto reviewed = head();
  ASSERT_TRUE(reviewed.has_value());
  // The review writes a new document and moves the head to it. The document stays current with no
  // items, rather than the notebook losing its head.
  EXPECT_NE(*reviewed, "doc-1");
  EXPECT_TRUE(store_read_math_document(connection, "math_documents", notebook.notebook_id, *reviewed)
                  .value()
                  .items.empty());
}

// ---------------------------------------------------------------------------
// Finishing an import

// A small photograph; each shade gives other bytes.
testing::ImageBytes photograph(std::uint8_t shade) {
  // Pixels repeat a ramp of 97 values starting at the shade. For shade 10 they run from 10 to 106;
  // shades above 159 would wrap past 255 in the cast.
  RgbImage image{64, 48, {}};
  image.pixels.resize(std::size_t{64} * 48 * 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(shade + i % 97);
  return testing::jpeg_of(image);
}

// Adds the import steps to the notebook. The order is fixed: `send` begins the import and stores
// its bytes, and the token it answers is needed by `finish` or `finish_with`.
struct ImportNotebook : PageNotebook {
  // Begins an import of `original` (with retake keys in `extra`) and sends
  // it whole; answers the publication token.
  std::string send(const std::string& import_id, const testing::ImageBytes& original, json extra = json::object()) {
    // Length and digest describe the whole original and are declared before any bytes are sent.
    json args = {{"notebookId", notebook_id},
                 {"importId", import_id},
                 {"byteLength", original.size()},
                 {"name", "Page " + import_id},
                 {"mime", "image/jpeg"},
                 {"origin", "camera"},
                 {"sha256", core::sha256_hex(std::span<const std::uint8_t>(original))}};
    // Merges by key, so `extra` can add the retake keys or override one of the arguments above.
    args.update(extra);
    auto begun = store_run_page_import_command(connection(), read_page_import_arguments("begin_page_import", args));
    EXPECT_TRUE(begun.has_value()) << begun.error().message;
    // The expectation above records a failure but doesn't stop, and a fatal assertion can't be
    // used in a function that returns a value. Leaving here avoids reading a token out of an
    // error.
    if (!begun) return {};
    // One chunk at offset 0 holds the whole photograph, which is why its digest equals the one
    // declared at the beginning.
    auto written = store_run_page_import_command(
        connection(),
        read_page_import_arguments("write_page_import_chunk",
                                   {{"notebookId", notebook_id},
                                    {"importId", import_id},
                                    {"offset", 0},
                                    {"bytes", base64_text(original)},
                                    {"sha256", core::sha256_hex(std::span<const std::uint8_t>(original))}}));
    EXPECT_TRUE(written.has_value()) << written.error().message;
    return (*begun)["publicationToken"].get<std::string>();
  }

  // Loads the staged original, prepares it and publishes it, the way the
  // command runner finishes an import.
  Result<json> finish(const std::string& import_id, const std::string& token, json extra = json::object()) {
    // Without `extra` the finish says nothing of a retake, so whether it is one depends on how the
    // import was begun.
    json payload = {{"importId", import_id}, {"publicationToken", token}};
    payload.update(extra);
    json args = envelope(std::move(payload));
    // `args` is read here and moved away only when the command is applied, so the two steps see
    // the same import and token. A failure to load or prepare is returned like a refusal of the
    // command, and tests check them alike.
    auto original = store_load_finished_import(connection(), read_finish_page_import_arguments(args));
    if (!original) return std::unexpected(std::move(original.error()));
    auto image = prepare_page_image(std::move(*original));
    if (!image) return std::unexpected(std::move(image.error()));
    return apply_finish_page_import(store, "finish_page_import", read_received_mutation(std::move(args)),
                                    std::move(*image));
  }
  // Skips loading the staged original and applies the image it is given. That lets a test pair an
  // import with another photograph's image, or finish one that is already complete.
  Result<json> finish_with(const std::string& import_id, const std::string& token, PreparedPageImage image) {
    return apply_finish_page_import(
        store, "finish_page_import",
        read_received_mutation(envelope({{"importId", import_id}, {"publicationToken", token}})), std::move(image));
  }

  std::string status(const std::string& import_id) {
    return store_query_value<std::string>(connection(), "SELECT status FROM page_imports WHERE id=?1", {import_id})
        .value();
  }
  PageVersion version(const std::string& id) {
    return store_read_page_version(connection(), "page_versions", notebook_id, id).value();
  }
};

TEST(PageCommandsTest, FinishingAddsAPageAndARetakeReplacesItInPlace) {
  ImportNotebook notebook;
  const auto first = photograph(10);
  const std::string token = notebook.send("first", first);
  const auto added = notebook.finish("first", token);
  ASSERT_TRUE(added.has_value()) << added.error().message;

  // Fatal, because the next line takes the first entry.
  ASSERT_EQ(notebook.entries().size(), 1U);
  const PageEntry page = notebook.entries()[0];
  EXPECT_EQ(page.quarter_turns, 0);
  EXPECT_EQ(notebook.last_action(), "page-add");
  EXPECT_EQ(notebook.revision(), 2);
  const PageVersion version = notebook.version(page.page_version_id);
  EXPECT_EQ(version.parent_version_id, std::nullopt);
  EXPECT_EQ(version.name, "Page first");
  EXPECT_EQ(version.origin, "camera");
  // One original and eight derived images make nine, and the next count confirms the eight under
  // the current profile.
  EXPECT_EQ(notebook.rows("image_assets"), 9);
  EXPECT_EQ(notebook.count("SELECT COUNT(*) FROM page_derivatives WHERE page_version_id=?1 AND profile=?2",
                           {page.page_version_id, kPageImageProfile}),
            8);
  // Completion is recorded on the import, which now points at the stored original; its chunks are
  // deleted, as the bytes live on in the asset.
  EXPECT_EQ(notebook.status("first"), "complete");
  EXPECT_EQ(notebook.count("SELECT COUNT(*) FROM page_imports WHERE asset_id=?1", {version.original_asset_id}), 1);
  EXPECT_EQ(notebook.count("SELECT COUNT(*) FROM page_import_chunks"), 0);
  const auto original = store_read_image_asset(notebook.connection(), "image_assets", notebook.notebook_id,
                                               version.original_asset_id)
                            .value();
  // The digest is taken over the bytes that were sent, so the original is kept as received and not
  // encoded again.
  EXPECT_EQ(original.sha256, core::sha256_hex(std::span<const std::uint8_t>(first)));
  EXPECT_EQ(original.byte_length, first.size());
  EXPECT_EQ(original.mime, "image/jpeg");
  // The view shows the new page as a reading, and the receipt carries it.
  const auto view = notebook.view();
  EXPECT_EQ(view.selected_page_id, page.page_id);
  EXPECT_EQ(view.source_mode, "pages");
  EXPECT_EQ(view.interpretation_mode, "reading");
  EXPECT_EQ((*added)["changes"]["pages"]["entries"][0]["pageId"], page.page_id);

  // The same import again, under a new command id.
  expect_failure(notebook.finish_with("first", token, prepare_page_image(first).value()), "import_stopped", kStopped);

  // A retake begun on the turned page finishes as a retake even when the
  // finish does not repeat it: same place, unturned, the old version as
  // parent. The view already shows that page as a reading.
  const auto other = add_test_page(notebook.connection(), notebook.notebook_id);
  // The other page goes first and the imported one gets three turns, so a retake that was
  // appended, put at the front or left turned would give a different list.
  notebook.show({entry_of(other), PageEntry{page.page_id, page.page_version_id, 3}});
  // Counted before the retake: the view already selects this page, so finishing must not append an
  // identical view version.
  const auto views = notebook.rows("page_review_state");
  const std::string retake_token = notebook.send(
      "retake", photograph(90), {{"retakePageId", page.page_id}, {"basePageVersionId", page.page_version_id}});
  ASSERT_TRUE(notebook.finish("retake", retake_token).has_value());
  const auto entries = notebook.entries();
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries[0], entry_of(other));
  EXPECT_EQ(entries[1].page_id, page.page_id);
  // The old turn of 3 belonged to the old photograph and is not carried over to the new one.
  EXPECT_EQ(entries[1].quarter_turns, 0);
  EXPECT_EQ(notebook.version(entries[1].page_version_id).parent_version_id, page.page_version_id);
  EXPECT_EQ(notebook.last_action(), "page-retake");
  // The imported page and the added one; the retake made a new version of an existing page, not a
  // third page.
  EXPECT_EQ(notebook.rows("source_pages"), 2);
  EXPECT_EQ(notebook.rows("page_review_state"), views);

  // The replaced version no longer names the page.
  expect_failure(
      notebook.apply("remove_page", {{"pageId", page.page_id}, {"basePageVersionId", page.page_version_id}}),
      "page_conflict", kSelectedChanged);
}

TEST(PageCommandsTest, ARetakeMatchesTheVersionItWasBegunOn) {
  ImportNotebook notebook;
  const auto a = add_test_page(notebook.connection(), notebook.notebook_id, "A");
  const auto b = add_test_page(notebook.connection(), notebook.notebook_id, "B");
  notebook.show({entry_of(a), entry_of(b)});
  // Names A at the version shown now. Both imports begun with these keys are tied to that version,
  // whatever the collection shows later.
  const json retake_a = {{"retakePageId", a.page_id}, {"basePageVersionId", a.version.id}};

  // Begun as a retake of A: the finish may repeat that, not change it.
  const std::string token = notebook.send("of-a", photograph(1), retake_a);
  // Another page, the right page with the wrong version, and the right page with no version.
  // Leaving out both keys is fine, but naming the page alone counts as a different target.
  const json refused[] = {
      {{"retakePageId", b.page_id}, {"basePageVersionId", b.version.id}},
      {{"retakePageId", a.page_id}, {"basePageVersionId", b.version.id}},
      {{"retakePageId", a.page_id}},
  };
  for (const auto& extra : refused) {
    SCOPED_TRACE(extra.dump());
    expect_failure(notebook.finish("of-a", token, extra), "page_conflict", kOtherReplacement);
  }
  // A second retake of A begun on the same version loses once the first is
  // finished, and stays staged.
  const std::string late_token = notebook.send("late", photograph(2), retake_a);
  // The refusals above left the import usable: the same token finishes it now. A then shows a new
  // version, so the late import's base no longer matches.
  ASSERT_TRUE(notebook.finish("of-a", token, retake_a).has_value());
  expect_failure(notebook.finish("late", late_token), "page_conflict", kRetakenChanged);
  EXPECT_EQ(notebook.status("late"), "receiving");

  // An import begun as an addition becomes a retake when the finish names a
  // page, matched against the version the finish names.
  const std::string added_token = notebook.send("plain", photograph(3));
  // Here the message is about the page having changed, not about a replacement belonging
  // elsewhere: the import was begun without a target, so the finish is compared with the
  // collection alone, and it gives no version.
  expect_failure(notebook.finish("plain", added_token, {{"retakePageId", b.page_id}}), "page_conflict",
                 kRetakenChanged);
  ASSERT_TRUE(notebook.finish("plain", added_token, {{"retakePageId", b.page_id}, {"basePageVersionId", b.version.id}})
                  .has_value());
  const auto entries = notebook.entries();
  ASSERT_EQ(entries.size(), 2U);
  // B keeps the second place, and its former version becomes the parent of the new one.
  EXPECT_EQ(notebook.version(entries[1].page_version_id).parent_version_id, b.version.id);
  EXPECT_EQ(notebook.last_action(), "page-retake");
}

TEST(PageCommandsTest, AHundredPagesRefuseAnAdditionButTakeARetake) {
  ImportNotebook notebook;
  std::vector<PageEntry> shown;
  // Exactly the limit, so one addition would make 101.
  for (int i = 0; i < 100; ++i) shown.push_back(entry_of(add_test_page(notebook.connection(), notebook.notebook_id)));
  notebook.show(shown);

  // Beginning and sending still work on a full notebook; the limit is applied at the finish. The
  // import stays staged after the refusal.
  const std::string token = notebook.send("one-more", photograph(4));
  expect_failure(notebook.finish("one-more", token), "page_limit",
                 "This notebook holds at most 100 active pages. Remove a page before adding another.");
  EXPECT_EQ(notebook.status("one-more"), "receiving");

  // A retake replaces an entry, so the count stays at 100 and the limit doesn't apply.
  const std::string retake_token = notebook.send(
      "retake", photograph(5), {{"retakePageId", shown[50].page_id}, {"basePageVersionId", shown[50].page_version_id}});
  ASSERT_TRUE(notebook.finish("retake", retake_token).has_value());
  EXPECT_EQ(notebook.entries().size(), 100U);
  EXPECT_EQ(notebook.entries()[50].page_id, shown[50].page_id);
}

TEST(PageCommandsTest, OnePhotographTwiceIsOneImageAndTwoVersions) {
  ImportNotebook notebook;
  const auto bytes = photograph(6);
  // `send` runs first, as an argument, and its token goes straight to `finish`. Both imports carry
  // identical bytes under different ids.
  ASSERT_TRUE(notebook.finish("one", notebook.send("one", bytes)).has_value());
  ASSERT_TRUE(notebook.finish("two", notebook.send("two", bytes)).has_value());
  const auto entries = notebook.entries();
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_NE(entries[0].page_id, entries[1].page_id);
  EXPECT_EQ(notebook.version(entries[0].page_version_id).original_asset_id,
            notebook.version(entries[1].page_version_id).original_asset_id);
  // Still nine, not eighteen: the second import finds its original and its derived images already
  // stored. Pages and versions are not shared, so the same photograph can stand twice in a
  // notebook.
  EXPECT_EQ(notebook.rows("image_assets"), 9);
  EXPECT_EQ(notebook.rows("page_versions"), 2);
}

TEST(PageCommandsTest, APhotographLeftOutOfACopyIsFilledInAgain) {
  ImportNotebook notebook;
  const auto bytes = photograph(7);
  ASSERT_TRUE(notebook.finish("one", notebook.send("one", bytes)).has_value());
  const std::string asset_id = notebook.version(notebook.entries()[0].page_version_id).original_asset_id;
  // Empties all nine images of the notebook, derived ones included, and marks them left out.
  // json('true') stores a JSON boolean; a plain 'true' would be stored as a string. The digests
  // stay, so the images can still be found by their content.
  ASSERT_TRUE(store_execute(notebook.connection(),
                            "UPDATE image_assets SET bytes=x'',data=json_set(data,'$.leftOut',json('true')) "
                            "WHERE notebook_id=?1",
                            {notebook.notebook_id})
                  .has_value());

  ASSERT_TRUE(notebook.finish("two", notebook.send("two", bytes)).has_value());
  EXPECT_EQ(notebook.version(notebook.entries()[1].page_version_id).original_asset_id, asset_id);
  const auto asset =
      store_read_image_asset(notebook.connection(), "image_assets", notebook.notebook_id, asset_id).value();
  // The existing row is filled in and its mark cleared, so the first page, which refers to the
  // same asset, gets its photograph back as well.
  EXPECT_FALSE(asset.left_out);
  EXPECT_EQ(notebook.count("SELECT length(bytes) FROM image_assets WHERE id=?1", {asset_id}),
            static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(notebook.rows("image_assets"), 9);
}

TEST(PageCommandsTest, StoringAnImageKeepsOneRowPerDigest) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  // Four arbitrary bytes are enough: the type and sizes are taken from the arguments, not read out
  // of the image.
  const SqlBytes bytes = {1, 2, 3, 4};
  const std::string digest = core::sha256_hex(std::span<const std::uint8_t>(bytes));
  const auto first = store_save_image_asset(connection, fixture.notebook_id, bytes, "image/png", 4, 3).value();
  EXPECT_EQ(first.sha256, digest);
  EXPECT_EQ(first.byte_length, 4U);
  // The same bytes answer the stored asset with its own type and sizes.
  EXPECT_EQ(store_save_image_asset(connection, fixture.notebook_id, bytes, "image/jpeg", 9, 9).value(), first);
  // In another notebook they are another image.
  const auto other = testing::add_test_notebook(fixture.store);
  EXPECT_NE(store_save_image_asset(connection, other, bytes, "image/png", 4, 3).value().id, first.id);

  // Rows under the digest of new bytes that hold other bytes.
  struct Case {
    // What the row already holds, although its digest is that of {5, 6, 7}.
    SqlBytes stored;
    bool left_out;
    bool refilled;
  };
  // A row is refilled when it is both empty and marked left out. Empty without the mark, or marked
  // but holding a byte, is refused as a collision, so stored bytes aren't overwritten.
  const Case cases[] = {
      {{9, 9, 9, 9}, false, false},
      {{}, false, false},
      {{9}, true, false},
      {{}, true, true},
  };
  const SqlBytes fresh = {5, 6, 7};
  const std::string fresh_digest = core::sha256_hex(std::span<const std::uint8_t>(fresh));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored.size()) + (c.left_out ? " left out" : ""));
    TestNotebook notebook;
    // Length 3 and sizes 2 by 2 agree with the call below, so the mark is the one field expected
    // to differ after a refill.
    ImageAsset stored{.id = "stored", .notebook_id = notebook.notebook_id, .sha256 = fresh_digest,
                      .mime = "image/png", .byte_length = 3, .width = 2, .height = 2, .left_out = c.left_out};
    // The digest goes into its own column and into the JSON record; both hold the same value.
    ASSERT_TRUE(store_execute(notebook.connection(), "INSERT INTO image_assets VALUES(?1,?2,?3,?4,?5)",
                              {stored.id, notebook.notebook_id, fresh_digest, core::write_json_text(stored).value(),
                               c.stored})
                    .has_value());
    const auto answer = store_save_image_asset(notebook.connection(), notebook.notebook_id, fresh, "image/png", 2, 2);
    if (!c.refilled) {
      expect_failure(answer, "invalid_request", "Image identity collision.");
      continue;
    }
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    // With the mark cleared this is the expected answer. Its id is still "stored", so the check
    // also shows that the row was filled in place and not replaced by a new one.
    stored.left_out = false;
    EXPECT_EQ(*answer, stored);
    EXPECT_EQ(store_read_image_asset(notebook.connection(), "image_assets", notebook.notebook_id, "stored").value(),
              stored);
    EXPECT_EQ(store_query_value<SqlBytes>(notebook.connection(), "SELECT bytes FROM image_assets WHERE id='stored'")
                  .value(),
              fresh);
  }
}

TEST(PageCommandsTest, AFinishWithoutItsOwnPreparedOriginalWritesNothing) {
  ImportNotebook notebook;
  const auto bytes = photograph(8);
  const std::string token = notebook.send("one", bytes);
  const auto assets = notebook.rows("image_assets");

  // The image is complete and well prepared, but its original is another photograph than the one
  // staged, so the import's content would not be what was sent.
  expect_failure(notebook.finish_with("one", token, prepare_page_image(photograph(9)).value()), "invalid_request",
                 "The prepared original does not match the import.");
  // Goes through the general `apply`, which supplies no prepared image.
  expect_failure(
      notebook.apply("finish_page_import", {{"importId", "one"}, {"publicationToken", token}}), "invalid_request",
      "Image preparation is required.");
  // Right image, wrong token: the answer is the same as for an import that has already finished.
  expect_failure(notebook.finish_with("one", "another token", prepare_page_image(bytes).value()), "import_stopped",
                 kStopped);
  expect_failure(notebook.finish_with("elsewhere", token, prepare_page_image(bytes).value()), "invalid_request",
                 "The import is unavailable.");
  // After four refusals no image was added, the chunk is still staged and the revision is still 1,
  // so the import can yet be finished with the right token and image.
  EXPECT_EQ(notebook.rows("image_assets"), assets);
  EXPECT_EQ(notebook.status("one"), "receiving");
  EXPECT_EQ(notebook.count("SELECT COUNT(*) FROM page_import_chunks"), 1);
  EXPECT_EQ(notebook.revision(), 1);
}

}  // namespace
}  // namespace kelvra::app::page_commands_test
