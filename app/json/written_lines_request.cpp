/*
 * Turns the JSON of written lines into typed records or a refusal with a fixed sentence. A page
 * goes through a count check, then read_page_line picks the typed, drawing or row form of each
 * element, and written_rows pairs the records with the sent JSON to build what the window gets
 * back. Lines to mark take a separate path that checks every bound before building a record. The
 * small readers return only an optional or a reason; their callers choose the sentence, so one
 * reader serves several commands.
 */
#include "app/json/written_lines_request.h"

#include <cmath>
#include <expected>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/ink_limits.h"
#include "core/json/member.h"
#include "core/json/member_lookups.h"
#include "core/text/trim.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kLinesRequired = "Supply the lines to mark, each with its text and whether it is joined.";
constexpr std::string_view kPageLinesRequired = "Supply the lines of the page.";
constexpr std::string_view kDrawingRefused = "A drawing names its referencial and the ink drawn on it.";
constexpr std::string_view kRowInkRefused = "The ink of a row is not a drawing the page can keep.";
constexpr std::string_view kLineTextRequired = "Write the line: an empty line is not kept.";
// Each bound names itself, so a line refused for its length never reads as
// one refused for being empty.
constexpr std::string_view kLineTooLong = "A line holds at most 240 characters.";
// Changing the limit stops the build here, but the assert does not read the sentence: its number
// must be edited by hand.
static_assert(kWrittenLineCharacterLimit == 240, "the sentence names the bound");
constexpr std::string_view kRowReadingTooLong = "A line read from the pen holds at most 1,024 characters.";
// This also covers kMarkedLineTooLong below, since check_line_to_mark uses the same limit.
static_assert(kRowReadingCharacterLimit == 1'024, "the sentence names the bound");
constexpr std::string_view kMarkedLineTooLong = "A line to mark holds at most 1,024 characters.";
constexpr std::string_view kPageTooLong = "A page holds at most 100 lines.";
static_assert(kPageLineLimit == 100, "the sentence names the bound");
constexpr std::string_view kTooManyLinesToMark = "A request to mark holds at most 1,000 lines.";
static_assert(kLinesToMarkLimit == 1'000, "the sentence names the bound");

// A pen style: thickness (fine, medium, bold), then colour (ink, blue,
// green, violet).
constexpr std::string_view kStyleThickness = "fmb";
// Position matters: the first letter is looked up in kStyleThickness and the second here, so "fi"
// and "bv" are known while "if" is not.
constexpr std::string_view kStyleColour = "iugv";

// Gives none for anything but a whole number from 0 to kInkCoordinateLimit. The comparison is made
// unsigned, before the cast, so a number too large for int64 is refused rather than turned
// negative.
std::optional<std::int64_t> ink_integer(const nlohmann::json& value) {
  const auto number = core::json_as_unsigned(value);
  if (!number || *number > static_cast<std::uint64_t>(kInkCoordinateLimit)) return std::nullopt;
  return static_cast<std::int64_t>(*number);
}

// An absent or null member is none; any other value must be an ink integer.
bool read_optional_ink_integer(const nlohmann::json& ink, std::string_view key, std::optional<std::int64_t>& out) {
  // Returning true with `out` untouched means "not given"; false means "given but unusable", which
  // makes read_ink refuse the whole ink.
  const nlohmann::json& member = core::json_member_or_null(ink, key);
  if (member.is_null()) return true;
  out = ink_integer(member);
  return out.has_value();
}

// Whole numbers from 0 to kInkCoordinateLimit parted by spaces, an even
// count of them.
bool stroke_text_is_whole_pairs(std::string_view text) {
  // Counts numbers rather than pairs: "10 20 30 40" gives 4 and passes, "10 20 30" gives 3 and
  // fails. Runs of spaces, also at the ends, are skipped, and a text with no numbers counts 0,
  // which is even.
  std::size_t numbers = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] != ' '; ++at) {
      const char c = text[at];
      // Only digits and spaces are accepted, so a sign, a decimal point, a tab or a line break
      // refuses the stroke.
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
      // Tested after each digit, not at the end, so a very long run of digits is refused before
      // `value` can overflow.
      if (value > kInkCoordinateLimit) return false;
      ++digits;
    }
    if (digits == 0) return false;
    ++numbers;
  }
  return numbers % 2 == 0;
}

