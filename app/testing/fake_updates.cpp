/*
 * Serves an update manifest and the zip packages behind it, and spoils downloads on demand.
 * Packages are kept by version and offered_ names one of them, an invariant that put, offer and
 * load_folder keep and the manifest relies on. Faults are set beforehand: a stall or close is used
 * up by the next package response, while tampering and a changed ETag last. Nothing here locks, so
 * calls must not overlap.
 */
#include "app/testing/fake_updates.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/testing/fake_json_reply.h"

namespace kelvra::app::testing {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kPackagePrefix = "/v1/updates/package/";
constexpr std::string_view kPackageEnding = ".zip";
// Packages go out in pieces, as a large file does.
constexpr std::size_t kPackagePieceBytes = 64 * 1024;

FakeResponse refused(unsigned status, std::string_view error) { return fake_json_reply(status, {{"error", error}}); }

FakeResponse empty(unsigned status) {
  FakeResponse response;
  response.status = status;
  return response;
}

// 100,000 bytes become pieces of 65,536 and 34,464; no bytes give no pieces.
std::vector<std::string> pieces_of(std::string_view bytes) {
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < bytes.size(); at += kPackagePieceBytes) {
    pieces.emplace_back(bytes.substr(at, kPackagePieceBytes));
  }
  return pieces;
}

