#pragma once

// The page keys of paged probability answers: "offset", a decimal text of a
// nonnegative integer of up to 256 bits, and "count", a JSON integer of at
// most 256 rows.

#include <gmpxx.h>

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "core/errors.h"

namespace kelvra::core {

struct CountingArguments;

struct ProbabilityPageArguments {
  mpz_class offset;
  std::uint64_t count = 0;
};

// An "offset" that is not a text reads as 0, one that is a text must be an
// exact decimal integer; a "count" that is not a nonnegative JSON integer
// reads as 64, and one above 256 fails with "Request at most 256 rows.".
MathOutcome<ProbabilityPageArguments> probability_read_page_arguments(const CountingArguments& arguments);

}  // namespace kelvra::core
