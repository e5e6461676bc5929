/*
 * Makes, receives, reads and restores copies of the notebooks, as coroutines that answer JSON. A
 * new copy comes from the account's service when the store is carried and from the local database
 * otherwise. A copy to restore arrives in chunks under one id, is opened into a work folder, and
 * is then either only described or entered into the store. File work runs as service jobs, and
 * store work runs inside with_store callbacks. A restore leaves records beside the received copy,
 * so that asking again after an interruption continues it or repeats its answer.
 */
#include "app/service/copy_commands.h"

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <span>
#include <stop_token>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/account/account_files.h"
#include "app/account/account_state.h"
#include "app/copy/copies_on_disk.h"
#include "app/file_descriptor.h"
#include "app/providers/account_requests.h"
#include "app/providers/provider_http_client.h"
#include "app/service/computation.h"
#include "app/service/copy_pickers.h"
#include "app/document/ids.h"
#include "app/store/notebook_opening.h"
#include "app/store/notebook_snapshot.h"
#include "app/store/store_error.h"
#include "app/store/store_copy.h"
#include "core/text/decimal_integer.h"

namespace kelvra::app {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The longest base64 text that can hold one received chunk: refused before
// it is decoded.
constexpr std::size_t kReceivedChunkTextLimit = (kReceivedChunkLimit + 2) / 3 * 4;
// These three messages are for a job that gave no result at all. An error the job itself returns
// is passed on with its own text.
constexpr std::string_view kMakeEndedMessage = "The copy task ended before it finished.";
constexpr std::string_view kOpenEndedMessage = "The copy opening task ended before it finished.";
constexpr std::string_view kReceiveEndedMessage = "The chunk writing task ended before it finished.";

// A copy from the service: its request and the name rule. The whole fetch,
// body included, may take half an hour.
constexpr std::string_view kCopyRequestPath = "/v1/notebook/copy?photographs=";
constexpr std::chrono::seconds kCopyFetchTimeout{1800};
constexpr std::string_view kFilenameParameter = "filename=\"";
constexpr std::string_view kCopyFileEnding = ".kelvra";
// The length of ".kelvra" itself, so a name made of nothing but the ending is the shortest one
// accepted.
constexpr std::size_t kShortestCopyName = 7;
// How many bytes come in between two looks at the room left.
constexpr std::uint64_t kFetchRoomCheckBytes = std::uint64_t{4} << 20;

// Removes a work folder of a restore when the command ends, whatever the
// outcome.
class WorkFolder {
 public:
  // Takes over the folder: from here on it is deleted with everything in it when this object goes.
  // Build it only once the folder is no longer needed by anyone else.
  explicit WorkFolder(fs::path folder) : folder_(std::move(folder)) {}
  ~WorkFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  // Two objects over one folder would let the first to go delete it while the other is still in
  // use.
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  std::string database() const { return (folder_ / kNotebookDatabaseFileName).string(); }

 private:
  fs::path folder_;
};

// Depends on the account's current state, so a command should resolve the place once and keep
// using it, as the callers here do, instead of asking again halfway through.
Result<CopyPlace> copy_place_of(const NotebookService& service) {
  auto base = copy_base_folder();
  if (!base) return std::unexpected(std::move(base.error()));
  return resolve_copy_place(service.account, *base);
}

// Writes a missing value as JSON null, so the field is present in the answer either way.
json nullable(const std::optional<std::int64_t>& value) { return value ? json(*value) : json(nullptr); }

}  // namespace

