/*
 * Builds the evidence for a line that splits an equation into cases, and holds small helpers for
 * slips and for one marking error. cases_step_evidence first checks that the second line is a list
 * of equations, then tries the first line as a letter squared, then as a product equal to zero.
 * Texts are compared after white space is dropped and the two minus signs are made one. Nothing
 * here keeps state between calls except the pattern, which is compiled once.
 */
#include "app/marking/cases_and_roots.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/reading/line_patterns.h"
#include "app/reading/written_lines.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"
#include "core/slips/catalogue.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"
#include "core/wire/steps_json.h"

namespace kelvra::app {
namespace {

// The spaces are part of the joiner, so "x=1∨x=2" stays a single piece and is no line of cases.
constexpr std::string_view kCasesJoiner = " ∨ ";
constexpr char32_t kCasesMinusSign = U'\u2212';  // −

const re2::RE2& two_roots_pattern() {
  static const re2::RE2 pattern(R"(^\s*([a-z])(?:\^2|²)\s*=\s*(\d+(?:[.,]\d+)?)\s*$)");
  return compiled_line_pattern(pattern, "the pattern of a square");
}

// Returns at least one piece, the whole text when there is no joiner. The pieces are views into
// the text, which must outlive them.
std::vector<std::string_view> split_cases(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at = text.find(kCasesJoiner); at != std::string_view::npos;
       at = text.find(kCasesJoiner, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + kCasesJoiner.size();
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// The text as the comparison of two case lines sees it: no white space, and
// "-" for "−".
std::u32string cases_compared_text(std::string_view text) {
  std::u32string compared;
  for (const char32_t c : core::utf8_to_scalars(text)) {
    if (core::is_unicode_white_space(c)) continue;
    compared.push_back(c == kCasesMinusSign ? U'-' : c);
  }
  return compared;
}

// Whether a text, after its leading white space, begins with "-" or "−".
bool text_begins_negative(const std::string& text) {
  for (const char32_t c : core::utf8_to_scalars(text)) {
    if (core::is_unicode_white_space(c)) continue;
    return c == U'-' || c == kCasesMinusSign;
  }
  // Empty or blank text is not negative.
  return false;
}

// One link of a step's evidence: {"does": name, "line": line, "parts": [],
// "values": values}.
core::StepLink link_value(std::string_view name, std::map<std::string, std::string> values, std::string_view line) {
  return core::StepLink{std::string(name), std::move(values), {}, {}, std::string(line)};
}

core::StepChain cases_evidence(std::string_view rule, std::vector<core::StepLink> links) {
  return core::StepChain{"cases", std::string(rule), std::move(links), std::nullopt};
}

}  // namespace

std::string factor_equation_text(std::string_view factor) {
  std::string text = core::trimmed_utf8(factor);
  // The size check keeps the subtraction below from wrapping and the two brackets distinct.
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    const std::string_view inside = std::string_view(text).substr(1, text.size() - 2);
    // A bracket inside means the outer two may not be a pair: stripping "(x)(y)" would leave
    // "x)(y". Such a text is kept whole, and so is "(x + (1))".
    if (inside.find_first_of("()") == std::string_view::npos) text = core::trimmed_utf8(inside);
  }
  return text + "=0";
}

std::optional<core::StepChain> cases_step_evidence(std::string_view a, std::string_view b,
                                                   const core::Notation& notation) {
  const std::vector<std::string_view> cases = split_cases(b);
  if (cases.size() < 2) return std::nullopt;
  for (const std::string_view piece : cases) {
    // Exactly one "=" per piece: "x = 3 ∨ −3" fails on its second piece with none, "x = y = −3"
    // with two.
    if (std::count(piece.begin(), piece.end(), '=') != 1) return std::nullopt;
  }

  std::string letter;
  std::string square;
  if (re2::RE2::FullMatch(re2::StringPiece(a.data(), a.size()), two_roots_pattern(), &letter, &square)) {
    std::vector<core::StepLink> links;
    // The square is rewritten with the notation's decimal mark, so 2.25 becomes "2,25" under a
    // comma notation, while the line stays as written.
    links.push_back(link_value("roots", {{"square", core::write_decimal_mark(notation, square)}}, b));
    return cases_evidence("two-roots", std::move(links));
  }

  const std::vector<std::string> factors = read_zero_product_factors(a);
  if (factors.empty()) return std::nullopt;
  std::string joined;
  for (const std::string& factor : factors) {
    if (!joined.empty()) joined += kCasesJoiner;
    joined += factor_equation_text(factor);
  }
  std::vector<core::StepLink> links;
  // Order counts: for x(x − 1) = 0, "x=0 ∨ x-1=0" gives one link, but the same equations swapped
  // give two.
  if (cases_compared_text(joined) == cases_compared_text(b)) {
    links.push_back(link_value("factors", {}, b));
  } else {
    links.push_back(link_value("factors", {}, joined));
    links.push_back(link_value("each", {}, b));
  }
  return cases_evidence("zero-product", std::move(links));
}

bool is_negative_root_lost_slip(const nlohmann::json& slip) {
  const std::string* kind = core::json_text_member(slip, "kind");
  if (kind == nullptr || *kind != core::slip_code(core::Slip::RootLost)) return false;
  const nlohmann::json& values = core::json_member_or_null(slip, "values");
  const std::string* lost = core::json_text_member(values, "lost");
  if (lost == nullptr || !text_begins_negative(*lost)) return false;
  const std::string* kept = core::json_text_member(values, "kept");
  // A missing or non-text "kept" does not rule the slip out, but a "lost" that is not text does.
  return kept == nullptr || !text_begins_negative(*kept);
}

std::string division_right_answer(std::string_view quotient, std::string_view remainder) {
  std::string right(quotient);
  // Compared as text, so a remainder of "00" is still written out.
  if (remainder != "0") {
    right += ", resto ";
    right += remainder;
  }
  return right;
}

void set_division_right_answer(nlohmann::json& slip, std::string_view quotient, std::string_view remainder) {
  if (!core::json_object_size(slip)) return;
  core::json_put_text(core::json_put_member(slip, "right"), division_right_answer(quotient, remainder));
}

AppError marking_inconsistent_error(std::uint64_t line_index, const WrittenLine& line, std::string_view asked,
                                    std::string_view recorded) {
  std::string message = "Line " + std::to_string(line_index + 1) + " (" + line.text + ") was ";
  message += asked;
  message += " when asked and ";
  message += recorded;
  message += " when recorded.";
  return new_app_error_with_message("marking_inconsistent", std::move(message));
}

}  // namespace kelvra::app
