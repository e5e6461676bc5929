/*
 * Keeps finished markings in one process-wide store: a list holds the entries in the order they
 * will be dropped, and a hash index points from each key into that list. Lookup and keeping build
 * the same key from lines and notation, while the reply is fetched by a key the caller already
 * built. One mutex guards list, index and byte total, which have to change together.
 */
#include "app/marking/marking_memo.h"

#include <iterator>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/marking_json.h"
#include "app/marking/judged_prefixes.h"
#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/text/length_prefixed.h"

namespace kelvra::app {

namespace {

class MarkingMemo {
 public:
  KeptMarking find(const std::string& key) {
    const std::lock_guard held(lock_);
    const auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    // The group asked again is the one most likely asked next.
    order_.splice(order_.end(), order_, found->second);
    return found->second->marking;
  }

  std::optional<core::JsonBox> reply(const std::string& key, const KeptMarking& marking) {
    const std::lock_guard held(lock_);
    const auto found = index_.find(key);
    // Comparing pointers, not contents: a group dropped and then judged again sits under the same
    // key with another marking, and its reply is not handed out for the old one.
    if (found == index_.end() || found->second->marking != marking) return std::nullopt;
    // Read, never written through, so that the copy handed out shares it.
    const core::JsonBox& reply = found->second->reply;
    if (reply->is_null()) return std::nullopt;
    return reply;
  }

  std::vector<KeptMarking> keep(std::string key, KeptMarking marking, core::JsonBox reply,
                                std::size_t marking_bytes) {
    const std::size_t bytes = key.size() + marking_bytes;
    // An entry larger than the whole budget is turned away before anything is dropped; past this
    // check the loop below always makes enough room, since an emptied list counts zero bytes.
    if (bytes > kMarkingMemoBytes) return {};
    // Declared outside the locked block, so dropped keys and replies are freed after the mutex is
    // released.
    std::list<Entry> dropped;
    {
      const std::lock_guard held(lock_);
      // When two runs judged the same group, the first marking stays; the empty result looks the
      // same as a keep that dropped nothing.
      if (index_.contains(key)) return {};
      while (!order_.empty() && (order_.size() >= kMarkingMemoGroups || bytes_ + bytes > kMarkingMemoBytes)) {
        bytes_ -= order_.front().bytes;
        // The index entry goes first, while the front still holds its key; after the splice the
        // front is another entry.
        index_.erase(order_.front().key);
        dropped.splice(dropped.end(), order_, order_.begin());
      }
      // The key is copied here because the index takes the original by move on the next line.
      order_.push_back(Entry{key, std::move(marking), std::move(reply), bytes});
      index_.emplace(std::move(key), std::prev(order_.end()));
      bytes_ += bytes;
    }
    std::vector<KeptMarking> out;
    out.reserve(dropped.size());
    for (Entry& entry : dropped) out.push_back(std::move(entry.marking));
    return out;
  }

  MarkingMemoSize size() {
    const std::lock_guard held(lock_);
    return MarkingMemoSize{order_.size(), bytes_};
  }

  void clear() {
    const std::lock_guard held(lock_);
    index_.clear();
    order_.clear();
    bytes_ = 0;
  }

 private:
  struct Entry {
    std::string key;
    KeptMarking marking;
    core::JsonBox reply;  // null when the marking has none
    std::size_t bytes = 0;
  };
  std::mutex lock_;
  std::list<Entry> order_;  // kept longest first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::size_t bytes_ = 0;
};

MarkingMemo& memo() {
  static MarkingMemo kept;
  return kept;
}

}  // namespace

KeptMarking find_kept_marking(const std::vector<WrittenLine>& lines, const core::Notation& notation) {
  return memo().find(marking_memo_key(lines, notation));
}

std::vector<KeptMarking> keep_marking(const std::vector<WrittenLine>& lines, const core::Notation& notation,
                                      KeptMarking marking) {
  // The reply's text is as long as the marking's own, and the memo holds
  // both. A marking with no reply is measured as it is, and one nested too
  // deep to measure is not kept.
  std::optional<nlohmann::json> reply = wire_write_marker_answer_reply(*marking);
  std::size_t bytes = 0;
  if (reply) {
    bytes = 2 * core::json_value_text_size(*reply);
  } else if (auto size = core::json_text_size(*marking)) {
    bytes = *size;
  } else {
    return {};
  }
  // A default box reads as null, which the lookup of a reply turns into none.
  core::JsonBox kept_reply = reply ? core::JsonBox(std::move(*reply)) : core::JsonBox();
  return memo().keep(marking_memo_key(lines, notation), std::move(marking), std::move(kept_reply), bytes);
}

std::string marking_memo_key(const std::vector<WrittenLine>& lines, const core::Notation& notation) {
  std::string key = std::to_string(kMarkerStamp);
  key.push_back('|');
  core::append_length_prefixed(key, notation.id);
  // Three flag characters and length-prefixed texts keep line boundaries distinct: "ab", "c" and
  // "a", "bc" give different keys. A joined line with no drawing or problem starts with "j--".
  for (const WrittenLine& line : lines) {
    key.push_back(line.joined ? 'j' : '-');
    key.push_back(line.drawn ? 'd' : '-');
    if (line.reading_problem) {
      key.push_back('p');
      core::append_length_prefixed(key, *line.reading_problem);
    } else {
      key.push_back('-');
    }
    core::append_length_prefixed(key, line.text);
  }
  return key;
}

std::optional<core::JsonBox> kept_marking_reply(const std::string& key, const KeptMarking& marking) {
  return memo().reply(key, marking);
}

MarkingMemoSize marking_memo_size() { return memo().size(); }

void clear_marking_memo() { memo().clear(); }

void clear_marker_memos() {
  clear_marking_memo();
  clear_judged_prefixes();
}

}  // namespace kelvra::app