Task<CommandAnswer> copy_sizes(ServiceHandle service) {
  // The sizes come from the store and the last copy's date from the record in the account's
  // folder. They are read one after the other, not as one snapshot.
  auto sizes = with_store(*service, [](NotebookStore& store) { return store_copy_sizes(store.connection); });
  if (!sizes) co_return std::unexpected(std::move(sizes.error()));
  auto place = copy_place_of(*service);
  if (!place) co_return std::unexpected(std::move(place.error()));
  const Copies copies = copy_read_copies_record(place->folder);
  co_return json{{"pages", sizes->notebooks},
                 {"photographs", sizes->photographs},
                 {"withPhotographs", sizes->used_bytes},
                 {"withoutPhotographs", sizes->bytes_without_photographs},
                 {"lastMade", nullable(copies.last_made)},
                 {"pagesAtLast", nullable(copies.pages_at_last)}};
}

namespace {

// A missing, malformed or negative length gives no value, which means unknown and not zero: the
// body is then received without an upper bound from the header. "0" is a real length and allows no
// bytes at all.
std::optional<std::uint64_t> declared_length(const ProviderResponseHead& head) {
  const auto length = head.header("content-length");
  if (!length) return std::nullopt;
  const auto value = core::read_signed_decimal_int64(trim_header_spaces(*length));
  if (!value || *value < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*value);
}

// Writes the body into a new file at `path` (never one that is there, never
// through a link) as it comes, and answers how many bytes it wrote. The
// caller removes the file after a failure.
Task<Result<std::uint64_t>> receive_copy_body(ProviderExchange& exchange, const ProviderResponseHead& head,
                                              const fs::path& path) {
  const std::optional<std::uint64_t> declared = declared_length(head);
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  // A file that cannot be created and a disk without room give the same error, so the caller has
  // one case to clean up after.
  if (file.get() < 0 || !copy_has_room(path.parent_path(), 0)) co_return std::unexpected(copy_no_room_error());
  std::uint64_t written = 0;
  std::uint64_t room_checked_at = 0;
  while (true) {
    auto chunk = co_await exchange.next_chunk();
    // Two levels: a failed result means the transfer broke off, while a result holding no chunk is
    // the regular end of the body.
    if (!chunk) co_return std::unexpected(new_app_error("offline", "The copy stopped coming."));
    if (!chunk->has_value()) break;
    const std::string& data = **chunk;
    // Subtracting keeps the test free of overflow and cannot wrap, because every chunk accepted so
    // far kept `written` within `declared`. With 100 declared and 90 written, a chunk of 10 passes
    // and one of 11 is refused before any of it reaches the file.
    if (declared && data.size() > *declared - written) co_return std::unexpected(copy_no_room_error());
    if (write_every_byte(file.get(), std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size())) != 0) {
      co_return std::unexpected(copy_no_room_error());
    }
    written += data.size();
    // Counts from the last look, not from fixed marks. With chunks of 3 MiB and a step of 4 MiB,
    // the room is checked at 6 MiB, not at 9, and again at 12.
    if (written - room_checked_at >= kFetchRoomCheckBytes) {
      room_checked_at = written;
      if (!copy_has_room(path.parent_path(), 0)) co_return std::unexpected(copy_no_room_error());
    }
  }
  // Closing is checked too, since a file system may report a delayed write error only then.
  // Without this a damaged file could be counted as written.
  if (!file.close()) co_return std::unexpected(copy_no_room_error());
  co_return written;
}

