#pragma once

// The runner's arms for the stored page markings: one marking read, and the
// list of every notebook's marked page.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/service/command_runner.h"
#include "app/service/notebook_service.h"
#include "app/store/page_markings.h"

namespace kelvra::app {

// The list over a store already locked; a refused lock is the answer.
Result<nlohmann::json> list_page_markings_in_guard(Result<StoreGuard> guard, const PageMarkingListRange& range = {});

// read_page_marking: one marking, or the current marking of a page.
Task<CommandAnswer> read_page_marking_arm(ServiceHandle service, std::string name, nlohmann::json args);

// list_page_markings: every summary, or with `offset` and `limit` one page of
// them.
Task<CommandAnswer> list_page_markings_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
