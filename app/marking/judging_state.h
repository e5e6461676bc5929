#pragma once

// Everything one judging of a working keeps while it walks the lines: the
// context with the working's document, what the preparation found (statements,
// the answer and its items, the system pair, the derivative findings), the
// threads of working and the per-line state of the step stages. It lives
// for one run and is dropped at its end, on success and on failure alike.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/marking/derivative_pass.h"
#include "app/marking/marker_records.h"
#include "app/marking/points_and_pairs.h"
#include "app/marking/sequences_lines.h"
#include "app/marking/system_so_far.h"
#include "app/reading/written_lines.h"

namespace kelvra::app {

// The last line judged wrong against the system, which a later line may
// carry on from: its expression text, the items of that line joined with
// each equation of the system (made on first use), the conclusion item of
// its recorded step and its index.
struct PendingWrongLine {
  std::string text;
  std::optional<std::vector<ItemRef>> joined_items;
  ItemRef evidence;
  std::size_t line = 0;
};

// The system of two equations a working is judged against as a whole: its
// equations' expression texts and the accepted item of "A ∧ B"; while the
// lines are judged against it, the wrong line pending and the item of the
// last line settled against it.
struct SystemPair {
  SystemPair(std::string first_in, std::string second_in, ItemRef item_in)
      : first(std::move(first_in)), second(std::move(second_in)), item(std::move(item_in)) {}

  std::string first;
  std::string second;
  ItemRef item;
  std::optional<PendingWrongLine> pending_wrong;
  std::optional<ItemRef> last_evidence;
};

// A point the working named: the line that stated it and its accepted item.
struct NamedPoint {
  std::size_t line = 0;
  ItemRef item;
};

// The cases a product line split into that the working took: the product's
// factor items and the index of each factor a line took as its case.
struct ProductCases {
  FactorItems product;
  std::set<std::size_t> taken;
};

// At most this many threads are tried for one line.
inline constexpr std::size_t kThreadCandidateLimit = 8;

struct JudgingState {
  explicit JudgingState(MarkerContext context_in) : context(std::move(context_in)) {}

  MarkerContext context;

  // What the preparation found.
  std::vector<LineStatement> statements;
  std::vector<WrittenLine> lines;
  DerivativeLines derivatives;
  bool answer_is_point = false;
  std::optional<std::pair<std::string, std::string>> answer_sides;
  std::optional<std::string> plain_answer;
  std::optional<ItemRef> answer_item;
  // The exercise's facts accepted as items.
  std::vector<ItemRef> fact_items;
  bool has_facts = false;
  std::optional<SystemPair> system_pair;
  std::size_t system_first_index = 0;
  bool system_without_one_solution = false;
  // The equations given one a line, as last asked about together.
  SystemSoFar system_so_far;

  // Whether some line after line i holds an inequality sign, worked out
  // once for the run.
  std::vector<bool> inequality_after;

  // One verdict per walked line, in order.
  std::vector<LineVerdict> verdicts;

  // The threads of working, in the order they were opened; the recent ones
  // (most recent last); the thread each line went into.
  std::vector<WorkingThread> threads;
  std::vector<std::size_t> recent_threads;
  LineThreads line_threads;

  // The lines that stated a point, in the order they were judged, and the
  // points the working named, each under its name.
  std::vector<std::size_t> point_lines;
  std::map<std::string, NamedPoint> named_points;

  // The letter the working solves for, which a set written without one
  // (S = {2, 3}) gives its values to.
  std::string answer_unknown{kAnswerUnknown};
  // The sequence the working's lines define, when they state one.
  SequenceWorking sequence;
  // Each product line whose cases the working took, by line index.
  std::map<std::uint64_t, ProductCases> product_cases;
  // The lines whose values were put into the first line and hold there,
  // their marks kept as they were (a case of a product).
  std::set<std::size_t> put_into_first_line;
  // The line being judged.
  std::size_t index = 0;
  std::string expression;
  // The line claims to give every solution (a set, an interval, "no
  // solution"), so it is never taken as one case of a product.
  bool whole_answer = false;
  bool relation = false;
  std::optional<std::size_t> joined_thread;
  std::vector<std::size_t> candidates;
  std::vector<std::string> codes;
  bool refusal_noted = false;
  bool judged = false;
  // The equations given so far were asked about the line and could not
  // decide it: it is not judged as the graph of one of them.
  bool system_undecided = false;
  std::optional<std::size_t> unchecked_premise_line;
  // The line whose comparison with the current one the exact arithmetic
  // could not weigh (a logarithm, a root of a letter), when one could not.
  std::optional<std::size_t> unweighed_premise_line;
  bool letter_changed = false;
  std::size_t current_thread = 0;

  LineVerdict& verdict() { return verdicts.back(); }
  const WrittenLine& line() const { return lines[index]; }
};

// A thread opened by the current line at its item: opening, latest and
// anchor are that item and that line.
WorkingThread thread_opened_on_line(const JudgingState& state, const ItemRef& item, bool relation, bool checked,
                                    std::optional<FactorItems> leading_part = std::nullopt);

// Makes the thread the most recently used one.
void move_to_recent(JudgingState& state, std::size_t thread);

// Appends the thread, as the most recent one and the current line's.
void open_thread(JudgingState& state, WorkingThread thread);

}  // namespace kelvra::app
