#pragma once

// The answer of every registered operation and the builders its handlers
// share. It states the claim, the method that checked it, the outcome and
// the result or diagnostic, so the front end can show any operation's answer
// without knowing the operation. The handlers fill its members; its JSON
// form, keys sorted, is written only where the record leaves the operations
// (a command's answer, a line's evidence).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/scalar_items/evaluation.h"
#include "core/json/json_box.h"
#include "core/rational.h"
#include "core/weigh.h"

namespace kelvra::app {

struct OperationRecord {
  // `operation` {id, version 1}; the claim begins as the id.
  std::string operation_id;
  std::string claim;
  std::string context_version_id;
  // The one member of `inputs`: the item version worked on.
  ItemRef input;
  std::string outcome = "unavailable";
  std::optional<std::string> method;
  core::JsonBox result;
  std::optional<core::JsonBox> witness;
  // Written as the whole error: an error of code and message alone writes
  // as {code, message}.
  std::optional<AppError> diagnostic;
  std::optional<core::JsonBox> rule;
  // The checks the item's own evaluation made of its sides.
  std::optional<std::vector<std::string>> original_side_checks;
  // The values a check put into the statements before comparing them,
  // written as [{symbolId, value}] in the byte order of the ids, so an
  // answer shows which letters it no longer has.
  std::optional<core::ScalarContext> given_values;

  friend bool operator==(const OperationRecord&, const OperationRecord&) = default;
};

// {checkerVersion 1, claim, contextVersionId, diagnostic?, givenValues?,
// inputs, method?, operation, originalSideChecks?, outcome, prerequisites [],
// profile, result, rule?, witness?}, keys sorted.
nlohmann::json write_operation_record(const OperationRecord& record);

// What a substitution record charges to the run's expansion counter.
inline constexpr std::uint64_t kSubstitutionRecordCharge = 12;

// Whether a failed preparation of an evaluation still leaves the exact
// checks that need none: real values, missing context, roots, degrees,
// variable denominators, relations and absolute values out of its reach.
bool is_soft_evaluation_failure(const AppError& error);

// The record before any handler ran: the operation id as its claim, the item
// version worked on, its context, profile and operation at version 1,
// checker version 1, outcome "unavailable", no prerequisites, result null.
OperationRecord new_operation_record(const Item& item, const Context& context, std::string_view operation_id);

// Sets outcome "established", then claim, method and result (moved in).
void set_established_answer(OperationRecord& record, std::string claim, std::string method, core::JsonBox result);

// Sets outcome "refuted", then claim, method and witness (moved in).
void set_refuted_answer(OperationRecord& record, std::string claim, std::string method, core::JsonBox witness);

// Sets `diagnostic` to {code, message}; the outcome is left as it is.
void set_operation_diagnostic(OperationRecord& record, std::string_view code, std::string_view message);

// Sets `diagnostic` to the whole error, its optional members included.
void set_operation_error_diagnostic(OperationRecord& record, const AppError& error);


// {kind "expression", meaning, notation}: `text_read` read under the item's
// scope gives the meaning, `text_shown` is shown unchanged. The caller adds
// `form`. A text that does not read answers the reader's error.
Result<nlohmann::json> build_form_result(std::string_view scope_id, std::string_view text_read,
                                         std::string_view text_shown);

// The candidate put into the item's polynomial and into each side the
// evaluation has: {argument, left, residual, right, targetSymbolId}, a side
// without its analysis null. Charges kSubstitutionRecordCharge first.
Result<nlohmann::json> build_substitution_record(const ScalarEvaluation& evaluation,
                                                 const core::BoundedRational& candidate, std::uint64_t& counter);

}  // namespace kelvra::app
