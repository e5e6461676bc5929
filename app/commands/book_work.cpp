#include "app/commands/book_work.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/marking/marker_frame.h"
#include "app/json/written_lines_request.h"
#include "app/marking/page_lines.h"
#include "app/service/computation.h"
#include "app/store/receipts.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/notation.h"
#include "core/text/unicode_classes.h"
#include "core/wire/book_work_json.h"
#include "core/working/broken_steps.h"
#include "core/working/move_attempts.h"
#include "core/working/move_classification.h"
#include "core/working/move_offers.h"
#include "core/working/number_tokens.h"
#include "core/working/solve_path.h"
#include "core/working/weighing.h"
#include "core/working/working_variants.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

constexpr std::string_view kBookOpRequired =
    "Name what to do with the working: annotate, broken, full, numbers, vary, like, offers, attempt, next or weigh.";
constexpr std::string_view kBookLinesRequired = "Supply the lines of the working.";
constexpr std::string_view kBookLineNotText = "Each line is a text.";
constexpr std::string_view kBookLineRequired = "Supply the line.";

// The refusal book work adds to the engine's: new lines were made, but the
// marker's verdicts on them did not fit.
constexpr std::string_view kBookUnchecked = "unchecked";

// The only verdict names book work looks at.
constexpr std::string_view kBookVerdictOk = "ok";
constexpr std::string_view kBookVerdictWrong = "wrong";

// A varied exercise takes a whole number as a school exercise shows it: at
// least 1 (a 0 would take a term away rather than change it) and at most
// three digits, so that the working redone stays one to check by hand.
constexpr std::uint64_t kBookVaryValueMin = 1;
constexpr std::uint64_t kBookVaryValueMax = 999;

// A like exercise tries this many seeds one after another. Every try is one
// marker run, so the count bounds
// what one command may cost; most recipes pass on the first seeds.
constexpr std::uint64_t kBookLikeSeeds = 12;
// The seed that `like` starts from when none is given.
constexpr std::uint64_t kBookLikeFirstSeed = 1;

// The arguments of one command, read once before any work starts. Held
// behind a shared pointer: the engine jobs read the lines in place on
// their blocking thread, and the reply is built from them afterwards.
struct BookWorkRequest {
  std::vector<std::string> lines;      // annotate, full, vary, like, attempt, weigh
  std::string line;                    // numbers, offers, next
  std::string above;                   // broken
  std::string below;                   // broken
  std::string first;                   // weigh
  std::string move;                    // attempt
  std::uint64_t at = 0;                // vary, attempt
  std::optional<std::uint64_t> value;  // vary; none when no usable number
  std::uint64_t seed = kBookLikeFirstSeed;
};

using BookRequest = std::shared_ptr<const BookWorkRequest>;

// A number argument counts only as a JSON integer from 0 to 2^64 - 1.
std::optional<std::uint64_t> book_number_arg(const json& args, std::string_view key) {
  return core::json_as_unsigned(core::json_member_or_null(args, key));
}

json unchecked_reply() { return json{{"refused", kBookUnchecked}}; }

// Runs one engine call on a blocking worker, with no computation permit:
// the calls are bounded by the engine's own limits. An engine call that
// ends by an exception answers the computation's failure.
template <typename Job>
Task<Result<std::invoke_result_t<Job&>>> run_book_engine(NotebookService& service, Job job) {
  auto outcome = co_await run_service_job(service, std::move(job));
  if (!outcome) co_return std::unexpected(computation_error());
  co_return std::move(*outcome);
}

template <typename Record>
std::vector<std::string> texts_of(const std::vector<Record>& records) {
  std::vector<std::string> texts;
  texts.reserve(records.size());
  for (const Record& record : records) texts.push_back(record.text);
  return texts;
}

// Every verdict after the first, the statement's, is "ok".
bool all_after_first_ok(const std::vector<std::string>& verdicts) {
  return verdicts.size() < 2 ||
         std::all_of(verdicts.begin() + 1, verdicts.end(), [](const std::string& v) { return v == kBookVerdictOk; });
}

bool second_verdict_is(const std::vector<std::string>& verdicts, std::string_view name) {
  return verdicts.size() >= 2 && verdicts[1] == name;
}

// The operations that only read: one engine call, its record answered
// under `key` (JSON null for none).
template <typename Job>
Task<CommandAnswer> engine_reply_under(ServiceHandle service, std::string_view key, Job job) {
  auto value = co_await run_book_engine(*service, std::move(job));
  if (!value) co_return std::unexpected(std::move(value.error()));
  co_return json{{std::string(key), core::write_json_value(*value)}};
}

