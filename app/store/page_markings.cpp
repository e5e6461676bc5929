#include "app/store/page_markings.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <span>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/document/limits.h"
#include "app/json/command_arguments.h"
#include "app/store/notebook_state.h"
#include "app/store/page_store.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/store_error.h"
#include "core/drawing/answer_texts.h"
#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/json/parse.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

constexpr std::string_view kMarkingsTable = "page_markings";

AppError marking_revision_conflict() {
  return new_app_error("revision_conflict", "The notebook changed before the page was marked.");
}

// The notebook of a marking command at the revision the command was made
// against.
Result<NotebookSummary> read_marked_notebook(StoreConnection& connection, const Mutation& mutation) {
  auto notebook = store_read_notebook(connection, mutation.notebook_id);
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  if (notebook->revision != mutation.expected_revision) return std::unexpected(marking_revision_conflict());
  return notebook;
}

// The number of a new marking: one more than its parent's when the parent
// carries a usable number, else it starts the count again.
std::uint64_t next_marking_number(const json* parent) {
  if (parent == nullptr) return 1;
  const json* number = core::json_member(*parent, "number");
  if (number == nullptr) return 1;
  const auto value = core::json_as_unsigned(*number);
  return value ? *value + 1 : 1;
}

Result<json> save_new_marking(StoreConnection& connection, std::string_view command, const ReceivedCommand& received,
                              const Mutation& mutation, const std::string& command_id, json marking) {
  auto notebook = read_marked_notebook(connection, mutation);
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  auto now = store_now_timestamp(connection);
  if (!now) return std::unexpected(std::move(now.error()));
  auto text = store_insert_page_marking(connection, mutation.notebook_id, notebook->notation, *now, std::move(marking));
  if (!text) return std::unexpected(std::move(text.error()));
  if (auto raised = store_execute_mapped(connection, "UPDATE notebooks SET revision=?1,updated_at=?2 WHERE id=?3",
                                         {static_cast<std::int64_t>(notebook->revision + 1), *now,
                                          mutation.notebook_id});
      !raised) {
    return std::unexpected(std::move(raised.error()));
  }
  auto saved = parse_stored_json(*text);
  if (!saved) return saved;
  auto hash = hash_command_payload(command, received);
  if (!hash) return std::unexpected(std::move(hash.error()));
  if (auto receipt = store_insert_command_receipt(connection, command_id, mutation.notebook_id, *hash,
                                                  json{{"markingId", (*saved)["id"]}});
      !receipt) {
    return std::unexpected(std::move(receipt.error()));
  }
  return saved;
}

// ---------------------------------------------------------------------------
// The headline facts of a marking for the list. The marker's members are
// read defensively: a member of an unexpected type counts as absent and
// never fails the list.

const json* listed_array(const json& value, std::string_view key) {
  const json* member = core::json_member(value, key);
  return member != nullptr && member->is_array() ? member : nullptr;
}

const json* listed_object(const json& value, std::string_view key) {
  const json* member = core::json_member(value, key);
  return member != nullptr && member->is_object() ? member : nullptr;
}

json listed_copy(const json& value, std::string_view key) { return core::json_member_or_null(value, key); }

std::optional<std::uint64_t> listed_unsigned(const json* value, std::string_view key) {
  const json* member = value != nullptr ? core::json_member(*value, key) : nullptr;
  return member != nullptr ? core::json_as_unsigned(*member) : std::nullopt;
}

// Texts that stand for a drawing rather than a written line: the words of
// drawn elements marked off and of a drawing photo.
bool names_a_drawing(const std::string& text) {
  return text == "reta" || text == "ponto" || text == "curva" || text == "tra\xC3\xA7o" || text == "o desenho" ||
         core::read_curve_answer(text).has_value();
}

// Every marked line of every exercise, in order; answers the first line
// that `visit` took (returned true for), or null.
template <typename Visit>
const json* find_marked_line(const json& marking, Visit&& visit) {
  const json* exercises = listed_array(marking, "exercises");
  if (exercises == nullptr) return nullptr;
  for (const json& exercise : *exercises) {
    const json* lines = listed_array(exercise, "lines");
    if (lines == nullptr) continue;
    for (const json& line : *lines) {
      if (visit(line)) return &line;
    }
  }
  return nullptr;
}

json first_written_line(const json& marking) {
  if (listed_array(marking, "exercises") == nullptr) return nullptr;
  const json* first = find_marked_line(marking, [](const json& line) {
    const std::string* text = core::json_text_member(line, "text");
    return text != nullptr && !names_a_drawing(*text);
  });
  if (first != nullptr) return (*first)["text"];
  const json* practice = core::json_member(marking, "practice");
  const std::string* equation = practice != nullptr ? core::json_text_member(*practice, "equation") : nullptr;
  return equation != nullptr ? json(*equation) : json(nullptr);
}

