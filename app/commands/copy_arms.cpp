/*
 * Reads the JSON arguments of the copy commands into records and hands these to the copy steps.
 * The template copy_arm binds one reader and one step at compile time, and the explicit
 * instantiations below are what other sources link to. Reading is lenient except for a path, whose
 * refusal ends the command before its step runs.
 */
#include "app/commands/copy_arms.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/copy/copies_on_disk.h"
#include "app/json/command_arguments.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

std::string text_arg(const json& args, std::string_view key) {
  return core::json_optional_text(args, key).value_or(std::string());
}

// A missing key and a value that is no fitting integer both come out as nullopt, so the step
// cannot tell them apart.
std::optional<std::int64_t> int64_arg(const json& args, std::string_view key) {
  const json* value = core::json_member(args, key);
  return value != nullptr ? core::json_as_signed(*value) : std::nullopt;
}

}  // namespace

CopyMakeArgs read_copy_make_args(const json& args) {
  CopyMakeArgs read;
  const json* photographs = core::json_member(args, "withPhotographs");
  // Only a JSON false turns the photographs off; a missing member, null, 0 or the text "false"
  // leaves them in.
  read.with_photographs = !(photographs != nullptr && photographs->is_boolean() && !photographs->get<bool>());
  read.day = text_arg(args, "day");
  read.id = text_arg(args, "id");
  return read;
}

Result<CopyKeptArgs> read_copy_kept_args(const json& args) {
  auto path = read_path_member(args, "path", kNotAMadeCopyMessage);
  if (!path) return std::unexpected(std::move(path.error()));
  return CopyKeptArgs{int64_arg(args, "made"), int64_arg(args, "pages"), std::move(*path)};
}

CopyIdArgs read_copy_id_args(const json& args) { return {text_arg(args, "id")}; }

CopyReceiveArgs read_copy_receive_args(const json& args) {
  CopyReceiveArgs read{.id = text_arg(args, "id"), .offset = 0, .bytes = text_arg(args, "bytes")};
  // A fractional type is not an integer here: 5 gives offset 5, while 5.0 leaves it at 0.
  if (const json* offset = core::json_member(args, "offset"); offset != nullptr && offset->is_number_integer()) {
    // A negative offset is the start.
    read.offset = core::json_as_unsigned(*offset).value_or(0);
  }
  return read;
}

template <auto Read, auto Step>
Task<CommandAnswer> copy_arm(ServiceHandle service, std::string, json args) {
  auto read = Read(args);
  // Decided by the reader's return type: a Result has error() and may refuse, a plain record has
  // none and goes straight to the step.
  if constexpr (requires { read.error(); }) {
    if (!read) co_return std::unexpected(std::move(read.error()));
    co_return co_await Step(std::move(service), std::move(*read));
  } else {
    co_return co_await Step(std::move(service), std::move(read));
  }
}
// The template's body is visible in this source alone, so a new pair of reader and step needs its
// own line here or it will not link.
template Task<CommandAnswer> copy_arm<&read_copy_make_args, &copy_make>(ServiceHandle, std::string, json);
template Task<CommandAnswer> copy_arm<&read_copy_kept_args, &copy_kept>(ServiceHandle, std::string, json);
template Task<CommandAnswer> copy_arm<&read_copy_receive_args, &copy_receive>(ServiceHandle, std::string, json);
template Task<CommandAnswer> copy_arm<&read_copy_id_args, &copy_read>(ServiceHandle, std::string, json);
template Task<CommandAnswer> copy_arm<&read_copy_id_args, &copy_restore>(ServiceHandle, std::string, json);

Task<CommandAnswer> copy_sizes_arm(ServiceHandle service, std::string, json) {
  co_return co_await copy_sizes(std::move(service));
}

Task<CommandAnswer> copy_cancel_arm(ServiceHandle, std::string, json args) {
  // The answer is the same whatever the id, including the empty one read from a missing `id`.
  copy_cancel_by_id(read_copy_id_args(args).id);
  co_return json{{"ok", true}};
}

}  // namespace kelvra::app
