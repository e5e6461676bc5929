/*
 * Builds the JSON body MyScript reads ink from, signs it, forms the request, and checks and reads
 * the answer. Strokes are validated completely before any is written, so the writing helpers rely
 * on that and do not check again. The signature covers the exact bytes of the body, so the body
 * must be signed after it is complete and sent unchanged. Content type and text of the answer are
 * checked separately, because the type is known before the body has been read.
 */
#include "app/providers/recognition_request.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "core/json/format.h"
#include "core/text/hex.h"
#include "core/text/trim.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

// The width and height members are unsigned 32-bit integers on the service.
constexpr double kMaxBodyExtent = 4294967295.0;
// Strokes follow one another with at least this gap on the shared clock,
// whatever their own clocks say.
constexpr double kStrokeGapMs = 1.0;
// The screen's pixel density as the front end reports coordinates.
constexpr std::string_view kDotsPerInch = "96";
// Room for one sample's four numbers with their commas, so a typical body is
// written without the buffer growing.
constexpr std::size_t kSampleBytesEstimate = 64;
// Covers a stroke's keys, identifier and brackets. The reservation counts one stroke more than
// there are, which leaves room for the members around them.
constexpr std::size_t kStrokeBytesEstimate = 256;

constexpr std::string_view kInvalidStrokeMessage = "The writing contains an invalid stroke or surface.";
constexpr std::string_view kInvalidSampleMessage = "The writing contains an invalid sample.";

ProviderFailure empty_source_failure() {
  return new_provider_failure("empty_source", "Write an expression before asking for its interpretation.");
}

ProviderFailure points_limit_failure() {
  return new_provider_failure("recognition_limit",
                              "This writing exceeds 1000 strokes or 100,000 points. Interpret a smaller expression; "
                              "the original writing stays saved.");
}

ProviderFailure body_limit_failure() {
  return new_provider_failure("recognition_limit",
                              "This writing exceeds the 2 MiB recognition limit. Interpret a smaller expression; the "
                              "original writing stays saved.");
}

ProviderFailure invalid_ink_failure(std::string_view message) {
  return new_provider_failure(std::string(kInvalidInkCode), std::string(message));
}

ProviderFailure signing_failure() {
  return new_provider_failure("recognition_unavailable", "The recognition signing configuration is invalid.");
}

// Tells the two messages apart: `Stroke` for the identifier, surface, pointer type or a lack of
// samples, `Sample` for a value within the samples.
enum class InkFault { None, Stroke, Sample };

// Zero is refused as well as NaN and infinity, so a surface always has an area.
bool is_surface_extent(double extent) {
  return std::isfinite(extent) && extent > 0.0 && extent <= kMaxRecognitionSurfaceExtent;
}

// "mouse" counts as a pen: both draw one precise line; only touch is coarse.
std::optional<std::string_view> sent_pointer_type(std::string_view pointer_type) {
  if (pointer_type == "pen" || pointer_type == "mouse") return "PEN";
  if (pointer_type == "touch") return "TOUCH";
  return std::nullopt;
}

// The stroke's own members are checked first, since the samples are measured against its surface.
// An empty stroke is a fault too, which lets the body builder read the last sample of each stroke.
InkFault stroke_fault(const Stroke& stroke) {
  if (stroke.id.empty() || stroke.id.size() > kMaxRecognitionStrokeIdBytes || stroke.samples.empty() ||
      !is_surface_extent(stroke.surface.width) || !is_surface_extent(stroke.surface.height) ||
      !sent_pointer_type(stroke.pointer_type)) {
    return InkFault::Stroke;
  }
  // Starting from zero refuses a negative first time. Equal times may follow one another; only a
  // step back is a fault.
  double previous_ms = 0.0;
  for (const Sample& sample : stroke.samples) {
    // Written as negations so that a NaN, which compares false, fails too.
    if (!(sample.x >= 0.0 && sample.x <= stroke.surface.width) ||
        !(sample.y >= 0.0 && sample.y <= stroke.surface.height) ||
        !(sample.elapsed_ms >= previous_ms && sample.elapsed_ms <= kMaxRecognitionSampleElapsedMs) ||
        !(sample.pressure >= 0.0 && sample.pressure <= 1.0)) {
      return InkFault::Sample;
    }
    previous_ms = sample.elapsed_ms;
  }
  return InkFault::None;
}

