#include "app/marking/mark_lines.h"

#include <utility>
#include <vector>

#include "app/json/marking_json.h"
#include "app/marking/exercise_statement.h"
#include "app/marking/marker_frame.h"
#include "app/marking/page_lines.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/json/parse.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kLinesRequired = "Supply the lines to mark, each with its text and whether it is joined.";

bool boolean_member(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json& member = core::json_member_or_null(object, key);
  return member.is_boolean() && member.get<bool>();
}

}  // namespace

std::optional<WrittenLine> read_written_line_arg(const nlohmann::json& line) {
  const std::string* text = core::json_text_member(line, "text");
  if (text == nullptr) return std::nullopt;
  return WrittenLine{*text, std::nullopt, boolean_member(line, "joined"), boolean_member(line, "drawn")};
}

Task<CommandAnswer> mark_lines_command(ServiceHandle service, std::string, nlohmann::json args) {
  const nlohmann::json& lines = core::json_member_or_null(args, "lines");
  if (!lines.is_array()) co_return std::unexpected(invalid_request_error(kLinesRequired));
  if (auto bounded = check_lines_to_mark(lines); !bounded) co_return std::unexpected(std::move(bounded.error()));
  std::vector<WrittenLine> group;
  group.reserve(lines.size());
  for (const nlohmann::json& line : lines) {
    auto read = read_written_line_arg(line);
    if (!read) co_return std::unexpected(invalid_request_error(kLinesRequired));
    group.push_back(std::move(*read));
  }
  const std::string* code = core::json_text_member(args, "notation");
  const core::Notation& notation =
      core::lookup_notation(code != nullptr ? std::optional<std::string_view>(*code) : std::nullopt);
  // The lines of an exercise Kelvra set are judged from its statement.
  const std::optional<std::string> statement = exercise_statement_of(args);
  const bool from_statement = statement && statement_comes_first(group, *statement, notation);
  if (from_statement) group = lines_after_statement(std::move(group), *statement);
  std::vector<std::vector<WrittenLine>> groups;
  groups.push_back(std::move(group));
  auto marked = co_await run_marker(std::move(service), std::move(groups), notation);
  if (!marked) co_return std::unexpected(std::move(marked.error()));
  GroupMarking marking = std::move(marked->front());
  if (from_statement) marking = marking_without_statement(std::move(marking));
  // The answer is written once; a marking nested too deep to send is
  // refused by a walk of that value that writes no text.
  nlohmann::json answer = wire_write_marker_answer_value(marking);
  if (!core::json_value_text_size_within_depth(answer, core::kJsonMaxDepth)) {
    co_return std::unexpected(invalid_data_error());
  }
  co_return answer;
}

}  // namespace kelvra::app
