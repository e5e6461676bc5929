#pragma once

// Copy files named on the command line (the desktop opens the program with
// the path of a double-clicked ".kelvra" file): each is taken in as a
// received copy, queued for the front end ({id, name}) and announced to the
// pages already listening.

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>

#include "desktop/shell_commands.h"

namespace kelvra::desktop {

// The extension a copy file must have, compared case-sensitively.
inline constexpr std::string_view kCopyFileExtension = "kelvra";

// Sends `kelvra-copy-opened` with the record as payload; failures to
// deliver are the sender's to ignore.
using CopyOpenedEmitter = std::function<void(const nlohmann::json& record)>;

// True for an argument taken as a copy file: valid UTF-8, an absolute path,
// and a last component whose extension (the text after its last dot, where
// a leading dot alone does not start one) is exactly "kelvra".
bool is_copy_file_argument(std::string_view argument);

// Takes in every copy-file argument in order (`arguments` excludes the
// program's own path), queues each record in `copies`, then emits it. Other
// arguments, and files that cannot be taken in, are skipped without a word.
void take_command_line_copies(std::span<const std::string> arguments, OpenedCopies& copies,
                              const CopyOpenedEmitter& emit);

}  // namespace kelvra::desktop
