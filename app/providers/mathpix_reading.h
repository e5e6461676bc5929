#pragma once

// Readings through Mathpix: a photographed page through its text interface,
// a handwritten row through its strokes interface. Everything here is pure;
// the calls of mathpix_call.h send through the shared HTTPS client, racing
// the request's cancel flag, and call these in this order:
//
//   page: mathpix_page_request; POST; the status rule; the header request
//         id; the body under kMaxMathpixPageAnswerBytes; read_mathpix_page_answer
//   row:  mathpix_line_request; POST; the status rule; the body under
//         kMaxMathpixLineAnswerBytes; read_mathpix_line_answer
//
// The application id and key go only into the request headers.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/limits.h"
#include "app/json/extraction_json.h"
#include "app/json/reading_json.h"
#include "app/providers/provider_failure.h"
#include "app/providers/provider_request.h"
#include "app/providers/provider_settings.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// A page answer carries the page text and its line data; a megabyte holds
// both for the densest page the reading limits below allow.
inline constexpr std::size_t kMaxMathpixPageAnswerBytes = 1048576;
// A row answer is a few lines of LaTeX with its alternatives.
inline constexpr std::size_t kMaxMathpixLineAnswerBytes = kRecordMaxBytes;
// Beyond this, as beyond kMaxPageTextCharacters, a page reading could not be
// stored, shown or corrected.
inline constexpr std::size_t kMaxPageLineCount = 2000;
// A row is one line of working; longer is two rows written as one.
inline constexpr std::size_t kMaxRowLatexCharacters = 1024;
// The request id an answer names must fit where request ids are kept.
inline constexpr std::size_t kMaxMathpixAnswerRequestIdLength = 128;

// What a page answer says before the request id is chosen and the call timed.
struct MathpixPageAnswer {
  std::string text;
  core::JsonBox lines;
  std::optional<double> confidence;
  std::optional<std::string> request_id;  // the answer's own "request_id", unchecked

  friend bool operator==(const MathpixPageAnswer&, const MathpixPageAnswer&) = default;
};

// The page body: fixed reading options and the JPEG as a base64 data address.
std::string mathpix_page_request_body(std::span<const std::uint8_t> jpeg);

// The POST of one page to the page-reading endpoint of the settings.
ProviderHttpRequest mathpix_page_request(const ProviderSettings& settings, std::string_view application_id,
                                     std::string_view application_key, std::span<const std::uint8_t> jpeg);

// The POST of one row's strokes body (JSON text) to the strokes address.
ProviderHttpRequest mathpix_line_request(std::string_view strokes_address, std::string_view application_id,
                                     std::string_view application_key, std::string strokes_body);

ProviderResult<MathpixPageAnswer> map_mathpix_page_answer(const nlohmann::json& answer);
ProviderResult<HandRecognition> map_mathpix_line_answer(const nlohmann::json& answer);

// The page answer body (read under kMaxMathpixPageAnswerBytes) as the page's
// reading. `header_request_id` is the id the response headers gave; the
// application id and key are only looked for in the chosen id, which is
// dropped when it holds either, and never kept.
ProviderResult<PageRecognition> read_mathpix_page_answer(std::string_view body,
                                                         std::optional<std::string> header_request_id,
                                                         std::string_view application_id,
                                                         std::string_view application_key,
                                                         std::chrono::steady_clock::time_point start,
                                                         std::chrono::steady_clock::time_point end);

// The row answer body (read under kMaxMathpixLineAnswerBytes) as the row's
// reading.
ProviderResult<HandRecognition> read_mathpix_line_answer(std::string_view body);

}  // namespace kelvra::app
