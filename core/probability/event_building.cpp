/*
 * Builds new events out of given ones by structure alone: nothing is looked up in a model, so ids
 * and members are carried over unchecked.
 */
#include "core/probability/event_building.h"

#include <cstdint>
#include <utility>

namespace kelvra::core {

EventExpr probability_event_intersection(const EventExpr& first, const EventExpr& second) {
  if (std::holds_alternative<event_expr::Whole>(second)) return first;
  if (std::holds_alternative<event_expr::Whole>(first)) return second;
  return event_expr::All{{first, second}};
}

EventExpr probability_prefix_event(const std::vector<PathStep>& path, const std::vector<JsonBox>& prefix) {
  std::vector<EventExpr> events;
  std::vector<PathStep> seen;
  for (const PathStep& step : path) {
    if (const auto* alternative = std::get_if<path_step::Alternative>(&step)) {
      // `seen` is copied before this step joins it, so the tag is tested at the path leading up to
      // the choice: coins, toss, twice gives "coins" at the empty path and "twice" at coins, toss.
      events.push_back(event_expr::TagIs{seen, alternative->alternative_id});
    }
    seen.push_back(step);
  }
  for (std::size_t position = 0; position < prefix.size(); ++position) {
    events.push_back(event_expr::Primitive{
        path, predicate::PositionIs{static_cast<std::uint32_t>(position), prefix[position]}});
  }
  if (events.empty()) return event_expr::Whole{};
  if (events.size() == 1) return std::move(events.front());
  return event_expr::All{std::move(events)};
}

}  // namespace kelvra::core
