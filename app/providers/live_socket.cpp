/*
 * Turns a service origin into a WebSocket address, takes such an address apart, and runs one
 * client connection over plain TCP or TLS. Connecting parses the address, makes a strand, and
 * resolves, connects and shakes hands on it under a single deadline. Sending, reading and closing
 * each start a coroutine on that same strand and pick the plain or TLS stream from a variant. They
 * share one state object, and each holds its own reference to it until it ends.
 */
#include "app/providers/live_socket.h"

// Boost 1.74's awaitable needs <utility> first on GCC 12.
#include <utility>

#include <openssl/ssl.h>

#include <variant>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace kelvra::app {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using SocketStrand = asio::strand<asio::any_io_executor>;
using PlainSocket = websocket::stream<beast::tcp_stream>;
using TlsSocket = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

constexpr std::string_view kSecureSocketScheme = "wss://", kPlainSocketScheme = "ws://";
constexpr std::string_view kSecureOrigin = "https://", kPlainOrigin = "http://";
constexpr std::string_view kSecureDefaultPort = "443", kPlainDefaultPort = "80";

// The characters a URL may carry without escaping. Bytes of a multi-byte UTF-8 character fall
// outside these ranges whether char is signed or not, so they are refused.
bool is_ticket_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '~' || c == '-';
}

// The platform's trusted certificates, loaded once.
asio::ssl::context& socket_tls_context() {
  static asio::ssl::context context = [] {
    asio::ssl::context made(asio::ssl::context::tls_client);
    boost::system::error_code ignored;
    // A failure to load the certificates is dropped here because it shows up later: with no
    // trusted roots, verify_peer makes the handshake fail, so connecting gives no socket.
    made.set_default_verify_paths(ignored);
    made.set_verify_mode(asio::ssl::verify_peer);
    return made;
  }();
  return context;
}

// Closes the TCP layer beneath WebSocket and TLS without a closing handshake. Operations waiting
// on the socket then end with an error, which is how the timers below cut them short.
template <typename Socket>
void drop_connection(Socket& socket) {
  beast::get_lowest_layer(socket).close();
}

}  // namespace

// What the operations share. The variant starts as a null plain pointer and gets its stream in
// connect(). `incoming` is a single buffer, so two reads must not overlap.
struct LiveSocket::Impl {
  explicit Impl(SocketStrand strand) : strand(std::move(strand)) {}
  SocketStrand strand;
  std::variant<std::unique_ptr<PlainSocket>, std::unique_ptr<TlsSocket>> socket;
  beast::flat_buffer incoming;
};

