#pragma once

// The loaded state a math-document command is applied to. The caller (the
// notebook service) loads it before the command runs; the family appliers
// read it and answer a change for the caller to store, never touching the
// store themselves.

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/limits.h"
#include "app/json/batch_json.h"
#include "app/json/connected_json.h"
#include "app/json/counting_json.h"
#include "app/json/data_json.h"
#include "app/json/geometry_json.h"
#include "app/json/integers_json.h"
#include "app/json/logic_json.h"
#include "app/json/math_document_json.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/json/probability_context_json.h"
#include "app/json/sequences_json.h"
#include "core/budget.h"
#include "core/data/records.h"
#include "core/json/json_box.h"

namespace kelvra::core {
struct ProbabilitySpecification;
}  // namespace kelvra::core
namespace kelvra::core::data {
struct ColumnValueTally;
}  // namespace kelvra::core::data

namespace kelvra::app {

// A probability item version as the store connection keeps it: its checked
// specification, with the sorted JSON texts of the specification, of its
// law and of the item version, each written once as it was kept (null when
// it cannot be written, and then written by whoever needs it). An answer
// that carries the specification whole (the data model comparison's), an
// answer whose evidence carries the law as text, or a captured context that
// carries the item copies the text rather than writing it.
struct KeptProbabilityVersion {
  std::shared_ptr<const core::ProbabilitySpecification> specification;
  std::shared_ptr<const std::string> specification_text;
  std::shared_ptr<const std::string> law_text;
  std::shared_ptr<const std::string> item_text;
};

// Kept identity checks (app/operations/registered_operations.h).
struct KeptIdentityChecks;

// The notebook's current math revision with what came with it; read only
// when the first document is seeded from it.
struct CurrentRevisionBundle {
  MathRevision revision;
  std::vector<core::JsonBox> source_refs;
  std::optional<DraftVersion> draft;  // the version it was accepted from, when found
};

// The item versions of a state, in document order. Item versions are
// immutable and the store connection keeps every one it reads, so a state
// shares them: loading a state for each command copies no item, and
// dropping one frees none. Read as a sequence of `const Item&`.
class StateItems {
 public:
  using Shared = std::shared_ptr<const Item>;

  class const_iterator {
   public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Item;
    using difference_type = std::ptrdiff_t;
    using pointer = const Item*;
    using reference = const Item&;

    const_iterator() = default;
    explicit const_iterator(std::vector<Shared>::const_iterator at) : at_(at) {}

    reference operator*() const { return **at_; }
    pointer operator->() const { return at_->get(); }
    reference operator[](difference_type n) const { return *at_[n]; }
    const_iterator& operator++() { ++at_; return *this; }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() { --at_; return *this; }
    const_iterator operator--(int) { return const_iterator(at_--); }
    const_iterator& operator+=(difference_type n) { at_ += n; return *this; }
    const_iterator& operator-=(difference_type n) { at_ -= n; return *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;
    friend auto operator<=>(const const_iterator&, const const_iterator&) = default;

   private:
    std::vector<Shared>::const_iterator at_;
  };
  using iterator = const_iterator;
  using value_type = Item;
  using size_type = std::size_t;

  StateItems() = default;
  // Out of line: an item's sources are generic values, which this header
  // only declares.
  StateItems(std::initializer_list<Item> items);
  explicit StateItems(std::vector<Item> items);

  void push_back(Item item);
  void push_back(Shared item) { items_.push_back(std::move(item)); }
  void reserve(std::size_t count) { items_.reserve(count); }
  void clear() { items_.clear(); }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const Item& operator[](std::size_t index) const { return *items_[index]; }
  const Item& front() const { return *items_.front(); }
  const Item& back() const { return *items_.back(); }
  const_iterator begin() const { return const_iterator(items_.begin()); }
  const_iterator end() const { return const_iterator(items_.end()); }

 private:
  std::vector<Shared> items_;
};

// The rows of one stored chunk as loaded. A chunk never changes (its id is
// the digest of its text), so what is measured of it once holds for good:
// `list_text_size` keeps the length of the rows' JSON text as one list once
// a new dataset version has needed it (kUnmeasured until then, kUnwritable
// when the rows could not be written). Loaded chunks are shared between
// requests, so the measure is kept atomically; two requests measuring at
// once store the same number. Likewise the tally of a column's values over
// the rows of a dataset version is made once, by the first request that
// asks for it, and kept by the version's first chunk for every later
// request that views the same chunks: walking ten thousand rows scattered
// in memory cost more than all the rest of a frequency table, and one walk
// over all of them costs less than one tally per chunk joined afterwards.
struct LoadedDataChunk;
using DataChunkRows = std::shared_ptr<const LoadedDataChunk>;

struct LoadedDataChunk {
  static constexpr std::uint64_t kUnmeasured = std::numeric_limits<std::uint64_t>::max();
  static constexpr std::uint64_t kUnwritable = kUnmeasured - 1;

  explicit LoadedDataChunk(std::vector<core::data::Row> chunk_rows);

