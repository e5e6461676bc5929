#pragma once

// The checking primitives of the polynomial guide's rules. Each runs on the
// snapshot of one case (the comparison on every case of its step) and
// answers the cards the student sees, every claim recomputed with exact
// rationals: roots through Vieta's formulas, an evaluation through Horner's
// rule, an identity by comparing coefficients. A claim that does not hold
// is a card with the status "failed"; a primitive that cannot run is an
// error, which makes its step unavailable.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"
#include "app/guides/guide_family.h"
#include "app/json/guide_json.h"
#include "app/json/guide_snapshot_json.h"

namespace kelvra::app {

// Runs the primitive object `primitive` ({"primitive": name, ...} from a
// rule's steps) of a step with this operation. `snapshot` is the step's
// first case, `cases` are the step's cases in the order it names them; only
// the work count of `computation` is used.
Result<std::vector<MathCard>> polynomial_check_primitive(const nlohmann::json& primitive, const Operation& operation,
                                                         const Snapshot& snapshot,
                                                         std::span<const GuideCase* const> cases,
                                                         GuideComputation& computation);

// What the roots of a case rest on: degree, domain, root set and roots as
// analysed, and for a quadratic the Vieta identities recomputed from the
// coefficients and discriminant ("check_failed" when they do not hold).
Result<nlohmann::json> polynomial_root_evidence(const Snapshot& snapshot);

// Whether the polynomial written in `text` has exactly the snapshot's
// coefficients at the snapshot's c. Counts one unit of work first.
Result<bool> polynomial_text_matches(std::string_view text, const Snapshot& snapshot, GuideComputation& computation);

// One card per case, in order, that sets the cases of a polynomial guide side
// by side: the polynomial, how many distinct roots it has (or that it does not
// depend on c), and the root evidence. The first case that cannot be read or
// checked fails the whole list.
Result<std::vector<MathCard>> polynomial_case_cards(std::span<const GuideCase* const> cases);

MathCard make_math_card(std::string_view label, std::optional<std::string> latex, std::optional<std::string> text,
                        std::string_view status, std::vector<std::string> prerequisites, nlohmann::json evidence);

// "x ranges over real numbers; c = 2": what every card of the case assumes.
std::vector<std::string> polynomial_base_prerequisites(const Snapshot& snapshot);

// "real numbers" or "complex numbers".
std::string_view polynomial_domain_name(core::Domain domain);

}  // namespace kelvra::app
