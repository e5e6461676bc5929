#pragma once

// The answer of every registered operation and the builders its handlers
// share. A record is a generic JSON object, so its keys are written sorted;
// it states the claim, the method that checked it, the outcome and the
// result or diagnostic, so the front end can show any operation's answer
// without knowing the operation.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/scalar_items/evaluation.h"
#include "core/json/json_box.h"
#include "core/rational.h"
#include "core/weigh.h"

namespace kelvra::app {

using OperationRecord = nlohmann::json;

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

// The values a check put into the statements before comparing them, listed
// as [{symbolId, value}] in the byte order of the ids, so an answer shows
// which letters it no longer has.
nlohmann::json given_values_map_to_json(const core::ScalarContext& values);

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
