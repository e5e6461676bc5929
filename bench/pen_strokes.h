#pragma once

// A pen stroke as the window sends one: a straight line across a 1200 by 900
// surface, `samples` samples long, told apart by its index.

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "app/json/ink_json.h"
#include "core/json/codec_value.h"

namespace kelvra::app::bench {

inline nlohmann::json pen_stroke_value(int index, std::size_t samples) {
  Stroke stroke{"stroke-" + std::to_string(index), Surface{1200.0, 900.0}, "pen", {}};
  for (std::size_t i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(samples);
    stroke.samples.push_back(Sample{100.0 + 900.0 * t, 50.0 + 700.0 * t, 8.0 * static_cast<double>(i), 0.5});
  }
  return core::write_json_value(stroke);
}

}  // namespace kelvra::app::bench
