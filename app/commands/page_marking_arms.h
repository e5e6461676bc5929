#pragma once

// The runner's arms of the page markings: the marking commands (`mark_lines`
// a list of written lines judged as one piece of working, `write_page` the
// lines a student wrote on the screen, `mark_page` the finished reading of a
// photographed page, `amend_page_marking` a line corrected or added in the
// current marking of a page), `choose_lines`, one marking read, and the list
// of every notebook's marked page. The judging is the marker's
// (app/marking/page_marking_commands.h).
//
// The three page marking commands run in three steps: the store's checks
// under the store guard, the page marker with no guard held, and the save of
// the new marking under the guard again (the save checks the revision once
// more). A repeated command id answers the marking saved the first time
// without marking again.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/marking_json.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "app/store/page_markings.h"
#include "core/notation.h"

namespace kelvra::app {

// The list over a store already locked; a refused lock is the answer.
Result<nlohmann::json> list_page_markings_in_guard(Result<StoreGuard> guard, const PageMarkingListRange& range = {});

// read_page_marking: one marking, or the current marking of a page.
Task<CommandAnswer> read_page_marking_arm(ServiceHandle service, std::string name, nlohmann::json args);

// list_page_markings: every summary, or with `offset` and `limit` one page of
// them.
Task<CommandAnswer> list_page_markings_arm(ServiceHandle service, std::string name, nlohmann::json args);

// mark_lines: {lines, marker, questions} of the group's marking; a raised
// `stop` ends the marking with `canceled`.
Task<CommandAnswer> mark_lines_command(ServiceHandle service, std::string name, nlohmann::json args,
                                       core::CancelFlag stop);

Task<CommandAnswer> write_page_command(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> mark_page_command(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> amend_page_marking_command(ServiceHandle service, std::string name, nlohmann::json args);

// The payload's "reading" object read by read_page_reading; invalid_request
// "Supply the reading to choose from." without one.
Result<WrittenReading> marking_read_reading(const nlohmann::json& payload, const core::Notation& notation);

// Works on `args` alone: `reading` (the page reading), optionally `strokes`
// (texts of points as fractions of the page) and `notation`.
CommandAnswer choose_lines(const nlohmann::json& args);
Task<CommandAnswer> choose_lines_command(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