bool style_is_known(const nlohmann::json& style) {
  if (!style.is_string()) return false;
  const auto& text = style.get_ref<const std::string&>();
  // The length test comes first because it makes text[0] and text[1] valid to read.
  return text.size() == 2 && kStyleThickness.find(text[0]) != std::string_view::npos &&
         kStyleColour.find(text[1]) != std::string_view::npos;
}

// Returns none at the first thing wrong, without saying which; read_page_ink supplies the
// sentence. Nothing partly read leaves this function.
std::optional<PageInk> read_ink(const nlohmann::json& ink, bool drawing) {
  if (!ink.is_object()) return std::nullopt;
  PageInk read;
  const nlohmann::json& strokes = core::json_member_or_null(ink, "strokes");
  // The stroke count is bounded before the reserve below, so the size of the request cannot drive
  // the allocation.
  if (!strokes.is_array() || strokes.size() > kInkStrokeLimit) return std::nullopt;
  std::size_t characters = 0;
  read.strokes.reserve(strokes.size());
  for (const nlohmann::json& stroke : strokes) {
    if (!stroke.is_string()) return std::nullopt;
    const auto& text = stroke.get_ref<const std::string&>();
    // The total runs over all strokes of the ink: kInkStrokeCharacterLimit bounds their sum, not
    // each stroke alone.
    characters += core::count_scalars(text);
    if (characters > kInkStrokeCharacterLimit || !stroke_text_is_whole_pairs(text)) return std::nullopt;
    read.strokes.push_back(text);
  }
  const auto width = ink_integer(core::json_member_or_null(ink, "width"));
  const auto height = ink_integer(core::json_member_or_null(ink, "height"));
  if (!width || !height) return std::nullopt;
  // A row's ink may have a zero width or height; a drawing's may not.
  if (drawing && (*width == 0 || *height == 0)) return std::nullopt;
  read.width = *width;
  read.height = *height;
  if (!read_optional_ink_integer(ink, "x", read.x) || !read_optional_ink_integer(ink, "y", read.y)) {
    return std::nullopt;
  }
  const nlohmann::json& styles = core::json_member_or_null(ink, "styles");
  if (!styles.is_null()) {
    // Styles match strokes by index, so the two lists must be equally long: three strokes with two
    // styles are refused. A null or absent list leaves `styles` empty instead.
    if (!styles.is_array() || styles.size() != read.strokes.size()) return std::nullopt;
    std::vector<std::string> kept;
    kept.reserve(styles.size());
    for (const nlohmann::json& style : styles) {
      if (!style_is_known(style)) return std::nullopt;
      kept.push_back(style.get<std::string>());
    }
    read.styles = std::move(kept);
  }
  return read;
}

// A trimmed text of 1 to `limit` characters, or none.
// Why a text was not taken: there was none, or it is past its bound.
enum class TextRefused { missing, too_long };

// Trims first and measures afterwards, so surrounding blanks do not count toward `limit`, and a
// text of blanks alone is `missing`, as is a value that is not a string.
std::expected<std::string, TextRefused> bounded_text(const nlohmann::json& value, std::size_t limit) {
  if (!value.is_string()) return std::unexpected(TextRefused::missing);
  std::string text = core::trimmed_utf8(value.get_ref<const std::string&>());
  if (text.empty()) return std::unexpected(TextRefused::missing);
  if (core::count_scalars(text) > limit) return std::unexpected(TextRefused::too_long);
  return text;
}

// A value of the wrong type shares the `missing` sentence, since bounded_text does not tell it
// from an empty one.
AppError text_refusal(TextRefused refused, std::string_view missing, std::string_view too_long) {
  return invalid_request_error(refused == TextRefused::missing ? missing : too_long);
}

std::optional<double> usable_confidence(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  const double confidence = value.get<double>();
  // The finite test is needed for NaN, which would pass both comparisons. An unusable confidence
  // is dropped and does not refuse its row.
  if (!std::isfinite(confidence) || confidence < 0.0 || confidence > 1.0) return std::nullopt;
  return confidence == 0.0 ? 0.0 : confidence;  // -0 reads as 0
}

