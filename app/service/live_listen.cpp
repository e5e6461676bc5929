#include "app/service/live_listen.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>

#include "app/account/account_state.h"
#include "app/document/ids.h"
#include "app/providers/account_requests.h"
#include "app/providers/live_socket.h"
#include "app/run_time/async_semaphore.h"
#include "app/run_time/background_task.h"
#include "app/service/account_commands.h"
#include "app/service/computation.h"
#include "app/service/live_commands.h"
#include "core/json/member.h"
#include "core/json/parse.h"

namespace kelvra::app {

namespace {

namespace asio = boost::asio;
using nlohmann::json;
using ListenClock = std::chrono::steady_clock;

// The longest base64 text that can hold a piece within its limit: refused
// before it is decoded.
constexpr std::size_t kMaxListenChunkText = (kMaxListenChunkBytes + 2) / 3 * 4;
// How often a stream's keeper looks at it, at most.
constexpr std::chrono::milliseconds kListenKeeperTick{1000};

json listen_refusal(std::string_view word) { return json{{"ok", false}, {"refused", word}}; }

// The pieces between the commands and the writer. Room is a permit of the
// semaphore, held by a piece until the writer has sent it, so that no more
// than its permits' worth of pieces is ever held, the one being sent
// included. Closing refuses later pieces and every sender still waiting.
class ChunkChannel {
 public:
  enum class Put { Queued, Closed, NoRoom };
  struct Chunk {
    std::string bytes;
    Permit room;
  };

  explicit ChunkChannel(std::uint32_t room) : room_(AsyncSemaphore::create(room)) {}

  Task<Put> put(std::string bytes, std::chrono::milliseconds wait) {
    std::optional<Permit> room = room_->try_acquire();
    if (!room) {
      auto waited = co_await wait_for_computation_permit(room_, nullptr, ListenClock::now() + wait);
      if (!waited) co_return waited.error() == PermitWaitEnd::Closed ? Put::Closed : Put::NoRoom;
      room = std::move(*waited);
    }
    std::move_only_function<void()> wake;
    {
      std::lock_guard lock(mutex_);
      if (closed_) co_return Put::Closed;
      chunks_.push_back(Chunk{std::move(bytes), std::move(*room)});
      wake = std::exchange(waiter_, nullptr);
    }
    if (wake) wake();
    co_return Put::Queued;
  }

  // The next piece; none once the channel is closed and empty.
  Task<std::optional<Chunk>> next() {
    while (true) {
      {
        std::lock_guard lock(mutex_);
        if (!chunks_.empty()) {
          Chunk chunk = std::move(chunks_.front());
          chunks_.pop_front();
          co_return chunk;
        }
        if (closed_) co_return std::nullopt;
      }
      co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
          [this](auto handler) {
            auto resume = [handler = std::move(handler)]() mutable {
              auto executor = asio::get_associated_executor(handler);
              asio::post(executor, std::move(handler));
            };
            std::unique_lock lock(mutex_);
            if (!chunks_.empty() || closed_) {
              lock.unlock();
              resume();
              return;
            }
            waiter_ = std::move(resume);
          },
          asio::use_awaitable);
    }
  }

  void close() {
    std::move_only_function<void()> wake;
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      closed_ = true;
      wake = std::exchange(waiter_, nullptr);
    }
    room_->close();
    if (wake) wake();
  }

  // Drops what waits: nobody will send it.
  void discard() {
    std::deque<Chunk> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(chunks_);
  }

  bool closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }

 private:
  std::shared_ptr<AsyncSemaphore> room_;
  mutable std::mutex mutex_;
  std::deque<Chunk> chunks_;
  bool closed_ = false;
  std::move_only_function<void()> waiter_;
};

// What the service said, in the order it came, until a command takes it.
class HeardList {
 public:
  // False once the list is full or ended: the reader stops.
  bool append(json value) {
    std::lock_guard lock(mutex_);
    if (ended_ || items_.size() + 1 >= kMaxHeardItems) return false;
    items_.push_back(std::move(value));
    return true;
  }
  // The closing mark, always the last item the reader adds.
  void end() {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    ended_ = true;
    items_.push_back(json{{"closed", true}});
  }
  json take() {
    std::vector<json> taken;
    {
      std::lock_guard lock(mutex_);
      taken.swap(items_);
    }
    json list = json::array();
    for (json& item : taken) list.push_back(std::move(item));
    return list;
  }

