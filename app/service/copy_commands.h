#pragma once

// The commands that move the whole notebook store in and out as one copy
// file: its sizes, making one (and calling it off), recording that one was
// kept, and receiving, reading and restoring one. Arguments are read once,
// at the edge, into a record per command with fixed rules: a text that is
// not one is empty, an integer that is not one (or does not fit) is absent,
// and photographs are in unless they are plainly false.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/copy/copy_file.h"
#include "app/service/command_runner.h"

namespace kelvra::app {

inline constexpr std::string_view kCopyCommandPrefix = "copy_";

struct CopyMakeArgs {
  bool with_photographs = true;
  std::string day;
  std::string id;
};

struct CopyKeptArgs {
  std::optional<std::int64_t> made;
  std::optional<std::int64_t> pages;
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

CopyMakeArgs read_copy_make_args(const nlohmann::json& args);
CopyKeptArgs read_copy_kept_args(const nlohmann::json& args);
CopyIdArgs read_copy_id_args(const nlohmann::json& args);
CopyReceiveArgs read_copy_receive_args(const nlohmann::json& args);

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

// Runs the copy command of that whole name; any other name, one beginning
// with "copy_" included, is an unknown command.
Task<CommandAnswer> run_copy_command(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
