#pragma once

// The product service fake's side of a carry-up: pieces of an upload are
// written in order to a file of its own folder and digested as they come;
// the finishing request checks the size and the digest, opens the file as a
// store and answers the receipt with what it holds. An accepted upload's
// store is handed on (to be the account's store at the fake).
//
// - POST /v1/notebook/upload/<id>?offset=N: N at the end of what arrived
//   appends the body; a piece already taken (N + length within it) is taken
//   again; anything else is 409 "offset". An id of another account is 404
//   "upload".
// - POST /v1/notebook/upload/<id>/end {sha256, size}: an unknown id is 404
//   {"ok": false, "error": {"code": "carry"}}; a size or a digest that
//   differs, or a file that does not open as a store, is 422 {"ok": false,
//   "error": {"code": "carry_whole"}}; else 200 {"ok": true, "value":
//   {"verified": true, "notebooks", "photographs", "entered", "kept": 0}}.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/testing/fake_http_server.h"

namespace kelvra::app::testing {

inline constexpr std::string_view kFakeUploadPath = "/v1/notebook/upload/";

struct FakeCarryPiece {
  std::string upload;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  bool operator==(const FakeCarryPiece&) const = default;
};

struct FakeCarryFinish {
  std::string upload;
  std::string sha256;
  std::uint64_t size = 0;
  bool accepted = false;
  bool operator==(const FakeCarryFinish&) const = default;
};

// Called with the account and the assembled store of an accepted upload.
using FakeStoreHandler = std::function<void(std::string_view account, const std::filesystem::path& store)>;

class FakeCarry {
 public:
  // Uploads are assembled in `folder`.
  explicit FakeCarry(std::filesystem::path folder);
  ~FakeCarry();
  FakeCarry(const FakeCarry&) = delete;
  FakeCarry& operator=(const FakeCarry&) = delete;

  // The answer of a POST under kFakeUploadPath for a signed-in account.
  FakeResponse answer(std::string_view account, std::string_view target, const std::string& body,
                      const FakeStoreHandler& on_store);

  const std::vector<FakeCarryPiece>& pieces() const { return pieces_; }
  const std::vector<FakeCarryFinish>& finishes() const { return finishes_; }

  struct Upload;

 private:
  FakeResponse piece(std::string_view account, const std::string& id, std::string_view target, const std::string& body);
  FakeResponse finish(std::string_view account, const std::string& id, const std::string& body,
                      const FakeStoreHandler& on_store);

  std::filesystem::path folder_;
  std::map<std::string, std::unique_ptr<Upload>> uploads_;
  std::vector<FakeCarryPiece> pieces_;
  std::vector<FakeCarryFinish> finishes_;
};

}  // namespace kelvra::app::testing
