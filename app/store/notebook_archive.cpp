/*
 * Streams one notebook out of a read snapshot into a ZIP: a JSON member first, then a member for
 * each image whose bytes are stored. The JSON object is built piecewise, head values first and
 * then one array per query in the table, so array records pass through one by one. Image records
 * gain the path of their member and source revisions are expanded on the way. The steps share the
 * snapshot's connection and cancel flag, and an error stops the run before the ZIP is finished. A
 * caller opens the snapshot, then gives it up to one of the two write functions.
 */
#include "app/store/notebook_archive.h"

#include <array>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/zip/zip_writer.h"
#include "app/json/ink_json.h"
#include "app/json/notebook_json.h"
#include "app/document/ids.h"
#include "app/store/notebook_state.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/store/source_revisions.h"
#include "app/store/store_error.h"
#include "core/text/sha256.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kNotebookMember = "notebook.json";
// This key and the next are compared with the array key in store_write_archive_array to choose the
// special row handling, so they must stay spelled exactly as in the table below. A mismatch would
// raise no error; the rows would just be written as stored.
constexpr std::string_view kImageArrayKey = "imageAssets";
constexpr std::string_view kSourceRevisionsKey = "sourceRevisions";
// Both numbers go into the head of the JSON member, as "archiveVersion" and "schemaVersion".
// Nothing here compares them with the stored data.
constexpr std::int64_t kArchiveVersion = 1;
constexpr std::int64_t kArchiveSchemaVersion = 16;

// Goes out under the code "export_canceled", which lets a caller tell a canceled export from one
// that failed with "export_error".
constexpr std::string_view kExportCanceledMessage = "Export canceled. No final archive was published.";
constexpr std::string_view kIncompleteImageMessage = "An original image is incomplete. The archive was not published.";
constexpr std::string_view kChecksumMessage = "An image checksum did not match. The archive was not published.";

