/*
 * Walks upward from a joined line until a line with a thread turns up, or a line that is not
 * joined ends the chain.
 */
#include "app/marking/marker_records.h"

namespace kelvra::app {

std::optional<std::size_t> find_joined_thread(const std::vector<WrittenLine>& lines, const LineThreads& line_threads,
                                              std::size_t current) {
  if (line_threads.empty() || current >= lines.size()) return std::nullopt;
  std::size_t line = current;
  while (lines[line].joined && line > 0) {
    const std::size_t above = line - 1;
    if (const auto found = line_threads.find(above); found != line_threads.end()) return found->second;
    if (above == 0) return std::nullopt;
    line = above;
  }
  return std::nullopt;
}

}  // namespace kelvra::app
