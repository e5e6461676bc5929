#pragma once

// The notebook service: the one object through which every notebook command
// reaches the store, the providers and the event sink. It is shared by
// handle; every command task and background task holds one, so it lives as
// long as its last user. It is never a singleton: each holds its own store
// slot, and the test relay builds one for each account it serves.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "app/account/account_files.h"
#include "app/account/account_state.h"
#include "app/errors.h"
#include "app/json/extraction_json.h"
#include "app/providers/carry_upload.h"
#include "app/providers/provider_settings.h"
#include "app/providers/service_settings.h"
#include "app/run_time/async_semaphore.h"
#include "app/run_time/breakable_mutex.h"
#include "app/run_time/event_sink.h"
#include "app/run_time/run_time.h"
#include "app/store/notebook_archive.h"
#include "app/store/notebook_snapshot.h"
#include "app/store/notebook_store.h"
#include "app/store/store_error.h"
#include "core/budget.h"

namespace kelvra::app {

// The client of the product's service (app/providers/account_requests.h).
struct AccountClient;

// Exact computations that may run at once, and image decodings. Beside the
// computation permits one lane is kept for short work (an expression check,
// a marking of a few lines), which long work never takes: a short request
// finds a way through whatever long work other requests started.
inline constexpr std::uint32_t kComputationPermits = 2;
inline constexpr std::uint32_t kShortWorkPermits = 1;
inline constexpr std::uint32_t kImagePermits = 1;
// A marking of a few lines is judged on the task thread its command runs
// on, so that no other thread wakes for it; at most this many task threads
// are held so at once, so that one is always left for every other command.
inline constexpr std::uint32_t kTaskThreadWorkPermits = kTaskThreads - 1;
// An opened notebook's answer runs to megabytes past this many strokes
// (about 2 KB a stroke): at most kLargeAnswerPermits such answers are built
// at once.
inline constexpr std::size_t kLargeAnswerStrokes = 500;
inline constexpr std::uint32_t kLargeAnswerPermits = 2;

// The store slot: the open store of the account folder, or nothing. The
// generation grows whenever the slot changes, so work started against one
// account's store can tell that the slot now belongs to another.
struct StoreSlot {
  std::optional<NotebookStore> store;
  std::optional<std::filesystem::path> folder;
  std::uint64_t generation = 0;
};

// A tracked request or job: its cancel signal and when it started.
struct RequestEntry {
  std::stop_source cancel;
  std::chrono::steady_clock::time_point started;
};

using RequestMap = std::unordered_map<std::string, RequestEntry>;
// Replies of tracked domain computations under their fingerprints, shared by
// every notebook; small, because a reply can be large and a repeat is only
// likely for the last few requests.
inline constexpr std::size_t kComputationResultCacheLimit = 32;
using ComputationResultCache = BreakableMutex<std::unordered_map<std::string, nlohmann::json>>;
// Keeps `reply` under `key`. A full cache lets its first entry in the map's
// own order go to make room (which one goes is not a matter of
// correctness), and a reply kept under the same key is replaced. What left
// is handed back, null when nothing did, so that the caller can free it
// once it has answered: a large reply's tree takes about as long to free as
// to copy. A cache that cannot be locked keeps nothing and hands `reply`
// back.
nlohmann::json keep_computation_reply(ComputationResultCache& cache, const std::string& key, nlohmann::json reply);
// A provider result that arrived but could not be saved, kept in memory so
// the student can retry the save instead of asking the provider again.
struct HeldExtractionResult {
  std::string notebook_id;
  std::string attempt_id;
  ExtractionOutcome result;
};
using HeldExtractionResults = BreakableMutex<std::unordered_map<std::string, HeldExtractionResult>>;
using HeldGuideResults = BreakableMutex<std::unordered_map<std::string, nlohmann::json>>;

using ComputationMap = std::unordered_map<std::string, std::shared_ptr<std::atomic<bool>>>;

// How the follower of the account service's notebook events waits: between
// one stream and the next, and for a stream that has gone silent (the
// service sends a comment every 15 seconds, so a minute without a byte is a
// connection that is gone).
struct EventsFollowing {
  std::chrono::milliseconds reconnect{5000};
  std::chrono::milliseconds silence{60'000};
};

// How the live listening streams wait: a send for room in its channel, a
// stream for its next send before it is closed, a closed stream's socket for
// its last chunks before it is dropped, and a connection for its handshake.
// Tests shorten them.
struct ListenPace {
  std::chrono::milliseconds room_wait{10'000};
  std::chrono::milliseconds idle{120'000};
  std::chrono::milliseconds drain{10'000};
  std::chrono::milliseconds connect{5'000};
};

class NotebookService {
 public:
  NotebookService(AccountState account, ProviderSettings providers, EventSink events, ServiceRunTime& run_time);

  AccountState account;
  ProviderSettings providers;
  // The client of the product's service; none without one.
  std::shared_ptr<const AccountClient> account_client;
  EventSink events;
  std::shared_ptr<AsyncSemaphore> computation_permits;
  std::shared_ptr<AsyncSemaphore> short_work_permits;
  std::shared_ptr<AsyncSemaphore> task_thread_permits;
  std::shared_ptr<AsyncSemaphore> image_permits;
  std::shared_ptr<AsyncSemaphore> large_answer_permits;
  std::shared_ptr<ComputationResultCache> result_cache;
  std::shared_ptr<std::atomic<bool>> events_follower_running;
  EventsFollowing events_following;
  // Set while the last relayed command that could tell found the account's
  // service out of reach.
  std::atomic<bool> service_offline{false};
  std::atomic<bool> carry_running{false};
  // The waits of the carry-up; tests shorten them.
  CarryPace carry_pace;
  ListenPace listen_pace;
  std::atomic<bool> kept_store_checked{false};
  // The time the keeping of a set-aside store is measured by, in whole
  // seconds since 1970; tests run it ahead to reach the end of the keeping.
  // Set before the first command, read only after.
  std::function<std::int64_t()> wall_clock = unix_time_now;
  // The clock the waits for a computation permit or the short-work lane
  // read their deadlines on; tests stand it still. Never null; set before
  // the first command.
  const core::BudgetClock* wait_clock = &core::steady_budget_clock();
  // Set once the application has begun to exit: work that ends after that
  // is recorded as interrupted by the stop, not as canceled.
  std::atomic<bool> stopping{false};
  BreakableMutex<StoreSlot> store;
  BreakableMutex<RequestMap> requests;
  BreakableMutex<ComputationMap> computations;
  // Keyed by job id and by guide request id.
  HeldExtractionResults held_extraction_results;
  HeldGuideResults held_guide_results;
  ServiceRunTime& run_time;
  boost::asio::thread_pool& blocking;
};

using ServiceHandle = std::shared_ptr<NotebookService>;

// Reads the provider settings from the data folder and the product
// service's settings from the environment, opens the account state over the
// folder and builds the service.
Result<ServiceHandle> build_notebook_service(const std::filesystem::path& data_folder, EventSink events,
                                             ServiceRunTime& run_time);
// The same with the product service's settings given; none: the device
// works on its own.
Result<ServiceHandle> build_notebook_service(const std::filesystem::path& data_folder, EventSink events,
                                             ServiceRunTime& run_time,
                                             const std::optional<ServiceSettings>& service_settings);
// Opens the store of the account's folder (when there is one) and builds
// the service around it; a store that cannot be opened leaves no service.
Result<ServiceHandle> new_notebook_service(ProviderSettings providers, EventSink events, AccountState account,
                                           ServiceRunTime& run_time);

// The store guard: the locked slot with an open store in it. Held for one
// synchronous section, never across a suspension.
class StoreGuard {
 public:
  explicit StoreGuard(BreakableMutex<StoreSlot>::Guard guard) : guard_(std::move(guard)) {}
  NotebookStore& store() const { return *guard_->store; }
  StoreConnection& connection() const { return guard_->store->connection; }
  std::uint64_t generation() const { return guard_->generation; }

 private:
  BreakableMutex<StoreSlot>::Guard guard_;
};

Result<StoreGuard> lock_notebook_store(NotebookService& service);
// The same guard, refused when the slot has changed since `generation`:
// background work never writes into another account's store.
Result<StoreGuard> lock_notebook_store_at(NotebookService& service, std::uint64_t generation);

// Runs `work(store)` under the store guard; the guard's refusal is the
// answer otherwise.
template <typename Work>
auto with_store(NotebookService& service, Work&& work) -> std::invoke_result_t<Work&, NotebookStore&> {
  auto guard = lock_notebook_store(service);
  if (!guard) return std::unexpected(std::move(guard.error()));
  return work(guard->store());
}

// As with_store, for work that only reads: its queries share one read
// transaction, so they see one state of the store and the store is locked
// for reading once rather than once per query.
template <typename Work>
auto with_store_reading(NotebookService& service, Work&& work) -> std::invoke_result_t<Work&, NotebookStore&> {
  auto guard = lock_notebook_store(service);
  if (!guard) return std::unexpected(std::move(guard.error()));
  NotebookStore& store = guard->store();
  if (store_in_transaction(store.connection)) return work(store);
  auto reading = store_begin(store.connection);
  if (!reading) return std::unexpected(storage_error_to_app_error(std::move(reading.error())));
  auto answer = work(store);
  // Ending a read transaction changes nothing; a failure to end it is the
  // answer only when the work itself succeeded.
  auto ended = store_commit(std::move(*reading));
  if (answer && !ended) return std::unexpected(storage_error_to_app_error(std::move(ended.error())));
  return answer;
}

Result<BreakableMutex<RequestMap>::Guard> lock_request_tracking(NotebookService& service);

// Raises the cancel signal of a tracked request and answers when it
// started; none when the request is not tracked. The entry stays in the
// table: the request's own task removes it when it ends.
Result<std::optional<std::chrono::steady_clock::time_point>> cancel_tracked_request(NotebookService& service,
                                                                                  const std::string& request_id);

// Closes the slot's store (its tracked requests are sent their cancel
// signal) and leaves the slot empty, without a folder and with a new
// generation; answers the slot still locked, so that the caller may change
// the account before any command opens a store again.
// "storage_unavailable" when the slot's lock is broken.
Result<BreakableMutex<StoreSlot>::Guard> empty_store_slot(NotebookService& service);

// Closes the slot's store, sends its tracked requests their cancel signal
// and forgets its folder, with a new generation; the caller holds the slot.
void close_slot_store(NotebookService& service, StoreSlot& slot);

// Two folders name the same place when their components agree (two absent
// folders too).
bool same_folder(const std::optional<std::filesystem::path>& a, const std::optional<std::filesystem::path>& b);

// Keeps the store slot on the open account's folder: closes the old store,
// cancels the tracked requests and opens the new one when the folder moved.
Result<void> align_store_with_account(NotebookService& service);

// The same, for a caller that holds the slot already.
Result<void> align_slot_with_account(NotebookService& service, StoreSlot& state);

// The handler of `cancel_math_operation`: raises the cancel flag of the
// request `request_id` of the notebook when it is tracked, and answers
// {canceled, requestId}.
Result<nlohmann::json> cancel_math_operation_command(NotebookService& service, std::string_view notebook_id,
                                                     std::string request_id);

// Opens the read-only snapshot of one notebook that the archive export reads
// from. The store guard is held only while the snapshot begins; the export's
// own handle rides along with the snapshot and is released at once when the
// guard or the snapshot is refused.
Result<NotebookSnapshot> export_notebook_from_store(NotebookService& service, std::string_view notebook_id,
                                                    std::shared_ptr<const void> export_state);
// The same read with the export's cancel flag, as the archive writer takes it.
Result<ExportSnapshot> begin_notebook_export(NotebookService& service, std::string_view notebook_id,
                                             std::shared_ptr<const std::atomic<bool>> cancel,
                                             std::shared_ptr<const void> export_state);

// True while a received provider result still waits to be saved; a broken
// table counts as holding one, since its contents can no longer be vouched
// for. Closing is refused meanwhile.
bool service_has_unsaved_provider_results(NotebookService& service);

// The background duties, each started at most once at a time. Without
// accounts there is nothing to carry up and no product service to follow,
// so each duty ends as soon as it starts. The events follower keeps the
// account service's notebook events coming while the carried mark holds.
void start_carry_up(const ServiceHandle& service);
void start_events_follower(const ServiceHandle& service);
// Once per service, under the carried mark: finishes a set-aside a crash
// cut short (the slot's store of the account folder is closed first) and
// removes the kept store once its keeping time has passed.
void purge_kept_store_once(NotebookService& service);

// How a command waits for a running carry-up: 150 checks, 100 ms apart.
inline constexpr int kCarryWaitChecks = 150;
inline constexpr std::chrono::milliseconds kCarryWaitInterval{100};

// The carry-up gate of background writers (page readings, guide and tutor
// saves): while a carry-up runs they wait, checking every
// kCarryWaitInterval, so that none of them changes the store between its
// copy and its set-aside, and none can keep a carry-up from ending.
Task<void> pass_carry_gate(NotebookService& service);

// Marks the application as stopping, sends every tracked request its cancel
// signal and records the running requests and the active extraction job as
// interrupted by the stop. Failures are ignored: the application is closing.
void interrupt_running_work(NotebookService& service);

// A registered tracked request: removed from the table when dropped.
class RequestRegistration {
 public:
  RequestRegistration(ServiceHandle service, std::string id, std::stop_token cancel)
      : service_(std::move(service)), id_(std::move(id)), cancel_(std::move(cancel)) {}
  RequestRegistration(RequestRegistration&&) noexcept = default;
  RequestRegistration& operator=(RequestRegistration&&) = delete;
  RequestRegistration(const RequestRegistration&) = delete;
  RequestRegistration& operator=(const RequestRegistration&) = delete;
  ~RequestRegistration();

  const std::stop_token& cancel() const { return cancel_; }

 private:
  ServiceHandle service_;
  std::string id_;
  std::stop_token cancel_;
};

Result<RequestRegistration> register_request(const ServiceHandle& service, std::string id);

// Registers a provider request its command has just recorded, called under
// the store lock the recording ran under so that two commands for one
// request cannot both start its task: none when the request is no longer
// pending or is already tracked.
Result<std::optional<RequestRegistration>> register_pending_request(const ServiceHandle& service,
                                                                    StoreConnection& connection,
                                                                    const std::string& request_id,
                                                                    std::chrono::steady_clock::time_point started);

}  // namespace kelvra::app