// Every record array of `notebook.json`, in the order it is written; each
// query takes the notebook id as ?1 and answers one JSON text per row.
constexpr std::array<std::pair<std::string_view, std::string_view>, 64> kArchiveArrays = {{
    {"strokes",
     "SELECT data FROM strokes WHERE notebook_id=?1 ORDER BY rowid"},
    {"sourceRevisions",
     "SELECT data FROM sources WHERE notebook_id=?1 ORDER BY rowid"},
    {"candidates",
     "SELECT data FROM candidates WHERE notebook_id=?1 ORDER BY rowid"},
    {"mathRevisions",
     "SELECT data FROM mathematics WHERE notebook_id=?1 ORDER BY rowid"},
    {"messages",
     "SELECT data FROM messages WHERE notebook_id=?1 ORDER BY rowid"},
    {"draftVersions",
     "SELECT data FROM draft_versions WHERE notebook_id=?1 ORDER BY rowid"},
    {"questionDraftVersions",
     "SELECT data FROM question_draft_versions WHERE notebook_id=?1 ORDER BY rowid"},
    {"actions",
     "SELECT data FROM notebook_actions WHERE notebook_id=?1 ORDER BY rowid"},
    {"pageVersions",
     "SELECT data FROM page_versions WHERE notebook_id=?1 ORDER BY rowid"},
    {"pageCollections",
     "SELECT data FROM page_collections WHERE notebook_id=?1 ORDER BY rowid"},
    {"pageReadings",
     "SELECT data FROM page_reading_versions WHERE notebook_id=?1 ORDER BY rowid"},
    {"pageReviewStates",
     "SELECT data FROM page_review_state WHERE notebook_id=?1 ORDER BY rowid"},
    {"pageExtractionJobs",
     "SELECT data FROM page_extraction_jobs WHERE notebook_id=?1 ORDER BY rowid"},
    {"pageExtractionAttempts",
     "SELECT data FROM page_extraction_attempts WHERE notebook_id=?1 ORDER BY rowid"},
    {"imageAssets",
     "SELECT data FROM image_assets WHERE notebook_id=?1 ORDER BY rowid"},
    {"unfinishedImports",
     "SELECT json_set(data,'$.status',status,'$.receivedBytes',(SELECT COALESCE(SUM(length(bytes)),0) FROM page_import_chunks WHERE import_id=page_imports.id)) FROM page_imports WHERE notebook_id=?1 AND status NOT IN ('complete','discarded') ORDER BY rowid"},
    {"mathInputOrigins",
     "SELECT json_object('mathRevisionId',math_id,'origin',json(data)) FROM math_input_origins WHERE notebook_id=?1 ORDER BY rowid"},
    {"mathResults",
     "SELECT json_object('mathRevisionId',r.math_id,'result',json(r.result_json),'evaluation',json(r.evaluation_json)) FROM math_results r JOIN mathematics m ON m.id=r.math_id WHERE m.notebook_id=?1"},
    {"requests",
     "SELECT json_object('id',id,'kind',kind,'sourceRevisionId',source_id,'mathRevisionId',math_id,'status',status,'metadata',json(metadata)) FROM requests WHERE notebook_id=?1 ORDER BY rowid"},
    {"tutorContexts",
     "SELECT json_object('requestId',c.request_id,'context',json(c.data)) FROM tutor_contexts c JOIN requests r ON r.id=c.request_id WHERE r.notebook_id=?1"},
    {"messageMetadata",
     "SELECT json_object('messageId',m.message_id,'metadata',json(m.data)) FROM message_metadata m JOIN messages t ON t.id=m.message_id WHERE t.notebook_id=?1"},
    {"sourcePages",
     "SELECT json_object('id',id,'notebookId',notebook_id,'createdAt',created_at) FROM source_pages WHERE notebook_id=?1 ORDER BY rowid"},
    {"pageDerivatives",
     "SELECT json_object('pageVersionId',d.page_version_id,'quarterTurns',d.quarter_turns,'purpose',d.purpose,'profile',d.profile,'assetId',d.asset_id) FROM page_derivatives d JOIN page_versions v ON v.id=d.page_version_id WHERE v.notebook_id=?1 ORDER BY d.rowid"},
    {"pageReadingHeads",
     "SELECT json_object('pageVersionId',h.page_version_id,'readingId',h.reading_id) FROM page_reading_heads h JOIN page_versions v ON v.id=h.page_version_id WHERE v.notebook_id=?1"},
    {"guides",
     "SELECT json_object('attempt',json(data),'rawResponse',raw_response,'result',json(result)) FROM guide_attempts WHERE notebook_id=?1 ORDER BY rowid"},
    {"guidePositions",
     "SELECT data FROM guide_positions WHERE notebook_id=?1"},
    {"questionContexts",
     "SELECT json_object('draftId',draft_id,'context',json(data)) FROM question_contexts WHERE notebook_id=?1 ORDER BY rowid"},
    {"guideMessageContexts",
     "SELECT json_object('messageId',message_id,'context',json(data)) FROM guide_message_contexts WHERE notebook_id=?1 ORDER BY rowid"},
    {"mathDocuments",
     "SELECT data FROM math_documents WHERE notebook_id=?1 ORDER BY rowid"},
    {"mathItems",
     "SELECT data FROM math_items WHERE notebook_id=?1 ORDER BY rowid"},
    {"mathContexts",
     "SELECT data FROM math_contexts WHERE notebook_id=?1 ORDER BY rowid"},
    {"workingSteps",
     "SELECT data FROM math_steps WHERE notebook_id=?1 ORDER BY rowid"},
    {"mathEvidence",
     "SELECT data FROM math_evidence WHERE notebook_id=?1 ORDER BY rowid"},
    {"mathReviewBatches",
     "SELECT data FROM math_review_batches WHERE notebook_id=?1 ORDER BY rowid"},
    {"mathDocumentHeads",
     "SELECT json_object('documentId',document_id) FROM math_document_heads WHERE notebook_id=?1"},
    {"mathViewState",
     "SELECT data FROM math_view_state WHERE notebook_id=?1"},
    {"logicProofVersions",
     "SELECT data FROM logic_proof_versions WHERE notebook_id=?1 ORDER BY rowid"},
    {"logicChecks",
     "SELECT data FROM logic_checks WHERE notebook_id=?1 ORDER BY rowid"},
    {"logicModels",
     "SELECT data FROM logic_models WHERE notebook_id=?1 ORDER BY rowid"},
    {"logicViewState",
     "SELECT data FROM logic_view_state WHERE notebook_id=?1"},
    {"algebraScopes",
     "SELECT data FROM algebra_scope_versions WHERE notebook_id=?1 ORDER BY rowid"},
    {"algebraSystems",
     "SELECT data FROM algebra_system_versions WHERE notebook_id=?1 ORDER BY rowid"},
    {"algebraViewState",
     "SELECT data FROM algebra_view_state WHERE notebook_id=?1"},
    {"geometryConstructions",
     "SELECT data FROM geometry_constructions WHERE notebook_id=?1 ORDER BY rowid"},
    {"geometryViewState",
     "SELECT data FROM geometry_view_state WHERE notebook_id=?1"},
    {"sequenceContexts",
     "SELECT data FROM sequence_contexts WHERE notebook_id=?1 ORDER BY rowid"},
    {"sequenceViewState",
     "SELECT data FROM sequence_view_state WHERE notebook_id=?1"},
    {"integerContexts",
     "SELECT data FROM integer_contexts WHERE notebook_id=?1 ORDER BY rowid"},
    {"integerViewState",
     "SELECT data FROM integer_view_state WHERE notebook_id=?1"},
    {"countingContexts",
     "SELECT data FROM counting_contexts WHERE notebook_id=?1 ORDER BY rowid"},
    {"countingViewState",
     "SELECT data FROM counting_view_state WHERE notebook_id=?1"},
    {"probabilityRuns",
     "SELECT data FROM probability_runs WHERE notebook_id=?1 ORDER BY rowid"},
    {"probabilityContexts",
     "SELECT data FROM probability_contexts WHERE notebook_id=?1 ORDER BY rowid"},
    {"probabilityViewState",
     "SELECT data FROM probability_view_state WHERE notebook_id=?1"},
    {"dataAssets",
     "SELECT data FROM data_assets WHERE notebook_id=?1 ORDER BY rowid"},
    {"dataAssetChunks",
     "SELECT data FROM data_asset_chunks WHERE notebook_id=?1 ORDER BY rowid"},
    {"dataImports",
     "SELECT data FROM data_imports WHERE notebook_id=?1 ORDER BY rowid"},
    {"dataVersions",
     "SELECT data FROM data_versions WHERE notebook_id=?1 ORDER BY rowid"},
    {"dataChunks",
     "SELECT data FROM data_chunks WHERE notebook_id=?1 ORDER BY rowid"},
    {"dataContexts",
     "SELECT data FROM data_contexts WHERE notebook_id=?1 ORDER BY rowid"},
    {"dataSourceDependencies",
     "SELECT data FROM data_source_dependencies WHERE notebook_id=?1 ORDER BY rowid"},
    {"dataViewState",
     "SELECT data FROM data_view_state WHERE notebook_id=?1 ORDER BY rowid"},
    {"pageMarkings",
     "SELECT data FROM page_markings WHERE notebook_id=?1 ORDER BY rowid"},
    {"pageMarkingHeads",
     "SELECT json_object('pageKey',page_key,'markingId',marking_id) FROM page_marking_heads WHERE notebook_id=?1 ORDER BY rowid"},
}};