json distinct_slips(const json& marking) {
  json slips = json::array();
  find_marked_line(marking, [&](const json& line) {
    const json* mark = core::json_member(line, "mark");
    const json* slip = mark != nullptr ? core::json_member(*mark, "slip") : nullptr;
    const std::string* kind = slip != nullptr ? core::json_text_member(*slip, "kind") : nullptr;
    if (kind != nullptr && std::find(slips.begin(), slips.end(), json(*kind)) == slips.end()) slips.push_back(*kind);
    return false;
  });
  return slips;
}

// Drawn lines of one row are one line of the page to the student.
bool continues_line(const json& line, const json& previous) {
  const std::string* kind = core::json_text_member(line, "kind");
  const std::string* previous_kind = core::json_text_member(previous, "kind");
  if (kind == nullptr || previous_kind == nullptr || *kind != "drawn" || *previous_kind != "drawn") return false;
  const json* row = core::json_member(line, "row");
  const json* previous_row = core::json_member(previous, "row");
  return row != nullptr && !row->is_null() && previous_row != nullptr && *row == *previous_row;
}

bool written_by_hand(const json& marking) {
  const json* rows = listed_array(marking, "rows");
  if (rows == nullptr || rows->empty()) return false;
  const json& first = rows->front();
  return listed_object(first, "ink") != nullptr || listed_object(first, "drawing") != nullptr;
}

bool all_statements(const json& marking) {
  const auto with_lines = select_entries_with_lines(listed_array(marking, "exercises"));
  if (with_lines.size() < 2) return false;
  return std::all_of(with_lines.begin(), with_lines.end(),
                     [](const json* exercise) { return listed_object(*exercise, "statement") != nullptr; });
}

// The keys of a list entry that come from the page's current marking, at
// their values for a page not marked yet.
json unmarked_facts() {
  return {{"byHand", false},      {"firstLine", nullptr},   {"lesson", nullptr},   {"markingId", nullptr},
          {"notation", nullptr},  {"number", nullptr},      {"practice", nullptr}, {"slips", json::array()},
          {"statements", false},  {"strip", json::array()}, {"verdict", nullptr}};
}

json marking_facts(const json& marking) {
  json facts = unmarked_facts();
  facts["byHand"] = written_by_hand(marking);
  facts["firstLine"] = first_written_line(marking);
  facts["lesson"] = listed_copy(marking, "lesson");
  facts["markingId"] = listed_copy(marking, "id");
  facts["notation"] = listed_copy(marking, "notation");
  facts["practice"] = listed_copy(marking, "practice");
  facts["slips"] = distinct_slips(marking);
  facts["statements"] = all_statements(marking);
  facts["verdict"] = listed_copy(marking, "verdict");

  const json* verdict = core::json_member(marking, "verdict");
  const std::uint64_t judged = listed_unsigned(verdict, "exercise").value_or(0);
  const json* exercises = listed_array(marking, "exercises");
  const json* lines = exercises != nullptr && exercises->size() > judged ? listed_array((*exercises)[judged], "lines")
                                                                         : nullptr;
  if (lines == nullptr) return facts;
  json& strip = facts["strip"];
  for (const json& line : *lines) strip.push_back(marked_line_status_word(line));
  if (const auto at = listed_unsigned(verdict, "line"); at && *at < lines->size()) {
    std::uint64_t number = 1;
    for (std::uint64_t i = 1; i <= *at; ++i) {
      if (!continues_line((*lines)[i], (*lines)[i - 1])) ++number;
    }
    facts["number"] = number;
  }
  return facts;
}

// Keeps the facts of a page's new head marking beside it, so that the list
// reads a short row instead of parsing every page's whole marking. `marking`
// is the stored text as read back, so the facts are exactly what a listing
// would find in it.
Result<void> write_page_marking_facts(StoreConnection& connection, std::string_view notebook_id,
                                      std::string_view page_key, std::string_view marking_id, const json& marking) {
  auto facts = core::write_json_text(marking_facts(marking));
  if (!facts) return std::unexpected(invalid_data_error());
  return store_execute_mapped(connection,
                              "INSERT INTO page_marking_summaries VALUES(?1,?2,?3,?4) ON "
                              "CONFLICT(notebook_id,page_key) DO UPDATE SET marking_id=excluded.marking_id,"
                              "data=excluded.data",
                              {notebook_id, page_key, marking_id, *facts});
}

