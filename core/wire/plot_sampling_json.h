#pragma once

// The wire form of a sampled plot. A point is the two-element array [x, y]
// and the view the four-element array [xMin, xMax, yMin, yMax]; a coordinate
// that is not a finite number is written as null. Plots are only written by
// the back end; the reading the declarations give takes exactly the arrays
// the writers make.

#include "core/functions/view_sampling.h"
#include "core/json/codec.h"

namespace kelvra::core {

template <>
struct JsonCodec<PlotPoint> {
  static bool read(const JsonNode& node, JsonReadContext& context, PlotPoint& out);
  static void write_text(const PlotPoint& value, JsonTextWriter& writer);
  static nlohmann::json write_value(const PlotPoint& value);
};

template <>
struct JsonCodec<PlotView> {
  static bool read(const JsonNode& node, JsonReadContext& context, PlotView& out);
  static void write_text(const PlotView& value, JsonTextWriter& writer);
  static nlohmann::json write_value(const PlotView& value);
};

const JsonRecord<ApproximatePlot>& json_record(JsonType<ApproximatePlot>);

// Never fails; printed, the keys come out sorted.
nlohmann::json wire_write_plot_sampling_value(const ApproximatePlot& plot);

}  // namespace kelvra::core