// The images whose bytes go into the archive, in id order; a left-out
// image's bytes are not in the store, so it has no member.
constexpr std::string_view kArchiveImagesQuery =
    "SELECT id,sha256,length(bytes),json_extract(data,'$.mime'),rowid FROM image_assets "
    "WHERE notebook_id=?1 AND json_extract(data,'$.leftOut') IS NOT 1 ORDER BY id";

// Gives the failures of the export one shared code; only the message tells them apart.
AppError export_error(std::string message) { return new_app_error_with_message("export_error", std::move(message)); }

// The ZIP writer's own failures (and the system's, beneath it) keep their
// text under the export's code.
Result<void> as_export_failure(Result<void> outcome) {
  // The original error code is dropped and only the message is carried over. The outcome is taken
  // by value so that the message can be moved out of it.
  if (!outcome) return std::unexpected(export_error(std::move(outcome.error().message)));
  return {};
}

// Compact JSON of a generic value, whose objects keep their keys sorted.
Result<void> write_json(ZipWriter& writer, const nlohmann::json& value) {
  // The value is serialized to a complete string before anything is written, so a value that fails
  // to serialize leaves no half-written JSON behind it.
  std::string text;
  try {
    // dump() throws when a string in the value is not valid UTF-8. The catch turns that into an
    // ordinary invalid-data error, in keeping with the Result returns used everywhere else here.
    text = value.dump();
  } catch (const nlohmann::json::exception&) {
    return std::unexpected(invalid_data_error());
  }
  return as_export_failure(writer.write(text));
}

