#pragma once

// The notebook command book_work: the corrector interface working through a
// textbook exercise written as lines of working, one equation in x a line,
// the first line being the exercise as set. The argument `op` names one of
// ten operations; each hands the lines to one pure operation of the
// working-lines engine (core/working) on a blocking worker and turns its
// result into a generic JSON reply. The operations that make new lines
// (full, vary, like, attempt, next) answer them only when the marker's
// verdicts on them fit. Book work reads and writes nothing of the notebook
// store; the marker judges in memory.
//
// An operation that cannot give a result answers, as a successful reply,
// {"refused": word}: the engine's refusal words, or "unchecked" when new
// lines were made but the marker did not accept them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/book_work_json.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "core/working/book_records.h"

namespace kelvra::app {

// The text member `key` of the arguments; absent or not text:
// invalid_request "Supply the line."; longer than a line to mark, the
// marker's sentence of that bound.
Result<std::string> book_work_require_text(const nlohmann::json& args, std::string_view key);

// The texts of the array member `key`, in order. Absent or not an array:
// invalid_request "Supply the lines of the working."; more lines than a page
// holds, or the first longer than a line to mark, the marker's sentence of
// that bound; the first element that is not text: invalid_request "Each line
// is a text.".
Result<std::vector<std::string>> book_work_require_lines(const nlohmann::json& args, std::string_view key);

// {"refused": word} for one of the engine's refusal reasons.
nlohmann::json book_work_refusal_reply(core::RefusalReason refusal);

// The marker's verdict names for the texts judged as one working, one per
// text in order; the first text is the statement and comes back "given".
// Marker failures are answered unchanged.
Task<Result<std::vector<std::string>>> book_mark_lines(ServiceHandle service, std::vector<std::string> texts);

// True when the marker accepts every line of the working after the first
// (a working of one line passes). Awaited at once by the caller, which
// keeps `worked` alive meanwhile.
Task<Result<bool>> book_lines_all_ok(ServiceHandle service, const core::WorkedLines& worked);

// The steps of a full working that may be shown, paired with the marker's
// verdicts by position: every given line (one with `authors`), and a step
// laid in between only when its verdict is "ok" (a step past the last
// verdict has none).
std::vector<core::FullWorkingStep> book_keep_checked_steps(std::vector<core::FullWorkingStep> steps,
                                                           const std::vector<std::string>& verdicts);

// The `at`-th number of `line`, whose first "=" stands at `equals_at` (the
// line's length when it has none).
BookNumber book_number_to_value(std::string_view line, std::size_t equals_at, std::size_t at,
                                const core::NumberToken& number);

// The arm of the command runner for book_work.
Task<CommandAnswer> run_book_work(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
