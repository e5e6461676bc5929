#include "app/providers/mathpix_reading.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/document/ids.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/json/parse.h"
#include "core/text/trim.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kJpegDataPrefix = "data:image/jpeg;base64,";

// The refusal ids with which Mathpix says the picture itself cannot be read,
// as opposed to a fault of the request or of the service.
constexpr std::array<std::string_view, 3> kUnreadablePageIds = {"image_not_supported", "image_no_content",
                                                                 "image_max_size"};
// Every refusal id of the strokes interface that means "no writing found".
constexpr std::string_view kNoContentIdSuffix = "_no_content";

ProviderFailure page_unreadable_failure() {
  return new_provider_failure(
      "page_unreadable", "The page could not be read. Keep the original, correct its reading manually or retake it.");
}

ProviderFailure image_provider_failure() {
  return new_provider_failure("image_provider_error",
                              "Page extraction failed. Your original is saved; you can retry explicitly.");
}

ProviderFailure page_limit_failure() {
  return new_provider_failure(
      "response_limit", "This extraction exceeds the page reading limit. The original is saved; try a smaller passage.");
}

ProviderFailure hand_unreadable_failure() {
  return new_provider_failure("hand_unreadable", "The row could not be read. Write it again, or use the keys.");
}

ProviderFailure hand_provider_failure() {
  return new_provider_failure("hand_provider_error",
                              "The reader refused this row. Its ink is kept; write it again or use the keys.");
}

ProviderFailure row_limit_failure() {
  return new_provider_failure("response_limit", "This row is longer than a line may be. Write it as two rows.");
}

// Any "error" but null is a refusal, even false or an empty text.
bool is_refusal(const nlohmann::json& answer) {
  const nlohmann::json* error = core::json_member(answer, "error");
  return error != nullptr && !error->is_null();
}

const std::string* refusal_id(const nlohmann::json& answer) {
  const nlohmann::json* info = core::json_member(answer, "error_info");
  return info == nullptr ? nullptr : core::json_text_member(*info, "id");
}

std::optional<double> confidence_of(const nlohmann::json& answer) {
  const nlohmann::json* value = core::json_member(answer, "confidence");
  if (value == nullptr) return std::nullopt;
  double confidence = 0.0;
  switch (value->type()) {
    case nlohmann::json::value_t::number_float:
      confidence = value->get_ref<const double&>();
      break;
    case nlohmann::json::value_t::number_unsigned:
      confidence = static_cast<double>(value->get_ref<const std::uint64_t&>());
      break;
    case nlohmann::json::value_t::number_integer:
      confidence = static_cast<double>(value->get_ref<const std::int64_t&>());
      break;
    default:
      return std::nullopt;
  }
  if (confidence >= 0.0 && confidence <= 1.0) return confidence;
  return std::nullopt;
}

bool is_answer_request_id_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// An unset credential is empty and is found in nothing.
bool holds_credential(std::string_view id, std::string_view credential) {
  return !credential.empty() && id.find(credential) != std::string_view::npos;
}

// An id named in the answer body replaces the header's only when it is a
// plain token; an empty one names nothing.
bool is_answer_request_id(std::string_view id) {
  return !id.empty() && id.size() <= kMaxMathpixAnswerRequestIdLength &&
         std::all_of(id.begin(), id.end(), is_answer_request_id_character);
}

std::vector<HttpHeader> mathpix_headers(std::string_view application_id, std::string_view application_key) {
  return {
      {"app_id", std::string(application_id)},
      {"app_key", std::string(application_key)},
      {"Content-Type", "application/json"},
  };
}

}  // namespace

std::string mathpix_page_request_body(std::span<const std::uint8_t> jpeg) {
  std::string source(kJpegDataPrefix);
  source += base64_text(jpeg);

  nlohmann::json body = nlohmann::json::object();
  body["disable_itemize"] = true;
  body["disable_lstlisting"] = true;
  body["enable_document_layout"] = true;
  body["formats"] = nlohmann::json::array({"text"});
  body["include_line_data"] = true;
  body["include_lines_json"] = false;
  body["metadata"] = nlohmann::json::object({{"improve_mathpix", false}});
  body["src"] = std::move(source);
  return core::print_json_value(body);
}

