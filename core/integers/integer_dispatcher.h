#pragma once

// The integer operations by name: one charge for the request, the name
// matched against the registered operations, the arguments read in each
// operation's fixed order (the first failure answers), then the operation.

#include <gmpxx.h>

#include <cstdint>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/integers/integer_arguments.h"
#include "core/integers/integer_records.h"

namespace kelvra::core {

// Rows a windowed operation lists when the request names no count, and the
// most it may ask for: a page of rows, and a record of at most 256 rows
// stays far below the reply's size limit.
inline constexpr std::uint64_t kIntegerWindowDefaultCount = 64;
inline constexpr std::uint64_t kIntegerWindowCountLimit = 256;

struct IntegerWindow {
  mpz_class offset;  // never negative
  std::uint64_t count = kIntegerWindowDefaultCount;
};

// `offset` (a signed decimal text, default 0) and `count` (a non-negative
// JSON integer, default 64) of the request.
MathOutcome<IntegerWindow> read_integer_window(const IntegerOperationArguments& arguments);

// How an operation's record is answered: as its generic value, or as the
// text print_json_value writes for that value, carried as a prepared text
// (core/json/format.h) for a road that only writes the record on, so that
// no tree is built, measured and freed. A partial record and a claim's
// answer are values in either form.
enum class IntegerRecordForm { Value, PrintedText };

// The record of the operation `name` over the inputs, or the first failure.
// Every call charges one integer operation to the budget first.
MathOutcome<nlohmann::json> integers_dispatch_operation(const IntegerInputs& inputs, std::string_view name,
                                                        const IntegerOperationArguments& arguments,
                                                        ComputationBudget& budget,
                                                        IntegerRecordForm form = IntegerRecordForm::Value);

}  // namespace kelvra::core
