/*
 * Builds the service around the account's store and keeps the state its commands and background
 * tasks share: the store slot, the request and computation tables and the result cache. Commands
 * reach the store through a guard on the slot. Closing the slot's store signals the tracked
 * requests and raises the generation, by which later work notices the change. Code that holds the
 * slot and the request table together locks the slot first; the reverse order could deadlock.
 * Atomic flags keep the carry-up and the events follower to one running task each.
 */
#include "app/service/notebook_service.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "app/account/account_state.h"
#include "app/account/carry_marks.h"
#include "app/diagnostics.h"
#include "app/environment.h"
#include "app/providers/account_requests.h"
#include "app/run_time/background_task.h"
#include "app/service/carry_task.h"
#include "app/service/notebook_events.h"
#include "app/test_clock.h"
#include "app/store/extraction_jobs.h"
#include "app/store/receipts.h"
#include "app/store/requests.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kStoreUnavailable = "The notebook store is unavailable.";

// Answers both a broken slot lock and a changed generation, so a caller sees one code for the two.
AppError store_unavailable_error() { return new_app_error("storage_unavailable", kStoreUnavailable); }

// Sends every tracked request its cancel signal; a broken table has none to
// send to.
void cancel_tracked_requests(NotebookService& service) {
  auto requests = service.requests.lock();
  if (!requests) return;
  // Only signals: the entries stay until each request's registration is destroyed and erases its
  // own.
  for (auto& [id, entry] : **requests) entry.cancel.request_stop();
}

}  // namespace

// Compares the text of the paths without asking the disk: "/a/./b" equals "/a/b", while a symbolic
// link to the same folder counts as another. One absent folder never equals a present one.
bool same_folder(const std::optional<std::filesystem::path>& a, const std::optional<std::filesystem::path>& b) {
  if (!a || !b) return !a && !b;
  return a->lexically_normal() == b->lexically_normal();
}

void close_slot_store(NotebookService& service, StoreSlot& slot) {
  // Store mutex before the request table.
  cancel_tracked_requests(service);
  slot.store.reset();
  slot.folder.reset();
  // If the generation goes from 4 to 5, a writer that noted 4 is refused by
  // lock_notebook_store_at, even when the same folder is opened again.
  ++slot.generation;
}

nlohmann::json keep_computation_reply(ComputationResultCache& cache, const std::string& key, nlohmann::json reply) {
  auto kept = cache.lock();
  if (!kept) return reply;
  auto& replies = **kept;
  if (auto found = replies.find(key); found != replies.end()) {
    // After the swap `reply` holds the older value, which is what the caller gets back to free.
    // Replacing needs no room, so this comes before the size check.
    std::swap(found->second, reply);
    return reply;
  }
  nlohmann::json left;
  // With 32 replies kept, one leaves before the new one enters, so the map stays at 32. The value
  // is moved out first because erasing destroys it.
  if (replies.size() >= kComputationResultCacheLimit) {
    const auto first = replies.begin();
    left = std::move(first->second);
    replies.erase(first);
  }
  replies.emplace(key, std::move(reply));
  return left;
}

// The run time and its thread pool are kept as references, so they must outlive every handle to
// the service.
NotebookService::NotebookService(AccountState account_state, ProviderSettings provider_settings, EventSink sink,
                                 ServiceRunTime& service_run_time)
    : account(std::move(account_state)),
      providers(std::move(provider_settings)),
      events(std::move(sink)),
      computation_permits(AsyncSemaphore::create(kComputationPermits)),
      short_work_permits(AsyncSemaphore::create(kShortWorkPermits)),
      task_thread_permits(AsyncSemaphore::create(kTaskThreadWorkPermits)),
      image_permits(AsyncSemaphore::create(kImagePermits)),
      large_answer_permits(AsyncSemaphore::create(kLargeAnswerPermits)),
      result_cache(std::make_shared<ComputationResultCache>()),
      events_follower_running(std::make_shared<std::atomic<bool>>(false)),
      run_time(service_run_time),
      blocking(service_run_time.blocking()) {}

Result<ServiceHandle> build_notebook_service(const std::filesystem::path& data_folder, EventSink events,
                                             ServiceRunTime& run_time) {
  const EnvironmentLookup environment = process_environment();
  auto service = build_notebook_service(data_folder, std::move(events), run_time, read_service_settings(environment));
  // Replaces the clock before the handle is handed out, hence before the first command. An offset
  // of 3600 makes it read one hour ahead; without an offset the default clock stays.
  if (const auto ahead = test_clock_ahead(environment); service && ahead) {
    (*service)->wall_clock = [ahead = *ahead] { return unix_time_now() + ahead; };
  }
  return service;
}

