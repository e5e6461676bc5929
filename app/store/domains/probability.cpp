/*
 * Stores the trial runs of probability items and loads the records that a probability request
 * reaches. A start checks what the payload names, then inserts a request row and a pending run row
 * under one id; the finish later folds the terminal record into that run row, once, in its own
 * transaction. Reads and pages hand the stored records back. The second half describes the
 * probability contexts to the shared investigation store in one constant, and two loaders fill a
 * MathDocumentState from it. Failures travel as Result values, and the first one ends the call.
 */
#include "app/store/domains/probability.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "app/document/item_family_ids.h"
#include "app/identity/probability.h"
#include "app/json/command_arguments.h"
#include "app/json/question_context_json.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/domains/counting.h"
#include "app/store/domains/geometry.h"
#include "app/store/domains/integers.h"
#include "app/store/domains/investigation_contexts.h"
#include "app/store/domains/linked_item_follow_up.h"
#include "app/store/domains/sequences.h"
#include "app/store/notebook_state.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/store_error.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/probability/trial_samplers.h"
#include "core/text/text_memo.h"

namespace kelvra::app {

// ---------------------------------------------------------------------------
// Trial runs.

namespace {

using nlohmann::json;

constexpr std::string_view kRunsTable = "probability_runs";

// One refusal for a wrong item id, a wrong family and a wrong context alike, so the message alone
// does not tell which of them failed.
AppError trial_capture_error() {
  return invalid_request_error("Capture the Probability item and its own context.");
}

// Answers any difference between the two runs. An earlier run that cannot be read keeps the error
// of its own read instead.
AppError trial_continuation_error() {
  return invalid_request_error("Continue the previous captured model, measurements, seed and end index.");
}

// A continuation starts exactly where the earlier run ended, over the same
// captured model, with the same seed, condition and measurements; a member
// missing on either side counts as null.
Result<void> check_trial_continuation(StoreConnection& connection, std::string_view notebook_id,
                                      const std::string& earlier_id, const json& item_ref,
                                      const ProbabilityRunStart& start) {
  const json& recipe = start.recipe;
  // The read is bound to the notebook, so the id of another notebook's run ends here and is never
  // compared.
  auto earlier = store_read_record_json(connection, kRunsTable, notebook_id, earlier_id);
  if (!earlier) return std::unexpected(std::move(earlier.error()));
  // A pending run has no `result` yet, so its end index reads as null. That never equals a numeric
  // start index, not even 0, which keeps an unfinished run from being continued.
  const json& earlier_recipe = core::json_member_or_null(*earlier, "recipe");
  const json& earlier_result = core::json_member_or_null(*earlier, "result");
  // With an earlier `endIndex` of 10, a recipe starting at 10 passes while 0 and 11 are refused.
  // The requested count is not among the compared members, so a continuation may ask for more or
  // fewer trials than the run before it.
  const bool same = core::json_strictly_equal(core::json_member_or_null(*earlier, "itemRef"), item_ref) &&
                    core::json_strictly_equal(core::json_member_or_null(*earlier, "contextId"), start.context_id) &&
                    core::json_strictly_equal(core::json_member_or_null(earlier_result, "endIndex"),
                                              core::json_member_or_null(recipe, "startIndex")) &&
                    core::json_strictly_equal(core::json_member_or_null(earlier_recipe, "seed"),
                                              core::json_member_or_null(recipe, "seed")) &&
                    core::json_strictly_equal(core::json_member_or_null(earlier_recipe, "given"),
                                              core::json_member_or_null(recipe, "given")) &&
                    core::json_strictly_equal(core::json_member_or_null(earlier_recipe, "measurements"),
                                              core::json_member_or_null(recipe, "measurements"));
  if (!same) return std::unexpected(trial_continuation_error());
  return {};
}

// The run record as its start writes it.
json pending_trial_run_record(std::string_view notebook_id, const ProbabilityRunStart& start, json request_id,
                              json context_id, json item_ref) {
  // `request_id` fills both `id` and `requestId`, so it is not moved as the other two are; a move
  // would leave one of the members empty. The result room is measured on this same record, so a
  // member added here is counted there too.
  return core::json_object_of("contextId", std::move(context_id), "continueRunId", start.continue_run_id, "id",
                              request_id, "itemRef", std::move(item_ref), "notebookId", notebook_id, "recipe",
                              start.recipe, "requestId", request_id, "sampler", core::kTrialSamplerTag, "status",
                              "pending", "version", 1);
}

// The longest status a finished run can take ("complete", "canceled",
// "workLimit").
constexpr std::string_view kLongestTrialRunStatus = "workLimit";

// The page start a list request asks for: a non-negative whole `offset`,
// anything else the first page.
Result<std::int64_t> read_run_page_offset(const std::optional<std::uint64_t>& value) {
  if (!value) return 0;
  // The offset is bound as a signed number. 9,223,372,036,854,775,807 still passes and finds an
  // empty page; one more would turn negative in the cast below.
  if (*value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::unexpected(invalid_request_error("Choose a valid history page."));
  }
  return static_cast<std::int64_t>(*value);
}

}  // namespace

// Both inserts run in the caller's transaction. When the second fails, the request row is already
// written and nothing here undoes it, so the caller must drop its transaction on any error.
Result<std::string> store_start_probability_run(StoreConnection& connection, std::string_view notebook_id,
                                                const ProbabilityRunStart& start) {
  // The type is tested first because reading a string out of a JSON value of another type throws.
  // A number is therefore reported as a missing argument.
  if (!start.request_id->is_string()) return std::unexpected(missing_argument_error("requestId"));
  std::optional<std::string> request_id = start.request_id->get<std::string>();
  if (auto valid = validate_record_id(*request_id); !valid) return std::unexpected(std::move(valid.error()));

  if (!start.item) return std::unexpected(invalid_data_error());
  auto ref = parse_record_value<ItemRef>(*start.item);
  if (!ref) return std::unexpected(std::move(ref.error()));
  auto version = store_read_math_item(connection, "math_items", notebook_id, ref->version_id);
  if (!version) return std::unexpected(std::move(version.error()));
  // The row was looked up by version id alone, so the item id needs its own comparison: `itemId`
  // "deal" with `versionId` "die-v" finds a row, yet names the wrong item.
  if (version->item_id != ref->item_id || version->id != ref->version_id ||
      !item_has_family_id(*version, kProbabilityFamilyId)) {
    return std::unexpected(trial_capture_error());
  }
  const std::string* context_id =
      start.context_id->is_string() ? &start.context_id->get_ref<const std::string&>() : nullptr;
  if (context_id == nullptr || *context_id != version->context_version_id.value_or("")) {
    return std::unexpected(trial_capture_error());
  }

  const json& recipe = start.recipe;
  // The parsed request is dropped and only its errors count. The record keeps the recipe as it was
  // sent, so a member the check does not use is stored too and counts towards the size below.
  if (auto read = core::read_trial_request(recipe); !read) {
    return std::unexpected(math_error_to_app_error(read.error()));
  }
  if (core::json_value_text_size_up_to(recipe, kTrialRecipeMaxBytes) > kTrialRecipeMaxBytes) {
    return std::unexpected(invalid_request_error("Keep a trial recipe within 32 KiB."));
  }

  // Written back from the parsed reference, the form every run started here stores, so the strict
  // comparison with an earlier run's `itemRef` compares like with like.
  const json item_ref = core::write_json_value(*ref);
  const json& continue_run_id = start.continue_run_id;
  // Null, or a value such as 42, skips the check and starts afresh, but it is still stored as
  // `continueRunId`.
  if (continue_run_id.is_string()) {
    if (auto continued = check_trial_continuation(connection, notebook_id,
                                                  continue_run_id.get_ref<const std::string&>(), item_ref, start);
        !continued) {
      return std::unexpected(std::move(continued.error()));
    }
  }

  const json record = pending_trial_run_record(notebook_id, start, *request_id, *context_id, item_ref);
  const json metadata = core::json_object_of("runId", *request_id);
  if (auto inserted = store_execute_mapped(
          connection,
          "INSERT INTO requests(id,notebook_id,kind,status,metadata) VALUES(?1,?2,'probability','pending',?3)",
          {*request_id, notebook_id, core::print_json_value(metadata)});
      !inserted) {
    return std::unexpected(std::move(inserted.error()));
  }
  // `?1` is used twice: the run's own id and the id of its request are the same text. The finish
  // relies on this when it updates the request row by the run id.
  if (auto inserted = store_execute_mapped(connection, "INSERT INTO probability_runs VALUES(?1,?2,?1,?3)",
                                           {*request_id, notebook_id, core::print_json_value(record)});
      !inserted) {
    return std::unexpected(std::move(inserted.error()));
  }
  return std::move(*request_id);
}

std::size_t probability_run_result_room(std::string_view notebook_id, const ProbabilityRunStart& start) {
  // The item goes in as sent and unparsed, so the room can be measured without reading the store;
  // an absent item is measured as null.
  json finished = pending_trial_run_record(notebook_id, start, start.request_id, start.context_id,
                                           start.item ? **start.item : json());
  finished["status"] = kLongestTrialRunStatus;
  finished["result"] = nullptr;
  // `null` gives way to the terminal record.
  const std::size_t frame = core::json_value_text_size(finished) - 4;
  // The sizes are unsigned, so a frame at or above the bound must give 0 here; the subtraction
  // would otherwise wrap to a huge room. A frame of 1,000 bytes leaves 262,144 - 1,000 = 261,144.
  return frame < kProbabilityRunMaxBytes ? kProbabilityRunMaxBytes - frame : 0;
}

Result<json> store_read_probability_run(StoreConnection& connection, const ProbabilityRunRead& read) {
  auto notebook_id = require_text_member(read.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  auto run_id = require_text_member(read.run_id, "runId");
  if (!run_id) return std::unexpected(std::move(run_id.error()));
  return store_read_record_json(connection, kRunsTable, *notebook_id, *run_id);
}

Result<json> store_list_probability_runs(StoreConnection& connection, const ProbabilityRunRead& read) {
  auto notebook_id = require_text_member(read.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  // Read only for its error: without it an unknown notebook would be answered with an empty page.
  if (auto notebook = store_read_notebook(connection, *notebook_id); !notebook) {
    return std::unexpected(std::move(notebook.error()));
  }
  auto offset = read_run_page_offset(read.offset);
  if (!offset) return std::unexpected(std::move(offset.error()));
  // One row past the page tells whether an older page exists. The page's
  // rows are chosen by their row ids alone, which the notebook's index holds,
  // and only then read: sorting the rows themselves would copy every run's
  // record, up to 256 KiB each, into a temporary tree.
  auto query = store_prepare(connection,
                             "SELECT data FROM probability_runs WHERE rowid IN (SELECT rowid FROM probability_runs "
                             "WHERE notebook_id=?1 ORDER BY rowid DESC LIMIT ?3 OFFSET ?2) ORDER BY rowid DESC");
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  // The values follow the parameter numbers, not their places in the text: `?2` is the offset and
  // `?3` the limit of 21. The outer ORDER BY is needed as well, since membership in the inner set
  // says nothing about the order of the rows.
  auto texts =
      store_query_column<std::string>(*query, {*notebook_id, *offset, std::int64_t{kProbabilityRunPageSize + 1}});
  if (!texts) return std::unexpected(storage_error_to_app_error(std::move(texts.error())));
  json runs = json::array();
  // The loop stops before the 21st row, which is neither checked nor answered here; it only
  // decides `nextOffset`.
  for (std::size_t index = 0; index < texts->size() && index < kProbabilityRunPageSize; ++index) {
    // A page holds up to 20 runs of up to 256 KiB: their texts, written by
    // this store, go into the answer as they are, unparsed. Only the
    // outline of a record is checked, so a row cut short is refused.
    const std::string& text = (*texts)[index];
    // The size test comes first because `front` and `back` must not be called on an empty text.
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return std::unexpected(invalid_data_error());
    runs.push_back(core::prepared_json_text(text));
  }
  // At offset 0 with 21 rows found the next page starts at 20; at offset 20 with one row left it
  // is null. Offsets count from the newest run, so a run started between two requests shifts the
  // later pages by one.
  json next = texts->size() > kProbabilityRunPageSize ? json(*offset + std::int64_t{kProbabilityRunPageSize})
                                                      : json(nullptr);
  return core::json_object_of("nextOffset", std::move(next), "runs", std::move(runs));
}

Result<json> store_finish_probability_run(StoreConnection& connection, std::string_view notebook_id,
                                          std::string_view run_id, const json& run) {
  // The status check and both updates share one transaction, so the two rows change together; each
  // return before the commit leaves it uncommitted.
  auto transaction = store_begin(connection);
  if (!transaction) return std::unexpected(storage_error_to_app_error(std::move(transaction.error())));
  auto record = store_read_record_json(connection, kRunsTable, notebook_id, run_id);
  if (!record) return std::unexpected(std::move(record.error()));
  const std::string* stored_status = core::json_text_member(*record, "status");
  // A missing or null status also counts as no longer pending. A run finished by a terminal record
  // without a status is therefore not finished a second time.
  if (stored_status == nullptr || *stored_status != "pending") return std::move(*record);
  if (!record->is_object()) return std::unexpected(invalid_data_error());

  const json& status = core::json_member_or_null(run, "status");
  (*record)["status"] = status;
  (*record)["result"] = run;
  // Measured before the first update, so a refused run is still pending and can be finished with a
  // smaller record.
  if (core::json_value_text_size_up_to(*record, kProbabilityRunMaxBytes) > kProbabilityRunMaxBytes) {
    return std::unexpected(invalid_request_error("The terminal trial record exceeds 256 KiB."));
  }
  if (auto updated = store_execute_mapped(connection, "UPDATE probability_runs SET data=?1 WHERE id=?2 AND notebook_id=?3",
                                          {core::print_json_value(*record), run_id, notebook_id});
      !updated) {
    return std::unexpected(std::move(updated.error()));
  }
  // The run keeps the status exactly as given, even null, while the request row needs a text.
  const std::string request_status = status.is_string() ? status.get<std::string>() : "interrupted";
  const json metadata =
      core::json_object_of("runId", run_id, "stoppingReason", core::json_member_or_null(run, "stoppingReason"));
  if (auto updated = store_execute_mapped(connection, "UPDATE requests SET status=?1,metadata=?2 WHERE id=?3",
                                          {request_status, core::print_json_value(metadata), run_id});
      !updated) {
    return std::unexpected(std::move(updated.error()));
  }
  if (auto committed = store_commit(std::move(*transaction)); !committed) {
    return std::unexpected(storage_error_to_app_error(std::move(committed.error())));
  }
  return std::move(*record);
}

// ---------------------------------------------------------------------------
// Items and their contexts.

namespace {

Result<ProbabilityContext> read_stored_probability_context(StoreConnection& connection, std::string_view table,
                                                           std::string_view notebook_id, std::string_view record_id) {
  // The text is read from the store on each call and only its parsing is remembered. The memo is
  // static, so all callers in the program share it.
  auto text = store_read_record_text(connection, table, notebook_id, record_id);
  if (!text) return std::unexpected(std::move(text.error()));
  // A context is written once and read by every request on its item, a
  // binding per input: what its text parses to is kept.
  static core::TextMemo<ProbabilityContext> probability_context_memo;
  return probability_context_memo.parse(
      *text, [](std::string_view stored) { return parse_stored_record<ProbabilityContext>(stored); });
}

// The model a membership or claim is asked of, and the payload's own model,
// may be another item's: each is collected when its `item` is an object.
Result<void> collect_probability_model_items(StoreConnection& connection, MathDocumentState& state,
                                             const ReviewLoadPayload& payload) {
  auto collect_model_item = [&](const json& item) -> Result<void> {
    if (!item.is_object()) return {};
    auto ref = parse_record_value<ItemRef>(item);
    if (!ref) return std::unexpected(invalid_data_error());
    return ProbabilityStore::collect_item_context(connection, state, *ref);
  };
  // Membership first, then claim, then the payload's own model; the first failure ends the walk,
  // and what was collected before it stays in the state.
  for (const json* item : {&*payload.membership_model_item, &*payload.claim_model_item}) {
    if (auto collected = collect_model_item(*item); !collected) return collected;
  }
  return collect_model_item(payload.model_item);
}

// A saved trial run the payload names by a text `runId`: its item's context
// first, then the run itself among the state's runs.
Result<void> collect_probability_run(StoreConnection& connection, MathDocumentState& state,
                                     const ReviewLoadPayload& payload) {
  if (!payload.run_id) return {};
  auto run = store_read_record_json(connection, "probability_runs", state.notebook_id, *payload.run_id);
  if (!run) return std::unexpected(std::move(run.error()));
  const json* item_ref = core::json_member(*run, "itemRef");
  if (item_ref == nullptr) return std::unexpected(invalid_data_error());
  auto ref = parse_record_value<ItemRef>(*item_ref);
  if (!ref) return std::unexpected(invalid_data_error());
  if (auto collected = ProbabilityStore::collect_item_context(connection, state, *ref); !collected) {
    return collected;
  }
  // Moved only now, because `item_ref` points into the run and had to be read first.
  state.probability_runs.push_back(std::move(*run));
  return {};
}

// A probability model or value may be copied from an item of any
// investigation family or a construction: each loads its own part.
constexpr std::array<InvestigationPayloadResolver, 4> kProbabilitySourceHandovers = {
    SequenceStore::resolve_payload_refs,
    IntegerStore::resolve_payload_refs,
    store_resolve_counting_payload_refs,
    store_resolve_construction_refs,
};

}  // namespace

// ProbabilityStore is built on this constant: the member pointers tell it which list of a state or
// change to use, and the functions do the reading, viewing and inserting. The two `named_` hooks
// call back into ProbabilityStore for each further item, so they depend on the fields above them
// as well.
const InvestigationDomainRecords<ProbabilityContext> kProbabilityDomainRecords{
    .contexts =
        {
            .family_id = kProbabilityFamilyId,
            .table = "probability_contexts",
            .absent_context = "The probability context is absent.",
            .other_notebook = "The probability context belongs to another notebook.",
            .contexts = &MathDocumentState::probability_contexts,
            .read = read_stored_probability_context,
            .insert = store_insert_probability_record_text,
            .named_items = collect_probability_model_items,
            .named_records = collect_probability_run,
        },
    .changed = &MathDocumentChange::probability_contexts,
    .view = store_read_probability_view,
    .question_mismatch = "This question does not match the probability's recorded context.",
};

Result<void> store_resolve_probability_payload_refs(StoreConnection& connection, MathDocumentState& state,
                                                    const ReviewLoadPayload& payload) {
  if (auto resolved = ProbabilityStore::resolve_payload_refs(connection, state, payload); !resolved) return resolved;
  // Runs after the payload's own references, on the same state. A null `sourceValue` counts as the
  // chosen source, so a `sourceModel` beside it is not loaded.
  if (auto source = store_resolve_investigation_source(connection, state, payload, kProbabilityDomainRecords.contexts,
                                                       kProbabilitySourceHandovers);
      !source) {
    return source;
  }
  return store_capture_investigation_guide_case(connection, state, payload, kFiniteProbabilityProfileId);
}

Result<MathDocumentState> store_read_probability_question(StoreConnection& connection, std::string_view notebook_id,
                                                          const ItemRef& item, std::string_view context_id,
                                                          const std::optional<json>& selection) {
  auto state = ProbabilityStore::read_question(connection, notebook_id, item, context_id);
  if (!state || !selection) return state;
  // Only the run itself is added. Unlike a payload's `runId`, it does not bring the context of the
  // item it names.
  const std::string* run_id = core::json_text_member(*selection, "runId");
  if (run_id == nullptr) return state;
  auto run = store_read_record_json(connection, kRunsTable, notebook_id, *run_id);
  if (!run) return std::unexpected(std::move(run.error()));
  state->probability_runs.push_back(std::move(*run));
  return state;
}

}  // namespace kelvra::app
