/*
 * Answers the two event operations in exact rationals. Each reads its events from the arguments,
 * checks that they fit the model, gathers masses and divides by the condition's probability, which
 * the caller passes in as the denominator. The single event is weighed from its structure where
 * possible and otherwise by a scan of the outcomes; the relation always scans, sorting the
 * conditioned outcomes into four regions from which the other figures are derived. Errors met
 * before a scan are returned as errors, while a scan that stops turns its running totals into a
 * partial answer.
 */
#include "core/probability/event_probability.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "core/json/member.h"
#include "core/probability/event_building.h"
#include "core/probability/events.h"
#include "core/probability/model.h"
#include "core/probability/probability_arguments.h"
#include "core/probability/specification_json.h"
#include "core/probability/walk.h"
#include "core/value_json/math_error_json.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {

namespace {

// The event of "probability_event": a declared id under "eventId" when that
// key is present at all (any value that is not a text is the empty id, which
// names no event), else whatever "event" holds.
MathOutcome<EventExpr> event_operation_read_event(const ProbabilityModel& model, const ProbabilityArguments& arguments) {
  if (arguments.event_id) {
    const nlohmann::json& id = **arguments.event_id;
    // The view points into the JSON held by the arguments, so no text is copied and the arguments
    // must outlive the lookup. A number or null under "eventId" becomes the empty id and fails
    // there; it does not fall back to "event".
    const std::string_view text = id.is_string() ? std::string_view(id.get_ref<const std::string&>()) : "";
    auto declared = probability_find_declared_event(model, text);
    if (!declared) return std::unexpected(declared.error());
    return (*declared)->expression;
  }
  return probability_read_event_value(model, *arguments.event, "event");
}

// The kinds probability_of_event weighs from their structure; the others
// are scanned here, so that a scan stopped at a limit still answers.
bool event_operation_weighed_by_structure(const EventExpr& event) {
  // "all", "any", primitive, tag and value comparisons are left to the scan. A condition other
  // than the whole space, met with an event other than the whole space, makes an "all", so such
  // requests are scanned even when the event is a plain outcome set.
  return std::holds_alternative<event_expr::Empty>(event) || std::holds_alternative<event_expr::Whole>(event) ||
         std::holds_alternative<event_expr::Outcomes>(event) || std::holds_alternative<event_expr::Ref>(event) ||
         std::holds_alternative<event_expr::Not>(event);
}

// Both rationals are unconditioned masses. The event written back is the one asked for, without
// the condition: "even" given {1, 2, 3} on a fair die has numerator 1/6, denominator 1/2 and
// probability 1/3.
MathOutcome<nlohmann::json> event_operation_exact(const EventExpr& event, const BoundedRational& numerator,
                                                  const BoundedRational& denominator) {
  auto probability = rational_divide(numerator, denominator);
  if (!probability) return std::unexpected(probability.error());
  return nlohmann::json{{"event", wire_write_event_expr_value(event)},
                        {"kind", "event"},
                        {"numerator", wire_write_rational_value(numerator)},
                        {"probability", wire_write_rational_value(*probability)},
                        {"status", "exact"}};
}

// What the relation's scan gathers. Regions: [0] both hold, [1] only the
// left, [2] only the right, [3] neither; over the conditioned outcomes.
struct RelationScan {
  std::uint64_t scanned = 0;
  // Mass of the outcomes visited, counted before the condition is tested, so it includes those the
  // condition leaves out.
  BoundedRational examined_mass;
  std::array<BoundedRational, 4> regions;
  // The first outcome found in both events. It is kept whatever its mass, so events that share
  // only a zero-mass outcome are not disjoint.
  std::optional<nlohmann::json> witness;
};

// Replaces the total only after the addition has succeeded. A sum that fails leaves the previous
// total whole, and a partial answer can still report it.
MathOutcome<void> event_ops_add_mass(BoundedRational& total, const BoundedRational& mass) {
  auto sum = rational_add(total, mass);
  if (!sum) return std::unexpected(sum.error());
  total = std::move(*sum);
  return {};
}

nlohmann::json relation_rational_or_null(const std::optional<BoundedRational>& value) {
  return value ? wire_write_rational_value(*value) : nlohmann::json(nullptr);
}

// intersection ÷ divisor, none when the divisor is zero.
MathOutcome<std::optional<BoundedRational>> relation_given(const BoundedRational& intersection,
                                                           const BoundedRational& divisor) {
  // Conditioning on an event of probability zero has no value. It is written as null and does not
  // fail the whole relation.
  if (rational_is_zero(divisor)) return std::optional<BoundedRational>();
  auto quotient = rational_divide(intersection, divisor);
  if (!quotient) return std::unexpected(quotient.error());
  return std::optional<BoundedRational>(std::move(*quotient));
}

// Divides the four regions first and derives the rest from the quotients, so all figures refer to
// the conditioned space. For "even" and "low" = {1, 2, 3} on a fair die the regions are 1/6, 1/3,
// 1/3, 1/6; left and right are then 1/2 each, the union 5/6 and the product 1/4. Any rational step
// that fails makes the whole answer an error.
MathOutcome<nlohmann::json> relation_exact(RelationScan& scan, const BoundedRational& denominator) {
  std::array<BoundedRational, 4> regions;
  nlohmann::json written = nlohmann::json::array();
  for (std::size_t index = 0; index < regions.size(); ++index) {
    auto divided = rational_divide(scan.regions[index], denominator);
    if (!divided) return std::unexpected(divided.error());
    regions[index] = std::move(*divided);
    written.push_back(wire_write_rational_value(regions[index]));
  }
  const BoundedRational& intersection = regions[0];
  auto left = rational_add(regions[0], regions[1]);
  if (!left) return std::unexpected(left.error());
  auto right = rational_add(regions[0], regions[2]);
  if (!right) return std::unexpected(right.error());
  // Adding the right-only region to the left counts the overlap once; left plus right would count
  // it twice.
  auto either = rational_add(*left, regions[2]);
  if (!either) return std::unexpected(either.error());
  auto product = rational_multiply(*left, *right);
  if (!product) return std::unexpected(product.error());
  auto left_given_right = relation_given(intersection, *right);
  if (!left_given_right) return std::unexpected(left_given_right.error());
  auto right_given_left = relation_given(intersection, *left);
  if (!right_given_left) return std::unexpected(right_given_left.error());
  // Taken from the witness and not from the intersection's mass, which can be zero although the
  // events overlap.
  const bool disjoint = !scan.witness.has_value();
  return nlohmann::json{{"disjoint", disjoint},
                        {"independent", intersection == *product},
                        {"intersection", wire_write_rational_value(intersection)},
                        {"kind", "relation"},
                        {"left", wire_write_rational_value(*left)},
                        {"leftGivenRight", relation_rational_or_null(*left_given_right)},
                        {"overlapWitness", disjoint ? nlohmann::json(nullptr) : std::move(*scan.witness)},
                        {"product", wire_write_rational_value(*product)},
                        {"regions", std::move(written)},
                        {"right", wire_write_rational_value(*right)},
                        {"rightGivenLeft", relation_rational_or_null(*right_given_left)},
                        {"status", "exact"},
                        {"union", wire_write_rational_value(*either)}};
}

// The region masses are written as summed, not divided by the denominator, which is not passed in
// here.
nlohmann::json relation_partial(const RelationScan& scan, const MathError& stop) {
  nlohmann::json bounds = nlohmann::json::array();
  for (const BoundedRational& region : scan.regions) bounds.push_back(wire_write_rational_value(region));
  return nlohmann::json{{"diagnostic", wire_write_math_error_value(stop)},
                        {"examinedMass", wire_write_rational_value(scan.examined_mass)},
                        {"kind", "relation"},
                        {"regionLowerBounds", std::move(bounds)},
                        {"scanned", scan.scanned},
                        {"status", "partial"}};
}

}  // namespace

