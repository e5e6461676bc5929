#pragma once

// The stored records of probability items: each item version names one
// version of its probability context (table probability_contexts), which
// binds the inputs of its probability specification to typed values, copied
// results or the symbols of one algebra group version; and the trial runs
// of those items. The review never reads the store, so the loads here
// gather, before it runs, the items, contexts and groups a request reaches:
// the models its membership, claim and model name, a saved trial run with
// its item, the item a value or model is copied from and the captured case
// of a probability guide. Nothing here commits unless it says so: every
// call runs inside the caller's transaction.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/limits.h"
#include "app/json/probability_context_json.h"
#include "app/json/probability_run_request.h"
#include "app/store/domains/investigation_domain_store.h"

namespace kelvra::app {

// ---------------------------------------------------------------------------
// Items and their contexts.

// The family id is "probability-investigation-v1"; the refusals name the
// probability context ("The probability context is absent.", "The
// probability context belongs to another notebook.", "Keep each probability
// record within 256 KiB.", "This question does not match the probability's
// recorded context.").
extern const InvestigationDomainRecords<ProbabilityContext> kProbabilityDomainRecords;
using ProbabilityStore = InvestigationDomainStore<kProbabilityDomainRecords>;

// The contexts of the document's probability items; then the model items
// of `membership`, `claim` and the payload's own `model` (an `item` that is
// no object is skipped); the payload's `item` and `replaceItem`; the run a
// text `runId` names, with its `itemRef`'s context, kept among the state's
// runs; the group of `scopeRef`; the source item of `sourceValue` or
// `sourceModel`, handed on to the sequence, integer, counting and
// construction resolvers; last a case of a probability guide. Null counts
// as absent; a reference that does not read is invalid_data.
Result<void> store_resolve_probability_payload_refs(StoreConnection& connection, MathDocumentState& state,
                                                    const ReviewLoadPayload& payload);

// What a question on a probability item is answered from: a state with the
// notebook's draft, ink revision and notation, the item, its context and
// group. The item's recorded context must be `context_id`, else
// invalid_request "This question does not match the probability's recorded
// context.". A selection whose `runId` is a text adds that run of the
// notebook to the state's runs as stored (not_found "This record does not
// belong to the notebook." for any other id); whose item the run names is
// the facts' concern, not checked here. Nothing is written.
Result<MathDocumentState> store_read_probability_question(StoreConnection& connection, std::string_view notebook_id,
                                                          const ItemRef& item, std::string_view context_id,
                                                          const std::optional<nlohmann::json>& selection);

// ---------------------------------------------------------------------------
// Trial runs.
//
// A run (table probability_runs, keyed by the id of the request it runs
// under) is recorded pending when its trials are asked for, and finished
// once with the terminal record its background task hands over. Its
// request row (kind 'probability') follows its status.

// A recipe is kept small beside the record it ends up in: 32 KiB of compact
// text, so a finished run still fits its 256 KiB.
inline constexpr std::size_t kTrialRecipeMaxBytes = 32'768;
// A finished run as stored: 256 KiB of compact text, what the front end
// reads in one answer.
inline constexpr std::size_t kProbabilityRunMaxBytes = kRecordMaxBytes;
// One page of the run history.
inline constexpr std::size_t kProbabilityRunPageSize = 20;

// Records the start of a run for start_probability_trials, inside the
// applier's transaction: the payload's `requestId` (1 to 128 letters,
// digits, "-" or "_"), its `item` (an ItemRef of a probability item of the
// notebook) with the `contextId` that version records, its `recipe`
// (checked as a trial request, at most 32 KiB of text) and, when
// `continueRunId` is a text, the finished run it carries on from (same item
// version, context, seed, condition and measurements, starting at that
// run's end index). Inserts the pending request and run; answers the
// request id. Every check comes before the first insert.
Result<std::string> store_start_probability_run(StoreConnection& connection, std::string_view notebook_id,
                                                const ProbabilityRunStart& start);

// The bytes a run's terminal record may take, so that the finished run
// record (the pending record this start makes, its status now the
// longest a run ends with, and `result`) stays within 256 KiB.
std::size_t probability_run_result_room(std::string_view notebook_id, const ProbabilityRunStart& start);

// read_probability_run: the run `runId` of `notebookId` (both required
// text) as stored.
Result<nlohmann::json> store_read_probability_run(StoreConnection& connection, const ProbabilityRunRead& read);

// list_probability_runs: {nextOffset, runs}, at most 20 runs of
// `notebookId` newest first from `offset` (a non-negative integer; other
// values read from the start; above the largest signed 64-bit value:
// invalid_request "Choose a valid history page."). nextOffset is the next
// page's offset, null on the last page. Each run is its stored text as a
// prepared text (core/json/format.h), not parsed: a reader inside the
// program parses it back with parse_prepared_json_texts; a row whose text
// is not a record's outline is invalid_data.
Result<nlohmann::json> store_list_probability_runs(StoreConnection& connection, const ProbabilityRunRead& read);

// Finishes a pending run with its terminal trial record, in a transaction
// of its own: the record's `status` becomes the terminal record's (null when
// it has none) and its `result` the whole terminal record; the request takes
// that status (when it is not a text, "interrupted") and the metadata
// {runId, stoppingReason}. A run no longer pending is answered as stored and
// nothing is written, so a run is finished once. A finished record over
// 256 KiB is refused and the run stays pending. Answers the record as
// stored afterwards.
Result<nlohmann::json> store_finish_probability_run(StoreConnection& connection, std::string_view notebook_id,
                                                    std::string_view run_id, const nlohmann::json& run);

}  // namespace kelvra::app