// The copy of a carried store, made by the account's service, which holds
// the notebooks now; the device's own store is not read.
Task<CommandAnswer> fetch_service_copy(ServiceHandle service, bool with_photographs) {
  // Without a session nothing is made, not even the folder the copy would
  // have gone into.
  std::optional<std::string> session = account_snapshot_state(service->account).session_token;
  // Both are needed, a service address and a session token, and lacking either gives the
  // signed-out error.
  if (!account_service_origin(service->account) || !session) {
    co_return std::unexpected(signed_out_error());
  }
  auto folder = copy_new_copy_folder();
  if (!folder) co_return std::unexpected(std::move(folder.error()));
  ServiceRequest request{.method = HttpMethod::Get,
                         .path = std::string(kCopyRequestPath) + (with_photographs ? "yes" : "no"),
                         .body = std::nullopt,
                         .timeout = kCopyFetchTimeout,
                         .with_session = true,
                         .bytes = std::nullopt,
                         .reply_limit = kServiceReplyLimit};
  // A copy that did not come, did not come whole, or is none leaves nothing
  // behind: neither a file to be taken for one nor its empty folder.
  const auto remove_partial = [&] {
    // Nothing calls this by itself: every failing exit after this point has to call it before
    // returning, and so must any new one.
    std::error_code ignored;
    fs::remove_all(*folder, ignored);
  };
  // The shared pointer is copied so that the client stays alive while the request is waiting. The
  // default stop token below can never be raised, so only the timeout or a failure ends the fetch
  // early.
  std::shared_ptr<const AccountClient> client = service->account_client;
  auto fetched =
      co_await fetch_response_body(std::move(client), std::move(request), std::move(session), std::stop_token());
  // Whatever went wrong in the transport is answered as being offline; the underlying error is not
  // passed on.
  if (!fetched) {
    remove_partial();
    co_return std::unexpected(new_app_error("offline", "The copy needs the network."));
  }
  // Checked before the body is received, so that an error page is not written to disk as if it
  // were a copy.
  if (!is_success_status(static_cast<std::uint16_t>(fetched->head.status))) {
    remove_partial();
    co_return std::unexpected(new_app_error(kCopyErrorCode, "The service did not make the copy."));
  }
  // A name taken from the header holds no slash or backslash, so joining it to the folder below
  // names a file directly inside that folder.
  const std::string name = fetched_copy_name(fetched->head.header("content-disposition"));
  const fs::path path = *folder / name;
  auto written = co_await receive_copy_body(fetched->exchange, fetched->head, path);
  if (!written) {
    remove_partial();
    co_return std::unexpected(std::move(written.error()));
  }
  // Reading the manifest is the test that the received file is a copy. The date and the counts in
  // the answer come from it, while `bytes` is what was really written.
  auto first = copy_read_manifest(path);
  if (!first) {
    remove_partial();
    co_return std::unexpected(std::move(first.error()));
  }
  co_return json{{"ok", true},
                 {"path", path.string()},
                 {"name", name},
                 {"bytes", *written},
                 {"made", first->made},
                 {"pages", first->pages},
                 {"photographs", first->photographs},
                 {"withPhotographs", first->with_photographs}};
}

}  // namespace

// A store with the carried mark takes the other path entirely and none of the local steps below
// run. Otherwise the local values, the place and the database path are gathered here, and one job
// does the copying.
Task<CommandAnswer> copy_make(ServiceHandle service, CopyMakeArgs args) {
  if (has_carried_mark(service->account)) co_return co_await fetch_service_copy(service, args.with_photographs);
  auto place = copy_place_of(*service);
  if (!place) co_return std::unexpected(std::move(place.error()));
  // Only the path is fetched inside the store callback. The long copying job starts after the
  // callback has returned, so it does not occupy the store for its whole run.
  auto database = with_store(*service, [](NotebookStore& store) -> Result<std::string> {
    return store_database_path(store);
  });
  if (!database) co_return std::unexpected(std::move(database.error()));
  const json local = load_local_values(place->folder);
  auto folder = copy_new_copy_folder();
  if (!folder) co_return std::unexpected(std::move(folder.error()));
  // What a copy leaves behind goes aside into the base folder, whose prune
  // takes anything left over.
  auto base = copy_base_folder();
  if (!base) co_return std::unexpected(std::move(base.error()));

  // `removal_lane` is a plain pointer into the service, so the service has to outlive the job's
  // use of it. `place` is copied from, not moved, because its folder is still needed for the job
  // below.
  CopyMakeInputs inputs{.database_path = std::move(*database),
                        .copy_folder = *folder,
                        .account = Made{place->account, place->shown},
                        .made = unix_time_now(),
                        .day = std::move(args.day),
                        .with_photographs = args.with_photographs,
                        .learning = pick_copy_learning(local),
                        .settings = pick_copy_settings(local),
                        .readings = json::object(),
                        .removal_folder = *base,
                        .removal_lane = &service->blocking};
  // Marked mutable because the inputs are moved out when it runs, so the job can be run only once.
  auto job = [id = std::move(args.id), inputs = std::move(inputs), account_folder = place->folder]() mutable {
    return copy_make_task(id, std::move(inputs), account_folder);
  };
  auto outcome = co_await run_service_job(*service, std::move(job));
  // The outer result says whether the job finished, the inner one how it went. When it did not
  // finish, the new folder is removed here, as the job may have stopped at any point.
  if (!outcome) {
    std::error_code ignored;
    fs::remove_all(*folder, ignored);
    co_return std::unexpected(new_app_error(kCopyErrorCode, kMakeEndedMessage));
  }
  if (!*outcome) co_return std::unexpected(std::move(outcome->error()));
  const MadeCopy& made = **outcome;
  co_return json{{"ok", true},
                 {"path", made.path.string()},
                 {"name", made.name},
                 {"bytes", made.bytes},
                 {"made", made.made},
                 {"pages", made.pages},
                 {"photographs", made.photographs},
                 {"withPhotographs", made.with_photographs}};
}

