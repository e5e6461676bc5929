#pragma once

// The ids of functions and constructions, and the limits that several of
// their reviews, reads and operations share, each checked before the work it
// bounds starts. The engine's own limits (objects per construction,
// dependency depth, the size of a coordinate expression) stand beside the
// engine; those of a shared group are connected algebra's
// (app/identity/connected.h), and those of every document and
// record stand in app/document/limits.h. Includes nothing of the program, so
// the records, the stores and every floor above name these from here.

#include <cstddef>
#include <string_view>

namespace kelvra::app {

// The profile under which run_math_operation reaches function items and
// constructions, and which a scalar step's algebra names as its family.
inline constexpr std::string_view kFunctionsGeometryProfileId = "functions-geometry";
// The guide profiles of function items and of constructions; an operation
// record of either carries its own.
inline constexpr std::string_view kRealFunctionsProfileId = "real-functions-v1";
inline constexpr std::string_view kEuclideanPlaneProfileId = "euclidean-plane-v1";
// The family of construction items; function items are scalar meanings of
// version 3 (core/algebra/scalar_family.h).
inline constexpr std::string_view kPlaneGeometryFamilyId = "plane-geometry-v1";

inline constexpr std::size_t kConstructionsPerDocumentMax = 8;
inline constexpr std::size_t kParametersPerConstructionMax = 8;
inline constexpr std::size_t kInputExpressionNodesMax = 128;
inline constexpr std::size_t kNestedFunctionDefinitionsMax = 64;
inline constexpr std::size_t kFunctionPiecesMax = 16;
inline constexpr std::size_t kTableRowsMax = 32;
inline constexpr std::size_t kFunctionCurvesMax = 4;

}  // namespace kelvra::app
