#include "app/marking/exercise_statement.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/reading/written_lines.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

// Blanks, and which of the two minus signs was typed, say nothing of what a
// line means.
std::string without_blanks(std::string text) {
  constexpr std::string_view kTypedMinus = "\u2212";
  for (std::size_t at = text.find(kTypedMinus); at != std::string::npos; at = text.find(kTypedMinus, at)) {
    text.replace(at, kTypedMinus.size(), "-");
  }
  std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
  return text;
}

std::optional<std::uint64_t> moved_up(std::optional<std::uint64_t> at) {
  if (!at || *at == 0) return std::nullopt;
  return *at - 1;
}

// A position written in a JSON record under `key`: one less, or null when
// it named the statement.
void move_json_position_up(nlohmann::json& record, std::string_view key) {
  const nlohmann::json* found = core::json_member(record, key);
  const std::optional<std::uint64_t> at = found != nullptr ? core::json_as_unsigned(*found) : std::nullopt;
  if (!at) return;
  nlohmann::json& position = core::json_put_member(record, std::string(key));
  if (*at == 0) {
    core::json_put_null(position);
  } else {
    core::json_put_unsigned(position, *at - 1);
  }
}

}  // namespace

std::optional<std::string> exercise_statement_of(const nlohmann::json& record) {
  const std::string* text = core::json_text_member(record, "given");
  if (text == nullptr || text->size() > kStatementTextLimit || without_blanks(*text).empty()) return std::nullopt;
  return *text;
}

bool statement_comes_first(const std::vector<WrittenLine>& lines, const std::string& statement,
                           const core::Notation& notation) {
  if (lines.empty()) return false;
  // A drawing or a line that could not be read is no step from a statement.
  if (lines.front().drawn || lines.front().reading_problem) return false;
  // The statement copied: on its first line, or a system's equations copied
  // one under the other.
  const std::string wanted = without_blanks(written_line_to_expression(statement, notation));
  std::string copied;
  for (std::size_t k = 0; k < lines.size() && copied.size() < wanted.size(); ++k) {
    if (lines[k].drawn || lines[k].reading_problem) break;
    if (k > 0) copied += kAndSignText;
    copied += without_blanks(written_line_to_expression(lines[k].text, notation));
    if (copied == wanted) return false;
  }
  return true;
}

std::vector<WrittenLine> lines_after_statement(std::vector<WrittenLine> lines, const std::string& statement) {
  if (!lines.empty()) lines.front().joined = true;
  lines.insert(lines.begin(), WrittenLine{statement, std::nullopt, false, false});
  return lines;
}

GroupMarking marking_without_statement(GroupMarking marking) {
  if (marking.lines.empty()) return marking;
  marking.lines.erase(marking.lines.begin());
  for (Mark& mark : marking.lines) {
    if (mark.against == 0u) {
      // Compared with the statement: the line says, or fails to say, what
      // the problem says.
      if (mark.verdict == "wrong" && !mark.problem) mark.problem = false;
    }
    mark.against = moved_up(mark.against);
    mark.differs_from = moved_up(mark.differs_from);
    mark.rests_on = moved_up(mark.rests_on);
    mark.case_line = moved_up(mark.case_line);
    // A thread is named by the line it starts from; the statement's thread
    // goes on from the student's first line.
    if (mark.thread && *mark.thread > 0) *mark.thread -= 1;
    if (mark.proof) move_json_position_up(**mark.proof, "of");
    if (mark.put_in) {
      for (PutInCheck& put : *mark.put_in) move_json_position_up(*put.from, "line");
    }
    if (mark.formula) {
      nlohmann::json& formula = **mark.formula;
      const nlohmann::json* lines = core::json_member(formula, "lines");
      if (const std::optional<std::size_t> count = lines != nullptr ? core::json_array_size(*lines) : std::nullopt) {
        std::vector<std::uint64_t> moved;
        for (std::size_t k = 0; k < *count; ++k) {
          const auto at = core::json_as_unsigned(core::json_array_item(*lines, k));
          if (at && *at > 0) moved.push_back(*at - 1);
        }
        nlohmann::json& written = core::json_put_member(formula, "lines");
        core::json_put_array(written);
        for (const std::uint64_t at : moved) core::json_put_unsigned(core::json_put_item(written), at);
      }
    }
  }
  if (marking.lost) move_json_position_up(**marking.lost, "line");
  return marking;
}

}  // namespace kelvra::app
