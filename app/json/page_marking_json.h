#pragma once

// The marking of one page: its exercises with their marked lines, a verdict
// per exercise and for the page, and what the page offers for practice and
// lessons. A marking is saved as a generic value, so its stored text has
// sorted keys. Absent optional members are written as null, except that
// `rows` (a page read from a photograph has none), an empty `drawings` list,
// an exercise's absent `statement`, and a line's absent `row` and `name` are
// left out. The boxes, sources, left-out lines, checks and marks of the lines
// are the page reading's records (marking_json.h).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/marking_json.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::app {

struct ExerciseStatement {
  bool solvable = false;
  bool operator==(const ExerciseStatement&) const = default;
};

// A step of an exercise: its label and the index of the line it starts at.
struct ExerciseStep {
  std::string label;
  std::uint64_t at = 0;
  bool operator==(const ExerciseStep&) const = default;
};

struct UncheckedLine {
  std::uint64_t line = 0;
  std::optional<std::string> code;
  bool operator==(const UncheckedLine&) const = default;
};

// The verdict of an exercise or of the page; `checked` is `right` + `wrong`.
struct Verdict {
  std::string code;
  std::uint64_t exercise = 0;
  std::optional<std::uint64_t> line;
  std::optional<std::uint64_t> returns_at;
  std::uint64_t checked = 0;
  std::uint64_t right = 0;
  std::uint64_t wrong = 0;
  std::uint64_t unchecked = 0;
  std::optional<UncheckedLine> first_unchecked;
  // The root a right working lost (code "root_lost"), as the marker named it.
  std::optional<core::JsonBox> lost = std::nullopt;
  bool operator==(const Verdict&) const = default;
};

struct MarkedLine {
  std::string text;
  bool joined = false;
  std::string kind;
  std::string source;
  std::optional<double> confidence;
  std::optional<ReadBox> box;
  std::vector<SourceSpan> from;
  std::optional<std::uint64_t> row;
  std::optional<std::string> name;
  Mark mark;
  bool operator==(const MarkedLine&) const = default;
};

struct MarkedExercise {
  std::string label;
  std::vector<MarkedLine> lines;
  std::vector<LeftOutText> left_out;
  std::vector<ExerciseStep> steps;
  Verdict verdict;
  std::optional<ExerciseStatement> statement;
  bool operator==(const MarkedExercise&) const = default;
};

// The frame of a drawing row: each axis as (low end, high end), and the
// grid step.
struct Referencial {
  std::array<std::int64_t, 2> x{};
  std::array<std::int64_t, 2> y{};
  std::int64_t step = 0;
  bool operator==(const Referencial&) const = default;
};

// One stroke of a row written on the screen: the x and the y of its points.
// The reader checks the form only; the lengths and ranges are the caller's.
struct HandStroke {
  std::vector<double> x;
  std::vector<double> y;
  bool operator==(const HandStroke&) const = default;
};

// The image, practice and lesson members are the marking service's own,
// carried unchanged (null when there are none).
struct PageMarking {
  std::optional<std::string> page_version_id;
  std::optional<std::string> extraction_id;
  std::uint32_t rules = 0;
  std::uint32_t marker = 0;
  core::JsonBox image;
  std::vector<MarkedExercise> exercises;
  Verdict verdict;
  core::JsonBox practice;
  core::JsonBox lesson;
  // The rows of a page written on the screen.
  std::optional<std::vector<core::JsonBox>> rows;
  std::vector<ReadBox> drawings;
  bool operator==(const PageMarking&) const = default;
};

// How a stored marked line came out, in one word for the list of markings:
// "open" (unjudged, right only against a line that was not, or with no other
// solution looked for), "wrong", "given", "carried" (right, from an earlier
// marking) or "right". A member of another type counts as absent.
std::string_view marked_line_status_word(const nlohmann::json& line);

const core::JsonRecord<ExerciseStatement>& json_record(core::JsonType<ExerciseStatement>);
const core::JsonRecord<ExerciseStep>& json_record(core::JsonType<ExerciseStep>);
const core::JsonRecord<UncheckedLine>& json_record(core::JsonType<UncheckedLine>);
const core::JsonRecord<Verdict>& json_record(core::JsonType<Verdict>);
const core::JsonRecord<MarkedLine>& json_record(core::JsonType<MarkedLine>);
const core::JsonRecord<MarkedExercise>& json_record(core::JsonType<MarkedExercise>);
const core::JsonRecord<Referencial>& json_record(core::JsonType<Referencial>);
const core::JsonRecord<PageMarking>& json_record(core::JsonType<PageMarking>);
const core::JsonRecord<HandStroke>& json_record(core::JsonType<HandStroke>);

nlohmann::json wire_write_page_marking_value(const PageMarking& marking);
nlohmann::json wire_write_marked_exercise_value(const MarkedExercise& exercise);
nlohmann::json wire_write_marked_line_value(const MarkedLine& line);
nlohmann::json wire_write_exercise_statement_value(const ExerciseStatement& statement);
nlohmann::json wire_write_exercise_step_value(const ExerciseStep& step);
nlohmann::json wire_write_verdict_value(const Verdict& verdict);
nlohmann::json wire_write_unchecked_line_value(const UncheckedLine& line);
nlohmann::json wire_write_line_check_value(const ReadLineCheck& check);
nlohmann::json wire_write_referencial_value(const Referencial& referencial);

core::JsonResult<Referencial> wire_read_referencial_value(const nlohmann::json& value);
core::JsonResult<HandStroke> wire_read_hand_stroke_value(const nlohmann::json& value);

}  // namespace kelvra::app
