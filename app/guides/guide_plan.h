#pragma once

// The chat model's answer to a guide request read as a plan and checked
// whole: its structure, its profile, the family's operations; then every
// case bound and every step evaluated with the exact engines. Nothing of the
// answer is trusted, and a guide is prepared whole or not at all.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/errors.h"
#include "app/guides/guide_family.h"
#include "app/json/guide_json.h"
#include "app/json/logic_json.h"

namespace kelvra::app {

// The longest answer text a guide plan may be, in characters.
inline constexpr std::size_t kGuideAnswerMaxChars = 64000;

// Where a check finds the family of a plan's profile: the registry
// (guide_family_for_profile) in the program, a family of their own in tests.
using GuideFamilyLookup = Result<const GuideFamily*> (*)(const ProfileId& profile);

// The checked plan of an answer text for a guide with this anchor.
Result<GuidePlan> parse_guide_plan(std::string_view answer, const GuideAnchor& anchor);
Result<GuidePlan> parse_guide_plan_with(GuideFamilyLookup lookup, std::string_view answer,
                                        const GuideAnchor& anchor);
Result<void> check_guide_plan_shape(const GuidePlan& plan);

// The checked guide of an answer, computed on the calling (blocking) thread
// with a fresh GuideComputation whose budgets stop once `canceled` answers
// true.
Result<ResolvedGuide> prepare_guide(std::string_view answer, const GuideAnchor& anchor,
                                    const GuideCancelCheck& canceled);
Result<ResolvedGuide> prepare_guide_with(GuideFamilyLookup lookup, std::string_view answer,
                                         const GuideAnchor& anchor, const GuideCancelCheck& canceled);

// The parameters in scope of the block with this id inside `block`, by
// display name; none when no block with that id lies within.
std::optional<std::map<std::string, std::string>> collect_block_parameters(const ProofBlock& block,
                                                                          std::string_view block_id);

}  // namespace kelvra::app
