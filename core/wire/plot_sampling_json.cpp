/*
 * Maps sampled plots to and from JSON. Points and views become plain number arrays through three
 * helpers templated on the length, 2 for a point and 4 for a view, and the plot itself is a record
 * table that the generic codec walks. Array elements carry no names, so the member order given to
 * the reader and to both writers of a type must stay the same.
 */
#include "core/wire/plot_sampling_json.h"

#include <array>
#include <cstddef>
#include <string>

#include "core/json/codec_value.h"

namespace kelvra::core {
namespace {

// Exactly `N` numbers.
template <std::size_t N>
bool read_plot_numbers(const JsonNode& node, JsonReadContext& context, std::array<double*, N> out) {
  // One string per length, so pairs and views each report their own size.
  static const std::string expecting = "an array of length " + std::to_string(N);
  // A broken array goes on to the checks below, so that a bad item in it can be reported first;
  // other broken nodes stop here.
  if (node.is_broken() && node.kind() != JsonNode::Kind::Array) return context.fail_broken();
  const auto* array = std::get_if<JsonArray>(&node.storage);
  if (array == nullptr) return context.fail_type(node, expecting);
  // In a broken array the count proves nothing, so the break is reported instead of the length. An
  // intact [1,2,3] read as a point gives "invalid length 3, expected an array of length 2".
  if (array->items.size() != N) {
    if (array->broken) return context.fail_broken();
    return context.fail("invalid length " + std::to_string(array->items.size()) + ", expected " + expecting);
  }
  // Numbers go straight into the caller's members, so a failure at a later item leaves the earlier
  // ones already overwritten.
  for (std::size_t i = 0; i < N; ++i) {
    if (!JsonDoubleCodec::read(array->items[i], context, *out[i])) return false;
  }
  // Having N good items is not enough: an array that broke after them still fails.
  return !array->broken || context.fail_broken();
}

template <std::size_t N>
void write_plot_numbers_text(const std::array<double, N>& values, JsonTextWriter& writer) {
  writer.open('[');
  for (const double value : values) {
    writer.comma_if_needed();
    JsonDoubleCodec::write_text(value, writer);
  }
  writer.close(']');
}

template <std::size_t N>
nlohmann::json write_plot_numbers_value(const std::array<double, N>& values) {
  nlohmann::json out = nlohmann::json::array();
  for (const double value : values) out.push_back(JsonDoubleCodec::write_value(value));
  return out;
}

}  // namespace

bool JsonCodec<PlotPoint>::read(const JsonNode& node, JsonReadContext& context, PlotPoint& out) {
  return read_plot_numbers<2>(node, context, {&out.x, &out.y});
}
void JsonCodec<PlotPoint>::write_text(const PlotPoint& value, JsonTextWriter& writer) {
  write_plot_numbers_text<2>({value.x, value.y}, writer);
}
nlohmann::json JsonCodec<PlotPoint>::write_value(const PlotPoint& value) {
  return write_plot_numbers_value<2>({value.x, value.y});
}

bool JsonCodec<PlotView>::read(const JsonNode& node, JsonReadContext& context, PlotView& out) {
  // The order is both x limits, then both y limits, not the two corners of the view. With x from
  // -1 to 2 and y from -4 to 4 the array is [-1.0,2.0,-4.0,4.0].
  return read_plot_numbers<4>(node, context, {&out.x_min, &out.x_max, &out.y_min, &out.y_max});
}
void JsonCodec<PlotView>::write_text(const PlotView& value, JsonTextWriter& writer) {
  write_plot_numbers_text<4>({value.x_min, value.x_max, value.y_min, value.y_max}, writer);
}
nlohmann::json JsonCodec<PlotView>::write_value(const PlotView& value) {
  return write_plot_numbers_value<4>({value.x_min, value.x_max, value.y_min, value.y_max});
}

const JsonRecord<ApproximatePlot>& json_record(JsonType<ApproximatePlot>) {
  // The wire name PlotSampling differs from the C++ type name. Text output follows this field
  // order and so starts with kind, while the value form sorts and starts with bounds.
  static const JsonRecord<ApproximatePlot> record(
      "PlotSampling", JsonUnknownKeys::Skip,
      {json_field<&ApproximatePlot::kind>("kind"), json_field<&ApproximatePlot::segments>("segments"),
       json_field<&ApproximatePlot::evaluations>("evaluations"),
       json_field<&ApproximatePlot::node_visits>("nodeVisits"), json_field<&ApproximatePlot::partial>("partial"),
       json_field<&ApproximatePlot::gaps>("gaps"), json_field<&ApproximatePlot::bounds>("bounds"),
       json_field<&ApproximatePlot::diagnostic>("diagnostic")});
  return record;
}

nlohmann::json wire_write_plot_sampling_value(const ApproximatePlot& plot) { return write_json_value(plot); }

}  // namespace kelvra::core