Result<ServiceHandle> build_notebook_service(const std::filesystem::path& data_folder, EventSink events,
                                             ServiceRunTime& run_time,
                                             const std::optional<ServiceSettings>& service_settings) {
  ProviderSettings providers = load_provider_settings(data_folder);
  // Without settings the account state is opened with no origin, and the client is built from the
  // same empty settings.
  std::optional<std::string> origin;
  if (service_settings) origin = service_settings->origin;
  auto service = new_notebook_service(std::move(providers), std::move(events),
                                      open_account_state(data_folder, std::move(origin)), run_time);
  if (service) (*service)->account_client = build_account_client(service_settings);
  return service;
}

Result<ServiceHandle> new_notebook_service(ProviderSettings providers, EventSink events, AccountState account,
                                           ServiceRunTime& run_time) {
  // Read before the account is moved into the service below.
  const auto folder = current_account_folder(account);
  std::optional<NotebookStore> store;
  // Without a folder the service is still built, with an empty slot, and store commands then get
  // the signed-out error.
  if (folder) {
    auto opened = open_notebook_store(folder->string());
    if (!opened) return std::unexpected(std::move(opened.error()));
    store.emplace(std::move(*opened));
  }
  auto service = std::make_shared<NotebookService>(std::move(account), std::move(providers), std::move(events),
                                                   run_time);
  // Fills the slot for the first time without raising the generation, which starts at 0.
  auto slot = service->store.lock();
  (*slot)->store = std::move(store);
  (*slot)->folder = folder;
  return service;
}

// Tells two refusals apart: a lock that is broken, and a slot with no store because nobody is
// signed in. The second check also upholds what StoreGuard relies on, as it dereferences the store
// without testing it.
Result<StoreGuard> lock_notebook_store(NotebookService& service) {
  auto slot = service.store.lock();
  if (!slot) return std::unexpected(store_unavailable_error());
  if (!(*slot)->store) return std::unexpected(signed_out_error());
  return StoreGuard(std::move(*slot));
}

Result<StoreGuard> lock_notebook_store_at(NotebookService& service, std::uint64_t generation) {
  auto guard = lock_notebook_store(service);
  // Compared while the slot is locked, so the generation cannot change between this check and the
  // caller's write.
  if (guard && guard->generation() != generation) return std::unexpected(store_unavailable_error());
  return guard;
}

// Hands back the guard itself: the table stays locked for as long as the caller keeps it.
Result<BreakableMutex<RequestMap>::Guard> lock_request_tracking(NotebookService& service) {
  auto requests = service.requests.lock();
  if (!requests) return std::unexpected(new_app_error("request_unavailable", "Request tracking is unavailable."));
  return std::move(*requests);
}

Result<std::optional<std::chrono::steady_clock::time_point>> cancel_tracked_request(NotebookService& service,
                                                                                  const std::string& request_id) {
  auto requests = lock_request_tracking(service);
  if (!requests) return std::unexpected(std::move(requests.error()));
  const auto entry = (*requests)->find(request_id);
  // An untracked request is a success with nothing in it; an error means that the table could not
  // be locked.
  if (entry == (*requests)->end()) return std::nullopt;
  entry->second.cancel.request_stop();
  return entry->second.started;
}

Result<BreakableMutex<StoreSlot>::Guard> empty_store_slot(NotebookService& service) {
  auto slot = service.store.lock();
  if (!slot) return std::unexpected(store_unavailable_error());
  auto& state = **slot;
  // A slot with neither store nor folder is left alone: its generation stays and no request is
  // signaled.
  if (state.store || state.folder) close_slot_store(service, state);
  return std::move(*slot);
}

Result<void> align_slot_with_account(NotebookService& service, StoreSlot& state) {
  // Under the carried mark the slot keeps whatever it holds, even when the account's folder
  // differs.
  if (has_carried_mark(service.account)) return {};
  const auto folder = current_account_folder(service.account);
  // An unchanged folder returns here, so routine calls neither reopen the store nor cancel running
  // requests.
  if (same_folder(state.folder, folder)) return {};

  // The old store is closed before the new one is opened. If opening fails, the slot is left
  // without a folder, so the next call sees a difference and tries again.
  close_slot_store(service, state);
  if (!folder) return {};
  auto opened = open_notebook_store(folder->string());
  if (!opened) return std::unexpected(std::move(opened.error()));
  state.store.emplace(std::move(*opened));
  state.folder = folder;
  return {};
}

