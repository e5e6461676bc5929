#pragma once

// The page marking commands. `write_page` marks the lines a student wrote on
// the screen, `mark_page` the finished reading of a photographed page,
// `amend_page_marking` a line corrected or added in the current marking of a
// page, and `choose_lines` answers the lines of a reading, or the ones under
// the strokes drawn over it.
//
// The three marking commands run in three steps: the store's checks under
// the store guard, the page marker with no guard held, and the save of the
// new marking under the guard again (the save checks the revision once
// more). A repeated command id answers the marking saved the first time
// without marking again. The commands hold no computation permit of their
// own: the page marker waits for one, and a command that held one while it
// waited could wait for itself.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/marking_json.h"
#include "app/marking/marker_records.h"
#include "app/service/command_runner.h"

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

Task<CommandAnswer> write_page_command(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> mark_page_command(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> amend_page_marking_command(ServiceHandle service, std::string name, nlohmann::json args);

// Works on `args` alone: `reading` (the page reading), optionally `strokes`
// (texts of points as fractions of the page) and `notation`.
CommandAnswer choose_lines(const nlohmann::json& args);
Task<CommandAnswer> choose_lines_command(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
