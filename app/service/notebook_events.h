#pragma once

// The follower of the account service's notebook events. While the account
// folder holds the carried mark, it keeps one stream of the service's
// notebook events open and hands every event it reads to the service's event
// sink unchanged, as the service's own events go; the front end hears them
// the same way. Whatever ends a stream (the service, a broken connection, a
// refused status, silence, an event too large), it connects again a little
// later; only the mark gone ends it, looked at between streams.

#include <memory>

#include "app/run_time/run_time.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// Runs until the carried mark is gone, or the service is; started by
// start_events_follower, which clears the running flag when it ends. It
// holds the service only between its waits. No failure reaches anyone.
Task<void> follow_service_events(std::weak_ptr<NotebookService> service);

}  // namespace kelvra::app