Task<CommandAnswer> book_annotate(ServiceHandle service, BookRequest request) {
  auto job = [request] { return core::annotate_working(request->lines); };
  return engine_reply_under(std::move(service), "moves", std::move(job));
}

Task<CommandAnswer> book_broken(ServiceHandle service, BookRequest request) {
  auto job = [request] { return core::find_broken_step(request->above, request->below); };
  return engine_reply_under(std::move(service), "broken", std::move(job));
}

Task<CommandAnswer> book_numbers(ServiceHandle service, BookRequest request) {
  auto job = [request] {
    const std::string& line = request->line;
    const std::size_t equals_at = std::min(line.find('='), line.size());
    const std::vector<core::NumberToken> tokens = core::find_number_tokens(line);
    std::vector<BookNumber> numbers;
    numbers.reserve(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      numbers.push_back(book_number_to_value(line, equals_at, i, tokens[i]));
    }
    return numbers;
  };
  return engine_reply_under(std::move(service), "numbers", std::move(job));
}

Task<CommandAnswer> book_offers(ServiceHandle service, BookRequest request) {
  auto job = [request] { return core::offer_working_moves(request->line); };
  return engine_reply_under(std::move(service), "offers", std::move(job));
}

Task<CommandAnswer> book_weigh(ServiceHandle service, BookRequest request) {
  auto job = [request] { return core::weigh_working(request->first, request->lines); };
  auto weighed = co_await run_book_engine(*service, std::move(job));
  if (!weighed) co_return std::unexpected(std::move(weighed.error()));
  if (!*weighed) co_return json{{"lines", nullptr}};
  co_return json{{"lines", core::write_json_value((*weighed)->lines)}, {"x", (*weighed)->solution_latex}};
}

Task<CommandAnswer> book_full(ServiceHandle service, BookRequest request) {
  // The full working begins from the first line; without one there is
  // nothing to read.
  if (request->lines.empty()) co_return book_work_refusal_reply(core::RefusalReason::Unread);
  auto job = [request] { return core::build_full_working(request->lines); };
  auto steps = co_await run_book_engine(*service, std::move(job));
  if (!steps) co_return std::unexpected(std::move(steps.error()));
  if (!*steps) co_return book_work_refusal_reply(steps->error());
  auto verdicts = co_await book_mark_lines(service, texts_of(**steps));
  if (!verdicts) co_return std::unexpected(std::move(verdicts.error()));
  co_return json{{"steps", core::write_json_value(book_keep_checked_steps(std::move(**steps), *verdicts))}};
}

// What the engine answers a varied exercise, and for a first line that no
// longer has a single solution, that line as the varied exercise would
// start.
struct BookVaried {
  core::BookOutcome<core::WorkedLines> worked;
  std::optional<std::string> first_line;
};

Task<CommandAnswer> book_vary(ServiceHandle service, BookRequest request) {
  if (!request->value || *request->value < kBookVaryValueMin || *request->value > kBookVaryValueMax) {
    co_return book_work_refusal_reply(core::RefusalReason::NoNumber);
  }
  if (request->lines.empty()) co_return book_work_refusal_reply(core::RefusalReason::Unread);
  auto job = [request] {
    BookVaried varied{core::vary_working(request->lines, request->at, *request->value), std::nullopt};
    if (!varied.worked && varied.worked.error() == core::RefusalReason::NoSingleSolution) {
      varied.first_line = core::replace_line_number(request->lines.front(), request->at, *request->value);
    }
    return varied;
  };
  auto varied = co_await run_book_engine(*service, std::move(job));
  if (!varied) co_return std::unexpected(std::move(varied.error()));
  if (!varied->worked) {
    json reply = book_work_refusal_reply(varied->worked.error());
    if (varied->worked.error() == core::RefusalReason::NoSingleSolution) {
      reply["line"] = varied->first_line.value_or(std::string());
    }
    co_return reply;
  }
  auto accepted = co_await book_lines_all_ok(service, *varied->worked);
  if (!accepted) co_return std::unexpected(std::move(accepted.error()));
  if (!*accepted) co_return unchecked_reply();
  co_return json{{"worked", core::write_json_value(*varied->worked)}};
}