Task<CommandAnswer> copy_kept(ServiceHandle service, CopyKeptArgs args) {
  auto place = copy_place_of(*service);
  if (!place) co_return std::unexpected(std::move(place.error()));
  // The record is written before the file is removed. If writing fails, the command ends with the
  // error and the copy is still there.
  auto written = copy_write_copies_record(place->folder, Copies{args.made, args.pages});
  if (!written) co_return std::unexpected(std::move(written.error()));
  // The window has handed the copy on: the cache need not hold it. Other
  // copies stay, for a window that is still handing its own.
  copy_remove_kept_copy(args.path);
  co_return json{{"ok", true}};
}

Task<CommandAnswer> copy_receive(ServiceHandle service, CopyReceiveArgs args) {
  // An empty id starts a new copy under a fresh one. The answer carries the id back, and the
  // sender must give it with each later chunk for them to reach the same file.
  std::string id = args.id.empty() ? new_uuid_text() : std::move(args.id);
  auto base = copy_base_folder();
  if (!base) co_return std::unexpected(std::move(base.error()));
  // Only the check of the id matters here; the path is dropped, and the job gets the base and the
  // id. A bad id is thus refused before the chunk is decoded.
  if (auto path = copy_received_path(*base, id); !path) co_return std::unexpected(std::move(path.error()));
  // The limit rounds up to whole base64 groups: a chunk limit of 4 bytes would allow (4 + 2) / 3 *
  // 4 = 8 characters. Longer text is refused without spending memory on decoding it.
  if (args.bytes.size() > kReceivedChunkTextLimit) {
    co_return std::unexpected(new_app_error("invalid_request", kBadChunkMessage));
  }
  auto bytes = base64_bytes(args.bytes);
  if (!bytes) co_return std::unexpected(new_app_error("invalid_request", kBadChunkMessage));
  // The job holds its own values. `id` is copied because the answer still needs it, while the
  // decoded bytes are moved in to save a second buffer.
  auto job = [base = *base, id, bytes = std::move(*bytes), offset = args.offset]() {
    return copy_write_received_chunk(base, id, bytes, offset);
  };
  auto written = co_await run_service_job(*service, std::move(job));
  if (!written) co_return std::unexpected(new_app_error(kCopyErrorCode, kReceiveEndedMessage));
  if (!*written) co_return std::unexpected(std::move(written->error()));
  const ReceivedChunk& chunk = **written;
  // An offset that does not fit is not an error but an answer with `ok` false. It carries the
  // length on record, from which the sender can work out where to go on.
  if (chunk.kind == ReceivedChunkKind::LengthMismatch) {
    co_return json{{"ok", false}, {"received", chunk.length}, {"refused", "offset"}};
  }
  co_return json{{"id", std::move(id)}, {"ok", true}, {"received", chunk.length}};
}

