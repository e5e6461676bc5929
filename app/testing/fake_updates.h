#pragma once

// The product service fake's update side: the manifest of this platform
// and the package it names, served with the faults a download must live
// through. The owner answers the version header first and holds its lock
// while this answers.
//
// The rules it keeps:
// - GET /v1/updates/<target>/<arch>: 200 with the offered version's
//   manifest {version, notes, size, url, signature}, or 204 when nothing
//   is offered.
// - GET /v1/updates/package/<version>.zip: the package with an ETag;
//   "Range: bytes=N-" answers 206 with its Content-Range, unless an
//   If-Range names another ETag (then 200 and the whole package). Another
//   version: 404 "package".
// - Faults, set by a control and used by the next package response only:
//   "stall" (half the bytes, then nothing), "close" (half the bytes, then
//   the connection closes), "etag" (the ETag changes from now on); and, until
//   cleared, "tamper" (one byte of the package changed, same signature).
// - Controls: POST /fake/updates/offer?version=V (or version=none) offers
//   one of the loaded packages; POST /fake/updates/fault?kind=K (stall,
//   close, etag, tamper or none); GET /fake/updates/log answers
//   {"ranges": n, "packages": m}, the package requests with a Range and all
//   of them.
// - A folder of packages (`load_folder`): every "<version>.zip" with its
//   "<version>.zip.minisig" and an optional "<version>.notes"; the newest
//   version is offered.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/testing/fake_http_server.h"

namespace kelvra::app::testing {

inline constexpr std::string_view kFakeUpdatesPathPrefix = "/v1/updates/";
inline constexpr std::string_view kFakeUpdatesControlPrefix = "/fake/updates/";

struct FakeUpdatePackage {
  std::string version;
  std::string notes;
  std::string bytes;
  // A minisign signature file's text.
  std::string signature;
  // Whether the manifest writes `size`.
  bool with_size = true;
};

enum class FakeUpdateFault { None, Stall, Close, ChangeEtag, Tamper };

class FakeUpdates {
 public:
  static bool serves(std::string_view path) { return path.starts_with(kFakeUpdatesPathPrefix); }

  // The origin the manifest's package addresses begin with.
  void set_origin(std::string origin) { origin_ = std::move(origin); }

  FakeResponse answer(const RecordedRequest& request, std::string_view path);
  // The answer of a control under /fake/updates/.
  FakeResponse control(std::string_view method, std::string_view path, std::string_view target);

  // Adds (or replaces) a package and offers it.
  void put(FakeUpdatePackage package);
  // Offers the loaded version, or nothing.
  bool offer(std::optional<std::string> version);
  void set_fault(FakeUpdateFault fault);
  // Loads a folder of packages as described above; false when it holds none.
  bool load_folder(const std::filesystem::path& folder);

  std::size_t range_requests() const { return range_requests_; }
  std::size_t package_requests() const { return package_requests_; }

 private:
  FakeResponse package_answer(const RecordedRequest& request, const FakeUpdatePackage& package);

  std::string origin_;
  std::map<std::string, FakeUpdatePackage> packages_;  // by version
  std::optional<std::string> offered_;
  FakeUpdateFault next_fault_ = FakeUpdateFault::None;
  bool tampered_ = false;
  int etag_round_ = 1;
  std::size_t range_requests_ = 0;
  std::size_t package_requests_ = 0;
};

}  // namespace kelvra::app::testing