json listed_page(json facts, const std::string& notebook_id, const std::string& updated_at, json page_version_id,
                 json thumbnail_asset_id) {
  facts["notebookId"] = notebook_id;
  facts["pageVersionId"] = std::move(page_version_id);
  facts["thumbnailAssetId"] = std::move(thumbnail_asset_id);
  facts["updatedAt"] = updated_at;
  return facts;
}

// The facts of a page's current marking: its kept row when that row belongs
// to the head, else read from the marking itself (a row missing or left
// behind by an older program that moved the head without it).
Result<json> current_marking_facts(StoreConnection& connection, const std::string& notebook_id,
                                   const std::string& marking_id, std::optional<std::string_view> kept) {
  if (kept) {
    auto facts = parse_stored_json(*kept);
    if (facts && facts->is_object()) return std::move(*facts);
  }
  auto marking = store_read_record_json(connection, kMarkingsTable, notebook_id, marking_id);
  if (!marking) return std::unexpected(std::move(marking.error()));
  return marking_facts(*marking);
}

// The facts a kept row holds, when it holds an object; none (the marking is
// to be read instead) otherwise.
std::optional<json> parse_kept_facts(std::optional<std::string_view> kept) {
  if (!kept) return std::nullopt;
  auto facts = parse_stored_json(*kept);
  if (facts && facts->is_object()) return std::move(*facts);
  return std::nullopt;
}

}  // namespace

Result<std::string> store_insert_page_marking(StoreConnection& connection, std::string_view notebook_id,
                                              std::string_view notation, std::string_view created_at, json marking) {
  const std::string page_key = page_marking_key(marking);
  auto parent_id = store_read_page_marking_head(connection, notebook_id, page_key);
  if (!parent_id) return std::unexpected(std::move(parent_id.error()));
  std::uint64_t number = 1;
  if (*parent_id) {
    auto parent = store_read_record_json(connection, kMarkingsTable, notebook_id, **parent_id);
    if (!parent) return std::unexpected(std::move(parent.error()));
    number = next_marking_number(&*parent);
  }

  const std::string id = new_uuid_text();
  marking["id"] = id;
  marking["notebookId"] = notebook_id;
  marking["parentId"] = core::json_text_or_null(*parent_id);
  marking["number"] = number;
  marking["createdAt"] = created_at;
  marking["notation"] = notation;
  auto text = core::write_json_text(marking);
  if (!text) return std::unexpected(invalid_data_error());

  if (auto inserted =
          store_execute_mapped(connection, "INSERT INTO page_markings VALUES(?1,?2,?3)", {id, notebook_id, *text});
      !inserted) {
    return std::unexpected(std::move(inserted.error()));
  }
  if (auto head = store_execute_mapped(connection,
                                       "INSERT INTO page_marking_heads VALUES(?1,?2,?3) ON "
                                       "CONFLICT(notebook_id,page_key) DO UPDATE SET marking_id=excluded.marking_id",
                                       {notebook_id, page_key, id});
      !head) {
    return std::unexpected(std::move(head.error()));
  }
  auto stored = parse_stored_json(*text);
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (auto facts = write_page_marking_facts(connection, notebook_id, page_key, id, *stored); !facts) {
    return std::unexpected(std::move(facts.error()));
  }
  if (page_key.empty()) {
    if (auto noted = store_note_page_list_rows(connection, notebook_id); !noted) {
      return std::unexpected(std::move(noted.error()));
    }
  }
  return std::move(*text);
}

Result<const Mutation*> read_page_marking_mutation(std::string_view command, const ReceivedMutation& received) {
  if (const std::optional<Mutation>& mutation = received.mutation) {
    // They are kept whole in the page's marking and listed with every page.
    for (const std::string_view key : {std::string_view("lesson"), std::string_view("practice")}) {
      const json* record = core::json_member(mutation->payload, key);
      if (record != nullptr && core::json_value_text_size_up_to(*record, kRecordMaxBytes) > kRecordMaxBytes) {
        return std::unexpected(invalid_request_error(kPageRecordTooLarge));
      }
    }
    return &*mutation;
  }
  if (command == kWritePageCommand) return std::unexpected(invalid_request_error("The page writing request is malformed."));
  if (command == kAmendPageMarkingCommand) {
    return std::unexpected(invalid_request_error("The page amending request is malformed."));
  }
  return std::unexpected(invalid_request_error("The page marking request is malformed."));
}

std::string page_marking_key(const json& marking) {
  const std::string* page_version_id = core::json_text_member(marking, "pageVersionId");
  return page_version_id != nullptr ? *page_version_id : std::string();
}