Result<void> align_store_with_account(NotebookService& service) {
  // Asked before locking as well, so that under the mark the call neither waits for the slot nor
  // fails on a broken one.
  if (has_carried_mark(service.account)) return {};
  auto slot = service.store.lock();
  if (!slot) return std::unexpected(store_unavailable_error());
  return align_slot_with_account(service, **slot);
}

Result<nlohmann::json> cancel_math_operation_command(NotebookService& service, std::string_view notebook_id,
                                                     std::string request_id) {
  // The notebook is part of the key: notebook "n1" and request "r7" give "n1:r7", so a request id
  // sent with another notebook finds nothing.
  const std::string key = std::string(notebook_id) + ":" + request_id;
  bool canceled = false;
  {
    auto computations = service.computations.lock();
    if (!computations) {
      return std::unexpected(new_app_error("request_unavailable", "Computation tracking is unavailable."));
    }
    if (const auto found = (*computations)->find(key); found != (*computations)->end()) {
      // Raises a flag that the computation has to read for itself. "canceled" therefore means that
      // the signal was given, not that the work has ended; an unknown request answers false rather
      // than an error.
      found->second->store(true);
      canceled = true;
    }
  }
  return nlohmann::json{{"canceled", canceled}, {"requestId", std::move(request_id)}};
}

Result<NotebookSnapshot> export_notebook_from_store(NotebookService& service, std::string_view notebook_id,
                                                    std::shared_ptr<const void> export_state) {
  auto guard = lock_notebook_store(service);
  if (!guard) return std::unexpected(std::move(guard.error()));
  return store_begin_notebook_snapshot(guard->store(), notebook_id, std::move(export_state));
}

Result<ExportSnapshot> begin_notebook_export(NotebookService& service, std::string_view notebook_id,
                                             std::shared_ptr<const std::atomic<bool>> cancel,
                                             std::shared_ptr<const void> export_state) {
  auto guard = lock_notebook_store(service);
  if (!guard) return std::unexpected(std::move(guard.error()));
  return store_open_export_snapshot(guard->store(), notebook_id, std::move(cancel), std::move(export_state));
}

bool service_has_unsaved_provider_results(NotebookService& service) {
  {
    // The inner block releases the first table before the second is locked, so the two are not
    // held together.
    auto held = service.held_extraction_results.lock();
    if (!held || !(*held)->empty()) return true;
  }
  auto held = service.held_guide_results.lock();
  return !held || !(*held)->empty();
}

namespace {

// Takes the handle by value, which keeps the service alive until the carry-up ends.
Task<void> carry_up_task(ServiceHandle service) {
  co_await run_carry_up(service);
  service->carry_running.store(false);
}

// Holds the service weakly, so that following events does not keep it alive. The service may be
// gone when the stream ends, which is why the flag is shared separately.
Task<void> events_follower_task(std::weak_ptr<NotebookService> service, std::shared_ptr<std::atomic<bool>> running) {
  co_await follow_service_events(std::move(service));
  running->store(false);
}

}  // namespace

void start_carry_up(const ServiceHandle& service) {
  // The exchange sets the flag and returns its old value in one step, so of two simultaneous
  // callers only the one that saw false starts a task.
  if (service->carry_running.exchange(true)) return;
  // The flag is cleared at the end of the task and also in this callback. If it stayed set, no
  // further carry-up would start and pass_carry_gate would go on waiting.
  spawn_background_task(service->run_time, carry_up_task(service), "the carry-up task stopped",
                        [service] { service->carry_running.store(false); });
}

void start_events_follower(const ServiceHandle& service) {
  if (service->events_follower_running->exchange(true)) return;
  const std::shared_ptr<std::atomic<bool>>& running = service->events_follower_running;
  // The lambda copies the shared flag although `running` is a reference, so it does not depend on
  // the service still existing.
  spawn_background_task(service->run_time, events_follower_task(std::weak_ptr(service), running),
                        "the service events follower stopped", [running] { running->store(false); });
}

void purge_kept_store_once(NotebookService& service) {
  // Set by the first call whatever its outcome: a call that returns early for want of a folder
  // also uses up the one attempt.
  if (service.kept_store_checked.exchange(true)) return;
  const auto folder = current_account_folder(service.account);
  if (!folder) return;
  // A store still in place under the mark may be open here: it is closed
  // before it moves, and nothing uses it once the store lives at the
  // service.
  auto slot = service.store.lock();
  if (!slot) return;
  if (kept_store_still_in_place(*folder) && (*slot)->store && same_folder((*slot)->folder, folder)) {
    close_slot_store(service, **slot);
  }
  // The slot stays locked through the purge, so no command can open or use a store while files are
  // moved or removed.
  purge_kept_store(*folder, service.wall_clock());
}

