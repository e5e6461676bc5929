#pragma once

// Small helpers shared by the notebook service's command runner, the logic
// computation starter and the logic blocking body: the fixed errors of failed
// background steps, payload and proof-version lookups, the dependency record
// of a logic computation, and a few plain reshapings of generic JSON values.
// None of them keeps state between calls.

#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/logic_json.h"
#include "app/json/question_context_json.h"

namespace kelvra::app {

// Errors of failed background steps.
//
// Each answers its fixed code and sentence and takes no argument. The caller
// already knows that its step failed, and the steps report failure in
// different shapes (an empty optional from a blocking task, an unexpected
// from a pool, a lock whose holder failed, a guide result that does not read);
// taking nothing lets one form serve all of them, and it guarantees that no
// detail of the failure (the task's report, the lock's state) can reach the
// front end. Callers that hold a lock release it before they answer these.
//
//   if (!prepared) return std::unexpected(logic_edit_preparation_error());

// The blocking task that prepares a logic proof edit ended without a result.
AppError logic_edit_preparation_error();
// The blocking image-processing task of a staged page image ended without a
// result; the original image stays staged.
AppError image_job_interrupted_error();
// The table of tracked requests could not be taken for a domain computation.
AppError computation_tracking_unavailable_error();
// The table of tracked requests could not be taken for probability trials.
AppError trial_tracking_unavailable_error();
// The stored result of a guide does not read as a resolved guide.
AppError guide_without_checked_cases_error();

// True exactly when the payload's `family` is an object whose `id` is the
// text "logic-v1".
bool is_logic_family_payload(const std::optional<nlohmann::json>& payload);

// The exact proof version named by a `proofRef` argument. No reference: no
// proof. A present reference (JSON null included) must read as a ProofRef
// (`invalid_data` otherwise); a well-formed reference to a version the list
// does not hold is `not_found`. The first match wins.
Result<std::optional<Proof>> find_proof_version(const std::optional<nlohmann::json>& reference,
                                                std::span<const Proof> proofs);

// What a logic computation depends on: the proof's context version, its goal
// and premises, and the exact proof version. No proof: no value.
std::optional<nlohmann::json> logic_proof_dependency_value(const std::optional<Proof>& proof);

// Sets `diagnostic.code` of a result object, keeping the other members of
// `diagnostic` and creating it when missing (or when it is not an object). A
// result that is not an object is answered unchanged.
nlohmann::json set_diagnostic_code(nlohmann::json result, std::string_view code);

// Adds to `index` one member per row with a text `notebookId`:
// {firstLine, notation}, each copied (null when missing); a later row for the
// same notebook replaces an earlier one, other rows are skipped. An index that
// is not an object is started afresh.
void collect_notebook_first_lines(std::span<const nlohmann::json> rows, nlohmann::json& index);

// The text of "no entry found for key": an entry that the caller built the
// map to hold is missing.
AppError missing_entry_for_key_error();

// Appends to `out` a copy of the map's entry for each key, in the order of the
// keys; `key_of` names the key text of one key record. Every key is expected
// in the map (the caller built it from the same records); should one be
// missing, the operation fails with `missing_entry_for_key_error` and `out`
// is left as it was, rather than stopping the program.
template <typename Keys, typename KeyOf, typename Entry, typename Compare>
Result<void> logic_collect_entries_by_key(const Keys& keys, KeyOf key_of,
                                          const std::map<std::string, Entry, Compare>& map,
                                          std::vector<Entry>& out) {
  std::vector<Entry> found;
  for (const auto& record : keys) {
    const auto entry = map.find(std::invoke(key_of, record));
    if (entry == map.end()) return std::unexpected(missing_entry_for_key_error());
    found.push_back(entry->second);
  }
  out.insert(out.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  return {};
}

// Appends one row per relation object, in order: a text `operator` (else
// empty), copies of `left` and `right` (null when missing) and a boolean
// `holds` (else false). Never fails. The rows are the marker's records
// (app/json/marking_json.h), which this header does not need whole.
struct RelationRow;
void collect_relation_rows(std::span<const nlohmann::json> relations, std::vector<RelationRow>& out);

// The `notebook.id` member of a command reply, copied as it is; null when the
// reply, or its `notebook`, is not an object or lacks the member.
nlohmann::json read_notebook_id_value(const nlohmann::json& reply);

}  // namespace kelvra::app
