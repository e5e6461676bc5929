/*
 * Fetches an update package into a part file named after its version, hashes it on the way, and
 * gives it its final name once the release's signature holds for that digest. The sidecar and the
 * part on disk propose a starting offset, and the server's answer confirms or resets it. Each
 * piece then passes through the hasher and a pending buffer to the file. The file position, the
 * hasher and the received count have to describe the same bytes, so they are reset together. A
 * stall watch runs beside the awaits and ends them through a stop token.
 */
#include "desktop/updates/update_download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <atomic>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <stop_token>
#include <utility>
#include <vector>

#include "app/account/account_files.h"
#include "app/copy/copies_on_disk.h"
#include "app/file_descriptor.h"
#include "app/providers/provider_http_client.h"
#include "app/providers/service_settings.h"
#include "core/json/codec.h"

namespace kelvra::desktop {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPartEnding = ".part";
constexpr std::string_view kSidecarEnding = ".part.json";
constexpr std::string_view kPackageEnding = ".zip";
constexpr mode_t kPartMode = 0600;
// A sidecar is a few hundred bytes.
constexpr std::size_t kMaxSidecarBytes = 8 * 1024;
constexpr long kPartialContent = 206;

// What the sidecar keeps of an interrupted download.
struct UpdatePart {
  // Compared with the release's address before a resume, so a part fetched from elsewhere is not
  // continued.
  std::string url;
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
  // How much of the part may be relied on. The file can be longer, because pieces written during a
  // transfer are not counted until the transfer breaks off in an orderly way. If the process dies
  // during a fresh download this is still 0, and the next try starts over.
  std::uint64_t bytes = 0;
};

// The record is built on the first call and shared afterwards. Unknown keys are skipped, so a
// sidecar with extra fields still reads.
const core::JsonRecord<UpdatePart>& json_record(core::JsonType<UpdatePart>) {
  static const core::JsonRecord<UpdatePart> record(
      "UpdatePart", core::JsonUnknownKeys::Skip,
      {core::json_field<&UpdatePart::url>("url"), core::json_field<&UpdatePart::etag>("etag"),
       core::json_field<&UpdatePart::last_modified>("lastModified"), core::json_field<&UpdatePart::bytes>("bytes")});
  return record;
}

// A sidecar that is missing, too large or malformed gives nothing, which the caller treats as
// having no part to resume.
std::optional<UpdatePart> read_sidecar(const fs::path& path) {
  const std::optional<std::string> text = app::read_account_file(path);
  if (!text || text->size() > kMaxSidecarBytes) return std::nullopt;
  auto part = core::read_json_text<UpdatePart>(*text);
  if (!part) return std::nullopt;
  return std::move(*part);
}

bool write_sidecar(const fs::path& path, const UpdatePart& part) {
  auto text = core::write_json_text(part);
  return text && app::write_file_atomically(path, *text).has_value();
}

// The result is ignored on purpose: a file that is already gone is what the callers want. A
// symbolic link is removed itself, not its target.
void remove_quietly(const fs::path& path) { ::unlink(path.c_str()); }

std::optional<std::uint64_t> read_decimal(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is not a digit, so the end is compared as well:
  // "12a" is refused instead of read as 12. A value too large for 64 bits is refused too.
  if (failure != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "bytes FIRST-LAST/TOTAL" (TOTAL may be "*"): the first byte and the total.
struct ContentRange {
  std::uint64_t first = 0;
  std::optional<std::uint64_t> total;
};
std::optional<ContentRange> read_content_range(std::string_view text) {
  constexpr std::string_view kBytes = "bytes ";
  if (!text.starts_with(kBytes)) return std::nullopt;
  text.remove_prefix(kBytes.size());
  const std::size_t dash = text.find('-');
  const std::size_t slash = text.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || dash > slash) return std::nullopt;
  const auto first = read_decimal(text.substr(0, dash));
  const auto last = read_decimal(text.substr(dash + 1, slash - dash - 1));
  if (!first || !last || *last < *first) return std::nullopt;
  ContentRange range;
  range.first = *first;
  const std::string_view total = text.substr(slash + 1);
  if (total != "*") {
    range.total = read_decimal(total);
    // Positions count from 0, so the last byte must lie below the total: "bytes 3-9/9" is refused.
    if (!range.total || *range.total <= *last) return std::nullopt;
  }
  return range;
}

// Drops the transfer when nothing arrived for the stall time: the cancel
// flag handed to the client is set, and every await then ends. A piece only
// notes the time it came; the timer, on a strand of its own, looks at that
// time when it fires and waits again for what is left, so a fast download
// does not pay a timer operation for every piece.
class StallWatch {
 public:
  StallWatch(const boost::asio::any_io_executor& executor, std::chrono::milliseconds timeout)
      : state_(std::make_shared<State>(boost::asio::make_strand(executor), timeout)) {
    // The start counts as activity, so the first timeout is measured from here and not from the
    // clock's epoch.
    state_->last_activity.store(now_ticks());
    boost::asio::post(state_->strand, [state = state_] { wait(state, state->timeout); });
  }
  // The timer and `done` belong to the strand, so the shutdown is posted there instead of being
  // done on the destroying thread. The lambda shares ownership of the state, which therefore
  // outlives the watch until the last handler has run.
  ~StallWatch() {
    boost::asio::post(state_->strand, [state = state_] {
      // Cancelling does not reach a handler that has already been queued with success, so the flag
      // stops that one from waiting again.
      state->done = true;
      state->timer.cancel();
    });
  }
  StallWatch(const StallWatch&) = delete;
  StallWatch& operator=(const StallWatch&) = delete;

  // Relaxed order is enough, since the time is the whole message and no other data is published
  // through it.
  void note_activity() { state_->last_activity.store(now_ticks(), std::memory_order_relaxed); }
  std::stop_token token() const { return state_->stop.get_token(); }

 private:
  using Clock = std::chrono::steady_clock;
  struct State {
    State(boost::asio::strand<boost::asio::any_io_executor> strand, std::chrono::milliseconds timeout)
        : strand(strand), timer(strand), timeout(timeout) {}
    boost::asio::strand<boost::asio::any_io_executor> strand;
    boost::asio::steady_timer timer;
    std::chrono::milliseconds timeout;
    // Written by the download for each piece and read on the strand, hence atomic.
    std::atomic<Clock::rep> last_activity{0};
    std::stop_source stop;
    bool done = false;  // touched on the strand only
  };

  static Clock::rep now_ticks() { return Clock::now().time_since_epoch().count(); }

  // Runs on the strand. With a timeout of 30 s and the last piece at 20 s, the timer fires at 30
  // s, finds 10 s of quiet and waits 20 s more. If nothing else arrives, it requests the stop at
  // 50 s.
  static void wait(const std::shared_ptr<State>& state, Clock::duration delay) {
    if (state->done) return;
    state->timer.expires_after(delay);
    state->timer.async_wait([state](const boost::system::error_code& error) {
      if (error || state->done) return;
      const Clock::duration quiet =
          Clock::now().time_since_epoch() - Clock::duration(state->last_activity.load(std::memory_order_relaxed));
      if (quiet >= state->timeout) {
        state->stop.request_stop();
        return;
      }
      wait(state, state->timeout - quiet);
    });
  }

  std::shared_ptr<State> state_;
};

UpdateDownloadOutcome network_failure() { return update_download_failure(kUpdateWhyNetwork); }

// Pieces are gathered up to this much before they are written.
constexpr std::size_t kWriteBuffer = 1 << 20;

// The digest so far of the first `length` bytes of the part.
std::optional<MinisignHasher> hash_kept_bytes(int fd, std::uint64_t length) {
  MinisignHasher hasher;
  std::vector<std::uint8_t> buffer(kWriteBuffer);
  std::uint64_t at = 0;
  while (at < length) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - at));
    // pread leaves the file position alone, so later writes still go where the caller's lseek put
    // them.
    const ssize_t count = ::pread(fd, buffer.data(), want, static_cast<off_t>(at));
    if (count < 0 && errno == EINTR) continue;
    // A count of 0 means that the file ends before `length`. A digest over fewer bytes would not
    // match the offset, so this fails like a read error.
    if (count <= 0) return std::nullopt;
    hasher.update(std::span(buffer).first(static_cast<std::size_t>(count)));
    at += static_cast<std::uint64_t>(count);
  }
  return hasher;
}