namespace {

// Where a received copy lies and the place it is read or restored for.
struct LocatedReceivedCopy {
  fs::path base;
  fs::path received;
  CopyPlace place;
};

// Shared by reading and restoring, so both refuse a bad id or an unresolved place in the same
// order, before any job starts.
Result<LocatedReceivedCopy> locate_received_copy(const NotebookService& service, const CopyIdArgs& args) {
  auto base = copy_base_folder();
  if (!base) return std::unexpected(std::move(base.error()));
  auto received = copy_received_path(*base, args.id);
  if (!received) return std::unexpected(std::move(received.error()));
  auto place = resolve_copy_place(service.account, *base);
  if (!place) return std::unexpected(std::move(place.error()));
  return LocatedReceivedCopy{std::move(*base), std::move(*received), std::move(*place)};
}

// A received copy checked and extracted for reading or restoring: its
// path, the place it is restored for and what it holds; or the answer that
// ends the command (an error or a refusal).
struct OpenedReceivedCopy {
  fs::path received;
  CopyPlace place;
  OpenedCopy copy;
};
using OpenedOrAnswer = std::variant<OpenedReceivedCopy, CommandAnswer>;

// The service is taken by reference, so the caller has to keep its handle alive until this task
// ends, as both callers do by awaiting it at once.
Task<OpenedOrAnswer> open_received_copy(NotebookService& service, LocatedReceivedCopy located) {
  // Copies its three values because `located` is used again afterwards: its paths are moved into
  // the result once the job is done.
  auto job = [path = located.received, account = located.place.account, base = located.base]() {
    return copy_open_for_restore(path, account, base);
  };
  auto opened = co_await run_service_job(service, std::move(job));
  if (!opened) co_return CommandAnswer(std::unexpect, new_app_error(kCopyErrorCode, kOpenEndedMessage));
  if (!*opened) {
    // A copy that cannot be used here is a regular answer with `ok` false, not a command error.
    // Both end the command, which is why both travel in the variant as a CommandAnswer.
    if (const auto* refused = std::get_if<CopyReadFailure>(&opened->error())) {
      co_return CommandAnswer(copy_refusal_answer(*refused));
    }
    co_return CommandAnswer(std::unexpect, std::get<AppError>(std::move(opened->error())));
  }
  co_return OpenedReceivedCopy{std::move(located.received), std::move(located.place), std::move(**opened)};
}

}  // namespace

Task<CommandAnswer> copy_read(ServiceHandle service, CopyIdArgs args) {
  auto located = locate_received_copy(*service, args);
  if (!located) co_return std::unexpected(std::move(located.error()));
  OpenedOrAnswer opened = co_await open_received_copy(*service, std::move(*located));
  if (auto* answer = std::get_if<CommandAnswer>(&opened)) co_return std::move(*answer);
  const OpenedReceivedCopy& received = std::get<OpenedReceivedCopy>(opened);
  // From here on every way out, a failed plan included, removes the extracted files. It must stay
  // above the first use of the database so that no early return slips past it.
  const WorkFolder work(received.copy.work_folder);
  // Only plans: the notebooks are sorted into those that would enter and those that would be
  // skipped, and the answer gives the two counts as `missing` and `kept`. Nothing is entered into
  // the store.
  auto plan = with_store(*service, [&](NotebookStore& store) {
    return store_plan_copy_notebooks(store.connection, work.database());
  });
  if (!plan) co_return std::unexpected(std::move(plan.error()));
  const First& first = received.copy.first;
  co_return json{{"ok", true},
                 {"app", first.app},
                 {"shown", first.account.shown},
                 {"made", first.made},
                 {"pages", first.pages},
                 {"photographs", first.photographs},
                 {"withPhotographs", first.with_photographs},
                 {"missing", plan->entering.size()},
                 {"kept", plan->skipped.size()}};
}