// The first byte of "bytes=N-"; none for any other range.
std::optional<std::uint64_t> range_start(std::string_view range) {
  constexpr std::string_view kBytes = "bytes=";
  // Passing both tests takes at least the 7 characters of "bytes=-", so the length computed next
  // cannot fall below zero.
  if (!range.starts_with(kBytes) || !range.ends_with('-')) return std::nullopt;
  // "bytes=100-" has 10 characters, and 10 - 6 - 1 = 3 leaves "100".
  const std::string_view digits = range.substr(kBytes.size(), range.size() - kBytes.size() - 1);
  std::uint64_t value = 0;
  const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Parsing must succeed and use up every digit. This turns away "bytes=-" (no number),
  // "bytes=5-9-" (stops at the inner dash) and a number too large for 64 bits.
  if (failure != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// A file that cannot be opened gives none, an empty one an empty string. The insertion sets a
// failure flag on `out` when there is nothing to copy, but str() still works.
std::optional<std::string> read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

FakeResponse FakeUpdates::answer(const RecordedRequest& request, std::string_view path) {
  if (request.method != "GET") return refused(405, "method");
  // Package addresses lie under the manifest's prefix too, so they are sorted out first. Whatever
  // else arrives gets the manifest; target and architecture are not compared with anything.
  if (path.starts_with(kPackagePrefix)) {
    std::string_view name = path.substr(kPackagePrefix.size());
    if (!name.ends_with(kPackageEnding)) return refused(404, "package");
    name.remove_suffix(kPackageEnding.size());
    // Looks among all loaded packages, so one that is no longer offered can still be downloaded.
    const auto found = packages_.find(std::string(name));
    if (found == packages_.end()) return refused(404, "package");
    return package_answer(request, found->second);
  }
  // /v1/updates/<target>/<arch>
  if (!offered_) return empty(204);
  // at() finds the entry because offered_ is set only to loaded versions and no package is ever
  // removed.
  const FakeUpdatePackage& package = packages_.at(*offered_);
  Json manifest = {{"version", package.version},
                   {"notes", package.notes},
                   {"url", origin_ + std::string(kPackagePrefix) + package.version + std::string(kPackageEnding)},
                   {"signature", package.signature}};
  // Tampering keeps the length, so this size also fits a tampered package.
  if (package.with_size) manifest["size"] = package.bytes.size();
  return fake_json_reply(200, manifest);
}

FakeResponse FakeUpdates::package_answer(const RecordedRequest& request, const FakeUpdatePackage& package) {
  ++package_requests_;
  std::string bytes = package.bytes;
  // Flips the lowest bit of the middle byte, index 4 of 9 bytes, in a copy. The stored package
  // stays whole, so clearing the fault brings the right bytes back.
  if (tampered_ && !bytes.empty()) bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
  // Version 1.2.0 has "1.2.0-1" at first and "1.2.0-2" after one ChangeEtag; the round is shared
  // by all packages.
  const std::string etag = "\"" + package.version + "-" + std::to_string(etag_round_) + "\"";
  FakeResponse response;
  response.headers = {{"Content-Type", "application/zip"}, {"ETag", etag}, {"Accept-Ranges", "bytes"}};
  std::uint64_t first = 0;
  if (const auto range = request.header("range")) {
    // Counted before the range is judged, so a Range answered with the whole package counts too.
    ++range_requests_;
    const auto start = range_start(*range);
    const auto if_range = request.header("if-range");
    // If any part fails, `first` stays 0 and the whole package goes out, also for a start at or
    // past the end. An empty package has no valid start, which keeps the size() - 1 below from
    // wrapping.
    if (start && *start < bytes.size() && (!if_range || *if_range == etag)) {
      first = *start;
      response.status = 206;
      // A start of 100 in 1,000 bytes is written "bytes 100-999/1000".
      response.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                         std::to_string(bytes.size() - 1) + "/" +
                                                         std::to_string(bytes.size()));
    }
  }
  const std::string_view body = std::string_view(bytes).substr(first);
  // Taken and cleared in one step, so the client's next attempt succeeds. Requests refused with
  // 404 do not get here and leave the fault waiting.
  const FakeUpdateFault fault = std::exchange(next_fault_, FakeUpdateFault::None);
  if (fault != FakeUpdateFault::Stall && fault != FakeUpdateFault::Close) {
    response.chunks = pieces_of(body);
    return response;
  }
  // Half the bytes go out, however small the package; the length stays
  // announced, so the client sees the body cut short.
  const std::size_t half = body.size() / 2;
  response.headers.emplace_back("Content-Length", std::to_string(body.size()));
  response.chunks = pieces_of(body.substr(0, half));
  // Counts pieces, not bytes. The halves are split separately so that the cut falls between two
  // pieces: for a 200,000-byte body the first half is 2 pieces, and `sent` is 2.
  const std::size_t sent = response.chunks.size();
  for (auto& rest : pieces_of(body.substr(half))) response.chunks.push_back(std::move(rest));
  if (fault == FakeUpdateFault::Stall) response.stall_after = sent;
  if (fault == FakeUpdateFault::Close) response.close_after = sent;
  return response;
}

FakeResponse FakeUpdates::control(std::string_view method, std::string_view path, std::string_view target) {
  const auto query = [target](std::string_view name) { return fake_query_value(target, name); };
  const std::string_view what = path.substr(kFakeUpdatesControlPrefix.size());
  if (method == "POST" && what == "offer") {
    const std::optional<std::string> version = query("version");
    if (!version) return refused(400, "version");
    // "none" withdraws the offer, which succeeds whether or not anything was offered.
    if (!offer(*version == "none" ? std::nullopt : version)) return refused(404, "version");
    return empty(204);
  }
  if (method == "POST" && what == "fault") {
    const std::optional<std::string> kind = query("kind");
    static const std::map<std::string, FakeUpdateFault, std::less<>> kinds = {
        {"none", FakeUpdateFault::None},   {"stall", FakeUpdateFault::Stall},
        {"close", FakeUpdateFault::Close}, {"etag", FakeUpdateFault::ChangeEtag},
        {"tamper", FakeUpdateFault::Tamper}};
    // A missing kind is treated like an unknown one, and both get the 400.
    const auto found = kind ? kinds.find(*kind) : kinds.end();
    if (found == kinds.end()) return refused(400, "kind");
    set_fault(found->second);
    return empty(204);
  }
  if (method == "GET" && what == "log") {
    return fake_json_reply(200, {{"ranges", range_requests_}, {"packages", package_requests_}});
  }
  return refused(404, "path");
}

void FakeUpdates::put(FakeUpdatePackage package) {
  // Copied before the package is moved into the map, since the version is needed again for
  // offered_.
  std::string version = package.version;
  packages_[version] = std::move(package);
  offered_ = std::move(version);
}

bool FakeUpdates::offer(std::optional<std::string> version) {
  // An unknown version leaves the current offer as it was.
  if (version && !packages_.contains(*version)) return false;
  offered_ = std::move(version);
  return true;
}

// Stall and Close share one slot, so the later replaces one not yet used; tampering is separate
// and can combine with either. None clears both but does not turn the ETag round back.
void FakeUpdates::set_fault(FakeUpdateFault fault) {
  switch (fault) {
    case FakeUpdateFault::None:
      next_fault_ = FakeUpdateFault::None;
      tampered_ = false;
      break;
    case FakeUpdateFault::ChangeEtag:
      ++etag_round_;
      break;
    case FakeUpdateFault::Tamper:
      tampered_ = true;
      break;
    case FakeUpdateFault::Stall:
    case FakeUpdateFault::Close:
      next_fault_ = fault;
      break;
  }
}

bool FakeUpdates::load_folder(const std::filesystem::path& folder) {
  // With an error code given, a folder that cannot be opened yields no entries instead of
  // throwing, and the result is false.
  std::error_code error;
  std::optional<std::string> newest;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // Also passes over "1.2.0.zip.minisig" and "1.2.0.notes", which are read along with their
    // package.
    if (!name.ends_with(kPackageEnding)) continue;
    FakeUpdatePackage package;
    package.version = name.substr(0, name.size() - kPackageEnding.size());
    auto bytes = read_whole(entry.path());
    auto signature = read_whole(folder / (name + ".minisig"));
    if (!bytes || !signature) continue;
    package.bytes = std::move(*bytes);
    package.signature = std::move(*signature);
    package.notes = read_whole(folder / (package.version + ".notes")).value_or("");
    // Versions compare as numbers part by part; the fake's folders hold
    // plain x.y.z names.
    const auto parts = [](const std::string& v) {
      std::vector<unsigned long> out;
      std::size_t at = 0;
      while (at <= v.size()) {
        // Without another dot, find returns npos and min makes it the text's end; `at` then moves
        // past the end and the loop stops.
        const std::size_t dot = std::min(v.find('.', at), v.size());
        out.push_back(std::strtoul(v.substr(at, dot - at).c_str(), nullptr, 10));
        at = dot + 1;
      }
      return out;
    };
    // Vectors compare element by element, so 1.10.0 as {1, 10, 0} beats 1.9.3 as {1, 9, 3}, which
    // plain text order would reverse. This must come before the package is moved away.
    if (!newest || parts(package.version) > parts(*newest)) newest = package.version;
    packages_[package.version] = std::move(package);
  }
  // An earlier offer survives a folder without a usable package. Otherwise this folder's newest is
  // offered, even if a newer one was loaded before.
  if (!newest) return false;
  offered_ = newest;
  return true;
}

}  // namespace kelvra::app::testing