bool write_text(int fd, std::string_view bytes) {
  return app::write_every_byte(fd, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) == 0;
}

// Both files go together, so that no sidecar is left describing a part that has been removed.
void discard_part(const fs::path& part, const fs::path& sidecar) {
  remove_quietly(part);
  remove_quietly(sidecar);
}

}  // namespace

app::Result<fs::path> update_cache_folder(const fs::path& cache_folder) {
  return app::copy_check_base_folder(cache_folder / kUpdateCacheFolderName);
}

fs::path update_part_path(const fs::path& folder, std::string_view version) {
  return folder / (std::string(version) + std::string(kPartEnding));
}
fs::path update_sidecar_path(const fs::path& folder, std::string_view version) {
  return folder / (std::string(version) + std::string(kSidecarEnding));
}
fs::path update_package_path(const fs::path& folder, std::string_view version) {
  return folder / (std::string(version) + std::string(kPackageEnding));
}

void remove_other_update_files(const fs::path& folder, std::optional<std::string_view> keep) {
  // If the folder can't be opened, the error lands here, the loop has no entries and nothing is
  // removed.
  std::error_code error;
  // Paths are collected first and unlinked after the walk, so the folder does not change under the
  // iterator.
  std::vector<fs::path> gone;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // An empty folder makes the path helpers return bare file names, which keeps the naming rules
    // in one place.
    if (keep && (name == update_part_path({}, *keep).string() || name == update_sidecar_path({}, *keep).string() ||
                 name == update_package_path({}, *keep).string())) {
      continue;
    }
    gone.push_back(entry.path());
  }
  for (const fs::path& path : gone) remove_quietly(path);
}