namespace {

// What entering a copy brought into the store: the notebooks it entered,
// in this run or in an earlier one cut short after its commit.
struct EnteredCopy {
  std::vector<std::string> ids;
  // Counts the notebooks in the copy, whether they entered or were skipped.
  std::size_t copy_notebooks = 0;
  // Counts the notebooks in the store after entering, including those that did not come from this
  // copy.
  std::int64_t total = 0;
};

// Enters the copy's missing notebooks so that a run cut short can be repeated. The ids are put on
// file just before the commit and merged with those of earlier runs, so a second run still knows
// what the first one entered.
Result<EnteredCopy> enter_received_copy(StoreConnection& connection, const fs::path& received,
                                        const std::string& database) {
  auto plan = store_plan_copy_notebooks(connection, database);
  if (!plan) return std::unexpected(std::move(plan.error()));
  std::set<std::string> recorded;
  for (std::string& id : copy_read_entered_ids(received)) recorded.insert(std::move(id));
  // Called before the commit. Were the ids written after it, a run ending in between would leave
  // notebooks in the store with no sign that this copy brought them. The list is the union with
  // earlier runs: with A and B on file and C entering, the file then holds A, B and C.
  const CopyBeforeCommit record = [&](const std::vector<std::string>& entering) {
    std::set<std::string> ids = recorded;
    ids.insert(entering.begin(), entering.end());
    return copy_write_entered_ids(received, std::vector<std::string>(ids.begin(), ids.end()));
  };
  auto entering = store_enter_copy(connection, database, record);
  if (!entering) return std::unexpected(std::move(entering.error()));
  recorded.insert(entering->begin(), entering->end());

  // The plan dates from before the entering, but its two lists together still cover the whole
  // copy. Say 2 of 5 notebooks were there already and a first run entered 3 without answering: the
  // second run plans 0 and 5, finds 3 ids on file, and `kept` comes out as 5 − 3 = 2.
  EnteredCopy entered{.ids = {}, .copy_notebooks = plan->entering.size() + plan->skipped.size(), .total = 0};
  // An id on file proves only that a commit was about to happen; it may have failed, or the
  // notebook may have been removed since. So each id is looked up, and only those the store holds
  // now count as entered.
  for (const std::string& id : recorded) {
    auto held = store_holds_notebook(connection, id);
    if (!held) return std::unexpected(std::move(held.error()));
    if (*held) entered.ids.push_back(id);
  }
  // Taken after the entering, so that the total includes the new notebooks and can be compared
  // with their number.
  auto sizes = store_copy_sizes(connection);
  if (!sizes) return std::unexpected(std::move(sizes.error()));
  entered.total = sizes->notebooks;
  return entered;
}

}  // namespace

