/*
 * Evaluates the chosen equation once at the proposed value, then the chain's members in order at
 * that same value, comparing each result with the one before it. Early exits put a code on the
 * verdict and still return success, so the caller sees an error only when accepting a member fails
 * outright. The chain is built locally and moved into the verdict at the end, so a line that stops
 * midway carries no partial chain.
 */
#include "app/marking/check_lines.h"

#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/marking/document_items.h"
#include "app/marking/document_questions.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {
namespace {

constexpr std::string_view kCheckWithoutEquationCode = "check_without_equation";
constexpr std::string_view kCheckInterpretationCode = "interpretation_needed";
constexpr std::string_view kCheckValueUnavailableCode = "value_unavailable";

// The first thread, in the order they were opened, whose opening line is a
// relation that mentions the letter.
const WorkingThread* find_checked_equation(const JudgingState& state, std::string_view letter) {
  for (const WorkingThread& thread : state.threads) {
    if (thread.relation && line_mentions_letter(state.lines[thread.opening_line].text, letter)) return &thread;
  }
  return nullptr;
}

// How many more items the working's document takes.
std::size_t room_for_check(const MarkerContext& context) {
  const std::size_t items = context.document.item_count();
  // The counts are unsigned, so a document already past the limit has to give 0 here; subtracting
  // would wrap to a huge room.
  return items > kMarkerItemLimit ? 0 : kMarkerItemLimit - items;
}

bool check_member_is_set(const nlohmann::json& result, std::string_view key) {
  return !core::json_is_null(core::json_member_or_null(result, key));
}

}  // namespace

Task<Result<void>> judge_check_line(JudgingState& state, const CheckLineReading& reading) {
  const WorkingThread* equation = find_checked_equation(state, reading.letter);
  if (equation == nullptr) {
    state.verdict().code = std::string(kCheckWithoutEquationCode);
    co_return Result<void>{};
  }
  // Every member of the chain becomes an item; a chain that cannot fit is
  // not started.
  if (room_for_check(state.context) < reading.working.size()) {
    state.verdict().code = std::string(kTooLongCode);
    co_return Result<void>{};
  }
  const std::optional<core::BoundedRational> value = read_check_value(reading.value);
  if (!value) {
    state.verdict().code = std::string(kCheckInterpretationCode);
    co_return Result<void>{};
  }
  // The pointer leads into the state's threads, so the line index is copied out before the
  // suspension below and the pointer is not used after it.
  const std::uint64_t equation_line = equation->opening_line;
  const core::JsonBox sides = co_await check_item_value(state.context, equation->opening_item, *value);
  if (!check_member_is_set(sides, "left") || !check_member_is_set(sides, "right")) {
    state.verdict().code = std::string(kCheckValueUnavailableCode);
    co_return Result<void>{};
  }
  state.verdict().against = equation_line;

  std::vector<ChainEntry> chain;
  chain.reserve(reading.working.size());
  // For 2x + 1 = 7 and x = (3) : 2·3 = 6 + 1 = 7 this starts at 7. The member 2·3 gives 6 against
  // 7, wrong; 6 + 1 gives 7 against 6, wrong; 7 against 7 is right.
  core::JsonBox expected = core::json_member_or_null(sides, "left");
  for (const std::string& part : reading.working) {
    auto accepted =
        co_await accept_expression_item(state.context, written_line_to_expression(part, state.context.notation));
    if (!accepted) co_return std::unexpected(std::move(accepted.error()));
    if (const auto* refused = std::get_if<ItemNotAccepted>(&*accepted)) {
      state.verdict().code = refused->code;
      co_return Result<void>{};
    }
    const core::JsonBox result =
        co_await check_item_value(state.context, std::get<ItemAccepted>(*accepted).item, *value);
    const nlohmann::json& residual = core::json_member_or_null(result, "residual");
    if (core::json_is_null(residual)) {
      state.verdict().code = std::string(kCheckValueUnavailableCode);
      co_return Result<void>{};
    }
    const bool right = expected == residual;
    // The comparison has to come first, because this moves the expected value into the entry; the
    // next line refills it.
    chain.push_back(ChainEntry{.member = part, .value = residual, .expected = std::move(expected), .right = right});
    expected = residual;
  }

  bool all_right = true;
  for (const ChainEntry& entry : chain) all_right = all_right && entry.right;
  LineVerdict& verdict = state.verdict();
  verdict.verdict = all_right ? "ok" : "wrong";
  // The expected value is now the last member's. With 2x + 1 = 7 at 2, the chain 2·2 + 1 = 5 is
  // right but 5 is not 7, so the verdict is "ok" and this is false.
  verdict.solves = all_right && expected == core::json_member_or_null(sides, "right");
  verdict.chain = std::move(chain);
  co_return Result<void>{};
}

}  // namespace kelvra::app
