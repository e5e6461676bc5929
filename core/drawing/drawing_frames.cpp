#include "core/drawing/drawing_frames.h"

#include <algorithm>
#include <utility>

#include "core/algebra/special_values.h"

namespace kelvra::core {

namespace {

bool axis_is_valid(std::int64_t least, std::int64_t greatest, std::int64_t step) {
  if (least >= greatest) return false;
  // least < greatest, so the difference is positive; unsigned arithmetic
  // takes it exactly for any two 64-bit ends.
  const auto span = static_cast<std::uint64_t>(greatest) - static_cast<std::uint64_t>(least);
  if (span > static_cast<std::uint64_t>(kReferencialSpanLimit)) return false;
  return least % step == 0 && greatest % step == 0;
}

}  // namespace

bool is_valid_referencial(const DrawingGrid& frame) {
  const bool known_step = std::ranges::find(kReferencialSteps, frame.step) != std::end(kReferencialSteps);
  return known_step && axis_is_valid(frame.least_x, frame.greatest_x, frame.step) &&
         axis_is_valid(frame.least_y, frame.greatest_y, frame.step);
}

std::string format_x_term(std::string coefficient) {
  if (coefficient == "-1") return "-x";
  if (coefficient == "1") return "x";
  coefficient += 'x';
  return coefficient;
}

NameResolver resolve_trig_value(Expr value) {
  return [value = std::move(value)](std::string_view name) -> std::optional<Expr> {
    if (name == kTrigValueSymbol) return value;
    return std::nullopt;
  };
}

}  // namespace kelvra::core