// The order makes a repeat possible: first the notebooks, then their readings, then the date of
// the last copy, then the record of the finished restore, and the received copy is removed last.
// An error on the way returns before that removal, so the same id can be asked for again.
Task<CommandAnswer> copy_restore(ServiceHandle service, CopyIdArgs args) {
  auto located = locate_received_copy(*service, args);
  if (!located) co_return std::unexpected(std::move(located.error()));
  // A restore already over (its answer lost on the way) is not done again:
  // it answers what it did, and its received copy goes if it is still there.
  if (auto restored = copy_read_restored(located->received, located->place.account)) {
    copy_remove_received(located->received);
    co_return std::move(**restored);
  }
  OpenedOrAnswer opened = co_await open_received_copy(*service, std::move(*located));
  if (auto* answer = std::get_if<CommandAnswer>(&opened)) co_return std::move(*answer);
  const OpenedReceivedCopy& received = std::get<OpenedReceivedCopy>(opened);
  const WorkFolder work(received.copy.work_folder);
  auto entered = with_store(*service, [&](NotebookStore& store) {
    return enter_received_copy(store.connection, received.received, work.database());
  });
  if (!entered) co_return std::unexpected(std::move(entered.error()));

  // Includes notebooks entered by an earlier run, so readings that run did not get to add are
  // picked up now.
  const std::set<std::string> entered_ids(entered->ids.begin(), entered->ids.end());
  const fs::path& folder = received.place.folder;
  if (received.copy.readings->is_object()) {
    const std::vector<Reading> readings =
        pick_copied_readings(load_readings_file(folder), entered_ids, *received.copy.readings);
    if (!readings.empty()) {
      if (auto added = add_readings(folder, readings); !added) co_return std::unexpected(std::move(added.error()));
    }
  }
  const First& first = received.copy.first;
  const auto entered_count = static_cast<std::int64_t>(entered->ids.size());
  // True only if every notebook in the store came from this copy; then the copy's own date can
  // stand as the last one made. With 3 entered and a total of 3 it is recorded, with a total of 5
  // it is not. The first test keeps an empty copy in an empty store out, where 0 <= 0 would hold.
  if (entered_count > 0 && entered->total <= entered_count) {
    const Copies copies = copy_read_copies_record(folder);
    // The date only moves forward: a record as new as this copy or newer is left alone.
    if (!copies.last_made || *copies.last_made < first.made) {
      auto written = copy_write_copies_record(folder, Copies{first.made, first.pages});
      if (!written) co_return std::unexpected(std::move(written.error()));
    }
  }
  json answer = {{"ok", true},
                 {"entered", entered->ids.size()},
                 {"enteredIds", entered->ids},
                 {"kept", entered->copy_notebooks - entered->ids.size()},
                 {"total", entered->total},
                 {"learnt", *received.copy.learning}};
  // Without the record the received copy stays, so that asking again
  // finishes the restore once more from its entered ids.
  if (copy_write_restored(received.received, received.place.account, answer)) {
    copy_remove_received(received.received);
  }
  co_return answer;
}

// Takes the file name from a Content-Disposition header and falls back to the fixed name on the
// slightest doubt. For example, attachment; filename="Notes.kelvra" gives Notes.kelvra, while a
// name ending in .zip gives the fallback.
std::string fetched_copy_name(std::optional<std::string_view> disposition) {
  std::string fallback(kFetchedCopyName);
  if (!disposition) return fallback;
  for (const char c : *disposition) {
    // Compared as an unsigned byte, so that values from 128 up do not turn negative. One byte
    // outside tab and printable ASCII, anywhere in the header, is enough for the fallback.
    const auto byte = static_cast<unsigned char>(c);
    if (c != '\t' && (byte < 32 || byte > 126)) return fallback;
  }
  const std::size_t at = disposition->find(kFilenameParameter);
  if (at == std::string_view::npos) return fallback;
  std::string_view candidate = disposition->substr(at + kFilenameParameter.size());
  // When the searched text is not found, substr gets npos and keeps the rest, so a name without
  // its closing quote is still considered and has to pass the tests below.
  candidate = candidate.substr(0, candidate.find(kFilenameParameter));
  candidate = candidate.substr(0, candidate.find('"'));
  if (candidate.size() < kShortestCopyName || !candidate.ends_with(kCopyFileEnding) ||
      candidate.find_first_of("/\\") != std::string_view::npos) {
    return fallback;
  }
  return std::string(candidate);
}

json copy_refusal_answer(const CopyReadFailure& failure) {
  switch (failure.kind) {
    case CopyReadFailureKind::Newer:
      return {{"ok", false}, {"refused", "newer"}};
    case CopyReadFailureKind::OtherAccount:
      return {{"ok", false}, {"refused", "account"}, {"shown", failure.shown}};
    // Leaves the switch for the last return, which is also the answer for a value outside the
    // listed kinds.
    case CopyReadFailureKind::Broken:
      break;
  }
  return {{"ok", false}, {"refused", "broken"}};
}

}  // namespace kelvra::app
