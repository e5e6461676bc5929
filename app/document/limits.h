#pragma once

// The limits every domain's documents and records share: the document
// commands of each domain refuse an edit past the first two, and every record
// kept whole in one row keeps to the third.

#include <cstddef>

namespace kelvra::app {

// A document holds at most this many items and working steps.
inline constexpr std::size_t kDocumentItemsMax = 100;
inline constexpr std::size_t kDocumentWorkingStepsMax = 100;

// A record is kept whole in one row; beyond this many bytes of JSON text it
// is refused rather than stored.
inline constexpr std::size_t kRecordMaxBytes = 262144;

}  // namespace kelvra::app