MathOutcome<nlohmann::json> probability_event_operation(const ProbabilityModel& model, const EventExpr& condition,
                                                        const BoundedRational& denominator,
                                                        const ProbabilityArguments& arguments, ComputationBudget& budget) {
  auto event = event_operation_read_event(model, arguments);
  if (!event) return std::unexpected(event.error());
  if (auto fits = probability_validate_event_in_model(model, *event, budget); !fits) {
    return std::unexpected(fits.error());
  }
  // Only the event is validated above; the condition is taken as the caller gives it. The combined
  // event is used for weighing alone, and the answers echo `*event`.
  const EventExpr combined = probability_event_intersection(*event, condition);
  if (event_operation_weighed_by_structure(combined)) {
    // There is no running total on this branch, so a limit met here is returned as an error and
    // not as a partial answer.
    auto numerator = probability_of_event(model, combined, budget);
    if (!numerator) return std::unexpected(numerator.error());
    return event_operation_exact(*event, *numerator, denominator);
  }
  std::uint64_t scanned = 0;
  BoundedRational total;
  auto walked = probability_scan_outcomes(
      model, budget, [&](const nlohmann::json& outcome, const BoundedRational& mass, ComputationBudget& inner) {
        // Counted before the test, so an outcome whose test fails with an error is still included
        // in `scanned`.
        ++scanned;
        auto holds = probability_event_contains_outcome(model, combined, outcome, inner);
        if (!holds) return MathOutcome<void>(std::unexpected(holds.error()));
        if (!*holds) return MathOutcome<void>();
        return event_ops_add_mass(total, mass);
      });
  if (walked) return event_operation_exact(*event, total, denominator);
  // Masses are not negative, so the outcomes not reached could only raise the total, and the
  // quotient holds as a lower bound.
  auto lower_bound = rational_divide(total, denominator);
  if (!lower_bound) return std::unexpected(lower_bound.error());
  return nlohmann::json{{"diagnostic", wire_write_math_error_value(walked.error())},
                        {"kind", "event"},
                        {"probabilityLowerBound", wire_write_rational_value(*lower_bound)},
                        {"scanned", scanned},
                        {"status", "partial"}};
}

