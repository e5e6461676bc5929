#pragma once

// The bridge between a stored integer item and the integers engine: the
// investigation its interpretation declares, the context recorded beside it,
// the exact values its inputs take (typed, or a letter of a linked algebra
// group), what a result depends on, and one operation run under the answer's
// size limit. Nothing here writes: every function reads the workspace and
// answers a value or the refusal.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/integers_json.h"
#include "app/json/item_operation_answer.h"
#include "app/json/item_request.h"
#include "app/json/math_document_json.h"
#include "core/budget.h"
#include "core/integers/integer_records.h"

namespace kelvra::app {

// Inputs one investigation declares, and the longest name it may have: a
// student works with a handful of numbers at once, and the title is a line.
inline constexpr std::size_t kIntegerInputsMax = 16;
inline constexpr std::size_t kIntegerInvestigationNameMaxBytes = 128;
inline constexpr std::string_view kIntegerInvestigationKind = "integerInvestigation";

// What an integer answer past the 256 KiB limit is refused with, whether the
// operation answers it or keeps it as a working step's evidence.
inline constexpr std::string_view kIntegerResultLimitMessage =
    "The integer result exceeds 256 KiB. Choose a smaller window.";

// Input id -> its entry ({latex, status "exact", value} or {diagnostic,
// status}), as the engine receives it and the item shows it; written as a
// sorted-key object.
using IntegerInputValues = core::IntegerInputs;

// The stored family and execution profile, compared whole and type-strictly;
// each is made once and kept, so that a file that compares with one needs
// only the JSON library's declarations.
const nlohmann::json& integer_family_value();
const nlohmann::json& integer_profile_value();

// invalid_request "Name this investigation and supply one to sixteen
// inputs." for another kind, a name outside 1 to 128 bytes or an input count
// outside 1 to 16; "Use distinct input identities and valid unique names."
// for the first input whose name is invalid or repeats an earlier one, or
// whose id repeats an earlier one (byte for byte).
Result<void> validate_integer_specification(const IntegerSpecification& specification);

// The validated investigation of an item. invalid_request "Review the
// integer's meaning." without a meaning; family_unavailable "This integer
// needs a compatible family reader." unless the family is exactly
// {"id": "integer-investigation-v1", "version": 1}; invalid_data for a payload
// that does not read; then the validation's refusals.
Result<IntegerSpecification> read_integer_item_specification(const Item& item);

// The first integer context with the item's context version id, notebook
// and scope. invalid_request "This integer's recorded context is
// unavailable." when there is none or the item records no context.
Result<const IntegerContext*> find_integer_item_context(const MathDocumentState& workspace, const Item& item);

// Every binding's entry, in stored order (a later binding of one input
// replaces an earlier one). The linked group is evaluated once; its failure,
// a removed group, a missing letter or a value that is no exact integer
// becomes the linked inputs' entries, never the call's failure. Fails only
// with invalid_request "This integer profile needs a compatible reader." for
// a context of another profile.
Result<IntegerInputValues> resolve_integer_input_values(const MathDocumentState& workspace,
                                                        const IntegerContext& context,
                                                        core::ComputationBudget& budget);

// What a result for the request's item depends on (write_linked_inputs_snapshot
// with the integer profile). The item lookup's and the context lookup's
// refusals first, then the linked group's.
Result<nlohmann::json> load_integer_item_context(const MathDocumentState& workspace, const ItemRequest& request);

// One integer operation on the request's item, answered as its record: the
// request, its inputs (the snapshot), the operation, the integer profile and
// the engine's result.
// Refusals in order: the item lookup; the item's interpretation diagnostic
// unless it is missing_dependency (a removed group still computes); the
// investigation; the context; the profile; a `contextId` that is present and
// not the context's id as text (invalid_request "The requested context
// differs from this immutable item."); "Missing operation."; the engine's
// failures with its code and message; the budget checked once more; the
// snapshot; result_limit "The integer result exceeds 256 KiB. Choose a
// smaller window." when the answer's compact text passes 262,144 bytes.
Result<ItemOperationAnswer> run_integer_operation(const MathDocumentState& workspace, const ItemRequest& request,
                                                  core::ComputationBudget& budget);
// The same operation given the request's captured context, as
// load_integer_item_context answered it (with its text), which the answer
// then holds, for the service, which writes the answer on: the result is its
// printed text (core::IntegerRecordForm::PrintedText), the same bytes
// written, unless it is partial.
Result<ItemOperationAnswer> run_integer_operation_on_inputs(const MathDocumentState& workspace,
                                                            const ItemRequest& request, InvestigationInputs inputs,
                                                            core::ComputationBudget& budget);

// The longest typed value of an input of a Euclid run that is computed where
// its request is held, not handed to a blocking thread: a 256-bit value
// (the engine's largest) written plainly has 78 digits and a sign.
inline constexpr std::size_t kShortEuclidValueBytes = 80;

// Whether the request's work is small before it starts: the Euclid rows of
// an item without a linked group (none to evaluate) whose inputs are all
// typed, none longer than kShortEuclidValueBytes (at most
// core::kEuclidTraceRowLimit rows of the engine's 512-bit steps). False for
// anything the operation would refuse, which then refuses in its own words.
bool integer_operation_runs_short(const MathDocumentState& workspace, const ItemRequest& request);

// The inputs as one line of LaTeX: "name=value" in specification order,
// joined by ",\quad ", "_" escaped; a linked input shows \text{linked}, an
// input without a typed value "?".
std::string integer_inputs_latex(const IntegerSpecification& specification, const IntegerContext& context);

// The arguments of one registered operation (matched whole, byte for byte),
// argument name -> description, for the guide model; any other name gets the
// claim argument.
nlohmann::json describe_integer_operation_arguments(std::string_view operation);

}  // namespace kelvra::app
