#pragma once

// The limits of the ink the window sends, shared by a page's drawings and
// handwritten rows and by a row sent for reading.

#include <cstddef>
#include <cstdint>

namespace kelvra::app {

// The ink the window sends: at most this many strokes, this many characters
// of stroke text in all, and every number a whole one in this range.
inline constexpr std::size_t kInkStrokeLimit = 400;
inline constexpr std::size_t kInkStrokeCharacterLimit = 24'000;
inline constexpr std::int64_t kInkCoordinateLimit = 10'000;

// The strokes of a row sent for reading: at most kInkStrokeLimit strokes
// and this many points in all.
inline constexpr std::size_t kRowStrokePointLimit = 20'000;

}  // namespace kelvra::app
