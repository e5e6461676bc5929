#pragma once

// The program without a display: a small HTTP server on 127.0.0.1 that
// serves the front end to a browser and takes the pages' commands and
// events over plain requests. Only a page that presents the token printed
// at start, reaches us by a loopback host name and comes from no other
// origin, is answered, on every route.
//
//   GET  <path>       a front-end file (or the entry page) from the PageServer
//   GET  /events      server-sent events: "event: <name>\ndata: <json>\n\n"
//   POST /ipc/<name>  one command; the body is the JSON payload
//
// The token travels as the cookie `kelvra-token` (set by the first page load
// that carries `?token=<token>`) or as the header `X-Kelvra-Token`.
//
// SIGINT and SIGTERM ask for the exit like any exit request; a second one
// ends the program whatever the shell answers.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/platform/web_host.h"

namespace kelvra::desktop {

// The environment variable that fixes the token instead of a random one.
inline constexpr std::string_view kServeTokenVariable = "KELVRA_SERVE_TOKEN";
inline constexpr std::string_view kTokenCookie = "kelvra-token";
inline constexpr std::string_view kTokenHeader = "X-Kelvra-Token";
// Random bytes in a generated token (written as twice as many hex digits).
inline constexpr std::size_t kServeTokenBytes = 32;

// The largest request body read. The largest single call the pages make is
// an ink patch, which the page keeps below 32 MiB together with its whole
// queue; image chunks (256 KiB, about 350 KB once in base64) and copy chunks
// (1 MiB, about 1.4 MB in base64) are far smaller. Twice the ink bound
// leaves room for the payload around the patch and still bounds what one
// request can make us hold.
inline constexpr std::size_t kMaxRequestBodyBytes = std::size_t{64} << 20;
// Events waiting for one slow listener before it is dropped: a listener
// that stops reading must not make us hold every later event for it.
inline constexpr std::size_t kMaxQueuedEventBytes = std::size_t{8} << 20;
// A comment line keeps idle event streams open through this interval.
inline constexpr int kEventKeepAliveSeconds = 15;
// How often the host looks whether a link opener it started has ended.
inline constexpr std::chrono::milliseconds kOpenerReapInterval{500};
// A request's headers must arrive within this time of the connection's
// readiness for it (its acceptance, or the answer before it), and its body
// within this time of its headers; a connection that keeps either waiting
// is closed, so that idle or half-open connections cannot pile up. The
// window's own calls take milliseconds; an idle keep-alive connection the
// browser holds is opened again when it is needed.
inline constexpr std::chrono::milliseconds kRequestHeaderDeadline{10'000};
inline constexpr std::chrono::milliseconds kRequestBodyDeadline{60'000};
// The connections held open at once. A browser keeps a handful to one
// host; when a flood fills them, one waiting for its request makes room for
// the newcomer (the longest waiting of those never used, else of those that
// answered fewest calls, so a page's kept connection goes last), so the
// window's own calls still get in, and is answered the refusal below
// should its request still come. One whose request has arrived unread
// never gives way; one whose answer waits to be taken gives way last.
// Held below what the process may open (see connection_bounds), since the
// store, the archive and the copies need descriptors too.
inline constexpr std::size_t kMaxOpenConnections = 256;
// The event streams held open at once, of the connections above: a page
// holds one, and a stream over the bound closes the oldest, so that
// streams never take the places the window's calls need.
inline constexpr std::size_t kMaxEventStreams = 32;
// Descriptors kept out of the connections' bound: the program's own
// (standard streams, the loop's, the service's threads; about 20 at
// idle), the notebook store's (its database, log, shared memory and lock,
// and the connections a read or a copy opens beside them), an archive
// being written or read, and the copies made or received at once.
inline constexpr std::size_t kProgramDescriptors = 32;
inline constexpr std::size_t kStoreDescriptors = 16;
inline constexpr std::size_t kArchiveDescriptors = 8;
inline constexpr std::size_t kCopyDescriptors = 16;
// Connections refused for want of a place, held a moment beyond the bound
// so that the refusal is read before they close (at most this many). Over
// the bound one of them is let go, in this order: one whose client has
// never sent a byte (what a flood opens), one whose request has come and
// been read (its refusal and the end of sending are on their way, so it
// closes without a reset), and last one that was answered before and waits
// silent (a page's kept connection, whose next call is about to come).
inline constexpr std::size_t kMaxRefusedConnections = 16;
// How long a refused connection is held for its client to read the refusal.
inline constexpr std::chrono::milliseconds kRefusalLinger{2'000};
// An answer the socket cannot take at once must be taken whole within this
// time of its first write, or its connection is closed and its place given
// back: a caller that never reads would otherwise hold the place, and the
// answer, for ever. The window reads its answers as they come; the largest
// it is sent takes well under a second on this machine.
inline constexpr std::chrono::milliseconds kAnswerDeadline{10'000};
// The answers waiting for callers that have not taken them, together: over
// this, the one waiting longest is closed (one larger alone is kept), so
// that callers that never read cannot make us hold answers without limit.
inline constexpr std::size_t kMaxHeldAnswerBytes = std::size_t{64} << 20;
// At most this much of what a client sent and we have not read is read and
// dropped before its connection closes, so that the close does not reset a
// connection whose request is there (the reset could overtake a refusal).
inline constexpr std::size_t kMaxDrainedBytes = std::size_t{64} << 10;
// The fewest connections held whatever the limit: the window's calls.
inline constexpr std::size_t kFewestOpenConnections = 8;
// The refusal of a call that finds no place: every connection works on a
// call or listens, or the place it was waiting in went to a newcomer.
inline constexpr std::string_view kNoPlaceCode = "server_busy";
inline constexpr std::string_view kNoPlaceMessage =
    "Kelvra has too many connections open. Try again in a moment.";

struct ConnectionBounds {
  std::size_t open = kMaxOpenConnections;
  std::size_t event_streams = kMaxEventStreams;
};

// The bounds a process that may open `descriptor_limit` descriptors keeps
// to: the connections leave the descriptors kept above free, and the
// streams a quarter of the connections at most.
ConnectionBounds connection_bounds(std::uint64_t descriptor_limit);

// After the system refuses a connection for want of descriptors or memory,
// accepting waits this long before it tries again instead of spinning.
inline constexpr std::chrono::milliseconds kAcceptBackoff{100};


struct LoopbackHostOptions {
  // 0 lets the system choose a free port.
  std::uint16_t port = 0;
  // Empty: taken from KELVRA_SERVE_TOKEN when set and not empty, else
  // kServeTokenBytes random bytes in lower-case hex.
  std::string token;
  // Answers every GET other than /events; without one, every page is 404.
  PageServer pages;
  // Judges the request's Origin, or the host's own origin when the request
  // has none. Without one, every command is allowed.
  CommandPermission permission;
  // Called once the server listens and the shell is ready, with the address
  // to open ("http://127.0.0.1:<port>/?token=<token>"). Without one, the
  // address is printed as the first line of standard output and flushed.
  std::function<void(const std::string& address)> on_listening;
  // The request deadlines; tests shorten them.
  std::chrono::milliseconds header_deadline = kRequestHeaderDeadline;
  std::chrono::milliseconds body_deadline = kRequestBodyDeadline;
  std::chrono::milliseconds answer_deadline = kAnswerDeadline;
  std::chrono::milliseconds refusal_linger = kRefusalLinger;
  // The clock the deadlines are read on: the steady clock unless a test
  // drives its own. A deadline passed on it is looked at by the next
  // connection's arrival at the latest.
  std::function<std::chrono::steady_clock::time_point()> clock;
};

WebHostHandle make_loopback_host(LoopbackHostOptions options);

}  // namespace kelvra::desktop