Result<std::optional<std::string>> store_read_page_marking_head(StoreConnection& connection,
                                                                std::string_view notebook_id,
                                                                std::string_view page_key) {
  auto row = store_query_row_if_any<std::string>(
      connection, "SELECT marking_id FROM page_marking_heads WHERE notebook_id=?1 AND page_key=?2",
      {notebook_id, page_key});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::optional<std::string>();
  return std::optional<std::string>(std::move(std::get<0>(**row)));
}

Result<void> store_check_write_page(StoreConnection& connection, const Mutation& mutation) {
  if (auto notebook = read_marked_notebook(connection, mutation); !notebook) {
    return std::unexpected(std::move(notebook.error()));
  }
  auto collection = store_read_page_collection(connection, mutation.notebook_id);
  if (!collection) return std::unexpected(std::move(collection.error()));
  if (!collection->entries.empty()) {
    return std::unexpected(invalid_request_error("This notebook holds a photographed page."));
  }
  return {};
}

Result<PageMarkingSource> store_read_page_marking_source(StoreConnection& connection, const Mutation& mutation) {
  if (auto notebook = read_marked_notebook(connection, mutation); !notebook) {
    return std::unexpected(std::move(notebook.error()));
  }
  auto page_version_id = require_text_field(mutation.payload, "pageVersionId");
  if (!page_version_id) return std::unexpected(std::move(page_version_id.error()));
  auto extraction_id = require_text_field(mutation.payload, "extractionId");
  if (!extraction_id) return std::unexpected(std::move(extraction_id.error()));
  if (auto version = store_read_page_version(connection, "page_versions", mutation.notebook_id, *page_version_id);
      !version) {
    return std::unexpected(std::move(version.error()));
  }

  auto row = store_query_row_if_any<std::string, std::string, std::string>(
      connection, "SELECT page_version_id,status,data FROM page_extraction_attempts WHERE id=?1 AND notebook_id=?2",
      {*extraction_id, mutation.notebook_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::unexpected(new_app_error("not_found", "This reading does not belong to the notebook."));
  const auto& [read_version_id, status, data_text] = **row;
  if (read_version_id != *page_version_id) {
    return std::unexpected(invalid_request_error("This reading belongs to another page."));
  }
  // An attempt that read nothing is a finished reading too: its page is
  // marked as holding no lines.
  if (status != "complete" && status != "empty") {
    return std::unexpected(new_app_error("reading_missing", "This page has no finished reading to mark."));
  }
  auto data = parse_stored_json(data_text);
  if (!data) return std::unexpected(std::move(data.error()));
  auto asset_id = require_text_field(*data, "assetId");
  if (!asset_id) return std::unexpected(std::move(asset_id.error()));
  auto asset = store_read_image_asset(connection, "image_assets", mutation.notebook_id, *asset_id);
  if (!asset) return std::unexpected(std::move(asset.error()));

  const json* lines = core::json_member(*data, "lines");
  return PageMarkingSource{
      .page_version_id = std::move(*page_version_id),
      .extraction_id = std::move(*extraction_id),
      .reading = {{"lines", lines != nullptr ? *lines : json::array()},
                  {"width", asset->width},
                  {"height", asset->height}},
      .image = {{"assetId", asset->id}, {"width", asset->width}, {"height", asset->height}},
  };
}

Result<json> store_read_amendable_page_marking(StoreConnection& connection, const Mutation& mutation) {
  if (auto notebook = read_marked_notebook(connection, mutation); !notebook) {
    return std::unexpected(std::move(notebook.error()));
  }
  auto marking_id = require_text_field(mutation.payload, "markingId");
  if (!marking_id) return std::unexpected(std::move(marking_id.error()));
  auto marking = store_read_record_json(connection, kMarkingsTable, mutation.notebook_id, *marking_id);
  if (!marking) return std::unexpected(std::move(marking.error()));
  auto head = store_read_page_marking_head(connection, mutation.notebook_id, page_marking_key(*marking));
  if (!head) return std::unexpected(std::move(head.error()));
  // Only the head is amended: an amendment of an older marking would fork
  // the page's chain behind the student's back.
  if (*head != *marking_id) {
    return std::unexpected(
        new_app_error("stale_marking", "This marking is not the latest of its page. Open the page again."));
  }
  return std::move(*marking);
}

Result<json> store_save_page_marking(StoreConnection& connection, std::string_view command,
                                     const ReceivedMutation& received, const PageMarking& marking) {
  auto replayed = replay_command_receipt(connection, command, received);
  if (!replayed) return std::unexpected(std::move(replayed.error()));
  if (*replayed) {
    auto notebook_id = require_text_member(received.notebook_id, "notebookId");
    if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
    auto marking_id = require_text_field(**replayed, "markingId");
    if (!marking_id) return std::unexpected(std::move(marking_id.error()));
    return store_read_record_json(connection, kMarkingsTable, *notebook_id, *marking_id);
  }

  // Whichever command saves, its envelope was read by its check already; a
  // save reached without one is refused alike.
  auto mutation = read_page_marking_mutation(kMarkPageCommand, received);
  if (!mutation) return std::unexpected(std::move(mutation.error()));
  auto command_id = require_text_member(received.command_id, "commandId");
  if (!command_id) return std::unexpected(std::move(command_id.error()));

  auto transaction = store_begin(connection);
  if (!transaction) return std::unexpected(storage_error_to_app_error(std::move(transaction.error())));
  auto saved =
      save_new_marking(connection, command, received, **mutation, *command_id, wire_write_page_marking_value(marking));
  if (!saved) {
    store_rollback_unfinished(*transaction);
    return saved;
  }
  if (auto committed = store_commit(std::move(*transaction)); !committed) {
    return std::unexpected(storage_error_to_app_error(std::move(committed.error())));
  }
  return saved;
}

Result<json> store_read_page_marking(StoreConnection& connection, const ReadPageMarkingArguments& args) {
  if (!args.notebook_id) return std::unexpected(args.notebook_id.error());
  const std::string& notebook_id = *args.notebook_id;
  if (auto notebook = store_read_notebook(connection, notebook_id); !notebook) {
    return std::unexpected(std::move(notebook.error()));
  }
  if (args.marking_id) return store_read_record_json(connection, kMarkingsTable, notebook_id, *args.marking_id);

  std::string page_key;
  if (args.page_version_id) {
    if (auto version = store_read_page_version(connection, "page_versions", notebook_id, *args.page_version_id);
        !version) {
      return std::unexpected(std::move(version.error()));
    }
    page_key = *args.page_version_id;
  }
  auto head = store_read_page_marking_head(connection, notebook_id, page_key);
  if (!head) return std::unexpected(std::move(head.error()));
  if (!*head) return json(nullptr);
  return store_read_record_json(connection, kMarkingsTable, notebook_id, **head);
}

std::vector<const json*> select_entries_with_lines(const json* entries) {
  std::vector<const json*> selected;
  if (entries == nullptr || !entries->is_array()) return selected;
  for (const json& entry : *entries) {
    const json* lines = listed_array(entry, "lines");
    if (lines != nullptr && !lines->empty()) selected.push_back(&entry);
  }
  return selected;
}

namespace {

// The list's row for one notebook, read as its reading goes: the collection
// and the facts of the written page stay where SQLite keeps them, so each
// comes as two columns, the row found where it was noted and the row found
// by its keys (a choice made in SQL would copy the text).
enum ListedColumn : std::size_t {
  kListedId,
  kListedUpdatedAt,
  kListedHasCollection,
  kListedCollectionNoted,
  kListedNotedCollection,
  kListedCollectionByKeys,
  kListedWrittenMarked,
  kListedWrittenHead,
  kListedWrittenKept,
  kListedFactsNoted,
  kListedNotedFacts,
  kListedFactsByKeys,
};

// Notebooks newest first, in the order of the `notebooks_listed` index, so
// that SQLite reads them in place instead of sorting every row whole. The
// index carries where each notebook's rows were noted to lie
// (store_note_page_list_rows), and each row is read there by its rowid: a
// seek by integer, where one by a notebook's or a collection's id compares
// texts all the way down the tree. A row found there counts only while it is
// still the one its keys name; otherwise (never noted, or since moved,
// deleted or written by anything that did not note it) the row is read by
// its keys, and only then: a key made NULL is never sought.
constexpr std::string_view kListedNotebooks =
    "SELECT n.id,n.updated_at,COALESCE(c.id,ck.id) IS NOT NULL,c.rowid IS NOT NULL,c.data,ck.data,"
    "COALESCE(h.marking_id,hk.marking_id) IS NOT NULL,COALESCE(h.marking_id,hk.marking_id),"
    "COALESCE(s.marking_id,sk.marking_id)=COALESCE(h.marking_id,hk.marking_id),s.rowid IS NOT NULL,s.data,sk.data "
    "FROM notebooks n "
    "LEFT JOIN page_collection_heads ch ON ch.rowid=n.listed_collection_head_row AND ch.notebook_id=n.id "
    "LEFT JOIN page_collection_heads chk ON chk.notebook_id=IIF(ch.rowid IS NULL,n.id,NULL) "
    "LEFT JOIN page_collections c ON c.rowid=n.listed_collection_row AND "
    "c.id=COALESCE(ch.collection_id,chk.collection_id) "
    "LEFT JOIN page_collections ck ON ck.id=IIF(c.rowid IS NULL,COALESCE(ch.collection_id,chk.collection_id),NULL) "
    "LEFT JOIN page_marking_heads h ON h.rowid=n.listed_marking_head_row AND h.notebook_id=n.id AND h.page_key='' "
    "LEFT JOIN page_marking_heads hk ON hk.notebook_id=IIF(h.rowid IS NULL,n.id,NULL) AND hk.page_key='' "
    "LEFT JOIN page_marking_summaries s ON s.rowid=n.listed_summary_row AND s.notebook_id=n.id AND s.page_key='' "
    "LEFT JOIN page_marking_summaries sk ON "
    "sk.notebook_id=IIF(s.rowid IS NULL AND COALESCE(h.marking_id,hk.marking_id) IS NOT NULL,n.id,NULL) AND "
    "sk.page_key='' "
    "ORDER BY n.updated_at DESC,n.id";

// The summary of a notebook listed by its first active page.
Result<json> photographed_page_summary(StoreConnection& connection, const std::string& notebook_id,
                                       const std::string& updated_at, const PageEntry& first) {
  auto thumbnail = store_query_value<std::string>(
      connection,
      "SELECT asset_id FROM page_derivatives WHERE page_version_id=?1 AND quarter_turns=?2 AND "
      "purpose='thumbnail' AND profile=?3",
      {first.page_version_id, first.quarter_turns, kPageImageProfile});
  if (!thumbnail) return std::unexpected(storage_error_to_app_error(std::move(thumbnail.error())));
  auto head = store_query_row_if_any<std::string, std::optional<std::string>>(
      connection,
      "SELECT h.marking_id,s.data FROM page_marking_heads h LEFT JOIN page_marking_summaries s ON "
      "s.notebook_id=h.notebook_id AND s.page_key=h.page_key AND s.marking_id=h.marking_id "
      "WHERE h.notebook_id=?1 AND h.page_key=?2",
      {notebook_id, first.page_version_id});
  if (!head) return std::unexpected(storage_error_to_app_error(std::move(head.error())));
  json facts = unmarked_facts();
  if (*head) {
    const auto& [marking_id, kept] = **head;
    auto read = current_marking_facts(connection, notebook_id, marking_id,
                                      kept ? std::optional<std::string_view>(*kept) : std::nullopt);
    if (!read) return std::unexpected(std::move(read.error()));
    facts = std::move(*read);
  }
  return listed_page(std::move(facts), notebook_id, updated_at, first.page_version_id, std::move(*thumbnail));
}

// What a listed entry of a written page was made from, when it was made
// from its kept facts alone: then the entry is a function of these three
// texts, and a later list whose row reads the same takes the entry as it is
// instead of reading the facts again.
struct ListedSource {
  std::string notebook_id;
  std::string updated_at;
  std::string facts;
};

// The last list read on a connection, with the source of each entry (none
// for an entry that read anything else). It outlives the list's kept answer,
// which goes with the first change to a row it was read from: a list read
// after one page changed takes every other entry from here.
struct ListedPages {
  std::shared_ptr<json> list;
  // Moved out, like the entries of `list`, by the next list once that list
  // holds the record alone.
  mutable std::vector<std::optional<ListedSource>> sources;
};

constexpr std::string_view kListedPagesKey = "page marking list entries";

// The entries of the last list, ready to be taken: moved out when nothing
// else holds that list any more, else copied. Both lists stand in the same
// order, newest first and then by id, and an entry is taken only by a row of
// its own notebook and time, so one pass over the earlier entries, beside
// the rows as they come, meets every entry a row can take.
class EarlierEntries {
 public:
  explicit EarlierEntries(StoreConnection& connection) {
    auto kept = store_find_derived_as<ListedPages>(connection, kListedPagesKey);
    if (kept == nullptr || kept->list == nullptr || !kept->list->is_array() ||
        kept->list->size() != kept->sources.size()) {
      return;
    }
    earlier_ = kept;
    // Held by this record alone (the kept answer is gone), its entries are
    // moved out; the record is emptied first, so that a list failing half-way
    // leaves none of them to a later one.
    sole_ = earlier_->list.use_count() == 1;
    if (sole_) store_keep_derived(connection, {}, std::string(kListedPagesKey), std::make_shared<const ListedPages>());
  }

  std::size_t size() const { return earlier_ != nullptr ? earlier_->sources.size() : 0; }

  // The earlier entry made from exactly these texts, with its source, or
  // none. Rows are asked for in list order; the entries passed on the way,
  // listed before this row, are no later row's.
  std::optional<std::pair<json, ListedSource>> take(std::string_view notebook_id, std::string_view updated_at,
                                                    std::string_view facts) {
    if (earlier_ == nullptr) return std::nullopt;
    auto& sources = earlier_->sources;
    for (; next_ < sources.size(); ++next_) {
      if (!sources[next_]) continue;
      const ListedSource& source = *sources[next_];
      // As the list's ORDER BY compares texts: bytes, then length.
      const int by_time = updated_at.compare(source.updated_at);
      const int order = by_time != 0 ? by_time : std::string_view(source.notebook_id).compare(notebook_id);
      if (order < 0) continue;
      if (order > 0) return std::nullopt;
      const std::size_t at = next_++;
      if (source.facts != facts) return std::nullopt;
      // The record's own copy is no one else's once it was emptied (sole_):
      // its texts move on with the entry instead of being copied again.
      if (sole_) return std::pair{std::move((*earlier_->list)[at]), std::move(*sources[at])};
      return std::pair{json((*earlier_->list)[at]), source};
    }
    return std::nullopt;
  }

 private:
  std::shared_ptr<const ListedPages> earlier_;
  bool sole_ = false;
  std::size_t next_ = 0;
};

struct BuiltList {
  json list;
  std::vector<std::optional<ListedSource>> sources;
};

Result<BuiltList> list_page_markings(StoreConnection& connection, const PageMarkingListRange& range) {
  auto notebooks = store_prepare(connection, kListedNotebooks);
  if (!notebooks) return std::unexpected(storage_error_to_app_error(std::move(notebooks.error())));

  EarlierEntries earlier(connection);
  BuiltList built{json::array(), {}};
  json& summaries = built.list;
  const std::size_t expected =
      range.limit ? static_cast<std::size_t>(std::min<std::uint64_t>(*range.limit, earlier.size())) : earlier.size();
  summaries.get_ref<json::array_t&>().reserve(expected);
  built.sources.reserve(expected);
  std::uint64_t listed = 0;
  std::optional<AppError> failure;
  auto list = [&](std::span<const std::string_view> row) -> Result<void> {
    const std::string_view notebook_id_text = row[kListedId];
    const std::string_view updated_at_text = row[kListedUpdatedAt];
    std::optional<PageCollection> collection;
    // Most notebooks hold no photographed page: a look at their collection's
    // empty `entries` spares reading the record whole. SQLite's JSON
    // functions took longer than the rest of the row's reading.
    const bool has_collection = row[kListedHasCollection] == "1";
    const std::string_view collection_text =
        row[kListedCollectionNoted] == "1" ? row[kListedNotedCollection] : row[kListedCollectionByKeys];
    if (!has_collection || !core::json_text_member_is_empty_array(collection_text, "entries")) {
      auto read = has_collection ? parse_page_collection(collection_text)
                                 : store_read_page_collection(connection, std::string(notebook_id_text));
      if (!read) return std::unexpected(std::move(read.error()));
      collection = std::move(*read);
    }
    // A notebook is listed by its first active page; only without one does
    // its written page stand for it, and only once it is marked.
    if (!collection || collection->entries.empty()) {
      if (row[kListedWrittenMarked] != "1" || listed++ < range.offset) return {};
      std::optional<std::string_view> kept;
      if (row[kListedWrittenKept] == "1") {
        kept = row[kListedFactsNoted] == "1" ? row[kListedNotedFacts] : row[kListedFactsByKeys];
      }
      if (kept) {
        if (auto taken = earlier.take(notebook_id_text, updated_at_text, *kept)) {
          summaries.push_back(std::move(taken->first));
          built.sources.emplace_back(std::move(taken->second));
          return {};
        }
      }
      const std::string notebook_id(notebook_id_text);
      auto facts = parse_kept_facts(kept);
      const bool from_kept = facts.has_value();
      if (!facts) {
        auto read = current_marking_facts(connection, notebook_id, std::string(row[kListedWrittenHead]), std::nullopt);
        if (!read) return std::unexpected(std::move(read.error()));
        facts = std::move(*read);
      }
      summaries.push_back(listed_page(std::move(*facts), notebook_id, std::string(updated_at_text), nullptr, nullptr));
      if (from_kept) {
        built.sources.push_back(
            ListedSource{notebook_id, std::string(updated_at_text), std::string(*kept)});
      } else {
        built.sources.emplace_back();
      }
      return {};
    }
    if (listed++ < range.offset) return {};
    auto summary = photographed_page_summary(connection, std::string(notebook_id_text), std::string(updated_at_text),
                                             collection->entries.front());
    if (!summary) return std::unexpected(std::move(summary.error()));
    summaries.push_back(std::move(*summary));
    built.sources.emplace_back();
    return {};
  };
  auto visited = store_visit_text_rows(*notebooks, {}, [&](std::span<const std::string_view> row) {
    if (auto done = list(row); !done) {
      failure = std::move(done.error());
      return false;
    }
    return !range.limit || summaries.size() < *range.limit;
  });
  if (!visited) return std::unexpected(storage_error_to_app_error(std::move(visited.error())));
  if (failure) return std::unexpected(std::move(*failure));
  return built;
}

}  // namespace

std::optional<std::uint64_t> listed_page_total(const PageMarkingListRange& range, std::uint64_t listed) {
  if (range.limit && listed >= *range.limit) return std::nullopt;
  if (listed == 0 && range.offset > 0) return std::nullopt;
  return range.offset + listed;
}

Result<json> store_list_page_markings(StoreConnection& connection, const PageMarkingListRange& range) {
  // The screens that show pages ask for the list together as the window
  // loads; the answer stands until a row it was read from changes.
  std::string key = std::to_string(range.offset).append(1, '/');
  if (range.limit) key.append(std::to_string(*range.limit));
  key = store_kept_key("page marking list", key);
  if (auto kept = store_find_unchanged_as<json>(connection, key)) return *kept;
  auto built = list_page_markings(connection, range);
  if (!built) return std::unexpected(std::move(built.error()));
  // One tree stands for the kept answer and for the entries a later list
  // may take: a copy, whose nodes lie together and are quicker to copy again
  // than those of the tree read row by row, which is the caller's.
  auto list = std::make_shared<json>(built->list);
  store_keep_read(connection,
                  {"notebooks", "page_collections", "page_collection_heads", "page_derivatives", "page_markings",
                   "page_marking_heads", "page_marking_summaries"},
                  std::move(key), std::shared_ptr<const json>(list));
  std::size_t bytes = 0;
  for (const auto& source : built->sources) {
    if (source) bytes += source->notebook_id.size() + source->updated_at.size() + source->facts.size();
  }
  store_keep_derived(connection, {}, std::string(kListedPagesKey),
                     std::make_shared<const ListedPages>(ListedPages{std::move(list), std::move(built->sources)}),
                     bytes);
  return std::move(built->list);
}

namespace {

// The rows store_list_page_markings reads of the notebook of the updated row.
constexpr std::string_view kNotedPageListRows =
    "UPDATE notebooks SET "
    "listed_collection_head_row=(SELECT rowid FROM page_collection_heads WHERE notebook_id=notebooks.id),"
    "listed_collection_row=(SELECT c.rowid FROM page_collection_heads h JOIN page_collections c ON "
    "c.id=h.collection_id WHERE h.notebook_id=notebooks.id),"
    "listed_marking_head_row=(SELECT rowid FROM page_marking_heads WHERE notebook_id=notebooks.id AND page_key=''),"
    "listed_summary_row=(SELECT rowid FROM page_marking_summaries WHERE notebook_id=notebooks.id AND page_key='')";

}  // namespace

Result<void> store_note_page_list_rows(StoreConnection& connection, std::string_view notebook_id) {
  static const std::string kOneNotebook = std::string(kNotedPageListRows) + " WHERE id=?1";
  return store_execute_mapped(connection, kOneNotebook, {notebook_id});
}

Result<void> store_note_every_page_list_rows(StoreConnection& connection) {
  return store_execute_mapped(connection, kNotedPageListRows);
}

Result<void> store_fill_page_marking_summaries(StoreConnection& connection) {
  auto heads = store_prepare(connection,
                             "SELECT h.notebook_id,h.page_key,h.marking_id,m.data FROM page_marking_heads h "
                             "JOIN page_markings m ON m.id=h.marking_id AND m.notebook_id=h.notebook_id");
  if (!heads) return std::unexpected(storage_error_to_app_error(std::move(heads.error())));
  auto rows = store_query_all<std::string, std::string, std::string, std::string>(*heads);
  if (!rows) return std::unexpected(storage_error_to_app_error(std::move(rows.error())));
  for (const auto& [notebook_id, page_key, marking_id, text] : *rows) {
    // A marking that cannot be read gets no row: the list reads it itself
    // and fails on it as it always did, and the store still opens.
    auto marking = parse_stored_json(text);
    if (!marking) continue;
    if (auto written = write_page_marking_facts(connection, notebook_id, page_key, marking_id, *marking); !written) {
      return written;
    }
  }
  return {};
}

}  // namespace kelvra::app