void append_unsigned(std::string& out, std::uint64_t value) {
  // The largest 64-bit value has 20 digits, so the conversion cannot run out of room and its error
  // code need not be looked at.
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Rounds up so that no ink lies outside the sent surface: a width of 300.2 is sent as 301.
std::uint64_t body_extent(double largest) {
  return static_cast<std::uint64_t>(std::clamp(std::ceil(largest), 0.0, kMaxBodyExtent));
}

// Halves round away from zero; the offsets keep every time far below 2^63.
std::uint64_t sent_time(double elapsed_ms, double offset_ms) {
  // The offset is added before rounding, so 10.5 ms in a stroke that starts at 121 ms is 131.5 and
  // is sent as 132.
  const double rounded = std::round(elapsed_ms + offset_ms);
  return rounded > 0.0 ? static_cast<std::uint64_t>(rounded) : 0;
}

// Writes one JSON array with a value per sample. The service takes each stroke as parallel arrays,
// so all of them must run over the same samples in the same order.
template <typename AppendOne>
void append_sample_array(std::string& out, const std::vector<Sample>& samples, AppendOne append_one) {
  out += '[';
  for (std::size_t at = 0; at < samples.size(); ++at) {
    if (at > 0) out += ',';
    append_one(samples[at]);
  }
  out += ']';
}

// One stroke object, keys in byte-wise order.
void append_stroke(std::string& out, const Stroke& stroke, double offset_ms) {
  out += R"({"id":)";
  core::append_json_string(out, stroke.id);
  out += R"(,"p":)";
  append_sample_array(out, stroke.samples, [&](const Sample& sample) {
    // Validation lets pressure be anything from 0 to 1; here it is brought into the narrower range
    // that is sent, rather than refused.
    core::append_json_double(out, std::clamp(sample.pressure, kMinRecognitionPressure, kMaxRecognitionPressure));
  });
  out += R"(,"pointerId":0,"pointerType":")";
  // The optional is read without a check because `stroke_fault` has already refused every pointer
  // type that has no sent form.
  out += *sent_pointer_type(stroke.pointer_type);
  out += R"(","t":)";
  append_sample_array(out, stroke.samples,
                      [&](const Sample& sample) { append_unsigned(out, sent_time(sample.elapsed_ms, offset_ms)); });
  out += R"(,"x":)";
  append_sample_array(out, stroke.samples, [&](const Sample& sample) { core::append_json_double(out, sample.x); });
  out += R"(,"y":)";
  append_sample_array(out, stroke.samples, [&](const Sample& sample) { core::append_json_double(out, sample.y); });
  out += '}';
}

}  // namespace

ProviderResult<std::string> build_recognition_request_body(std::span<const Stroke> strokes) {
  if (strokes.empty()) return std::unexpected(empty_source_failure());
  // Both counts are settled before any stroke is looked at.
  if (strokes.size() > kMaxRecognitionStrokes) return std::unexpected(points_limit_failure());
  std::size_t sample_count = 0;
  for (const Stroke& stroke : strokes) {
    // Compared before adding, so the sum can neither overflow nor wrap.
    if (stroke.samples.size() > kMaxRecognitionSamples - sample_count) {
      return std::unexpected(points_limit_failure());
    }
    sample_count += stroke.samples.size();
  }

  // Every stroke is checked in full, in input order, before any is written:
  // the first faulty stroke decides the message.
  double widest = 0.0;
  // The body has one width and one height for all strokes, so the largest of each is taken,
  // possibly from different strokes.
  double tallest = 0.0;
  bool ids_writable = true;
  for (const Stroke& stroke : strokes) {
    switch (stroke_fault(stroke)) {
      case InkFault::Stroke:
        return std::unexpected(invalid_ink_failure(kInvalidStrokeMessage));
      case InkFault::Sample:
        return std::unexpected(invalid_ink_failure(kInvalidSampleMessage));
      case InkFault::None:
        break;
    }
    widest = std::max(widest, stroke.surface.width);
    tallest = std::max(tallest, stroke.surface.height);
    // An id is sent unchanged, and bytes that are not UTF-8 have no JSON form.
    ids_writable = ids_writable && core::is_valid_utf8(stroke.id);
  }
  // Looked at only after the loop, so a faulty stroke or sample anywhere is reported before an
  // identifier that cannot be written.
  if (!ids_writable) return std::unexpected(invalid_ink_error("a stroke id is not UTF-8"));

  std::string body;
  // Two strokes with 100 samples in all reserve 100 * 64 + 3 * 256 = 7168 bytes. The cap keeps
  // large ink from reserving more than could ever be sent.
  body.reserve(std::min(kMaxRecognitionBodyBytes + 1,
                        sample_count * kSampleBytesEstimate + (strokes.size() + 1) * kStrokeBytesEstimate));
  // The members of the whole body are in byte-wise order too, which is why the height comes before
  // the strokes and the width after them.
  body += R"({"configuration":{"math":{"solver":{"enable":false}}},"contentType":"Math","height":)";
  append_unsigned(body, body_extent(tallest));
  body += R"(,"strokeGroups":[{"strokes":[)";
  double offset_ms = 0.0;
  for (std::size_t at = 0; at < strokes.size(); ++at) {
    if (at > 0) body += ',';
    append_stroke(body, strokes[at], offset_ms);
    // A stroke's times start over near zero, so each is shifted past the one before: if the first
    // ends at 120 ms, the second starts from 121.
    offset_ms += strokes[at].samples.back().elapsed_ms + kStrokeGapMs;
    // Ink that is already too large is not written any further.
    if (body.size() > kMaxRecognitionBodyBytes) return std::unexpected(body_limit_failure());
  }
  body += R"(]}],"width":)";
  append_unsigned(body, body_extent(widest));
  body += R"(,"xDPI":)";
  body += kDotsPerInch;
  body += R"(,"yDPI":)";
  body += kDotsPerInch;
  body += '}';
  // The members after the strokes count as well and can push a body over that passed the check in
  // the loop. A body of exactly the limit is accepted.
  if (body.size() > kMaxRecognitionBodyBytes) return std::unexpected(body_limit_failure());
  return body;
}

