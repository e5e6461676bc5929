#pragma once

// The working of an exercise Kelvra set (a practice exercise, a lesson's
// exercise) begins from the exercise's statement, not from whatever the
// student wrote first: a first line that differs from the statement is a
// step from it, right or wrong, like every line after it.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/marking/marker_records.h"
#include "core/notation.h"

namespace kelvra::app {

// At most this many characters of a statement are read; a longer one is
// no statement Kelvra sets.
inline constexpr std::size_t kStatementTextLimit = 240;

// The statement a page's lines are judged from: the text under `given` of
// the record, when it is a text within the limit.
std::optional<std::string> exercise_statement_of(const nlohmann::json& record);

// Whether the lines must be judged from the statement: they do not begin
// with it. A first line that is the statement, or a system's equations
// copied one under the other, stays given.
bool statement_comes_first(const std::vector<WrittenLine>& lines, const std::string& statement,
                           const core::Notation& notation);

// The lines as the marker judges them: the statement, then the lines, the
// first joined to it.
std::vector<WrittenLine> lines_after_statement(std::vector<WrittenLine> lines, const std::string& statement);

// The marks of the student's lines from a marking of the statement and the
// lines: the statement's mark is dropped and every line position moves up
// by one; a line compared with the statement is compared with the problem.
GroupMarking marking_without_statement(GroupMarking marking);

}  // namespace kelvra::app
