/*
 * Finds a case by the id a request payload carries, and turns a list of cases into cards for a
 * polynomial guide. Each card is built from the case's stored snapshot: the snapshot is read, its
 * result is put into words, and the root evidence is derived from the same snapshot. Neither
 * function keeps state, and the lookup returns a pointer into the caller's span, so the cases must
 * outlive it.
 */
#include "app/guides/guide_helpers.h"

#include <string>
#include <utility>

#include "app/guides/polynomial_case_checker.h"
#include "app/guides/polynomial_family.h"
#include "core/json/member.h"

namespace kelvra::app {

const GuideCase* find_guide_case(std::span<const GuideCase> cases, const nlohmann::json& payload) {
  const std::string* case_id = core::json_text_member(payload, "caseId");
  // A number is no text, so a payload with 7 finds nothing even when a case has the id "7".
  if (case_id == nullptr) return nullptr;
  for (const GuideCase& guide_case : cases) {
    if (guide_case.id == *case_id) return &guide_case;
  }
  return nullptr;
}

Result<std::vector<MathCard>> polynomial_case_cards(std::span<const GuideCase* const> cases) {
  std::vector<MathCard> cards;
  cards.reserve(cases.size());
  for (const GuideCase* guide_case : cases) {
    auto snapshot = read_case_snapshot(*guide_case);
    if (!snapshot) return std::unexpected(std::move(snapshot.error()));
    const core::MathResult& result = snapshot->result;
    // An analysis that did not record whether it depends on c is counted
    // like one that does: the root count is true either way.
    std::string text;
    if (result.depends_on_c.value_or(true)) {
      const std::size_t count = result.roots.size();
      // Only a count of exactly one takes the singular: 0 gives "0 distinct roots", 1 gives "1
      // distinct root".
      text = std::to_string(count) + " distinct " + (count == 1 ? "root" : "roots") + " in " +
             std::string(polynomial_domain_name(result.domain)) + ".";
    } else {
      text = "This definition does not depend on c; cases with equal domain and evaluation input coincide.";
    }
    auto evidence = polynomial_root_evidence(*snapshot);
    if (!evidence) return std::unexpected(std::move(evidence.error()));
    cards.push_back(make_math_card(guide_case->label, "p(x)=" + result.forms.expanded, std::move(text), "passed",
                                   polynomial_base_prerequisites(*snapshot), std::move(*evidence)));
  }
  return cards;
}

}  // namespace kelvra::app