MathOutcome<nlohmann::json> probability_relation_operation(const ProbabilityModel& model,
                                                           const EventExpr& condition,
                                                           const BoundedRational& denominator,
                                                           const ProbabilityArguments& arguments,
                                                           ComputationBudget& budget) {
  // Both sides are read before either is validated: an unreadable right event is reported ahead of
  // a left event that does not fit the space.
  auto left = probability_read_event_value(model, *arguments.left, "left");
  if (!left) return std::unexpected(left.error());
  auto right = probability_read_event_value(model, *arguments.right, "right");
  if (!right) return std::unexpected(right.error());
  if (auto fits = probability_validate_event_in_model(model, *left, budget); !fits) {
    return std::unexpected(fits.error());
  }
  if (auto fits = probability_validate_event_in_model(model, *right, budget); !fits) {
    return std::unexpected(fits.error());
  }
  RelationScan scan;
  auto walked = probability_scan_outcomes(
      model, budget,
      [&](const nlohmann::json& outcome, const BoundedRational& mass, ComputationBudget& inner) -> MathOutcome<void> {
        ++scan.scanned;
        if (auto added = event_ops_add_mass(scan.examined_mass, mass); !added) return added;
        auto conditioned = probability_event_contains_outcome(model, condition, outcome, inner);
        if (!conditioned) return std::unexpected(conditioned.error());
        // An outcome outside the condition belongs to no region, not even "neither"; the four
        // regions therefore add up to the condition's mass.
        if (!*conditioned) return {};
        auto in_left = probability_event_contains_outcome(model, *left, outcome, inner);
        if (!in_left) return std::unexpected(in_left.error());
        auto in_right = probability_event_contains_outcome(model, *right, outcome, inner);
        if (!in_right) return std::unexpected(in_right.error());
        // The index must match the order documented at `RelationScan`, because `relation_exact`
        // adds regions 0 and 1 for the left event and 0 and 2 for the right.
        const std::size_t region = *in_left ? (*in_right ? 0 : 1) : (*in_right ? 2 : 3);
        if (auto added = event_ops_add_mass(scan.regions[region], mass); !added) return added;
        if (region == 0 && !scan.witness) scan.witness = outcome;
        return {};
      });
  // Any error that ends the walk, including one from a containment test or an addition, becomes
  // the diagnostic of the partial answer.
  if (!walked) return relation_partial(scan, walked.error());
  return relation_exact(scan, denominator);
}

}  // namespace kelvra::core