  // core::data::data_tally_column_values of the column over `rows`, the
  // rows of `chunks` in order, the first of which is this chunk. One tally
  // a column is kept, for the chunks it was made over: a view of other
  // chunks makes its own and keeps it in its place.
  std::shared_ptr<const core::data::ColumnValueTally> view_column_values(std::span<const DataChunkRows> chunks,
                                                                         std::span<const core::data::Row* const> rows,
                                                                         std::string_view column_id) const;

  std::vector<core::data::Row> rows;
  mutable std::atomic<std::uint64_t> list_text_size{kUnmeasured};

 private:
  // A kept tally points at the cells of every chunk it was made over, so it
  // is answered only while each of them is the same live chunk; it holds
  // them weakly, as the first chunk must not keep the others alive.
  struct KeptViewTally {
    std::vector<std::weak_ptr<const LoadedDataChunk>> chunks;
    std::shared_ptr<const core::data::ColumnValueTally> tally;
  };
  mutable std::mutex tallies_mutex_;
  mutable std::map<std::string, KeptViewTally, std::less<>> tallies_;
};

struct MathDocumentState {
  std::string notebook_id;
  std::optional<Document> document;  // absent before the notebook's first math item
  StateItems items;                  // the item versions loaded for the document
  std::vector<Context> contexts;     // the context versions those items point at
  std::vector<Step> steps;           // the notebook's working steps
  std::vector<Scope> scopes;         // connected algebra groups: the document's and those a command names
  std::vector<System> systems;       // their systems, each over a loaded group
  // Construction versions: the document's and those a command names, with
  // every construction their items and measurements reach.
  std::vector<Construction> constructions;
  DraftVersion current_draft;        // head version of the expression draft
  std::optional<Batch> batch;        // the review batch waiting for acceptance: the draft's source reading
  std::string notation;              // the notebook's notation, a language code
  std::optional<CurrentRevisionBundle> current_revision;
  std::string source_revision_id;  // the source revision the document was read at
  // The logic workspace: the notebook's logic context versions and proof
  // versions, in the order they were loaded.
  std::vector<LogicContext> logic_contexts;
  std::vector<Proof> proof_versions;
  // The integer, sequence, counting and probability context versions recorded beside
  // their items, in stored order.
  std::vector<IntegerContext> integer_contexts;
  std::vector<SequenceContext> sequence_contexts;
  std::vector<CountingContext> counting_contexts;
  std::vector<ProbabilityContext> probability_contexts;
  // The notebook's saved probability runs (the run store's records), in
  // stored order.
  std::vector<core::JsonBox> probability_runs;
  // The data workspace: the data context versions and dataset versions of
  // the data items loaded, in the order they were loaded, and the captured
  // rows of the versions whose rows were asked for, by chunk id (each chunk
  // once). A chunk is written once and never changed, so its rows are shared
  // with the store's reader, which keeps them for the next request.
  std::vector<DataContext> data_contexts;
  std::vector<DataVersion> data_versions;
  std::map<std::string, DataChunkRows> data_chunks;
  // The checked specifications of the data items a request names, by item
  // version id, where its loader found or kept them with the store
  // connection, as the probability items' below are.
  std::map<std::string, std::shared_ptr<const core::data::DataSpecification>, std::less<>> data_specifications;
  // What the probability items a request names read as, by item version
  // id, where its loader found or kept it with the store connection: an item
  // version is written once and never changed, so its meaning is read once
  // per connection, not once per request.
  std::map<std::string, std::shared_ptr<const KeptProbabilityVersion>, std::less<>> probability_versions;
  // The sorted JSON text of the probability contexts those items record, by
  // context version id, kept the same way: a context version is never
  // changed either, and a captured context copies it.
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> probability_context_texts;
  // The captured contexts of the probability items data comparisons name as
  // their models, as their texts, by the item reference as sent (its sorted
  // text), where the store connection kept them from an earlier request on
  // the same document and ink.
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> kept_model_inputs;
  // Where a new context derives from when the command says no more: the
  // case of a guide the command names, as {guideCase: the command's
  // reference, snapshot: the case's snapshot}; none unless named.
  std::optional<core::JsonBox> pending_derivation;
  // The identity checks kept with the state, when its holder keeps them
  // (the marker's document of a working); none otherwise.
  std::shared_ptr<KeptIdentityChecks> kept_identity_checks = nullptr;
  // The most items and working steps the document takes: a notebook's
  // document the shared limit; the marker's document of a working one more
  // of each, for the exercise's statement its lines are judged from, which
  // is not one of the student's lines.
  std::size_t items_max = kDocumentItemsMax;
  std::size_t working_steps_max = kDocumentWorkingStepsMax;
  // The cancel flag of a review read on the state whose caller may go
  // before its answer: the budgets of that review share it, so they stop
  // once it is raised. None for work that runs to its end (a write).
  core::CancelFlag stop = nullptr;
};

}  // namespace kelvra::app
