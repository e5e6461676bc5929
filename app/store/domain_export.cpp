/*
 * Reads one notebook's domain records into a JSON object by running a fixed table of queries, one
 * for each output key. Each query selects a single column of JSON text, filters on the notebook id
 * bound as ?1 and sorts by rowid, so one shared helper can run them all and no table needs code of
 * its own. Most return the stored data column as it is; the two head tables build their objects in
 * SQL. A new table needs a row here, under a key no other row uses, since all keys land in the
 * same object.
 */
#include "app/store/domain_export.h"

#include "app/store/record_readers.h"

namespace kelvra::app {

namespace {

// Every statement is a constant: the whole stored record of every row,
// oldest first.
constexpr JsonRowsKey kDomainExportKeys[] = {
    {"mathDocuments", "SELECT data FROM math_documents WHERE notebook_id=?1 ORDER BY rowid"},
    {"mathItems", "SELECT data FROM math_items WHERE notebook_id=?1 ORDER BY rowid"},
    {"mathContexts", "SELECT data FROM math_contexts WHERE notebook_id=?1 ORDER BY rowid"},
    {"workingSteps", "SELECT data FROM math_steps WHERE notebook_id=?1 ORDER BY rowid"},
    {"mathEvidence", "SELECT data FROM math_evidence WHERE notebook_id=?1 ORDER BY rowid"},
    {"mathReviewBatches", "SELECT data FROM math_review_batches WHERE notebook_id=?1 ORDER BY rowid"},
    // The head row holds a column, not a record; it is answered as an object
    // so the array reads like the others.
    {"mathDocumentHeads",
     "SELECT json_object('documentId',document_id) FROM math_document_heads WHERE notebook_id=?1 ORDER BY rowid"},
    {"mathViewState", "SELECT data FROM math_view_state WHERE notebook_id=?1 ORDER BY rowid"},
    {"logicProofVersions", "SELECT data FROM logic_proof_versions WHERE notebook_id=?1 ORDER BY rowid"},
    {"logicChecks", "SELECT data FROM logic_checks WHERE notebook_id=?1 ORDER BY rowid"},
    {"logicModels", "SELECT data FROM logic_models WHERE notebook_id=?1 ORDER BY rowid"},
    {"logicViewState", "SELECT data FROM logic_view_state WHERE notebook_id=?1 ORDER BY rowid"},
    {"algebraScopes", "SELECT data FROM algebra_scope_versions WHERE notebook_id=?1 ORDER BY rowid"},
    {"algebraSystems", "SELECT data FROM algebra_system_versions WHERE notebook_id=?1 ORDER BY rowid"},
    {"algebraViewState", "SELECT data FROM algebra_view_state WHERE notebook_id=?1 ORDER BY rowid"},
    {"geometryConstructions", "SELECT data FROM geometry_constructions WHERE notebook_id=?1 ORDER BY rowid"},
    {"geometryViewState", "SELECT data FROM geometry_view_state WHERE notebook_id=?1 ORDER BY rowid"},
    {"sequenceContexts", "SELECT data FROM sequence_contexts WHERE notebook_id=?1 ORDER BY rowid"},
    {"sequenceViewState", "SELECT data FROM sequence_view_state WHERE notebook_id=?1 ORDER BY rowid"},
    {"integerContexts", "SELECT data FROM integer_contexts WHERE notebook_id=?1 ORDER BY rowid"},
    {"integerViewState", "SELECT data FROM integer_view_state WHERE notebook_id=?1 ORDER BY rowid"},
    {"countingContexts", "SELECT data FROM counting_contexts WHERE notebook_id=?1 ORDER BY rowid"},
    {"countingViewState", "SELECT data FROM counting_view_state WHERE notebook_id=?1 ORDER BY rowid"},
    {"probabilityRuns", "SELECT data FROM probability_runs WHERE notebook_id=?1 ORDER BY rowid"},
    {"probabilityContexts", "SELECT data FROM probability_contexts WHERE notebook_id=?1 ORDER BY rowid"},
    {"probabilityViewState", "SELECT data FROM probability_view_state WHERE notebook_id=?1 ORDER BY rowid"},
    {"dataAssets", "SELECT data FROM data_assets WHERE notebook_id=?1 ORDER BY rowid"},
    {"dataAssetChunks", "SELECT data FROM data_asset_chunks WHERE notebook_id=?1 ORDER BY rowid"},
    {"dataImports", "SELECT data FROM data_imports WHERE notebook_id=?1 ORDER BY rowid"},
    {"dataVersions", "SELECT data FROM data_versions WHERE notebook_id=?1 ORDER BY rowid"},
    {"dataChunks", "SELECT data FROM data_chunks WHERE notebook_id=?1 ORDER BY rowid"},
    {"dataContexts", "SELECT data FROM data_contexts WHERE notebook_id=?1 ORDER BY rowid"},
    {"dataSourceDependencies", "SELECT data FROM data_source_dependencies WHERE notebook_id=?1 ORDER BY rowid"},
    {"dataViewState", "SELECT data FROM data_view_state WHERE notebook_id=?1 ORDER BY rowid"},
    {"pageMarkings", "SELECT data FROM page_markings WHERE notebook_id=?1 ORDER BY rowid"},
    {"pageMarkingHeads",
     "SELECT json_object('pageKey',page_key,'markingId',marking_id) FROM page_marking_heads WHERE notebook_id=?1 "
     "ORDER BY rowid"},
};

}  // namespace

// The id reaches SQL only as a bound parameter, so the query texts stay constant whatever it
// holds. In the head queries json_object keeps a null column as a JSON null: a head row whose
// document_id is NULL reads as {"documentId":null}, so a head without a document still differs
// from a missing head row, which adds no element.
Result<void> store_read_domain_export(StoreConnection& connection, std::string_view notebook_id,
                                      nlohmann::json& state) {
  // Stored text is parsed on the way into the arrays, so a row that is not valid JSON comes back
  // as an error and fails the whole export. The result is passed on unchanged. The queries run one
  // after another on the caller's connection, so a transaction the caller already holds covers
  // them all.
  return store_add_json_rows(connection, notebook_id, kDomainExportKeys, state);
}

}  // namespace kelvra::app