// Waits without an upper limit, unlike a command, which has kCarryWaitChecks. The service comes by
// reference across suspensions, so the caller must hold a handle meanwhile.
Task<void> pass_carry_gate(NotebookService& service) {
  while (service.carry_running.load()) co_await sleep_for(kCarryWaitInterval);
}

void interrupt_running_work(NotebookService& service) {
  // Set before any signal goes out, so a task that ends because of one already sees that the
  // application is stopping.
  service.stopping.store(true);
  struct Interrupted {
    std::string id;
    std::int64_t duration_ms;
  };
  // Collected under the table's lock and written after it is released, because taking the store
  // while holding the table would reverse the lock order.
  std::vector<Interrupted> interrupted;
  if (auto requests = service.requests.lock()) {
    const auto now = std::chrono::steady_clock::now();
    for (auto& [id, entry] : **requests) {
      entry.cancel.request_stop();
      // Whole milliseconds on the steady clock: a request started 2.5 seconds ago is recorded with
      // 2500.
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - entry.started).count();
      interrupted.push_back({id, static_cast<std::int64_t>(elapsed)});
    }
  }
  auto guard = lock_notebook_store(service);
  // Without a store nothing can be recorded, but the requests have had their signals by now.
  if (!guard) return;
  auto& connection = guard->connection();
  if (auto job = store_next_extraction_job(connection); job && job->is_object()) {
    const auto notebook_id = job->find("notebookId");
    const auto job_id = job->find("jobId");
    // Both ids are checked to be strings first, since reading another JSON type as a string
    // throws.
    if (notebook_id != job->end() && notebook_id->is_string() && job_id != job->end() && job_id->is_string()) {
      (void)store_set_extraction_job_status(connection, notebook_id->get<std::string>(), job_id->get<std::string>(),
                                            "interrupted");
    }
  }
  for (const auto& request : interrupted) {
    auto finished = store_finish_request(connection, request.id, "interrupted",
                                         {{"durationMs", request.duration_ms}, {"terminalReason", "app_stopped"}});
    // The next start records the request as interrupted all the same.
    if (!finished) write_failure_diagnostic("a stopped request was not recorded as interrupted", finished.error());
  }
}

RequestRegistration::~RequestRegistration() {
  // Moving a registration leaves its handle null, so the object moved from erases nothing and the
  // entry lasts until the final owner is destroyed.
  if (service_ == nullptr) return;
  if (auto requests = service_->requests.lock()) (*requests)->erase(id_);
}

Result<RequestRegistration> register_request(const ServiceHandle& service, std::string id) {
  auto requests = lock_request_tracking(*service);
  if (!requests) return std::unexpected(std::move(requests.error()));
  RequestEntry entry{.cancel = std::stop_source(), .started = std::chrono::steady_clock::now()};
  // Taken before the entry moves into the table. Token and source share one stop state, so a later
  // cancel through the table reaches the holder of this token.
  std::stop_token token = entry.cancel.get_token();
  (*requests)->insert_or_assign(id, std::move(entry));
  return RequestRegistration(service, std::move(id), std::move(token));
}

Result<std::optional<RequestRegistration>> register_pending_request(const ServiceHandle& service,
                                                                    StoreConnection& connection,
                                                                    const std::string& request_id,
                                                                    std::chrono::steady_clock::time_point started) {
  // The stored status is read before the table is locked, which keeps the order of store first,
  // table second.
  auto status = store_read_request_status(connection, request_id);
  if (!status) return std::unexpected(std::move(status.error()));
  if (*status != "pending") return std::nullopt;
  auto requests = lock_request_tracking(*service);
  if (!requests) return std::unexpected(std::move(requests.error()));
  // A request can still be pending in the store while its task runs, so the status alone does not
  // rule out a second start.
  if ((*requests)->contains(request_id)) return std::nullopt;
  // Keeps the caller's start time rather than the present one, so a duration recorded at shutdown
  // counts from there.
  RequestEntry entry{.cancel = std::stop_source(), .started = started};
  std::stop_token token = entry.cancel.get_token();
  (*requests)->emplace(request_id, std::move(entry));
  return std::optional<RequestRegistration>(std::in_place, service, request_id, std::move(token));
}

}  // namespace kelvra::app