namespace {

// `bytes` is taken by value so that it lives in the coroutine frame: async_write only refers to
// the memory, which must last until the write completes.
template <typename Socket>
Task<bool> socket_send(Socket& socket, std::string bytes, bool text) {
  boost::system::error_code error;
  socket.text(text);
  co_await socket.async_write(asio::buffer(bytes), asio::redirect_error(asio::use_awaitable, error));
  co_return !error;
}

template <typename Socket>
Task<std::optional<SocketMessage>> socket_read(Socket& socket, beast::flat_buffer& incoming) {
  boost::system::error_code error;
  // async_read appends to the buffer, so without this the previous message would come back in
  // front of the new one.
  incoming.clear();
  co_await socket.async_read(incoming, asio::redirect_error(asio::use_awaitable, error));
  // A normal close by the peer also arrives as an error here, so the caller can't tell it from a
  // failure.
  if (error) co_return std::nullopt;
  co_return SocketMessage{socket.got_text(), beast::buffers_to_string(incoming.data())};
}

template <typename Socket>
Task<void> socket_close(Socket& socket) {
  auto executor = co_await asio::this_coro::executor;
  asio::steady_timer limit(executor, kListenCloseLimit);
  // If the peer doesn't answer the close frame in time, dropping the connection makes the
  // async_close below return with an error. A cancelled timer calls this with an error set and
  // does nothing.
  limit.async_wait([&socket](boost::system::error_code error) {
    if (!error) drop_connection(socket);
  });
  boost::system::error_code error;
  co_await socket.async_close(websocket::close_code::normal, asio::redirect_error(asio::use_awaitable, error));
  limit.cancel();
  drop_connection(socket);
}

// Connects, shakes hands and upgrades, all on the strand, within the limit.
template <typename Socket>
Task<bool> socket_connect(Socket& socket, const SocketAddressParts& parts, std::chrono::milliseconds limit) {
  auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  asio::steady_timer deadline(executor, limit);
  // One timer covers every step. It can't know which step is waiting, so it cancels the name
  // lookup and drops the connection as well.
  deadline.async_wait([&resolver, &socket](boost::system::error_code error) {
    if (error) return;
    resolver.cancel();
    drop_connection(socket);
  });
  boost::system::error_code error;
  const auto endpoints =
      co_await resolver.async_resolve(parts.host, parts.port, asio::redirect_error(asio::use_awaitable, error));
  // Each step runs only while `error` is still clear, so the first failure skips the rest and
  // reaches the common end. Connecting tries the resolved endpoints in turn until one accepts.
  if (!error) {
    co_await beast::get_lowest_layer(socket).async_connect(endpoints,
                                                           asio::redirect_error(asio::use_awaitable, error));
  }
  // Must be `if constexpr`: the plain stream has no TLS layer, so this block would not compile for
  // it.
  if constexpr (std::is_same_v<Socket, TlsSocket>) {
    if (!error) {
      auto& tls = socket.next_layer();
      boost::system::error_code not_an_address;
      (void)asio::ip::make_address(parts.host, not_an_address);
      // A name goes out as SNI; an address literal may not.
      if (not_an_address && !SSL_set_tlsext_host_name(tls.native_handle(), parts.host.c_str())) {
        error = asio::error::invalid_argument;
      }
      if (!error) {
        tls.set_verify_mode(asio::ssl::verify_peer);
        // A valid certificate chain is not enough, the certificate must also name this host. The
        // callback has to be in place before the handshake, which is when it is called.
        tls.set_verify_callback(asio::ssl::host_name_verification(parts.host));
        co_await tls.async_handshake(asio::ssl::stream_base::client, asio::redirect_error(asio::use_awaitable, error));
      }
    }
  }
  if (!error) {
    socket.read_message_max(kMaxListenMessageBytes);
    // Builds the Host header: the port is left out when it is the scheme's default, and an IPv6
    // literal gets its brackets back. Host "::1" with port "4100" gives "[::1]:4100";
    // "kelvra.example" with 443 over TLS stays as it is.
    const bool default_port = parts.port == (parts.tls ? kSecureDefaultPort : kPlainDefaultPort);
    const bool literal_v6 = parts.host.find(':') != std::string::npos;
    std::string host = literal_v6 ? "[" + parts.host + "]" : parts.host;
    if (!default_port) host += ":" + parts.port;
    co_await socket.async_handshake(host, parts.target, asio::redirect_error(asio::use_awaitable, error));
  }
  deadline.cancel();
  co_return !error;
}

}  // namespace

bool is_listen_ticket(std::string_view ticket) {
  if (ticket.empty() || ticket.size() > kMaxListenTicketBytes) return false;
  // "%" is not in the set, so a ticket that is already percent-encoded, such as "a%20", is refused
  // too.
  for (const char c : ticket) {
    if (!is_ticket_character(c)) return false;
  }
  return true;
}

std::optional<std::string> listen_socket_origin(std::string_view service_origin, bool plain_loopback) {
  std::string origin;
  if (service_origin.starts_with(kSecureOrigin)) {
    origin = std::string(kSecureSocketScheme) + std::string(service_origin.substr(kSecureOrigin.size()));
  } else if (service_origin.starts_with(kPlainOrigin) && plain_loopback) {
    origin = std::string(kPlainSocketScheme) + std::string(service_origin.substr(kPlainOrigin.size()));
  } else {
    return std::nullopt;
  }
  while (origin.ends_with('/')) origin.pop_back();
  return origin;
}

// Nothing is checked or escaped here, so the ticket should have passed is_listen_ticket first.
std::string listen_socket_address(std::string_view socket_origin, std::string_view session, std::string_view ticket) {
  std::string address(socket_origin);
  address += "/v1/live/sessions/";
  address += session;
  address += "/listen?ticket=";
  address += ticket;
  return address;
}

