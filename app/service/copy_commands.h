#pragma once

// The commands that move the whole notebook store in and out as one copy
// file: its sizes, making one (and calling it off), recording that one was
// kept, and receiving, reading and restoring one. Arguments are read once,
// at the edge (app/commands/copy_arms.h), into a record per command with
// fixed rules: a text that is not one is empty, an integer that is not one
// (or does not fit) is absent, and photographs are in unless they are
// plainly false.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/copy/copy_file.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

struct CopyMakeArgs {
  bool with_photographs = true;
  std::string day;
  std::string id;
};

struct CopyKeptArgs {
  std::optional<std::int64_t> made;
  std::optional<std::int64_t> pages;
  // The kept copy's file, as copy_make answered it.
  std::string path;
};

// copy_cancel, copy_read and copy_restore.
struct CopyIdArgs {
  std::string id;
};

struct CopyReceiveArgs {
  std::string id;
  std::uint64_t offset = 0;
  std::string bytes;  // base64, not yet decoded
};

// The default name of a copy fetched from the account's service.
inline constexpr std::string_view kFetchedCopyName = "Kelvra-copy.kelvra";

// The file name a fetched copy is saved under, from the reply's
// content-disposition: the text after the first `filename="` up to the next
// `filename="` or the end, cut before its first quote; kept when it is at
// least 7 bytes, ends in ".kelvra" and holds no "/" or "\", and the whole
// value is tabs and visible ASCII. Anything else, an absent header too,
// gives kFetchedCopyName. Nothing is decoded.
std::string fetched_copy_name(std::optional<std::string_view> disposition);

// What a copy that cannot be used is answered with.
nlohmann::json copy_refusal_answer(const CopyReadFailure& failure);

// The copy commands but copy_cancel, which only raises the cancel flag of
// the copy being made (copies_on_disk.h).
Task<CommandAnswer> copy_sizes(ServiceHandle service);
Task<CommandAnswer> copy_make(ServiceHandle service, CopyMakeArgs args);
Task<CommandAnswer> copy_kept(ServiceHandle service, CopyKeptArgs args);
Task<CommandAnswer> copy_receive(ServiceHandle service, CopyReceiveArgs args);
Task<CommandAnswer> copy_read(ServiceHandle service, CopyIdArgs args);
Task<CommandAnswer> copy_restore(ServiceHandle service, CopyIdArgs args);

}  // namespace kelvra::app