bool update_signature_holds(const MinisignPublicKey& key, const UpdateRelease& release, const MinisignDigest& digest) {
  // The trusted comment is compared as well as the signature, so a package signed with the right
  // key for another version is refused.
  const auto signature = read_minisign_signature(release.signature);
  return signature && signature->trusted_comment == update_trusted_comment(release.version) &&
         minisign_signature_holds(key, *signature, digest);
}

bool update_package_verified(const fs::path& file, const MinisignPublicKey& key, const UpdateRelease& release) {
  const auto digest = minisign_file_digest(file);
  return digest && update_signature_holds(key, release, *digest);
}

// The request is taken by value: the coroutine frame owns it, and the reference to its version
// stays valid across every await.
app::Task<UpdateDownloadOutcome> fetch_update_package(UpdateDownloadRequest request) {
  const std::string& version = request.release.version;
  const fs::path part_path = update_part_path(request.folder, version);
  const fs::path sidecar_path = update_sidecar_path(request.folder, version);
  const fs::path package_path = update_package_path(request.folder, version);
  // Caps both the announced size and the bytes that really arrive.
  const std::uint64_t limit = request.release.size.value_or(kMaxUnsizedUpdatePackage);
  if (!request.client) co_return network_failure();
  remove_quietly(package_path);

  // A resume the server does not honour starts again once, from the first byte.
  constexpr int kAttempts = 2;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::uint64_t offset = 0;
    std::optional<std::string> validator;
    const std::optional<UpdatePart> kept = read_sidecar(sidecar_path);
    struct stat part_stat {};
    // lstat does not follow links, so a link under the part's name is not a regular file here and
    // goes to the discarding branch.
    const bool part_there = ::lstat(part_path.c_str(), &part_stat) == 0 && S_ISREG(part_stat.st_mode);
    // A resume needs the same address, a validator and at least as many bytes on disk as were
    // counted. With 200 counted and 260 in the file it resumes at 200; with 150 in the file it
    // starts over.
    if (kept && kept->url == request.release.url && (kept->etag || kept->last_modified) && part_there &&
        kept->bytes > 0 && kept->bytes <= limit && static_cast<std::uint64_t>(part_stat.st_size) >= kept->bytes) {
      offset = kept->bytes;
      validator = kept->etag ? kept->etag : kept->last_modified;
    } else {
      discard_part(part_path, sidecar_path);
    }
    // A fresh part is created with O_EXCL, so the open fails if something still holds the name
    // after the discard. A resumed part is opened for reading too, because its kept bytes are
    // hashed.
    app::FileDescriptor fd(offset > 0 ? ::open(part_path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC)
                                      : ::open(part_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                               kPartMode));
    if (fd.get() < 0) co_return network_failure();
    // Cuts off bytes beyond the counted ones and places the next write right after them.
    if (offset > 0 && (::ftruncate(fd.get(), static_cast<off_t>(offset)) != 0 ||
                       ::lseek(fd.get(), 0, SEEK_END) != static_cast<off_t>(offset))) {
      discard_part(part_path, sidecar_path);
      co_return network_failure();
    }
    // The package is hashed as it arrives, so the check at its end needs no
    // second reading of it; a resumed part is hashed first.
    std::optional<MinisignHasher> hasher = hash_kept_bytes(fd.get(), offset);
    if (!hasher) {
      discard_part(part_path, sidecar_path);
      co_return network_failure();
    }

    app::ProviderHttpRequest http;
    http.url = request.release.url;
    http.method = app::HttpMethod::Get;
    http.headers.push_back({std::string(app::kServiceVersionHeader), std::string(app::kServiceClientVersion)});
    if (offset > 0) {
      http.headers.push_back({"Range", "bytes=" + std::to_string(offset) + "-"});
      // If the validator still matches, the server answers 206 with the rest; otherwise it sends
      // the whole package with a 200, so two versions are not joined.
      http.headers.push_back({"If-Range", *validator});
    }
    // The watch starts before the request, so connecting and waiting for the head count towards
    // the stall time. Each attempt gets a fresh one.
    StallWatch watch(co_await boost::asio::this_coro::executor, request.stall_timeout);
    auto exchange = co_await request.client->start(std::move(http), watch.token());
    if (!exchange) co_return network_failure();
    auto head = co_await exchange->head();
    if (!head) co_return network_failure();
    // Nothing is discarded here: a kept part and its sidecar stay for a later call.
    if (head->status < 200 || head->status > 299) co_return network_failure();

    std::optional<std::uint64_t> total;
    if (head->status == kPartialContent) {
      const auto range = offset > 0 ? head->header("content-range") : std::nullopt;
      const auto read = range ? read_content_range(app::trim_header_spaces(*range)) : std::nullopt;
      // A 206 that was not asked for has no range read and lands here as well. With the files
      // gone, the next attempt sends no Range header.
      if (!read || read->first != offset) {
        exchange->abandon();
        fd.close();
        discard_part(part_path, sidecar_path);
        continue;
      }
      // The total in Content-Range is the whole package. Content-Length of a 206 would count just
      // the remaining bytes, so it is not used in this branch.
      total = read->total;
    } else {
      if (offset > 0) {
        // The server sent the whole package again (its validator changed).
        if (::ftruncate(fd.get(), 0) != 0 || ::lseek(fd.get(), 0, SEEK_SET) != 0) {
          discard_part(part_path, sidecar_path);
          co_return network_failure();
        }
        // File, hasher and offset return to zero together; a digest still holding the old bytes
        // would fail the signature check.
        offset = 0;
        hasher.emplace();
      }
      // A length that doesn't parse leaves the total empty, and the signature alone then decides
      // whether the package is complete.
      if (const auto length = head->header("content-length")) total = read_decimal(app::trim_header_spaces(*length));
    }
    if (total && *total > limit) {
      exchange->abandon();
      discard_part(part_path, sidecar_path);
      co_return network_failure();
    }
    UpdatePart record;
    record.url = request.release.url;
    record.bytes = offset;
    if (const auto etag = head->header("etag")) record.etag = std::string(app::trim_header_spaces(*etag));
    if (const auto modified = head->header("last-modified")) {
      record.last_modified = std::string(app::trim_header_spaces(*modified));
    }
    const bool resumable = record.etag || record.last_modified;
    // Saved before the body, so the sidecar names this response's validator and not that of an
    // earlier one.
    if (!resumable || !write_sidecar(sidecar_path, record)) remove_quietly(sidecar_path);

    std::uint64_t received = offset;
    std::string pending;
    pending.reserve(kWriteBuffer);
    if (request.progress) request.progress(received, total);
    // The bytes kept so far last, so a later try may go on after them.
    const auto keep_part = [&]() {
      // The bytes must reach the disk before the sidecar counts them; in the other order, a crash
      // could leave a count that the file does not hold.
      if (!resumable || !write_text(fd.get(), pending) || ::fdatasync(fd.get()) != 0) {
        discard_part(part_path, sidecar_path);
        return;
      }
      // `received` covers written and pending bytes, and both are in the file by now.
      record.bytes = received;
      if (!write_sidecar(sidecar_path, record)) discard_part(part_path, sidecar_path);
    };
    bool ended = false;
    while (!ended) {
      auto chunk = co_await exchange->next_chunk();
      // A stall and a broken connection both end here, and the part is kept if it can be resumed.
      if (!chunk) {
        keep_part();
        co_return network_failure();
      }
      if (!*chunk) {
        ended = true;
        break;
      }
      const std::string& bytes = **chunk;
      // `received` stays at or below the limit, so the subtraction can't wrap. With a limit of 100
      // and 90 received, a piece of 10 passes and one of 11 is refused.
      if (bytes.size() > limit - received) {
        exchange->abandon();
        discard_part(part_path, sidecar_path);
        co_return network_failure();
      }
      hasher->update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
      pending += bytes;
      if (pending.size() >= kWriteBuffer) {
        if (!write_text(fd.get(), pending)) {
          exchange->abandon();
          discard_part(part_path, sidecar_path);
          co_return network_failure();
        }
        pending.clear();
      }
      received += bytes.size();
      watch.note_activity();
      if (request.progress) request.progress(received, total);
    }
    // A body that ends cleanly but short of the announced size is treated as an interruption.
    if (total && received != *total) {
      keep_part();
      co_return network_failure();
    }
    // No sync here: the package lives only for this process, and
    // `update_apply` checks it again from the disk before it unpacks it.
    if (!write_text(fd.get(), pending) || !fd.close()) {
      discard_part(part_path, sidecar_path);
      co_return network_failure();
    }
    // The sidecar goes before the check, so bytes that fail it are not picked up by a later
    // resume.
    remove_quietly(sidecar_path);
    if (!update_signature_holds(request.key, request.release, hasher->finish())) {
      remove_quietly(part_path);
      co_return update_download_failure(kUpdateWhySignature);
    }
    if (::rename(part_path.c_str(), package_path.c_str()) != 0) {
      remove_quietly(part_path);
      co_return network_failure();
    }
    app::sync_folder(request.folder);
    UpdateDownloadOutcome done;
    done.package = package_path;
    co_return done;
  }
  // Reached when the second attempt was also answered with a 206 that did not fit.
  co_return network_failure();
}

}  // namespace kelvra::desktop