 private:
  std::mutex mutex_;
  std::vector<json> items_;
  bool ended_ = false;
};

// What one stream's tasks share.
struct StreamCore {
  StreamCore(std::shared_ptr<LiveSocket> socket, ListenPace pace)
      : socket(std::move(socket)), pace(pace), last_send(ListenClock::now().time_since_epoch().count()) {}

  std::shared_ptr<LiveSocket> socket;
  ChunkChannel channel{static_cast<std::uint32_t>(kListenChannelChunks)};
  HeardList heard;
  const ListenPace pace;
  std::atomic<ListenClock::rep> last_send;
  std::atomic<bool> writer_done{false}, reader_done{false};

  void touch() { last_send = ListenClock::now().time_since_epoch().count(); }
  ListenClock::time_point last_sent_at() const { return ListenClock::time_point(ListenClock::duration(last_send)); }
};

// The sending end of a stream's channel: when the last handle goes (the
// table's and those of sends under way), the channel closes and the writer
// ends the socket once it has sent what waits.
struct ChunkSender {
  explicit ChunkSender(std::shared_ptr<StreamCore> core) : core(std::move(core)) {}
  ~ChunkSender() { core->channel.close(); }
  ChunkSender(const ChunkSender&) = delete;
  ChunkSender& operator=(const ChunkSender&) = delete;
  std::shared_ptr<StreamCore> core;
};

Task<void> live_listen_writer(std::shared_ptr<StreamCore> core) {
  while (std::optional<ChunkChannel::Chunk> chunk = co_await core->channel.next()) {
    const bool done = chunk->bytes.empty();
    std::string message = done ? std::string(kListenDoneMessage) : std::move(chunk->bytes);
    if (!co_await core->socket->send(std::move(message), done)) break;
  }
  // Later pieces are dropped without a word, and what waits will not go.
  core->channel.close();
  core->channel.discard();
  co_await core->socket->close();
  core->writer_done = true;
}

Task<void> live_listen_reader(std::shared_ptr<StreamCore> core) {
  bool full = false;
  while (std::optional<SocketMessage> message = co_await core->socket->read()) {
    if (!message->text) continue;
    core::JsonResult<json> value = core::parse_json_value(message->bytes);
    if (!value) continue;
    if (!core->heard.append(std::move(*value))) {
      full = true;
      break;
    }
  }
  core->heard.end();
  // A list nobody takes ends the stream: the writer closes the socket.
  if (full) core->channel.close();
  core->reader_done = true;
}

// Closes the stream when no send has named it for the idle time, and drops
// the socket of a closed stream whose writer has not finished within the
// drain time (a socket that takes nothing more).
Task<void> live_listen_keeper(std::shared_ptr<StreamCore> core, std::weak_ptr<ListenStreams> table, std::string id,
                              const ListenStream* entry) {
  const auto tick = std::clamp(core->pace.idle / 4, std::chrono::milliseconds(1), kListenKeeperTick);
  std::optional<ListenClock::time_point> closed_at;
  while (!(core->writer_done && core->reader_done)) {
    co_await sleep_for(tick);
    const auto now = ListenClock::now();
    if (core->channel.closed()) {
      if (!closed_at) closed_at = now;
      if (!core->writer_done && now - *closed_at >= core->pace.drain) core->socket->abort();
      continue;
    }
    if (now - core->last_sent_at() >= core->pace.idle) {
      if (auto streams = table.lock()) (void)streams->remove_if(id, entry);
      core->channel.close();
      core->socket->abort();
    }
  }
}

void start_listen_task(ServiceRunTime& run_time, Task<void> task, std::string what) {
  spawn_background_task(run_time, std::move(task), std::move(what), [] {});
}

}  // namespace

// The table's entry of one stream: a handle on its channel's sending end
// and on its heard list.
struct ListenStream {
  std::shared_ptr<ChunkSender> sender;
};

std::string new_listen_stream_id() {
  std::string id = new_uuid_text();
  std::erase(id, '-');
  return id;
}

