/*
 * Turns a prepared probability model into one JSON page of its outcomes, in rank order. Each
 * outcome is fetched by its rank, weighed against the condition, written as a row and measured
 * before it joins the page. One big-integer index drives both the fetching and the cursor, so the
 * cursor names the first rank that was not listed. The budget is handed down to the fetching and
 * the event test, and the first error of any step ends the page with no partial answer.
 */
#include "core/probability/law_page.h"

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/json/format.h"
#include "core/json/member.h"
#include "core/probability/limits.h"
#include "core/probability/events.h"
#include "core/probability/model.h"
#include "core/probability/paging.h"
#include "core/probability/probability_arguments.h"
#include "core/probability/walk.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {

namespace {

// Outcomes of nonzero mass: every outcome under a uniform law, else the
// law's rows that are not zero.
mpz_class law_page_support_cardinality(const ProbabilityModel& model) {
  // Without a law each outcome has mass 1/cardinality, which is nonzero, so the support is the
  // whole space and nothing needs counting.
  if (!probability_model_has_law(model)) return model.cardinality;
  std::uint64_t support = 0;
  if (model.law_table) {
    for (const auto& [key, mass] : *model.law_table) {
      if (!rational_is_zero(mass)) ++support;
    }
  }
  // Reading a law fills either the table or these rows, not both, so the two loops cannot count an
  // outcome twice. A null entry is an atom that no row names.
  for (const BoundedRational* mass : model.atom_law_rows) {
    if (mass != nullptr && !rational_is_zero(*mass)) ++support;
  }
  return mpz_class(static_cast<unsigned long>(support));
}

}  // namespace

MathOutcome<ProbabilityWeighedOutcome> probability_weigh_outcome(const ProbabilityModel& model,
                                                                 const EventExpr& condition,
                                                                 const BoundedRational& denominator,
                                                                 const nlohmann::json& outcome,
                                                                 ComputationBudget& budget) {
  auto mass = probability_outcome_mass(model, outcome);
  if (!mass) return std::unexpected(mass.error());
  auto included = probability_event_contains_outcome(model, condition, outcome, budget);
  if (!included) return std::unexpected(included.error());
  ProbabilityWeighedOutcome weighed{std::move(*mass), *included, rational_zero()};
  // Under a condition of probability one, the usual whole space, the share
  // is the mass itself.
  if (weighed.included && rational_is_one(denominator)) {
    weighed.probability = weighed.mass;
  } else if (weighed.included) {
    // For a die with mass 1/6 per face and a condition of probability 1/3, an included face gets
    // (1/6) / (1/3) = 1/2. An excluded outcome skips the division and keeps the zero it was built
    // with.
    auto probability = rational_divide(weighed.mass, denominator);
    if (!probability) return std::unexpected(probability.error());
    weighed.probability = std::move(*probability);
  }
  return weighed;
}

MathOutcome<nlohmann::json> probability_law_page(const ProbabilityModel& model, const EventExpr& condition,
                                                 const BoundedRational& denominator, const ProbabilityArguments& arguments,
                                                 ComputationBudget& budget) {
  auto page = probability_read_page_arguments(arguments.counting);
  if (!page) return std::unexpected(page.error());
  nlohmann::json rows = nlohmann::json::array();
  std::size_t row_bytes = 0;
  mpz_class index = page->offset;
  for (std::uint64_t listed = 0; listed < page->count; ++listed) {
    auto outcome = probability_outcome_at(model, index, budget);
    if (!outcome) return std::unexpected(outcome.error());
    // An empty result ends the listing without an error, as when the offset lies past the last
    // rank.
    if (!*outcome) break;
    auto weighed = probability_weigh_outcome(model, condition, denominator, **outcome, budget);
    if (!weighed) return std::unexpected(weighed.error());
    nlohmann::json row =
        json_object_of("included", weighed->included, "mass", wire_write_rational_value(weighed->mass), "outcome",
                       std::move(**outcome), "probability", wire_write_rational_value(weighed->probability), "rank",
                       index.get_str());
    row_bytes += json_value_text_size(row);
    // The test comes before the row is added and before the index moves, so the row left out is
    // exactly the one the cursor names.
    if (row_bytes > kProbabilityPageByteLimit) break;
    rows.push_back(std::move(row));
    ++index;
  }
  // An offset may start beyond the end, such as 99 in a space of 6, so equality alone would not
  // do.
  const bool exhausted = index >= model.cardinality;
  nlohmann::json next_cursor = exhausted ? nlohmann::json(nullptr) : json_object_of("offset", index.get_str());
  return json_object_of("cardinality", model.cardinality.get_str(), "exhausted", exhausted, "kind", "law",
                        "nextCursor", std::move(next_cursor), "normalization",
                        wire_write_rational_value(model.normalization), "rows", std::move(rows), "status", "exact",
                        "supportCardinality", law_page_support_cardinality(model).get_str());
}

}  // namespace kelvra::core
