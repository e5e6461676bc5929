#pragma once

// The one way the service's events reach the front end. The shell builds it
// over its window or loopback host; the service and its background tasks
// call it from any thread. It never blocks, never fails and never calls back
// into the service.

#include <functional>
#include <memory>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::app {

class EventSink {
 public:
  EventSink() = default;
  explicit EventSink(std::function<void(const nlohmann::json&)> emit)
      : emit_(std::make_shared<const std::function<void(const nlohmann::json&)>>(std::move(emit))) {}

  void operator()(const nlohmann::json& event) const {
    if (emit_ && *emit_) (*emit_)(event);
  }

 private:
  std::shared_ptr<const std::function<void(const nlohmann::json&)>> emit_;
};

}  // namespace kelvra::app