Task<CommandAnswer> account_live_listen_open(ServiceHandle service, std::optional<std::string> session) {
  if (!session) co_return listen_refusal("live_session");
  const std::shared_ptr<const AccountClient> client = service->account_client;
  if (!account_service_origin(service->account) || client == nullptr) co_return listen_refusal("signed_out");
  // Where the socket would go is known before anything is asked: never a
  // plain socket but to the loopback fake of the test tree.
  const std::optional<std::string> socket_origin =
      listen_socket_origin(client->settings.origin, client->settings.plain_loopback);
  if (!socket_origin) co_return listen_refusal("offline");
  ListenStreams& streams = service->account.listen_streams();
  const std::optional<std::uint64_t> era = streams.reserve(kMaxListenStreams);
  if (!era) co_return listen_refusal("stream");
  // The place goes back however the opening ends short of the table.
  struct Place {
    ListenStreams& streams;
    std::uint64_t era;
    bool kept = false;
    ~Place() {
      if (!kept) streams.release(era);
    }
  } place{streams, *era};

  ServiceRequest request{.method = HttpMethod::Post,
                         .path = "/v1/live/sessions/" + *session + "/listen",
                         .body = std::nullopt,
                         .timeout = kLiveRequestTimeout,
                         .with_session = true};
  request.reply_reader = [](const nlohmann::json& body) { return reply_names_text(body, "ticket"); };
  CommandAnswer ticketed = co_await call_signed_in(service, std::move(request));
  if (!ticketed) co_return ticketed;
  const json& ok = core::json_member_or_null(*ticketed, "ok");
  const std::string* ticket = core::json_text_member(*ticketed, "ticket");
  if (!(ok.is_boolean() && ok.get<bool>()) || ticket == nullptr) co_return ticketed;
  // The ticket goes into the address unescaped: only a ticket's characters
  // may.
  if (!is_listen_ticket(*ticket)) co_return listen_refusal("service");

  const ListenPace pace = service->listen_pace;
  std::string address = listen_socket_address(*socket_origin, *session, *ticket);
  std::shared_ptr<LiveSocket> socket =
      co_await LiveSocket::connect(std::move(address), client->settings.plain_loopback, pace.connect);
  if (socket == nullptr) co_return listen_refusal("offline");

  auto core = std::make_shared<StreamCore>(std::move(socket), pace);
  auto entry = std::make_shared<ListenStream>(ListenStream{std::make_shared<ChunkSender>(core)});
  std::string id = new_listen_stream_id();
  start_listen_task(service->run_time, live_listen_writer(core), "a live listening writer stopped");
  start_listen_task(service->run_time, live_listen_reader(core), "a live listening reader stopped");
  start_listen_task(service->run_time,
                    live_listen_keeper(core, service->account.listen_streams_handle(), id, entry.get()),
                    "a live listening keeper stopped");
  place.kept = true;
  // The account was left while the socket was opening: the stream goes with
  // it.
  if (!streams.insert(*era, id, std::move(entry))) co_return listen_refusal("signed_out");
  co_return json{{"ok", true}, {"stream", std::move(id)}};
}

Task<CommandAnswer> account_live_listen_send(ServiceHandle service, ListenSendArgs read) {
  std::shared_ptr<ChunkSender> sender;
  if (ListenStreams::Entry entry = service->account.listen_streams().find(read.stream)) sender = entry->sender;
  if (sender == nullptr) co_return listen_refusal("stream");
  StreamCore& core = *sender->core;
  core.touch();
  if (read.kind == ListenSendKind::Take) co_return json{{"ok", true}, {"heard", core.heard.take()}};
  std::string bytes;
  if (read.kind == ListenSendKind::Audio) {
    if (read.audio.size() > kMaxListenChunkText) co_return listen_refusal("recording");
    std::optional<std::vector<std::uint8_t>> decoded = base64_bytes(read.audio);
    if (!decoded || decoded->empty() || decoded->size() > kMaxListenChunkBytes) {
      co_return listen_refusal("recording");
    }
    bytes.assign(decoded->begin(), decoded->end());
  }
  // A closed channel (the writer has ended) drops the piece without a word.
  if (co_await core.channel.put(std::move(bytes), core.pace.room_wait) == ChunkChannel::Put::NoRoom) {
    co_return listen_refusal("stream");
  }
  core.touch();
  co_return json{{"ok", true}, {"heard", core.heard.take()}};
}

Task<CommandAnswer> account_live_listen_close(ServiceHandle service, ListenStreamArgs read) {
  ListenStreams::Entry entry = service->account.listen_streams().remove(read.stream);
  if (entry == nullptr) co_return json{{"ok", true}, {"heard", json::array()}};
  json heard = entry->sender->core->heard.take();
  // The entry's sender goes: once no send holds one, the writer sends what
  // waits and ends the socket.
  entry.reset();
  co_return json{{"ok", true}, {"heard", std::move(heard)}};
}

}  // namespace kelvra::app
