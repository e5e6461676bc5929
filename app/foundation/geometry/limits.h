#pragma once

// The limits that several reviews, reads and operations of functions and
// constructions share, each checked before the work it bounds starts. The
// engine's own limits (objects per construction, dependency depth, the size
// of a coordinate expression) stand beside the engine.

#include <cstddef>

namespace kelvra::app {

inline constexpr std::size_t kConstructionsPerDocumentMax = 8;
inline constexpr std::size_t kSharedGroupsPerDocumentMax = 8;
inline constexpr std::size_t kParametersPerConstructionMax = 8;
inline constexpr std::size_t kItemsPerDocumentMax = 100;
inline constexpr std::size_t kWorkingStepsPerDocumentMax = 100;
inline constexpr std::size_t kInputExpressionNodesMax = 128;
inline constexpr std::size_t kNestedFunctionDefinitionsMax = 64;
inline constexpr std::size_t kFunctionPiecesMax = 16;
inline constexpr std::size_t kSharedGivenValuesMax = 16;
inline constexpr std::size_t kTableRowsMax = 32;
inline constexpr std::size_t kFunctionCurvesMax = 4;
inline constexpr std::size_t kAnswerBytesMax = 256 * 1024;

}  // namespace kelvra::app