// A source revision with its whole active list, made from its row as the
// array streams: the store keeps most rows as a change of their parent,
// every reader of an archive expects the list.
Result<void> write_whole_source_revision(WholeSourceReader& reader, ZipWriter& writer, std::string_view row) {
  // The reader is the same object for the whole array and is given the rows in query order, which
  // is rowid order. Calling it out of order, or with a fresh reader per row, would take away the
  // earlier rows it has been shown.
  auto stored = store_parse_stored_source(row);
  if (!stored) return std::unexpected(std::move(stored.error()));
  auto whole = reader.next(std::move(*stored));
  if (!whole) return std::unexpected(std::move(whole.error()));
  return write_json(writer, wire_write_source_revision_value(*whole));
}

// The key goes through the JSON serializer to get its quotes and any escaping, so strokes comes
// out as "strokes": with the colon added by the second write.
Result<void> write_key(ZipWriter& writer, std::string_view key) {
  if (auto written = write_json(writer, nlohmann::json(key)); !written) return written;
  return as_export_failure(writer.write(std::string_view(":")));
}

// The head members, in byte-wise key order (a generic object sorts them).
Result<nlohmann::json> read_archive_head(ExportSnapshot& snapshot) {
  // Every read below uses the snapshot's connection, the same one the arrays and images are read
  // from, so the head describes the same state of the notebook as the rest of the archive. The
  // first read that fails ends the export with its own error.
  StoreConnection& connection = snapshot.view.connection();
  const std::string& notebook_id = snapshot.view.notebook_id();
  auto notebook = store_read_notebook(connection, notebook_id);
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  auto draft = store_read_current_draft(connection, notebook_id);
  if (!draft) return std::unexpected(std::move(draft.error()));
  auto question = store_read_current_question(connection, notebook_id);
  if (!question) return std::unexpected(std::move(question.error()));
  auto editing = store_read_editing_view(connection, notebook_id);
  if (!editing) return std::unexpected(std::move(editing.error()));
  auto extent = store_read_paper_extent(connection, notebook_id);
  if (!extent) return std::unexpected(std::move(extent.error()));
  auto collection = store_read_page_collection(connection, notebook_id);
  if (!collection) return std::unexpected(std::move(collection.error()));
  auto review = store_read_page_review_state(connection, notebook_id);
  if (!review) return std::unexpected(std::move(review.error()));
  auto position = store_read_editing_head(connection, notebook_id);
  if (!position) return std::unexpected(std::move(position.error()));

  nlohmann::json head = nlohmann::json::object();
  // A notebook without a head action gets an explicit null here, so the key is present either way.
  head["actionHead"] = position->head_action_id ? nlohmann::json(*position->head_action_id) : nlohmann::json();
  head["archiveVersion"] = kArchiveVersion;
  head["currentDraft"] = wire_write_draft_version_value(*draft);
  head["currentQuestionDraft"] = wire_write_question_draft_version_value(*question);
  // Comes from the same draft value as "currentDraft", so the two cannot disagree.
  head["draftExpression"] = draft->text;
  head["editing"] = wire_write_editing_head_value(*editing);
  head["exportKind"] = "kelvra-archive";
  head["notebook"] = wire_write_notebook_value(*notebook);
  head["pageCollectionId"] = collection->id;
  head["pageReviewStateId"] = review->id;
  head["paperExtent"] = wire_write_surface_value(*extent);
  head["redoFrames"] = wire_write_redo_frame_list_value(position->redo);
  head["schemaVersion"] = kArchiveSchemaVersion;
  return head;
}