ProviderResult<std::string> sign_recognition_request_body(std::string_view application_key,
                                                          std::string_view hmac_key, std::string_view body) {
  // sodium_init is idempotent and safe from several threads; it fails only
  // when the library cannot work at all.
  static const bool sodium_ready = sodium_init() >= 0;
  if (!sodium_ready) return std::unexpected(signing_failure());

  std::string key;
  // Reserving the full length first keeps the appends from moving the text to a new buffer, which
  // would leave a copy of the key behind that is not wiped. The application key comes first; the
  // other order gives another signature.
  key.reserve(application_key.size() + hmac_key.size());
  key += application_key;
  key += hmac_key;
  crypto_auth_hmacsha512_state state;
  const int started =
      crypto_auth_hmacsha512_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
  // Wiped before the result is looked at, so the joined key is gone on both paths. The state
  // derived from it is wiped on both as well.
  sodium_memzero(key.data(), key.size());
  if (started != 0) {
    sodium_memzero(&state, sizeof state);
    return std::unexpected(signing_failure());
  }
  std::array<unsigned char, crypto_auth_hmacsha512_BYTES> digest{};
  crypto_auth_hmacsha512_update(&state, reinterpret_cast<const unsigned char*>(body.data()), body.size());
  crypto_auth_hmacsha512_final(&state, digest.data());
  sodium_memzero(&state, sizeof state);

  // The digest's 64 bytes become 128 hexadecimal characters, the form sent in the `hmac` header.
  std::string hex;
  core::hex_text_of_bytes(digest, hex);
  return hex;
}

ProviderHttpRequest myscript_recognition_request(const ProviderSettings& settings, std::string_view application_key,
                                             std::string_view signature, std::string body) {
  // The signature is not checked against the body here; the caller must pass the body it was made
  // for.
  return ProviderHttpRequest{
      settings.recognition_endpoint,
      {
          {"applicationKey", std::string(application_key)},
          {"hmac", std::string(signature)},
          {"Accept", std::string(kRecognitionAcceptHeader)},
          {"Content-Type", "application/json"},
      },
      std::move(body),
  };
}

ProviderResult<void> check_recognition_content_type(std::optional<std::string_view> content_type) {
  // A missing or unreadable type is an empty optional, which equals neither name and so is
  // refused. JSON is refused too, although the request accepts it, because it holds no LaTeX.
  const std::optional<std::string_view> type = provider_media_type(content_type);
  if (type == "text/plain" || type == "application/x-latex") return {};
  return std::unexpected(invalid_provider_response_failure());
}

ProviderResult<RecognitionAnswer> read_recognition_answer(std::string_view body,
                                                          std::optional<std::string> provider_request_id,
                                                          std::chrono::steady_clock::time_point start,
                                                          std::chrono::steady_clock::time_point end) {
  // Checked first, because trimming and counting characters both need valid UTF-8.
  if (!core::is_valid_utf8(body)) return std::unexpected(invalid_provider_response_failure());
  std::string latex = core::trimmed_utf8(body);
  if (latex.empty()) {
    return std::unexpected(new_provider_failure(
        "empty_recognition", "No expression was recognised. You can add more writing or type a correction."));
  }
  // Counts Unicode scalars after trimming, not bytes: 1024 characters of three bytes each still
  // pass.
  if (core::count_scalars(latex) > kMaxRecognizedLatexCharacters) {
    return std::unexpected(new_provider_failure(
        "recognition_limit", "The recognised expression exceeds 1024 characters. Interpret a smaller expression."));
  }
  return RecognitionAnswer{std::move(latex), std::move(provider_request_id), provider_duration_ms(start, end)};
}

}  // namespace kelvra::app