std::optional<SocketAddressParts> read_socket_address(std::string_view address) {
  SocketAddressParts parts;
  if (address.starts_with(kSecureSocketScheme)) {
    parts.tls = true;
    address.remove_prefix(kSecureSocketScheme.size());
  } else if (address.starts_with(kPlainSocketScheme)) {
    address.remove_prefix(kPlainSocketScheme.size());
  } else {
    return std::nullopt;
  }
  // "[::1]:4100/x" splits into the authority "[::1]:4100" and the target "/x". With no slash,
  // substr takes the whole rest as authority and the target becomes "/".
  const std::size_t slash = address.find('/');
  std::string_view authority = address.substr(0, slash);
  parts.target = slash == std::string_view::npos ? "/" : std::string(address.substr(slash));
  std::string_view port;
  // An IPv6 literal holds colons itself, so its port can only be looked for after the closing
  // bracket. Anything but a colon there, as in "[::1]x", is refused.
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    parts.host = std::string(authority.substr(1, close - 1));
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
  } else {
    const std::size_t colon = authority.find(':');
    parts.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  if (parts.host.empty()) return std::nullopt;
  if (port.empty()) port = parts.tls ? kSecureDefaultPort : kPlainDefaultPort;
  for (const char c : port) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  parts.port = std::string(port);
  return parts;
}

// The operations dereference the stream pointer without a check, so `impl` must already hold one.
// connect() hands out a LiveSocket only after its stream is connected.
LiveSocket::LiveSocket(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

LiveSocket::~LiveSocket() = default;

Task<std::shared_ptr<LiveSocket>> LiveSocket::connect(std::string address, bool plain_loopback,
                                                      std::chrono::milliseconds limit) {
  const std::optional<SocketAddressParts> parts = read_socket_address(address);
  // Refuses a plain address before any connection is attempted.
  if (!parts || (!parts->tls && !plain_loopback)) co_return nullptr;
  auto impl = std::make_shared<Impl>(asio::make_strand(co_await asio::this_coro::executor));
  bool connected = false;
  if (parts->tls) {
    auto socket = std::make_unique<TlsSocket>(impl->strand, socket_tls_context());
    // The stream is built on the strand and the coroutine is spawned there too, so its completions
    // and the deadline's handler run one at a time. `socket` and `parts` are passed by reference
    // and stay in this frame until the await ends.
    connected = co_await asio::co_spawn(impl->strand, socket_connect(*socket, *parts, limit), asio::use_awaitable);
    impl->socket = std::move(socket);
  } else {
    auto socket = std::make_unique<PlainSocket>(impl->strand);
    connected = co_await asio::co_spawn(impl->strand, socket_connect(*socket, *parts, limit), asio::use_awaitable);
    impl->socket = std::move(socket);
  }
  if (!connected) co_return nullptr;
  co_return std::make_shared<LiveSocket>(std::move(impl));
}

Task<bool> LiveSocket::send(std::string bytes, bool text) {
  // The local copy keeps the stream and strand alive if the LiveSocket is destroyed while the
  // operation is waiting; read() and close() do the same.
  auto impl = impl_;
  co_return co_await std::visit(
      [&](auto& socket) { return asio::co_spawn(impl->strand, socket_send(*socket, std::move(bytes), text),
                                                asio::use_awaitable); },
      impl->socket);
}

Task<std::optional<SocketMessage>> LiveSocket::read() {
  auto impl = impl_;
  co_return co_await std::visit(
      [&](auto& socket) {
        return asio::co_spawn(impl->strand, socket_read(*socket, impl->incoming), asio::use_awaitable);
      },
      impl->socket);
}

Task<void> LiveSocket::close() {
  auto impl = impl_;
  co_await std::visit(
      [&](auto& socket) { return asio::co_spawn(impl->strand, socket_close(*socket), asio::use_awaitable); },
      impl->socket);
}

void LiveSocket::abort() {
  // Only queues the drop, so abort() returns before the connection is closed. Going through the
  // strand keeps it from running alongside another operation's step, and the captured pointer
  // keeps the state alive until then.
  asio::post(impl_->strand, [impl = impl_] { std::visit([](auto& socket) { drop_connection(*socket); }, impl->socket); });
}

}  // namespace kelvra::app