// A missing key, a null and a value of another type all give the empty string, so a damaged record
// does not throw here. With neither hash nor type, archive_path_of yields "assets/.bin".
std::string text_or_empty(const nlohmann::json& element, const char* key) {
  const auto found = element.find(key);
  return found != element.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The member that holds the image's bytes, or null for an image whose bytes
// were left out of the store (it has no member).
nlohmann::json archive_path_of(const nlohmann::json& element) {
  // Only a boolean true counts as left out; a missing or false flag gets a path. The image query
  // draws the matching line in SQL: json_extract turns true into 1, and IS NOT 1 also keeps rows
  // where the flag is missing, because unlike <> it treats NULL as a plain value.
  const auto left_out = element.find("leftOut");
  if (left_out != element.end() && left_out->is_boolean() && left_out->get<bool>()) return nullptr;
  // The hash here comes from the JSON record, while write_archive_image names the member from the
  // sha256 column. The two must hold the same text for "archivePath" to lead to a member.
  return archive_asset_member_name(text_or_empty(element, "sha256"), text_or_empty(element, "mime"));
}

// One row of kArchiveImagesQuery. The bytes are not held here; rowid is what the blob reader needs
// to find them, and byte_length is how many of them must be read.
struct ArchiveImage {
  std::string id;
  std::string sha256;
  std::int64_t byte_length = 0;
  std::string mime;
  std::int64_t rowid = 0;
};

Result<void> write_archive_image(ExportSnapshot& snapshot, ZipWriter& writer, const ArchiveImage& image) {
  if (auto open = check_export_canceled(snapshot); !open) return open;
  if (auto begun = as_export_failure(writer.begin_member(archive_asset_member_name(image.sha256, image.mime)));
      !begun) {
    return begun;
  }
  // The digest is fed with the same slices that go to the writer, so the check covers what was
  // archived and the image need not be read twice or held whole in memory.
  core::Sha256Stream digest;
  // One reader for the whole image, so each slice costs the same wherever
  // it lies in the image.
  auto reader = store_open_blob_reader(snapshot.view.connection(), "image_assets", "bytes", image.rowid);
  if (!reader) return std::unexpected(storage_error_to_app_error(std::move(reader.error())));
  std::uint64_t offset = 0;
  const auto length = static_cast<std::uint64_t>(image.byte_length);
  // The offset moves by the size actually read, so a short slice is fine. With a length of 100 and
  // reads of 60 and 40 bytes, it goes 0, 60, 100 and the loop ends. An image of length 0 skips the
  // loop and is checked against the digest of no bytes.
  while (offset < length) {
    // Checked before each slice as well as before the image, so that a large image does not delay
    // a cancel until its end.
    if (auto open = check_export_canceled(snapshot); !open) return open;
    auto slice = reader->read(offset, kArchiveImageSliceBytes);
    if (!slice) return std::unexpected(storage_error_to_app_error(std::move(slice.error())));
    // An empty slice before the full length means the bytes ran out. Without this return the
    // offset would stand still and the loop would never end.
    if (slice->empty()) return std::unexpected(export_error(std::string(kIncompleteImageMessage)));
    digest.add(*slice);
    if (auto written = as_export_failure(writer.write(std::span<const std::uint8_t>(*slice))); !written) {
      return written;
    }
    offset += slice->size();
  }
  // By now the bytes have already gone to the writer, so a mismatch cannot take them back. It
  // keeps the archive from being completed instead: the error travels up through write_archive,
  // which then never reaches writer.finish().
  if (digest.finish() != image.sha256) return std::unexpected(export_error(std::string(kChecksumMessage)));
  return {};
}

// The order of the steps is the layout of the archive. The JSON member must be complete before the
// first image begins, since later writes go to the member begun last.
Result<void> write_archive(ExportSnapshot& snapshot, ZipSink& sink) {
  if (auto open = check_export_canceled(snapshot); !open) return open;
  ZipWriter writer(sink);
  if (auto begun = as_export_failure(writer.begin_member(kNotebookMember)); !begun) return begun;

  auto head = read_archive_head(snapshot);
  if (!head) return std::unexpected(std::move(head.error()));
  // The head is written without its closing brace: the arrays follow it
  // inside the same object.
  if (auto written = as_export_failure(writer.write(std::string_view("{"))); !written) return written;
  // Commas go in front of every head member but the first. The head is never empty, so each array
  // that follows can put a comma in front of itself without asking.
  bool first = true;
  for (const auto& [key, value] : head->items()) {
    if (!first) {
      if (auto comma = as_export_failure(writer.write(std::string_view(","))); !comma) return comma;
    }
    first = false;
    if (auto written = write_key(writer, key); !written) return written;
    if (auto written = write_json(writer, value); !written) return written;
  }
  // Table order is output order, so the arrays follow the sorted head keys unsorted. A new key
  // must not repeat a head key, or the object would hold the name twice. The declared array size
  // must equal the number of entries: a larger one would add an entry with an empty key and an
  // empty query. Some queries compute values: "unfinishedImports" sets "receivedBytes" to the sum
  // of its chunks, so chunks of 400 and 250 bytes give 650, and COALESCE turns an import with no
  // chunks into 0.
  for (const auto& [key, query] : kArchiveArrays) {
    if (auto written = store_write_archive_array(snapshot, writer, key, query); !written) return written;
  }
  if (auto closed = as_export_failure(writer.write(std::string_view("}"))); !closed) return closed;

  auto images_query = store_prepare(snapshot.view.connection(), kArchiveImagesQuery);
  if (!images_query) return std::unexpected(storage_error_to_app_error(std::move(images_query.error())));
  // This collects the image rows in memory at once, but only ids, hashes, lengths and types; the
  // bytes are read later, slice by slice.
  auto rows = store_query_notebook_rows(*images_query, snapshot);
  if (!rows) return std::unexpected(storage_error_to_app_error(std::move(rows.error())));
  // These names and the types given to decode_row follow the column order of kArchiveImagesQuery
  // by position. A change to the SELECT list must be made in all three places, as well as in the
  // binding below.
  const std::vector<std::string> columns = {"id", "sha256", "length", "mime", "rowid"};
  for (const auto& values : *rows) {
    auto decoded =
        decode_row<std::string, std::string, std::int64_t, std::string, std::int64_t>(StoreRow(values, columns));
    if (!decoded) return std::unexpected(storage_error_to_app_error(std::move(decoded.error())));
    auto& [id, sha256, byte_length, mime, rowid] = *decoded;
    const ArchiveImage image{std::move(id), std::move(sha256), byte_length, std::move(mime), rowid};
    if (auto written = write_archive_image(snapshot, writer, image); !written) return written;
  }

  // The last point at which a cancel is noticed. A flag set after this check no longer stops the
  // archive from being finished.
  if (auto open = check_export_canceled(snapshot); !open) return open;
  return as_export_failure(writer.finish());
}

}  // namespace