// The seeds are tried strictly one after another, each checked before the
// next is drawn. The tries are counted, not bounded by a sum that could
// wrap: from a seed near 2^64 they run up to the last 64-bit value.
Task<CommandAnswer> book_like(ServiceHandle service, BookRequest request) {
  if (request->lines.empty()) co_return book_work_refusal_reply(core::RefusalReason::Unread);
  const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - request->seed;
  const std::uint64_t tries = room < kBookLikeSeeds ? room + 1 : kBookLikeSeeds;
  for (std::uint64_t tried = 0; tried < tries; ++tried) {
    const std::uint64_t seed = request->seed + tried;
    auto job = [request, seed] { return core::make_like_working(request->lines, seed); };
    auto worked = co_await run_book_engine(*service, std::move(job));
    if (!worked) co_return std::unexpected(std::move(worked.error()));
    if (!*worked) co_return book_work_refusal_reply(worked->error());
    auto accepted = co_await book_lines_all_ok(service, **worked);
    if (!accepted) co_return std::unexpected(std::move(accepted.error()));
    if (*accepted) co_return json{{"seed", seed}, {"worked", core::write_json_value(**worked)}};
  }
  co_return unchecked_reply();
}

// A right move must lead to lines the marker accepts; a tempting wrong one
// must have the marker reject the first line it made.
Task<CommandAnswer> book_attempt(ServiceHandle service, BookRequest request) {
  auto job = [request] { return core::attempt_working_move(request->lines, request->at, request->move); };
  auto attempt = co_await run_book_engine(*service, std::move(job));
  if (!attempt) co_return std::unexpected(std::move(attempt.error()));
  if (!*attempt) co_return book_work_refusal_reply(attempt->error());
  auto verdicts = co_await book_mark_lines(service, texts_of((*attempt)->lines));
  if (!verdicts) co_return std::unexpected(std::move(verdicts.error()));
  const bool fits =
      (*attempt)->right ? all_after_first_ok(*verdicts) : second_verdict_is(*verdicts, kBookVerdictWrong);
  if (!fits) co_return unchecked_reply();
  co_return json{{"attempt", core::write_json_value(**attempt)}, {"verdicts", std::move(*verdicts)}};
}

// A proposed next line is shown only when the marker accepts it as
// following from the given one.
Task<CommandAnswer> book_next(ServiceHandle service, BookRequest request) {
  auto job = [request] { return core::next_working_line(request->line); };
  auto next = co_await run_book_engine(*service, std::move(job));
  if (!next) co_return std::unexpected(std::move(next.error()));
  if (!*next) co_return json{{"next", nullptr}};
  // Named, not a braced list in the co_await expression: GCC 12 cannot
  // build an array temporary there.
  std::vector<std::string> texts{request->line, (*next)->text};
  auto verdicts = co_await book_mark_lines(service, std::move(texts));
  if (!verdicts) co_return std::unexpected(std::move(verdicts.error()));
  if (!second_verdict_is(*verdicts, kBookVerdictOk)) co_return json{{"next", nullptr}};
  co_return json{{"next", core::write_json_value(**next)}};
}

using BookOperationRun = Task<CommandAnswer> (*)(ServiceHandle service, BookRequest request);

// A required text argument and where it is kept.
struct BookTextArg {
  std::string_view key;
  std::string BookWorkRequest::*field = nullptr;
};

// One operation: its name, what it reads (the lines first when it takes
// them, then its texts in order; the first one missing fails the command)
// and how it runs. The number arguments never fail and are read for all.
struct BookOperation {
  std::string_view name;
  bool reads_lines = false;
  std::array<BookTextArg, 2> texts{};
  BookOperationRun run = nullptr;
};

constexpr BookOperation kBookOperations[] = {
    {"annotate", true, {}, book_annotate},
    {"broken", false, {{{"above", &BookWorkRequest::above}, {"below", &BookWorkRequest::below}}}, book_broken},
    {"full", true, {}, book_full},
    {"numbers", false, {{{"line", &BookWorkRequest::line}}}, book_numbers},
    {"vary", true, {}, book_vary},
    {"like", true, {}, book_like},
    {"offers", false, {{{"line", &BookWorkRequest::line}}}, book_offers},
    {"attempt", true, {{{"move", &BookWorkRequest::move}}}, book_attempt},
    {"next", false, {{{"line", &BookWorkRequest::line}}}, book_next},
    {"weigh", true, {{{"first", &BookWorkRequest::first}}}, book_weigh},
};

// The operation named by `op`, exactly (case counts), or none.
const BookOperation* find_book_operation(const json& args) {
  const std::string* name = core::json_text_member(args, "op");
  if (name == nullptr) return nullptr;
  for (const BookOperation& operation : kBookOperations) {
    if (operation.name == *name) return &operation;
  }
  return nullptr;
}

