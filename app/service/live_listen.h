#pragma once

// Listening in a live session: the recorded voice goes to the product's
// service over a WebSocket that the program holds, and the words the service
// hears come back as they come. The front end never touches the socket; it
// opens a stream, sends each recorded piece (or the end of the speech, or
// nothing) and takes what was heard since its last call, and closes the
// stream.
//
// Each stream has a channel of at most kListenChannelChunks pieces between
// the commands and the socket, and three tasks: a writer that sends the
// channel's pieces in order, a reader that keeps every JSON message of the
// service in the stream's heard list, and a keeper that closes a stream left
// without a send and drops a closed stream's socket that does not finish.
// A slow socket makes a send wait for room, never memory grow; a stalled
// one makes it give up.
//
// Arguments are read once, at the edge (app/commands/live_arms.h), into a
// record per command; refusals are answers ({"ok": false, "refused": …}).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// Pieces waiting between the commands and the socket, and the largest.
inline constexpr std::size_t kListenChannelChunks = 64;
inline constexpr std::size_t kMaxListenChunkBytes = 65'536;
// Streams one account may hold at once.
inline constexpr std::size_t kMaxListenStreams = 4;
// What a heard list may hold before it is taken, the closing mark included:
// a stream whose heard items are not taken ends as closed.
inline constexpr std::size_t kMaxHeardItems = 1'024;
// The text message that ends what the student said.
inline constexpr std::string_view kListenDoneMessage = R"({"type":"done"})";

enum class ListenSendKind { Take, Done, Audio };

struct ListenSendArgs {
  std::string stream;  // the empty text unless a text
  ListenSendKind kind = ListenSendKind::Audio;
  std::string audio;  // base64, for Audio; the empty text unless a text
};

struct ListenStreamArgs {
  std::string stream;
};

// A stream id: a random version-4 UUID as 32 lower-case hexadecimal digits.
std::string new_listen_stream_id();

// A stream is opened on the session `session`, the valid session id of the
// arguments (absent otherwise, and refused).
Task<CommandAnswer> account_live_listen_open(ServiceHandle service, std::optional<std::string> session);
Task<CommandAnswer> account_live_listen_send(ServiceHandle service, ListenSendArgs read);
Task<CommandAnswer> account_live_listen_close(ServiceHandle service, ListenStreamArgs read);

}  // namespace kelvra::app