// Fails with the snapshot's own error, apart from the one case recoded below. The cancel flag may
// be null, which makes an export that cannot be canceled; otherwise it is shared, so the caller
// can set it while the archive is being written.
Result<ExportSnapshot> store_open_export_snapshot(NotebookStore& store, std::string_view notebook_id,
                                                  std::shared_ptr<const std::atomic<bool>> cancel,
                                                  std::shared_ptr<const void> caller_handle) {
  auto view = store_begin_notebook_snapshot(store, notebook_id, std::move(caller_handle));
  // A read-only connection is refused as unwritable only when a file of it
  // could not be opened; the store's own connection goes on writing.
  if (!view && view.error().code == "storage_unwritable") {
    return std::unexpected(export_error(std::string(kExportNotCreatedMessage)));
  }
  if (!view) return std::unexpected(std::move(view.error()));
  return ExportSnapshot{std::move(*view), std::move(cancel)};
}

// The sink is a local that lives through the whole write. If it cannot be opened, the snapshot is
// still released, because it was taken by value and ends with this call.
Result<void> store_write_notebook_archive(ExportSnapshot snapshot, int destination_fd) {
  auto sink = open_zip_descriptor_sink(destination_fd);
  if (!sink) return std::unexpected(export_error(std::move(sink.error().message)));
  return store_write_notebook_archive_to(std::move(snapshot), **sink);
}

// The snapshot is consumed by the call, while the sink is only borrowed and must outlive it.
Result<void> store_write_notebook_archive_to(ExportSnapshot snapshot, ZipSink& sink) {
  // The snapshot, its connection and its read transaction end when this
  // frame does, on every path.
  return write_archive(snapshot, sink);
}