// The referencial must both parse and give a valid grid; failing either, or the ink, yields the
// same sentence.
Result<PageLine> read_drawing_line(const nlohmann::json& drawing) {
  auto referencial = wire_read_referencial_value(core::json_member_or_null(drawing, "referencial"));
  if (!referencial) return std::unexpected(invalid_request_error(kDrawingRefused));
  auto ink = read_page_ink(core::json_member_or_null(drawing, "ink"), true);
  if (!ink) return std::unexpected(std::move(ink.error()));
  if (!core::is_valid_referencial(referencial_grid(*referencial))) {
    return std::unexpected(invalid_request_error(kDrawingRefused));
  }
  return DrawingPageLine{*referencial, std::move(*ink)};
}

// The form is chosen by shape: a string is typed, an element with a non-null `drawing` is a
// drawing, and anything else is read as a row. An element with both `drawing` and `read` is
// therefore a drawing, and its `read` is ignored.
Result<PageLine> read_page_line(const nlohmann::json& line) {
  if (line.is_string()) {
    auto text = bounded_text(line, kWrittenLineCharacterLimit);
    if (!text) return std::unexpected(text_refusal(text.error(), kPageLinesRequired, kLineTooLong));
    return TypedPageLine{std::move(*text)};
  }
  const nlohmann::json& drawing = core::json_member_or_null(line, "drawing");
  if (!drawing.is_null()) return read_drawing_line(drawing);
  auto read = bounded_text(core::json_member_or_null(line, "read"), kRowReadingCharacterLimit);
  if (!read) return std::unexpected(text_refusal(read.error(), kPageLinesRequired, kRowReadingTooLong));
  auto ink = read_page_ink(core::json_member_or_null(line, "ink"), false);
  if (!ink) return std::unexpected(std::move(ink.error()));
  const nlohmann::json& corrected = core::json_member_or_null(line, "corrected");
  return RowPageLine{std::move(*read), std::move(*ink), usable_confidence(core::json_member_or_null(line, "confidence")),
                     corrected.is_boolean() && corrected.get<bool>()};
}

// Lenient on purpose of its result: an absent member or one that is not a boolean reads as false
// and never refuses the line.
bool flag_member(const nlohmann::json& object, std::string_view key) {
  return core::json_as_boolean(core::json_member_or_null(object, key)).value_or(false);
}

Result<void> check_lines_to_mark(const nlohmann::json& lines) {
  if (lines.size() > kLinesToMarkLimit) return std::unexpected(invalid_request_error(kTooManyLinesToMark));
  for (const nlohmann::json& line : lines) {
    const std::string* text = core::json_text_member(line, "text");
    // A line without a text is left for read_lines_to_mark to refuse.
    if (text == nullptr) continue;
    if (auto fits = check_line_to_mark(*text); !fits) return fits;
  }
  return {};
}

// The rows of the page as the window sent them, each with its text.
std::vector<core::JsonBox> written_rows(const nlohmann::json& sent, const std::vector<PageLine>& lines) {
  // Row k takes its text from lines[k] and its ink or drawing from sent[k], so both lists must run
  // in step. read_page_lines ensures this by adding one record per element or failing.
  std::vector<core::JsonBox> rows;
  rows.reserve(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (const auto* typed = std::get_if<TypedPageLine>(&lines[k])) {
      rows.push_back({{"text", typed->text}});
    } else if (const auto* hand = std::get_if<RowPageLine>(&lines[k])) {
      // The text is the trimmed one and an unusable confidence becomes null, while the ink goes
      // back exactly as sent.
      rows.push_back({{"text", hand->read},
                      {"ink", core::json_member_or_null(sent[k], "ink")},
                      {"confidence", hand->confidence ? nlohmann::json(*hand->confidence) : nlohmann::json()},
                      {"corrected", hand->corrected}});
    } else {
      // A drawing has no text of its own; the empty one keeps `text` present in each row.
      rows.push_back({{"text", ""}, {"drawing", core::json_member_or_null(sent[k], "drawing")}});
    }
  }
  return rows;
}

}  // namespace

