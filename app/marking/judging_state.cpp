/*
 * Keeps a judging's list of threads, its recency list and its map from lines to threads in step
 * with one another; a thread is known by its position in the list, so threads are only appended.
 */
#include "app/marking/judging_state.h"

#include <utility>

namespace kelvra::app {

WorkingThread thread_opened_on_line(const JudgingState& state, const ItemRef& item, bool relation, bool checked,
                                    std::optional<FactorItems> leading_part) {
  WorkingThread thread;
  thread.leading_part = std::move(leading_part);
  thread.opening_item = item;
  thread.latest_item = item;
  thread.anchor_item = item;
  thread.opening_line = state.index;
  thread.latest_line = state.index;
  thread.anchor_line = state.index;
  thread.relation = relation;
  thread.checked = checked;
  return thread;
}

void move_to_recent(JudgingState& state, std::size_t thread) {
  // Erasing first keeps a thread from being listed twice: moving 0 in {0, 1, 2} gives {1, 2, 0}.
  std::erase(state.recent_threads, thread);
  state.recent_threads.push_back(thread);
}

void open_thread(JudgingState& state, WorkingThread thread) {
  state.threads.push_back(std::move(thread));
  const std::size_t opened = state.threads.size() - 1;
  state.recent_threads.push_back(opened);
  state.line_threads[state.index] = opened;
}

}  // namespace kelvra::app
