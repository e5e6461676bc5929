#include "app/providers/row_reading.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stop_token>
#include <system_error>
#include <utility>

#include "app/reading/row_lines.h"
#include "app/reading/page_reading.h"
#include "app/providers/mathpix_call.h"
#include "app/providers/provider_failure.h"
#include "core/text/trim.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kTextPathEnd = "/text";
constexpr std::string_view kStrokesPathEnd = "/strokes";

AppError hand_reader_unavailable_error() {
  return new_app_error("hand_reader_unavailable",
                       "Configure the Mathpix application ID and key to read handwriting. The keys need no reader.");
}

AppError hand_unreadable_error() {
  return new_app_error("hand_unreadable", "The row could not be read. Write it again, or use the keys.");
}

// Below 2^53 every whole double is exact, so it is written as the integer
// it is, without the search for the shortest digits (a negative zero keeps
// its sign).
constexpr double kExactWholeLimit = 9007199254740992.0;

// A pen's coordinates mostly carry a few decimals. A value that is exactly
// the double nearest to some n / 10^6 is written as that decimal: a parser
// rounds it back to the same double, and within these magnitudes no decimal
// with fewer digits names the same double, so it is the shortest form too.
// From 0.001 up, the fixed form is never longer than the scientific one.
constexpr double kFixedScale = 1e6;
constexpr std::int64_t kFixedUnit = 1'000'000;
constexpr double kFixedLowest = 1e-3;
constexpr double kFixedHighest = 1e9;

// The most characters one coordinate takes with its comma, for reserving
// the body once: "9999.999999999998," is 18.
constexpr std::size_t kCoordinateCharacters = 18;

void append_integer(std::string& out, std::int64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void append_number(std::string& out, double value) {
  const double magnitude = std::fabs(value);
  if (magnitude < kExactWholeLimit && value == std::trunc(value)) {
    if (value == 0.0 && std::signbit(value)) {
      out += "-0";
      return;
    }
    append_integer(out, static_cast<std::int64_t>(value));
    return;
  }
  if (magnitude >= kFixedLowest && magnitude < kFixedHighest) {
    const std::int64_t scaled = std::llround(magnitude * kFixedScale);
    if (static_cast<double>(scaled) / kFixedScale == magnitude) {
      if (value < 0) out += '-';
      append_integer(out, scaled / kFixedUnit);
      char decimals[] = "000000";
      std::int64_t rest = scaled % kFixedUnit;
      for (int at = 5; at >= 0; --at, rest /= 10) decimals[at] = static_cast<char>('0' + rest % 10);
      std::string_view shown(decimals);
      shown = shown.substr(0, shown.find_last_not_of('0') + 1);
      out += '.';
      out += shown;
      return;
    }
  }
  // The shortest form that reads back to the same double.
  char digits[32];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void append_axis(std::string& out, const std::vector<HandStroke>& strokes, std::vector<double> HandStroke::*axis) {
  out += '[';
  for (std::size_t s = 0; s < strokes.size(); ++s) {
    if (s > 0) out += ',';
    out += '[';
    const std::vector<double>& values = strokes[s].*axis;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out += ',';
      append_number(out, values[i]);
    }
    out += ']';
  }
  out += ']';
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    if (at > 0) joined += '=';
    joined += lines[at];
  }
  return joined;
}

// The Mathpix route: the keys checked before anything is built, one cancel
// flag of the reading's own that nothing raises, and the row deadline.
Task<Result<HandRecognition>> read_row_through_mathpix(const ProviderSettings& settings,
                                                      const std::vector<HandStroke>& strokes) {
  if (!mathpix_configured(settings)) co_return std::unexpected(hand_reader_unavailable_error());
  const std::stop_source never_raised;
  const auto deadline = std::chrono::steady_clock::now() + settings.row_reading_deadline;
  auto read = co_await read_line_with_mathpix(settings, mathpix_strokes_address(settings.page_reading_endpoint),
                                              *settings.mathpix_application_id, *settings.mathpix_application_key,
                                              mathpix_strokes_body(strokes), never_raised.get_token(), deadline);
  if (read) co_return std::move(*read);
  if (is_provider_canceled(read.error())) {
    co_return std::unexpected(provider_failure_to_app_error(request_canceled_failure()));
  }
  co_return std::unexpected(provider_failure_to_app_error(std::get<ProviderFailure>(read.error())));
}

}  // namespace

std::string mathpix_strokes_address(std::string_view page_reading_endpoint) {
  if (!page_reading_endpoint.ends_with(kTextPathEnd)) return std::string(page_reading_endpoint);
  std::string address(page_reading_endpoint.substr(0, page_reading_endpoint.size() - kTextPathEnd.size()));
  address += kStrokesPathEnd;
  return address;
}

std::string mathpix_strokes_body(const std::vector<HandStroke>& strokes) {
  std::size_t points = 0;
  for (const HandStroke& stroke : strokes) points += stroke.x.size() + stroke.y.size();
  std::string body;
  body.reserve(points * kCoordinateCharacters + 8 * strokes.size() + 64);
  body += R"({"strokes":{"strokes":{"x":)";
  append_axis(body, strokes, &HandStroke::x);
  body += R"(,"y":)";
  append_axis(body, strokes, &HandStroke::y);
  body += "}}}";
  return body;
}

Result<HandRowAnswer> hand_row_answer(const HandRecognition& reading, const std::optional<std::string>& above) {
  std::vector<std::string> lines = read_row_lines(reading.latex, above);
  if (lines.empty()) return std::unexpected(hand_unreadable_error());
  std::string normalized = normalize_latex_spelling(clean_reading_latex(reading.latex));
  const bool finished = is_row_finished(normalized);
  std::string text = finished ? join_lines(lines) : std::move(normalized);
  return HandRowAnswer{.confidence = reading.confidence,
                       .finished = finished,
                       .latex = reading.latex,
                       .lines = std::move(lines),
                       .text = std::move(text),
                       .request = std::nullopt};
}

Task<Result<HandRowAnswer>> read_hand_row(const ProviderSettings& settings, ReadingAccount reader,
                                          HandRowArguments arguments, core::JsonBox strokes) {
  if (choose_reading_route(settings, is_signed_in_to_service(reader.account)) == ReadingRoute::Mathpix) {
    auto reading = co_await read_row_through_mathpix(settings, arguments.strokes);
    if (!reading) co_return std::unexpected(std::move(reading.error()));
    co_return hand_row_answer(*reading, arguments.above);
  }
  auto read = co_await read_row_through_service(std::move(reader), std::move(strokes), arguments.notebook_id);
  if (!read) co_return std::unexpected(std::move(read.error()));
  auto answer = hand_row_answer(read->reading, arguments.above);
  if (answer) answer->request = read->request;
  co_return answer;
}

}  // namespace kelvra::app
