#pragma once

// Handwriting recognition through MyScript's batch interface: the ink of one
// source revision goes out as one signed JSON body and comes back as LaTeX
// text. Everything here is pure; the request worker signs the body, and
// `recognize_with_myscript` (recognition_call.h) sends it through the shared
// HTTPS client; together they call these in this order:
//
//   1. build_recognition_request_body (refuses ink that breaks the limits)
//   2. sign_recognition_request_body over exactly those bytes
//   3. myscript_recognition_request; POST it, racing the cancel flag and the
//      deadline; the status rule; the request id from the headers
//   4. check_recognition_content_type on the "content-type" header, before
//      any of the body is read
//   5. read the body under kMaxRecognitionAnswerBytes
//   6. read_recognition_answer
//
// The keys go only into the signature and the request headers.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/json/ink_json.h"
#include "app/providers/provider_failure.h"
#include "app/providers/provider_request.h"
#include "app/providers/provider_settings.h"

namespace kelvra::app {

// The service reads one expression at a time; more ink than this is not one
// expression, and the ceilings keep the body small enough to build, sign and
// send at once.
inline constexpr std::size_t kMaxRecognitionStrokes = 1000;
inline constexpr std::size_t kMaxRecognitionSamples = 100000;
// Stroke ids are our own short identifiers; a longer one is not ours.
inline constexpr std::size_t kMaxRecognitionStrokeIdBytes = 128;
// No screen is larger than this in either direction, so a larger surface is
// a broken record rather than real writing.
inline constexpr double kMaxRecognitionSurfaceExtent = 100000.0;
// A stroke's own clock never runs longer than a day.
inline constexpr double kMaxRecognitionSampleElapsedMs = 86400000.0;
// The service treats the extreme pressures as "no contact" and "saturated";
// real pen contact is always sent strictly between them.
inline constexpr double kMinRecognitionPressure = 0.001;
inline constexpr double kMaxRecognitionPressure = 0.999;
// The service's own request ceiling; a body of exactly this size is sent.
inline constexpr std::size_t kMaxRecognitionBodyBytes = 2097152;
// One expression in LaTeX is short; a longer answer is not one.
inline constexpr std::size_t kMaxRecognitionAnswerBytes = 131072;
inline constexpr std::size_t kMaxRecognizedLatexCharacters = 1024;

// The media types accepted as a LaTeX answer; the request also names JSON in
// its Accept header, but a JSON answer is an error report, not a reading.
inline constexpr std::string_view kRecognitionAcceptHeader = "application/x-latex,application/json";

struct RecognitionAnswer {
  std::string latex;  // trimmed, 1 to 1024 characters
  std::optional<std::string> provider_request_id;
  std::uint64_t duration_ms = 0;

  friend bool operator==(const RecognitionAnswer&, const RecognitionAnswer&) = default;
};

// The compact JSON body for the strokes in the order given, or the refusal of
// the ink (`empty_source`, `recognition_limit`, `invalid_ink`). The strokes
// are never changed.
ProviderResult<std::string> build_recognition_request_body(std::span<const Stroke> strokes);

// The lowercase hex HMAC-SHA512 of `body`, keyed with the application key
// followed directly by the HMAC key: 128 characters.
ProviderResult<std::string> sign_recognition_request_body(std::string_view application_key,
                                                          std::string_view hmac_key, std::string_view body);

// The POST to the recognition endpoint of the settings, headers in the order
// the service expects them.
ProviderHttpRequest myscript_recognition_request(const ProviderSettings& settings, std::string_view application_key,
                                             std::string_view signature, std::string body);

// The answer's "content-type" must name plain text or LaTeX exactly.
ProviderResult<void> check_recognition_content_type(std::optional<std::string_view> content_type);

// The answer body (already read under kMaxRecognitionAnswerBytes) as the
// recognised expression, timed from `start` (taken just after signing) to
// `end`.
ProviderResult<RecognitionAnswer> read_recognition_answer(std::string_view body,
                                                          std::optional<std::string> provider_request_id,
                                                          std::chrono::steady_clock::time_point start,
                                                          std::chrono::steady_clock::time_point end);

}  // namespace kelvra::app
