#pragma once

// The runner's arms for the page commands: staging a photographed page in
// chunks and turning it into a page, the page reads, and forgetting a
// notebook. (Reordering, rotating and removing pages are notebook edits and
// take the notebook edit path.) Each arm reads its command's arguments once,
// into their record, and hands the record to the store.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// begin, write a chunk, stop, resume and discard: one transaction under the
// store guard.
Task<CommandAnswer> page_import_arm(ServiceHandle service, std::string name, nlohmann::json args);

// The open imports, a page's versions, a slice of an image and a reading:
// read under the store guard in one read transaction.
Task<CommandAnswer> page_read_arm(ServiceHandle service, std::string name, nlohmann::json args);

// delete_page: the whole notebook forgotten under the store guard.
Task<CommandAnswer> delete_page_arm(ServiceHandle service, std::string name, nlohmann::json args);

// finish_page_import: a repeated command answers its receipt at once.
// Otherwise the command waits for the service's one image permit, loads the
// staged original, prepares it on a blocking worker with no store guard
// held, and applies the page. The worker owns the permit and the original:
// a command dropped while it runs frees both when the worker ends, and the
// permit is free again before the page is applied.
Task<CommandAnswer> finish_page_import_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