ProviderHttpRequest mathpix_page_request(const ProviderSettings& settings, std::string_view application_id,
                                     std::string_view application_key, std::span<const std::uint8_t> jpeg) {
  return ProviderHttpRequest{settings.page_reading_endpoint, mathpix_headers(application_id, application_key),
                         mathpix_page_request_body(jpeg)};
}

ProviderHttpRequest mathpix_line_request(std::string_view strokes_address, std::string_view application_id,
                                     std::string_view application_key, std::string strokes_body) {
  return ProviderHttpRequest{std::string(strokes_address), mathpix_headers(application_id, application_key),
                         std::move(strokes_body)};
}

ProviderResult<MathpixPageAnswer> map_mathpix_page_answer(const nlohmann::json& answer) {
  if (is_refusal(answer)) {
    const std::string* id = refusal_id(answer);
    const bool unreadable =
        id != nullptr && std::find(kUnreadablePageIds.begin(), kUnreadablePageIds.end(), *id) != kUnreadablePageIds.end();
    return std::unexpected(unreadable ? page_unreadable_failure() : image_provider_failure());
  }
  const std::string* text = core::json_text_member(answer, "text");
  if (text == nullptr) return std::unexpected(invalid_provider_response_failure());
  const nlohmann::json* line_data = core::json_member(answer, "line_data");
  nlohmann::json lines = line_data == nullptr ? nlohmann::json::array() : *line_data;
  if (core::count_scalars(*text) > kMaxPageTextCharacters || !lines.is_array() ||
      lines.size() > kMaxPageLineCount) {
    return std::unexpected(page_limit_failure());
  }
  const std::string* request_id = core::json_text_member(answer, "request_id");
  return MathpixPageAnswer{*text, std::move(lines), confidence_of(answer),
                           request_id == nullptr ? std::nullopt : std::optional<std::string>(*request_id)};
}

ProviderResult<HandRecognition> map_mathpix_line_answer(const nlohmann::json& answer) {
  if (is_refusal(answer)) {
    // The suffix alone is eleven characters, so any id ending in it is long
    // enough; "_no_content" itself counts.
    const std::string* id = refusal_id(answer);
    return std::unexpected(id != nullptr && id->ends_with(kNoContentIdSuffix) ? hand_unreadable_failure()
                                                                              : hand_provider_failure());
  }
  const std::string* reading = core::json_text_member(answer, "latex_styled");
  if (reading == nullptr) reading = core::json_text_member(answer, "text");
  if (reading == nullptr) return std::unexpected(invalid_provider_response_failure());
  std::string latex = core::trimmed_utf8(*reading);
  if (latex.empty()) return std::unexpected(hand_unreadable_failure());
  if (core::count_scalars(latex) > kMaxRowLatexCharacters) return std::unexpected(row_limit_failure());
  return HandRecognition{std::move(latex), confidence_of(answer)};
}

ProviderResult<PageRecognition> read_mathpix_page_answer(std::string_view body,
                                                         std::optional<std::string> header_request_id,
                                                         std::string_view application_id,
                                                         std::string_view application_key,
                                                         std::chrono::steady_clock::time_point start,
                                                         std::chrono::steady_clock::time_point end) {
  const core::JsonResult<nlohmann::json> parsed = core::parse_json_value(body);
  if (!parsed) return std::unexpected(invalid_provider_response_failure());
  ProviderResult<MathpixPageAnswer> answer = map_mathpix_page_answer(*parsed);
  if (!answer) return std::unexpected(std::move(answer.error()));

  std::optional<std::string> request_id = std::move(header_request_id);
  if (answer->request_id && is_answer_request_id(*answer->request_id)) request_id = std::move(answer->request_id);
  // A service that echoes a credential back, whole or inside a longer id,
  // must not have it kept as an id.
  if (request_id && (holds_credential(*request_id, application_id) || holds_credential(*request_id, application_key))) {
    request_id.reset();
  }
  return PageRecognition{std::move(answer->text), std::move(*answer->lines), answer->confidence, std::move(request_id),
                         provider_duration_ms(start, end)};
}

ProviderResult<HandRecognition> read_mathpix_line_answer(std::string_view body) {
  const core::JsonResult<nlohmann::json> parsed = core::parse_json_value(body);
  if (!parsed) return std::unexpected(invalid_provider_response_failure());
  return map_mathpix_line_answer(*parsed);
}

}  // namespace kelvra::app
