#pragma once

// Reading stored records back. Every record of a notebook is one JSON text in
// the `data` column of its table, beside `id` and `notebook_id` (and an
// `ordinal` for ordered histories). A record is always read by notebook and
// id together, so an id of another notebook answers not_found exactly like an
// id that does not exist: a command can never reach into a notebook it was
// not given.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/batch_json.h"
#include "app/json/connected_json.h"
#include "app/json/counting_json.h"
#include "app/json/data_json.h"
#include "app/json/geometry_json.h"
#include "app/json/ink_json.h"
#include "app/json/integers_json.h"
#include "app/json/logic_json.h"
#include "app/json/math_document_json.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/json/page_json.h"
#include "app/json/question_context_json.h"
#include "app/json/review_load_request.h"
#include "app/json/sequences_json.h"
#include "app/json/tutor_json.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/sql.h"
#include "core/json/codec.h"

namespace kelvra::app {

// A history page never holds more than this many records, so a long history
// is sent to the front end in bounded pieces.
inline constexpr std::size_t kHistoryPageSize = 100;

// One page of a long history, oldest first; `has_more` is true when older
// records exist before the page.
template <typename T>
struct HistoryPage {
  std::vector<T> records;
  bool has_more = false;

  friend bool operator==(const HistoryPage&, const HistoryPage&) = default;
};

// not_found "This record does not belong to the notebook.".
AppError record_not_in_notebook_error();

// ---------------------------------------------------------------------------
// Parsers: one whole stored text into a record. Anything after the value but
// white space is refused. Every failure is invalid_data.

Result<nlohmann::json> parse_stored_json(std::string_view text);

// The one road from stored text to a typed record.
template <typename T>
Result<T> parse_stored_record(std::string_view text) {
  auto value = core::read_json_text<T>(text);
  if (!value) return std::unexpected(invalid_data_error());
  return std::move(*value);
}

// The same for a value already parsed: a reference a payload holds, or a list of records (std::vector<Item>).
template <typename T>
Result<T> parse_record_value(const nlohmann::json& value) {
  auto read = core::read_json_value<T>(value);
  if (!read) return std::unexpected(invalid_data_error());
  return std::move(*read);
}

// The logic workspace's lists held in generic values: the subproofs of a
// line's logic evidence ({blockId, conclusionStepId} each) and a signature
// (Symbol records in array order). Another shape, or one bad element, is
// invalid_data.
Result<std::vector<core::logic::Subproof>> wire_read_subproof_list_value(const nlohmann::json& value);
Result<std::vector<core::logic::Symbol>> read_signature_symbols(const nlohmann::json& value);

Result<DraftVersion> parse_draft_version(std::string_view text);
Result<MathRevision> parse_math_revision(std::string_view text);
Result<TutorMessage> parse_tutor_message(std::string_view text);
Result<QuestionDraftVersion> parse_question_draft_version(std::string_view text);
Result<Stroke> parse_stroke(std::string_view text);
Result<Candidate> parse_candidate(std::string_view text);
Result<ImageAsset> parse_image_asset(std::string_view text);
Result<PageVersion> parse_page_version(std::string_view text);
Result<PageCollection> parse_page_collection(std::string_view text);
Result<PageReviewState> parse_page_review_state(std::string_view text);

// ---------------------------------------------------------------------------
// Reading one record by notebook and id.

// The `data` text of one row of `table` (a table name of the store's own, never
// one from outside); not_found when the row is absent or of another notebook.
Result<std::string> store_read_record_text(StoreConnection& connection, std::string_view table,
                                           std::string_view notebook_id, std::string_view record_id);

template <typename T>
Result<T> store_read_typed_record(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                  std::string_view record_id) {
  auto text = store_read_record_text(connection, table, notebook_id, record_id);
  if (!text) return std::unexpected(std::move(text.error()));
  return parse_stored_record<T>(*text);
}

// Any record as a generic value (data_assets, data_chunks, data_imports,
// data_source_dependencies, data_versions, logic_models, math_contexts,
// math_evidence, page_extraction_attempts, page_markings, probability_runs).
Result<nlohmann::json> store_read_record_json(StoreConnection& connection, std::string_view table,
                                              std::string_view notebook_id, std::string_view record_id);

// Readers whose table is passed by the caller (the usual table in the
// comment); those of one fixed table take none.
Result<Item> store_read_math_item(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                  std::string_view record_id);  // math_items
Result<Step> store_read_working_step(StoreConnection& connection, std::string_view table,
                                     std::string_view notebook_id, std::string_view record_id);  // math_steps
// The same two records as the connection keeps them, for readers that only
// look at them and would otherwise copy every one they read.
Result<std::shared_ptr<const Item>> store_read_shared_math_item(StoreConnection& connection, std::string_view table,
                                                                std::string_view notebook_id,
                                                                std::string_view record_id);
// The item version a request names by its `versionId` (required text); an
// `itemId` beside it must be that version's item, else invalid_request "The
// item identity differs from its version.".
Result<std::shared_ptr<const Item>> store_read_named_math_item(StoreConnection& connection,
                                                               std::string_view notebook_id,
                                                               const ItemVersionArguments& named);
Result<std::shared_ptr<const Step>> store_read_shared_working_step(StoreConnection& connection,
                                                                   std::string_view table,
                                                                   std::string_view notebook_id,
                                                                   std::string_view record_id);
Result<std::shared_ptr<const Document>> store_read_shared_math_document(StoreConnection& connection,
                                                                        std::string_view table,
                                                                        std::string_view notebook_id,
                                                                        std::string_view record_id);
// Lists read one record after another, in list order; the first record
// that cannot be read fails the whole list. The item versions the
// references name (by versionId alone), and a working step's evidence.
Result<std::vector<std::shared_ptr<const Item>>> store_read_items_by_ref(StoreConnection& connection,
                                                                         std::string_view notebook_id,
                                                                         const std::vector<ItemRef>& refs);
Result<std::vector<nlohmann::json>> store_read_evidence_list(StoreConnection& connection,
                                                             std::string_view notebook_id,
                                                             const std::vector<std::string>& evidence_ids);
// A generic record (math_evidence) as the connection keeps it.
Result<std::shared_ptr<const nlohmann::json>> store_read_shared_record_json(StoreConnection& connection,
                                                                           std::string_view table,
                                                                           std::string_view notebook_id,
                                                                           std::string_view record_id);
// A row this connection has just inserted, kept as a read of it would keep
// it, so the next read costs a lookup instead of a parse. `record` is the
// value whose text the row holds (the insert wrote its text, and a row is
// never rewritten).
void store_keep_inserted_record(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                const Item& record);
void store_keep_inserted_record(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                const Step& record);
void store_keep_inserted_record(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                const Context& record);
void store_keep_inserted_record(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                const Document& record);
// A generic record is kept only when it holds exactly what reading its text
// gives back: no fractional numbers (their text may round), texts of valid
// UTF-8, and whole numbers of the kind the reader makes of them.
void store_keep_inserted_json(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                              std::string_view record_id, const nlohmann::json& record);
Result<Batch> store_read_review_batch(StoreConnection& connection, std::string_view notebook_id,
                                      std::string_view record_id);
Result<Context> store_read_math_context(StoreConnection& connection, std::string_view table,
                                        std::string_view notebook_id, std::string_view record_id);  // math_contexts
Result<Document> store_read_math_document(StoreConnection& connection, std::string_view table,
                                          std::string_view notebook_id,
                                          std::string_view record_id);  // math_documents
Result<DraftVersion> store_read_draft_version(StoreConnection& connection, std::string_view table,
                                              std::string_view notebook_id,
                                              std::string_view record_id);  // draft_versions
Result<MathRevision> store_read_math_revision(StoreConnection& connection, std::string_view table,
                                              std::string_view notebook_id, std::string_view record_id);  // mathematics
Result<TutorMessage> store_read_tutor_message(StoreConnection& connection, std::string_view notebook_id,
                                              std::string_view record_id);
Result<NotebookAction> store_read_notebook_action(StoreConnection& connection, std::string_view notebook_id,
                                                  std::string_view record_id);
Result<SourceRevision> store_read_source_revision(StoreConnection& connection, std::string_view table,
                                                  std::string_view notebook_id, std::string_view record_id);  // sources
Result<QuestionDraftVersion> store_read_question_draft_version(StoreConnection& connection,
                                                               std::string_view notebook_id,
                                                               std::string_view record_id);
Result<Stroke> store_read_stroke(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                 std::string_view record_id);  // strokes
Result<Candidate> store_read_candidate(StoreConnection& connection, std::string_view notebook_id,
                                       std::string_view record_id);
Result<ImageAsset> store_read_image_asset(StoreConnection& connection, std::string_view table,
                                          std::string_view notebook_id, std::string_view record_id);  // image_assets
Result<PageReading> store_read_page_reading(StoreConnection& connection, std::string_view table,
                                            std::string_view notebook_id,
                                            std::string_view record_id);  // page_reading_versions
Result<PageVersion> store_read_page_version(StoreConnection& connection, std::string_view table,
                                            std::string_view notebook_id,
                                            std::string_view record_id);  // page_versions
Result<PageCollection> store_read_page_collection_version(StoreConnection& connection, std::string_view table,
                                                          std::string_view notebook_id,
                                                          std::string_view record_id);  // page_collections
// One stored version by id; the two-argument overload in page_store.h reads
// the current one.
Result<PageReviewState> store_read_page_review_state(StoreConnection& connection, std::string_view table,
                                                     std::string_view notebook_id,
                                                     std::string_view record_id);  // page_review_state
Result<LogicContext> store_read_logic_context(StoreConnection& connection, std::string_view notebook_id,
                                              std::string_view record_id);  // math_contexts
Result<Proof> store_read_logic_proof(StoreConnection& connection, std::string_view notebook_id,
                                     std::string_view record_id);  // logic_proof_versions
Result<Construction> store_read_geometry_construction(StoreConnection& connection, std::string_view table,
                                                      std::string_view notebook_id,
                                                      std::string_view record_id);  // geometry_constructions
Result<IntegerContext> store_read_integer_context(StoreConnection& connection, std::string_view table,
                                                  std::string_view notebook_id,
                                                  std::string_view record_id);  // integer_contexts
Result<CountingContext> store_read_counting_context(StoreConnection& connection, std::string_view table,
                                                    std::string_view notebook_id,
                                                    std::string_view record_id);  // counting_contexts
Result<DataContext> store_read_data_context(StoreConnection& connection, std::string_view table,
                                            std::string_view notebook_id,
                                            std::string_view record_id);  // data_contexts
Result<DataVersion> store_read_data_version(StoreConnection& connection, std::string_view table,
                                            std::string_view notebook_id,
                                            std::string_view record_id);  // data_versions
Result<Scope> store_read_connected_scope(StoreConnection& connection, std::string_view table,
                                       std::string_view notebook_id,
                                       std::string_view record_id);  // algebra_scope_versions
Result<System> store_read_connected_system(StoreConnection& connection, std::string_view table,
                                         std::string_view notebook_id,
                                         std::string_view record_id);  // algebra_system_versions
Result<SequenceContext> store_read_sequence_context(StoreConnection& connection, std::string_view table,
                                                    std::string_view notebook_id,
                                                    std::string_view record_id);  // sequence_contexts

// ---------------------------------------------------------------------------
// Histories.

// A history cursor that names no record of the notebook: the request's
// fault, never the store's.
AppError history_page_unavailable_error();

// The newest page of accepted mathematics, or with a cursor (the id of a
// revision of this notebook) the page just before it; an unknown cursor is
// invalid_request "The history page is unavailable.".
Result<HistoryPage<MathRevision>> store_read_math_history_page(StoreConnection& connection,
                                                               std::string_view notebook_id,
                                                               const std::optional<std::string>& cursor);
Result<HistoryPage<TutorMessage>> store_read_message_history_page(StoreConnection& connection,
                                                                  std::string_view notebook_id,
                                                                  const std::optional<std::string>& cursor);
// The whole conversation in order; equal ordinals in insertion order.
Result<std::vector<TutorMessage>> store_read_notebook_messages(StoreConnection& connection,
                                                               std::string_view notebook_id);
// Every record of an ordered table of the notebook as generic values.
Result<std::vector<nlohmann::json>> store_read_table_records(StoreConnection& connection, std::string_view table,
                                                             std::string_view notebook_id);

// Inserts (id, notebook id, compact text) into logic_models, logic_checks or
// math_evidence; a text over 256 KiB is result_limit and writes nothing.
Result<void> store_insert_capped_record(StoreConnection& connection, std::string_view table,
                                        std::string_view notebook_id, std::string_view record_id,
                                        const nlohmann::json& record);

// ---------------------------------------------------------------------------
// Rules shared by several store modules.

// The reason kept with a request that has ended: the caller's own reason,
// else one derived from the final status.
std::string request_terminal_reason(const std::optional<std::string>& reason, std::string_view final_status);

// The candidate an accepted input was chosen from: the command's own
// candidateId, else the one carried by an ink origin.
std::optional<std::string> candidate_id_or_ink_origin(const std::optional<std::string>& candidate_id,
                                                      const InputOrigin& origin);

// The item a review replaces: "replaceItem" counts only for a plain review,
// one whose payload carries none of "mode", "specification", "inputs", "name".
std::optional<nlohmann::json> replace_item_when_plain(const ReviewLoadPayload& payload);

// Runs `sql` (one `?1` parameter, the notebook id, and one text column of
// stored JSON) and answers the rows parsed, in row order, as a JSON array.
// A text that is not JSON is invalid_data; nothing partial is answered.
Result<nlohmann::json> store_read_json_rows(StoreConnection& connection, std::string_view sql,
                                            std::string_view notebook_id);

// A key of an exported state and the statement whose rows it holds.
using JsonRowsKey = std::pair<std::string_view, std::string_view>;

// Sets each key of `state` to its statement's rows as store_read_json_rows
// answers them, in list order. The first failure stops the list; the keys
// before it are set, and the caller drops the object.
Result<void> store_add_json_rows(StoreConnection& connection, std::string_view notebook_id,
                                 std::span<const JsonRowsKey> keys, nlohmann::json& state);

}  // namespace kelvra::app
