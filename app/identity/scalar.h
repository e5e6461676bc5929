#pragma once

// The id of the scalar items: the profile of their operations, operation
// records and guides. The family id of scalar meanings stands with the
// engine that writes it (core/algebra/scalar_family.h). Includes nothing of
// the program, so the records, the stores and every floor above name it from
// here.

#include <string_view>

namespace kelvra::app {

inline constexpr std::string_view kScalarAlgebraProfileId = "scalar-algebra-v1";

}  // namespace kelvra::app