Result<void> store_write_archive_array(ExportSnapshot& snapshot, ZipWriter& writer, std::string_view key,
                                       std::string_view query) {
  // The comma is unconditional, so the caller must already have written at least one member of the
  // enclosing object. An array without rows comes out as [] and its key is still present.
  if (auto comma = as_export_failure(writer.write(std::string_view(","))); !comma) return comma;
  if (auto written = write_key(writer, key); !written) return written;
  if (auto open = as_export_failure(writer.write(std::string_view("["))); !open) return open;
  auto prepared = store_prepare(snapshot.view.connection(), query);
  if (!prepared) return std::unexpected(storage_error_to_app_error(std::move(prepared.error())));
  // Each row is written as SQLite steps to it: the member never holds more
  // than one record in memory, however many the notebook has.
  const bool image_assets = key == kImageArrayKey;
  const bool source_revisions = key == kSourceRevisionsKey;
  // Kept outside the row callback so that it lives across all rows of the array. It is consulted
  // only for source revisions.
  WholeSourceReader whole_sources(snapshot.view.connection(), snapshot.view.notebook_id());
  bool first = true;
  // The callback can only answer whether to go on, so the actual error is kept here for use after
  // the visit.
  Result<void> outcome;
  auto visited = store_visit_text_rows(
      *prepared, {snapshot.view.notebook_id()}, [&](std::span<const std::string_view> values) {
        // The inner lambda is called at once. It lets each step leave early with an error, which
        // lands in outcome and then becomes the stop signal for the visit.
        outcome = [&]() -> Result<void> {
          if (auto open_flag = check_export_canceled(snapshot); !open_flag) return open_flag;
          if (!first) {
            if (auto separator = as_export_failure(writer.write(std::string_view(","))); !separator) return separator;
          }
          first = false;
          // A row without columns has no JSON text to write, and values[0] below would be out of
          // range.
          if (values.empty()) return std::unexpected(storage_error_to_app_error(no_rows_failure()));
          if (source_revisions) return write_whole_source_revision(whole_sources, writer, values[0]);
          auto parsed = parse_stored_json(values[0]);
          if (!parsed) return std::unexpected(std::move(parsed.error()));
          nlohmann::json& element = *parsed;
          // The path exists only in the archive and is added to the parsed copy, not to the stored
          // row. A record that is not an object is written as it is, since a key cannot be set on
          // it.
          if (image_assets && element.is_object()) element["archivePath"] = archive_path_of(element);
          return write_json(writer, element);
        }();
        return outcome.has_value();
      });
  // Looked at before the visit's own result, so that a cancel or a failed write is reported as
  // itself. On either error the closing bracket is not written.
  if (!outcome) return outcome;
  if (!visited) return std::unexpected(storage_error_to_app_error(std::move(visited.error())));
  return as_export_failure(writer.write(std::string_view("]")));
}

Result<void> check_export_canceled(const ExportSnapshot& snapshot) {
  // Relaxed order is enough because the flag stands alone: no other data is read on the strength
  // of it. A null flag means the export goes on.
  if (snapshot.cancel && snapshot.cancel->load(std::memory_order_relaxed)) {
    return std::unexpected(new_app_error("export_canceled", kExportCanceledMessage));
  }
  return {};
}

// Used both for the member itself and for "archivePath", so the two follow one rule. A name part
// of ab12 with image/jpeg gives "assets/ab12.jpg". Both HEIC and HEIF become heic, and a type not
// listed, including an empty one or one in other letter case, becomes bin.
std::string archive_asset_member_name(std::string_view name_part, std::string_view mime) {
  std::string_view extension = "bin";
  if (mime == "image/jpeg") {
    extension = "jpg";
  } else if (mime == "image/webp") {
    extension = "webp";
  } else if (mime == "image/heic" || mime == "image/heif") {
    extension = "heic";
  } else if (mime == "image/png") {
    extension = "png";
  }
  std::string name = "assets/";
  name.append(name_part).append(".").append(extension);
  return name;
}

// Binds the notebook id as the single parameter, so the query must use ?1 for it and nothing else.
// Only the row values are returned, which is why the caller supplies the column names.
StoreResult<std::vector<std::vector<SqlValue>>> store_query_notebook_rows(const PreparedQuery& query,
                                                                         const ExportSnapshot& snapshot) {
  auto rows = store_query_rows(query, {snapshot.view.notebook_id()});
  if (!rows) return std::unexpected(std::move(rows.error()));
  return std::move(rows->rows);
}

}  // namespace kelvra::app
