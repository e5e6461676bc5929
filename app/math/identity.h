#pragma once

// The ids of the polynomial notebook: the input profile its blocks and the
// revisions made from them name, so a later reader knows which statements
// they may hold, and the profile of the guides anchored on a revision. The
// fragment its analyses carry stands with the engine
// (core/polynomial_lines/polynomial_analysis.h).

#include <string_view>

namespace kelvra::app {

inline constexpr std::string_view kPolynomialNotebookProfileId = "polynomial-notebook-v2";
inline constexpr std::string_view kPolynomialGuideProfileId = "polynomial-guide-v1";

}  // namespace kelvra::app