std::optional<WrittenLine> read_written_line_arg(const nlohmann::json& line) {
  const std::string* text = core::json_text_member(line, "text");
  if (text == nullptr) return std::nullopt;
  // The text is kept untrimmed, and may be empty, unlike the texts that go through bounded_text.
  return WrittenLine{*text, std::nullopt, flag_member(line, "joined"), flag_member(line, "drawn")};
}

Result<std::vector<WrittenLine>> read_lines_to_mark(const nlohmann::json& args) {
  const nlohmann::json& lines = core::json_member_or_null(args, "lines");
  if (!lines.is_array()) return std::unexpected(invalid_request_error(kLinesRequired));
  // This full pass comes first, so a bound outranks a missing text: if the second line has no text
  // and the fifth is too long, the refusal is about length.
  if (auto bounded = check_lines_to_mark(lines); !bounded) return std::unexpected(std::move(bounded.error()));
  std::vector<WrittenLine> read;
  read.reserve(lines.size());
  for (const nlohmann::json& line : lines) {
    auto written = read_written_line_arg(line);
    if (!written) return std::unexpected(invalid_request_error(kLinesRequired));
    read.push_back(std::move(*written));
  }
  return read;
}

Result<void> check_page_line_count(const nlohmann::json& lines) {
  // A value that is no array passes here, and read_page_lines then refuses it with its own
  // sentence.
  if (lines.is_array() && lines.size() > kPageLineLimit) return std::unexpected(invalid_request_error(kPageTooLong));
  return {};
}

Result<void> check_line_to_mark(std::string_view text) {
  if (core::count_scalars(text) > kRowReadingCharacterLimit) {
    return std::unexpected(invalid_request_error(kMarkedLineTooLong));
  }
  return {};
}

// `drawing` sets both the strictness of read_ink and the sentence of the refusal.
Result<PageInk> read_page_ink(const nlohmann::json& ink, bool drawing) {
  auto read = read_ink(ink, drawing);
  if (!read) return std::unexpected(invalid_request_error(drawing ? kDrawingRefused : kRowInkRefused));
  return std::move(*read);
}

Result<std::vector<PageLine>> read_page_lines(const nlohmann::json& lines) {
  if (!lines.is_array()) return std::unexpected(invalid_request_error(kPageLinesRequired));
  std::vector<PageLine> read;
  read.reserve(lines.size());
  for (const nlohmann::json& line : lines) {
    auto page_line = read_page_line(line);
    if (!page_line) return std::unexpected(std::move(page_line.error()));
    read.push_back(std::move(*page_line));
  }
  return read;
}

Result<WrittenPage> read_written_page(const nlohmann::json& lines) {
  if (auto counted = check_page_line_count(lines); !counted) return std::unexpected(std::move(counted.error()));
  auto read = read_page_lines(lines);
  if (!read) return std::unexpected(std::move(read.error()));
  // The rows must be built before the next line moves the records out of `read`.
  std::vector<core::JsonBox> rows = written_rows(lines, *read);
  return WrittenPage{std::move(*read), std::move(rows)};
}

Result<std::string> read_written_line_text(const nlohmann::json& object) {
  auto text = bounded_text(core::json_member_or_null(object, "text"), kWrittenLineCharacterLimit);
  // A text of 241 characters after trimming gets the length sentence, and a blank one the sentence
  // about an empty line.
  if (!text) return std::unexpected(text_refusal(text.error(), kLineTextRequired, kLineTooLong));
  return std::move(*text);
}

std::optional<std::vector<std::string>> read_stroke_texts(const nlohmann::json& args) {
  const nlohmann::json& strokes = core::json_member_or_null(args, "strokes");
  if (!strokes.is_array()) return std::nullopt;
  std::vector<std::string> texts;
  texts.reserve(strokes.size());
  for (const nlohmann::json& stroke : strokes) {
    // Skipping shifts the indexes: ["1 2", 7, "3 4"] gives two texts, the second from element 2.
    // The texts are not checked as coordinate pairs here.
    if (stroke.is_string()) texts.push_back(stroke.get<std::string>());
  }
  return texts;
}

core::DrawingGrid referencial_grid(const Referencial& referencial) {
  // The values are passed by position: both ends of x, both ends of y, then the step.
  return core::DrawingGrid{referencial.x[0], referencial.x[1], referencial.y[0], referencial.y[1], referencial.step};
}

}  // namespace kelvra::app
