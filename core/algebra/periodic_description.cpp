/*
 * Turns one line of algebra into families of values offset + period·k, measured in half-turns. A
 * relation is tried first as a trigonometric equation at a special value, then as a product set to
 * zero, then as a linear written solution, and one relation that fits none of these drops the
 * whole line. Whatever goes wrong, be it an unfamiliar shape, failing rational arithmetic or a
 * spent budget, comes back as an absent value, an empty list or false, so a caller cannot tell the
 * reasons apart. The functions that take just an item find its single unknown themselves and start
 * their own budget, while the solving ones below them share the caller's.
 */
#include "core/algebra/periodic_description.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "core/algebra/angle_forms.h"
#include "core/algebra/special_values.h"
#include "core/algebra/trig_expressions.h"
#include "core/expression/expression_builders.h"
#include "core/parser/item_reader.h"
#include "core/rewrite.h"

namespace kelvra::core {
namespace {

// Brings equivalent families to one form so that they compare equal: −1/6 with period 2 becomes
// 11/6 with period 2, and 1/3 with period −1/2 becomes 1/3 with period 1/2. A period of 0 passes
// through and marks a single value.
std::optional<SolutionFamily> reduce_described_family(const BoundedRational& offset, const BoundedRational& period) {
  auto reduced = rational_mod_abs(offset, period);
  if (!reduced) return std::nullopt;
  return SolutionFamily{std::move(reduced->first), std::move(reduced->second)};
}

// All or nothing: one family that cannot be reduced drops the list, since a partial list would
// pass for the full solution. The order is kept.
std::optional<std::vector<SolutionFamily>> reduce_described_families(std::span<const SolutionFamily> families) {
  std::vector<SolutionFamily> reduced;
  for (const SolutionFamily& family : families) {
    auto one = reduce_described_family(family.base, family.period);
    if (!one) return std::nullopt;
    reduced.push_back(std::move(*one));
  }
  return reduced;
}

// The relations of a single relation or of relations joined by "or"; none
// for any other item.
std::optional<std::vector<ScalarRelation>> described_relations(const ScalarItem& item) {
  // The operator is copied unchecked; describe_periodic_solutions is what turns away anything but
  // "eq".
  if (const auto* relation = std::get_if<item::Relation>(&item)) {
    return std::vector<ScalarRelation>{ScalarRelation{relation->op, relation->left, relation->right}};
  }
  if (const auto* joined = std::get_if<item::Joined>(&item); joined != nullptr && joined->joiner == "or") {
    return joined->relations;
  }
  return std::nullopt;
}

// Compares all the coefficients at once, so a side with a leftover number, π term or unknown is
// not zero. No parameter is passed, as a product is read without one.
bool is_zero_angle_form(const Expr& expression, std::string_view unknown) {
  const auto form = angle_form_of(expression, unknown, std::nullopt);
  return form && *form == LinearAngleForm{};
}

// A product set to zero gives one single value per factor that holds the
// unknown; constant factors other than zero are skipped. None when a
// factor cannot be read, a factor is zero, or no value is found, so that the
// relation is read as a written solution instead.
std::optional<std::vector<SolutionFamily>> zero_product_values(const Expr& side, std::string_view unknown,
                                                               bool in_degrees) {
  if (!side.is<expr::Multiply>()) return std::nullopt;
  std::vector<const Expr*> factors;
  collect_product_factors(side, factors);
  std::vector<SolutionFamily> values;
  const Expr zero = make_integer(0);
  for (const Expr* factor : factors) {
    const auto form = angle_form_of(*factor, unknown, std::nullopt);
    // A factor such as the 2 in 2(x − π/6) = 0 adds no value and can be dropped.
    if (form && angle_form_is_constant(*form)) {
      // A zero factor makes the product vanish for any x, so there are no separate values to list.
      if (rational_is_zero(form->constantTerm)) return std::nullopt;
      continue;
    }
    // Each remaining factor is solved as factor = 0 without a parameter, so its period is 0. In
    // degrees x·(x − 90) gives the offsets 0 and 90/180 = 1/2.
    auto value = read_solution_relation(*factor, zero, unknown, std::nullopt, in_degrees);
    if (!value) return std::nullopt;
    values.push_back(std::move(*value));
  }
  if (values.empty()) return std::nullopt;
  return values;
}

// The symbols of the item other than its integer parameter, when there is
// exactly one.
std::optional<std::string> periodic_single_unknown(const ScalarItem& item, const std::optional<std::string>& parameter) {
  std::optional<std::string> unknown;
  // lines_unknowns takes two lines, so the item stands in for both. The loop counts on a name
  // being listed once, because a repeat would look like a second unknown.
  for (std::string& name : lines_unknowns(item, item)) {
    if (parameter && name == *parameter) continue;
    if (unknown) return std::nullopt;
    unknown = std::move(name);
  }
  return unknown;
}

}  // namespace

// Works in two stages: families for the whole argument αx + βπ, then families for the unknown. For
// sen(2x) = 1/2 the argument has offsets 1/6 and 5/6 with period 2, and halving gives 1/12 and
// 5/12 with period 1.
std::optional<std::vector<SolutionFamily>> solve_special_trig_equation(const Expr& left, const Expr& right,
                                                                       std::string_view unknown,
                                                                       ComputationBudget& budget) {
  const auto match = match_trig_equation_values(left, right, unknown, budget);
  if (!match) return std::nullopt;
  std::vector<SolutionFamily> families;
  for (const SpecialValue& value : match->values) {
    const auto in_argument = base_families_of(match->function, value.angle);
    if (!in_argument) return std::nullopt;
    const auto reduced_argument = reduce_described_families(*in_argument);
    if (!reduced_argument) return std::nullopt;
    const auto in_unknown = map_families_to_unknown(*reduced_argument, match->alpha, match->beta);
    if (!in_unknown) return std::nullopt;
    // Reduced a second time because solving for the unknown can move an offset out of its period:
    // an argument x + π/6 with offset 0 and period 2 gives −1/6, which becomes 11/6.
    auto reduced = reduce_described_families(*in_unknown);
    if (!reduced) return std::nullopt;
    families.insert(families.end(), reduced->begin(), reduced->end());
  }
  // The values' families in the order of their offsets, as a student
  // lists them (π/6, 5π/6, 7π/6, 11π/6), not in the table's.
  if (match->values.size() > 1) {
    // The sort interleaves families of different values: for cos²(2x) = 1/4 the value 1/2 gives
    // 1/6 and 5/6, and −1/2 gives 1/3 and 2/3 between them. Being stable, it keeps equal offsets
    // in the order they were found.
    std::ranges::stable_sort(families,
                             [](const SolutionFamily& a, const SolutionFamily& b) { return a.base < b.base; });
  }
  return families;
}

std::optional<SolutionFamily> read_solution_relation(const Expr& left, const Expr& right, std::string_view unknown,
                                                     std::optional<std::string_view> parameter, bool in_degrees) {
  // A written solution gives the unknown's values in terms of the parameter,
  // each on its own side (x = 30 + 360k, x + π/6 = kπ); a side that holds
  // both relates two letters (m − n = 1, 2x + 3k = 12) and says nothing of
  // a period.
  if (parameter) {
    // This has to look at the sides as written, since the difference taken below no longer shows
    // which side a letter stood on.
    for (const Expr* side : {&left, &right}) {
      if (expr_uses_symbol(*side, unknown) && expr_uses_symbol(*side, *parameter)) return std::nullopt;
    }
  }
  // With everything on one side, x = 30 + 360k becomes x − 30 − 360k = 0, so c0 = −30, c2 = 1 and
  // c3 = −360.
  const auto form = angle_form_of(expr_difference(left, right), unknown, parameter);
  // c2 divides both terms below, and with c2 = 0 the relation does not fix the unknown at all.
  if (!form || rational_is_zero(form->unknownCoefficient)) return std::nullopt;
  const BoundedRational& c2 = form->unknownCoefficient;
  // c0 + c1·π + c2·x + c3·k + c4·k·π = 0 gives x = −(c0 + c3·k)/c2 in
  // degrees, −(c1 + c4·k)/c2 half-turns in radians.
  const BoundedRational* offset_term = &form->piCoefficient;
  const BoundedRational* period_term = &form->parameterPiCoefficient;
  // The terms of the other unit must be 0, so x = π/6 + 30k, read in radians, is turned away for
  // its plain 30k instead of losing that term.
  if (in_degrees) {
    if (!rational_is_zero(form->piCoefficient) || !rational_is_zero(form->parameterPiCoefficient)) {
      return std::nullopt;
    }
    offset_term = &form->constantTerm;
    period_term = &form->parameterCoefficient;
  } else if (!rational_is_zero(form->constantTerm) || !rational_is_zero(form->parameterCoefficient)) {
    return std::nullopt;
  }
  // A degree count needs 180 to make a half-turn, whereas a coefficient of π already counts
  // half-turns.
  const BoundedRational scale = in_degrees ? rational_from_integer(180) : rational_one();
  // The sign flips because the term moves back across the equals sign. For 2x = 60 + 360k the
  // offset is 60/2/180 = 1/6 and the period 360/2/180 = 1.
  const auto in_half_turns = [&](const BoundedRational& term) -> std::optional<BoundedRational> {
    auto quotient = rational_divide(rational_negate(term), c2);
    if (!quotient) return std::nullopt;
    auto scaled = rational_divide(*quotient, scale);
    if (!scaled) return std::nullopt;
    return std::move(*scaled);
  };
  const auto offset = in_half_turns(*offset_term);
  const auto period = in_half_turns(*period_term);
  if (!offset || !period) return std::nullopt;
  return reduce_described_family(*offset, *period);
}

std::optional<PeriodicDescription> describe_periodic_solutions(const ScalarItem& item, std::string_view unknown,
                                                               ComputationBudget& budget) {
  const auto relations = described_relations(item);
  if (!relations) return std::nullopt;
  const std::optional<std::string> parameter = find_integer_parameter(item);
  // One unit holds for the whole line: π anywhere makes it radians, so in x = 30 ∨ x = π the 30 is
  // not read as degrees and the line has no description.
  bool in_degrees = true;
  for (const Expr* expression : scalar_item_expressions(item)) {
    if (expr_mentions_pi(*expression)) in_degrees = false;
  }
  PeriodicDescription description;
  description.periodic = parameter.has_value();
  bool has_nonzero_number = false;
  for (const ScalarRelation& relation : *relations) {
    // Families already gathered from earlier relations are discarded with the line.
    if (relation.op != "eq") return std::nullopt;
    if (auto solved = solve_special_trig_equation(relation.left, relation.right, unknown, budget)) {
      // has_nonzero_number stays as it is here, because sen x = 1/2 contains a number but no angle
      // in degrees.
      description.families.insert(description.families.end(), solved->begin(), solved->end());
      description.periodic = true;
      continue;
    }
    std::optional<std::vector<SolutionFamily>> values;
    // Either side may hold the zero, so 0 = x·(x − 90) reads like its mirror image. When neither
    // product reading gives values, as with x = 0, control falls to the written solution below.
    if (is_zero_angle_form(relation.right, unknown)) {
      values = zero_product_values(relation.left, unknown, in_degrees);
    } else if (is_zero_angle_form(relation.left, unknown)) {
      values = zero_product_values(relation.right, unknown, in_degrees);
    }
    if (values) {
      for (SolutionFamily& value : *values) {
        // Checking the offset is enough, as values from a product have period 0.
        if (!rational_is_zero(value.base)) has_nonzero_number = true;
        description.families.push_back(std::move(value));
      }
      continue;
    }
    const std::optional<std::string_view> parameter_id =
        parameter ? std::optional<std::string_view>(*parameter) : std::nullopt;
    auto family = read_solution_relation(relation.left, relation.right, unknown, parameter_id, in_degrees);
    if (!family) return std::nullopt;
    // The period counts too: x = 360k has offset 0 but period 2, and its 360 shows the unit.
    if (!rational_is_zero(family->base) || !rational_is_zero(family->period)) has_nonzero_number = true;
    description.families.push_back(std::move(*family));
  }
  // A line such as x = 0 reads the same in both units, so it is not marked as degrees.
  description.inDegrees = in_degrees && has_nonzero_number;
  return description;
}

std::vector<std::string> periodic_parameter_names(const ScalarItem& item) {
  std::optional<std::string> parameter = find_integer_parameter(item);
  if (!parameter) return {};
  const auto unknown = periodic_single_unknown(item, parameter);
  if (!unknown) return {};
  ComputationBudget budget = start_computation_budget();
  // The letter is reported just when the line can be described with it, so x − k = 1 gives no
  // names.
  if (!describe_periodic_solutions(item, *unknown, budget)) return {};
  return {std::move(*parameter)};
}

// A list joined by "or" is refused even if its relations could be solved one by one, and a spent
// budget also gives false.
bool is_special_trig_equation(const ScalarItem& item, std::string_view unknown, ComputationBudget& budget) {
  const auto* relation = std::get_if<item::Relation>(&item);
  if (relation == nullptr || relation->op != "eq") return false;
  return solve_special_trig_equation(relation->left, relation->right, unknown, budget).has_value();
}

std::vector<PeriodicDescription> periodic_equation_solutions(const ScalarItem& item) {
  const auto unknown = periodic_single_unknown(item, find_integer_parameter(item));
  if (!unknown) return {};
  ComputationBudget budget = start_computation_budget();
  auto description = describe_periodic_solutions(item, *unknown, budget);
  if (!description) return {};
  return {std::move(*description)};
}

std::optional<PeriodicSolutionText> read_periodic_solution_text(std::string_view text) {
  // The interval reading goes first and settles the result when it succeeds; the text is parsed as
  // an equation otherwise.
  if (auto interval = read_angle_interval_text(text)) return PeriodicSolutionText(std::move(*interval));
  auto reading = read_scalar_item(text, "s");
  if (!reading) return std::nullopt;
  std::vector<PeriodicDescription> described = periodic_equation_solutions(reading->item);
  if (described.empty()) return std::nullopt;
  // The list holds at most one description, so taking the front loses nothing.
  return PeriodicSolutionText(std::move(described.front()));
}

}  // namespace kelvra::core
