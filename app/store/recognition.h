#pragma once

// Handwriting recognition, store side. A recognition request reads the
// notebook's current ink source; its strokes are hashed so that identical ink
// recognised earlier in the same notebook can reuse that answer instead of
// asking the provider again. The provider's answer becomes a Candidate of the
// source revision the request read, marked stale when the ink moved on
// meanwhile.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/ink_json.h"
#include "app/store/sql.h"

namespace kelvra::app {

// What one recognition may send to the provider. Beyond these the writing is
// kept but the person is asked to select a smaller part; the provider's own
// request size and our memory stay bounded.
inline constexpr std::size_t kRecognitionMaxStrokes = 1000;
inline constexpr std::size_t kRecognitionMaxSamples = 100000;
inline constexpr std::size_t kRecognitionMaxPayloadBytes = 2097152;

// The stroke payload of a source revision: the JSON text of its active
// strokes in the order of `activeStrokeIds`, and its SHA-256 as lower-case
// hex. Refuses an empty source ("Write an expression before interpreting
// it.") and one over the limits (recognition_limit); a stroke that is not the
// notebook's is not_found.
struct RecognitionPayload {
  std::string text;
  std::string hash;
};
Result<RecognitionPayload> store_read_recognition_payload(StoreConnection& connection, std::string_view notebook_id,
                                                          const SourceRevision& source);

// The LaTeX of the newest candidate of any completed recognition of the same
// notebook whose ink hashed alike; none when there is no such result.
Result<std::optional<std::string>> store_find_reused_recognition(StoreConnection& connection,
                                                                 std::string_view request_id);

// Stores the provider's answer for a pending recognition request as a
// candidate of the source revision it read, completes the request and raises
// the notebook revision, in one transaction of its own (so never inside a
// command). A request that is no longer pending is refused with `canceled`
// and nothing is stored.
Result<Candidate> store_complete_recognition(StoreConnection& connection, std::string_view request_id,
                                             std::string_view latex, const nlohmann::json& metadata,
                                             const std::optional<std::string>& error);

}  // namespace kelvra::app