Result<BookWorkRequest> read_book_work_request(const BookOperation& operation, const json& args) {
  BookWorkRequest request;
  if (operation.reads_lines) {
    auto lines = book_work_require_lines(args, "lines");
    if (!lines) return std::unexpected(std::move(lines.error()));
    request.lines = std::move(*lines);
  }
  for (const BookTextArg& text : operation.texts) {
    if (text.field == nullptr) break;
    auto read = book_work_require_text(args, text.key);
    if (!read) return std::unexpected(std::move(read.error()));
    request.*text.field = std::move(*read);
  }
  request.at = book_number_arg(args, "at").value_or(0);
  request.value = book_number_arg(args, "value");
  request.seed = book_number_arg(args, "seed").value_or(kBookLikeFirstSeed);
  return request;
}

}  // namespace

Result<std::string> book_work_require_text(const nlohmann::json& args, std::string_view key) {
  const std::string* text = core::json_text_member(args, key);
  if (text == nullptr) return std::unexpected(invalid_request_error(kBookLineRequired));
  if (auto fits = check_line_to_mark(*text); !fits) return std::unexpected(std::move(fits.error()));
  return *text;
}

Result<std::vector<std::string>> book_work_require_lines(const nlohmann::json& args, std::string_view key) {
  const json* lines = core::json_member(args, key);
  if (lines == nullptr || !lines->is_array()) return std::unexpected(invalid_request_error(kBookLinesRequired));
  // The bounds of every page the marker judges, before a line is read.
  if (auto counted = check_page_line_count(*lines); !counted) return std::unexpected(std::move(counted.error()));
  std::vector<std::string> texts;
  texts.reserve(lines->size());
  for (const json& line : *lines) {
    if (!line.is_string()) return std::unexpected(invalid_request_error(kBookLineNotText));
    if (auto fits = check_line_to_mark(line.get_ref<const std::string&>()); !fits) {
      return std::unexpected(std::move(fits.error()));
    }
    texts.push_back(line.get_ref<const std::string&>());
  }
  return texts;
}

nlohmann::json book_work_refusal_reply(core::RefusalReason refusal) {
  return json{{"refused", core::write_json_value(refusal)}};
}

Task<Result<std::vector<std::string>>> book_mark_lines(ServiceHandle service, std::vector<std::string> texts) {
  // Text only: no line continues another or stands for a drawing.
  std::vector<WrittenLine> page;
  page.reserve(texts.size());
  for (std::string& text : texts) page.push_back(WrittenLine{std::move(text), std::nullopt, false, false});
  std::vector<std::vector<WrittenLine>> groups;
  groups.push_back(std::move(page));
  // The engine writes its lines in the source notation; the student's
  // interface language plays no part in judging them.
  auto marked = co_await run_marker(std::move(service), std::move(groups), core::lookup_source_notation());
  if (!marked) co_return std::unexpected(std::move(marked.error()));
  std::vector<std::string> verdicts;
  if (marked->empty()) co_return verdicts;
  verdicts.reserve(marked->front()->lines.size());
  for (const LineVerdict& line : marked->front()->lines) verdicts.push_back(line.verdict);
  co_return verdicts;
}

Task<Result<bool>> book_lines_all_ok(ServiceHandle service, const core::WorkedLines& worked) {
  auto verdicts = co_await book_mark_lines(std::move(service), texts_of(worked.lines));
  if (!verdicts) co_return std::unexpected(std::move(verdicts.error()));
  co_return all_after_first_ok(*verdicts);
}

std::vector<core::FullWorkingStep> book_keep_checked_steps(std::vector<core::FullWorkingStep> steps,
                                                           const std::vector<std::string>& verdicts) {
  std::vector<core::FullWorkingStep> kept;
  kept.reserve(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const bool accepted = i < verdicts.size() && verdicts[i] == kBookVerdictOk;
    if (steps[i].authors || accepted) kept.push_back(std::move(steps[i]));
  }
  return kept;
}

BookNumber book_number_to_value(std::string_view line, std::size_t equals_at, std::size_t at,
                                const core::NumberToken& number) {
  const bool followed = number.end < line.size();
  const char next = followed ? line[number.end] : '\0';
  return BookNumber{at, number.text, number.start < equals_at ? "left" : "right",
                    followed && (core::is_ascii_letter(static_cast<unsigned char>(next)) || next == '(')};
}

Task<CommandAnswer> run_book_work(ServiceHandle service, std::string, nlohmann::json args) {
  const BookOperation* operation = find_book_operation(args);
  if (operation == nullptr) co_return std::unexpected(invalid_request_error(kBookOpRequired));
  auto request = read_book_work_request(*operation, args);
  if (!request) co_return std::unexpected(std::move(request.error()));
  co_return co_await operation->run(std::move(service), std::make_shared<const BookWorkRequest>(std::move(*request)));
}

}  // namespace kelvra::app
