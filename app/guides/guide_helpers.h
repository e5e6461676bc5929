#pragma once

// Small helpers shared by the guide start, the case application and the
// families: finding a saved case a request names, and the comparison cards
// of the polynomial guide.

#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "app/errors.h"
#include "app/json/guide_json.h"

namespace kelvra::app {

// The first case whose id equals the text `caseId` of the request payload,
// "current" included; none when the payload names no text or no case has it.
const GuideCase* find_guide_case(std::span<const GuideCase> cases, const nlohmann::json& payload);

// One card per case, in order, that sets the cases of a polynomial guide side
// by side: the polynomial, how many distinct roots it has (or that it does not
// depend on c), and the root evidence. The first case that cannot be read or
// checked fails the whole list.
Result<std::vector<MathCard>> polynomial_case_cards(std::span<const GuideCase* const> cases);

}  // namespace kelvra::app
