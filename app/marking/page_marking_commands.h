#pragma once

// The marking of the page marking commands (their arms,
// app/commands/page_marking_arms.h, read the arguments and hold the store's
// steps). `write_page` marks the lines a student wrote on the screen,
// `mark_page` the finished reading of a photographed page and
// `amend_page_marking` a line corrected or added in the current marking of a
// page; `choose_lines` keeps the lines of a reading under the strokes drawn
// over it.
//
// The marking holds no computation permit of its own: the page marker waits
// for one, and a command that held one while it waited could wait for
// itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/marking_json.h"
#include "app/marking/marker_frame.h"
#include "app/marking/marker_records.h"
#include "app/marking/page_lines.h"
#include "app/marking/stroke_points.h"
#include "app/run_time/run_time.h"
#include "core/json/json_box.h"
#include "core/notation.h"

namespace kelvra::app {

// The version of the marking rules a marking is made with.
inline constexpr std::uint32_t kPageMarkingRules = 6;

// At most this many given facts of a practice exercise go with the lines.
inline constexpr std::size_t kPracticeFactLimit = 4;

// A run of lines of one read exercise, as the page marker takes it.
struct ReadingGroup {
  std::size_t exercise = 0;            // the read exercise it came from
  std::vector<ReadLine> lines;         // every line but the sentences
  std::vector<std::string> sentences;  // read with it
  // Lines past the page's mark limit: kept, never sent to the marker.
  std::size_t sent = 0;
};

// The read exercises' lines in groups, in page order: a group ends where its
// exercise ends or where the gap to the next line is more than 1.5 times the
// median height of the page's boxed lines. A sentence goes with the group of
// the line above it (the first group of its exercise when none is above).
// Only the first kMarkedLineLimit lines of the page are sent. An exercise
// whose lines are all printed (a statement) gives no group.
std::vector<ReadingGroup> reading_groups(const WrittenReading& reading);

// Whether the read exercise is a statement: it has lines and all of them,
// sentences aside, are printed.
bool is_statement_exercise(const ReadExercise& exercise);

// What the practice exercise a page belongs to gives the marker: its facts
// and the points it names. Read once from the command, or from the stored
// marking.
struct PracticeGivens {
  core::JsonBox practice;
  core::JsonBox lesson;
  std::vector<std::string> facts;
  std::vector<ExpectedPoint> points;
  // The statement of the exercise Kelvra set, which the lines start from.
  std::optional<std::string> statement;
};

// The givens of the practice exercise and lesson a page belongs to (null
// when it belongs to none): at most kPracticeFactLimit text facts, the
// points the exercise names and the statement it starts from.
PracticeGivens practice_givens(nlohmann::json practice, nlohmann::json lesson);

// The refusal of a malformed amendment.
inline constexpr std::string_view kAmendMalformed = "The page amending request is malformed.";

// One line of an exercise replaced at `at`, or appended (at the exercise's
// line count).
struct LineChange {
  std::uint64_t exercise = 0;
  bool append = false;
  std::uint64_t at = 0;
  std::string text;
};

// write_page: the lines of the page marked as one exercise, the page's rows
// kept as the window sent them. A marking that fails keeps the lines, each
// unjudged for the failure's reason.
Task<PageMarking> mark_written_page(MarkerLanes lanes, WrittenPage page, PracticeGivens givens,
                                    const core::Notation& notation);

// mark_page: the page's stored reading marked in its groups, its statements
// read on a blocking thread, its exercises in page order with the drawing
// photos. The page's version, extraction and image are the caller's to set.
Task<Result<PageMarking>> mark_page_reading(MarkerLanes lanes, const nlohmann::json& stored_reading,
                                            PracticeGivens givens, const core::Notation& notation);

// amend_page_marking: the stored marking with the change made and its
// exercise marked again, with the rules and marker of now.
Task<Result<PageMarking>> amend_page_marking(MarkerLanes lanes, PageMarking marking, LineChange change,
                                             const core::Notation& notation);

// choose_lines: only the reading's lines whose box holds a point of the
// strokes, and only the exercises left with a line.
void keep_lines_under_strokes(WrittenReading& reading, const std::vector<std::vector<StrokePoint>>& strokes);

}  // namespace kelvra::app
