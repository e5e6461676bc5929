/*
 * Turns the arguments of read_hand into a checked record, awaits the reading and answers it as
 * written JSON. Bad strokes stop the command before anything is sent, whereas an unusable row
 * above is simply left out.
 */
#include "app/commands/hand_reading_arms.h"

#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/reading/row_lines.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/text/trim.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

// Blank, overlong or non-text input gives no value instead of an error. The length is counted in
// characters after trimming, so "  x = 1 " counts as 5 and an é as one.
std::optional<std::string> row_above(const nlohmann::json& args) {
  const std::string* text = core::json_text_member(args, "above");
  if (text == nullptr) return std::nullopt;
  std::string trimmed = core::trimmed_utf8(*text);
  const std::size_t length = core::count_scalars(trimmed);
  if (length == 0 || length > kMaxRowAboveCharacters) return std::nullopt;
  return trimmed;
}

}  // namespace

Result<std::vector<HandStroke>> read_hand_strokes(const nlohmann::json& args) {
  return marking_read_row_strokes(core::json_member_or_null(args, "strokes"));
}

Result<HandRowArguments> read_hand_row_arguments(const nlohmann::json& args) {
  auto strokes = read_hand_strokes(args);
  if (!strokes) return std::unexpected(std::move(strokes.error()));
  return HandRowArguments{std::move(*strokes), core::json_optional_text(args, "notebookId"), row_above(args)};
}

Task<CommandAnswer> read_hand_arm(ServiceHandle service, std::string, nlohmann::json args) {
  // The arguments are read before the strokes are moved out of args; in the other order the check
  // would find nothing.
  ReadingAccount reader{service->account, service->account_client};
  auto arguments = read_hand_row_arguments(args);
  if (!arguments) co_return std::unexpected(std::move(arguments.error()));
  // The service is sent the strokes as the command gave them, checked above.
  nlohmann::json strokes = std::move(args["strokes"]);
  auto answer =
      co_await read_hand_row(service->providers, std::move(reader), std::move(*arguments), std::move(strokes));
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  co_return core::write_json_value(*answer);
}

}  // namespace kelvra::app
