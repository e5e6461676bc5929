#pragma once

// The open account's listening streams of live sessions, by stream id. The
// account state holds the table, so that leaving the account (signing out,
// entering another) empties it: the streams' writers then find their
// channels closed and end their sockets, and no socket outlives the account
// it was opened for. The entries themselves belong to the live listening
// commands; here they are only kept, found and let go.
//
// The table's lock is held only to find, insert or remove an entry.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::app {

// One stream's entry, defined by the live listening commands.
struct ListenStream;

class ListenStreams {
 public:
  using Entry = std::shared_ptr<ListenStream>;

  // A place for a stream being opened, while fewer than `limit` are open or
  // being opened; it is given back by `insert` or `release`. The answer
  // names the account's time in the table: a place taken before the table
  // was emptied is no longer good.
  std::optional<std::uint64_t> reserve(std::size_t limit);
  void release(std::uint64_t era);
  // Puts the entry under its id in the reserved place (an entry already
  // under that id goes). False, and nothing kept, when the table was
  // emptied since the place was reserved.
  bool insert(std::uint64_t era, std::string id, Entry entry);

  Entry find(std::string_view id) const;
  Entry remove(std::string_view id);
  // Removes the entry under `id` only when it is still `entry`.
  bool remove_if(std::string_view id, const ListenStream* entry);
  // Every entry goes, and every place reserved until now is void; answers
  // what was there, for the caller to drop.
  std::vector<Entry> remove_all();

  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::size_t reserved_ = 0;
  std::uint64_t era_ = 0;
};

}  // namespace kelvra::app
