/*
 * Examines a line in one unknown that is either a trigonometric equation or a written periodic
 * solution, and pairs the right solution line with wrong ones. Both readings work on solution
 * families whose base and period are counted in half turns, and turn them into lines only at the
 * end. The equation reading is tried first, and the solution reading only if the line is no such
 * equation. A separate entry point puts a single answered angle back into the equation and reports
 * the value found there. Steps that cannot be computed simply yield fewer findings or none.
 */
#include "core/slips/periodic_line_check.h"

#include <optional>
#include <string>
#include <utility>

#include "core/algebra/angle_forms.h"
#include "core/algebra/periodic_description.h"
#include "core/algebra/solution_families.h"
#include "core/algebra/special_values.h"
#include "core/algebra/trig_expressions.h"
#include "core/expression/expression_builders.h"
#include "core/exact_values.h"
#include "core/expression/plain_text.h"

namespace kelvra::core {
namespace {

// What every candidate of one examined line shares.
struct PeriodicCheckLine {
  // A view into the caller's text, which has to outlive this struct; the other two fields own
  // theirs.
  std::string_view unknown;
  std::string parameter;
  std::string place;
};

// A candidate whose wrong line restates the right one would name a correct
// line a slip: it is not made.
void push_periodic_candidate(std::vector<LineSlipCandidate>& out, Slip code, ScalarItem wrong_line,
                             const ScalarItem& right_line, std::vector<SlipSlot> slots) {
  if (wrong_line == right_line) return;
  // The optional field stays empty here, as the right line itself is passed along.
  out.push_back(LineSlipCandidate{std::move(slots), std::nullopt, std::move(wrong_line), right_line, code});
}

// Right and wrong lines pass through the same merging, so the equality test in
// push_periodic_candidate compares lines written in the same way.
std::optional<ScalarItem> periodic_check_line_of(const PeriodicCheckLine& line, std::vector<SolutionFamily> families,
                                                 bool in_degrees) {
  return write_solution_line(line.unknown, line.parameter, merge_half_period_families(std::move(families)),
                             in_degrees);
}

std::optional<std::string> periodic_check_period_text(const PeriodicCheckLine& line, const BoundedRational& period,
                                                      bool in_degrees) {
  auto term = period_term_expr(period, line.parameter, in_degrees);
  if (!term) return std::nullopt;
  return format_expr_text(*term, 0);
}

// "period-not-divided" with the period P written and P/a, or P itself when
// the division fails.
void push_period_not_divided(std::vector<LineSlipCandidate>& out, const PeriodicCheckLine& line, ScalarItem wrong_line,
                             const ScalarItem& right_line, const BoundedRational& a, const BoundedRational& period,
                             bool in_degrees) {
  // The quotient takes the sign of a, while a period is shown as positive: a full turn is 2, and
  // with a = −2 the division gives −1, shown as 1 half turn.
  const auto divided_period = rational_divide(period, a);
  auto written = periodic_check_period_text(line, period, in_degrees);
  auto divided = periodic_check_period_text(line, divided_period ? rational_abs(*divided_period) : period, in_degrees);
  if (!written || !divided) return;
  push_periodic_candidate(out, Slip::PeriodNotDivided, std::move(wrong_line), right_line,
                          {{"a", rational_text(a)},
                           {"period", std::move(*written)},
                           {"divided", std::move(*divided)},
                           {"place", line.place}});
}

// Removes one leading negation; callers compare the sign separately.
const Expr& periodic_check_magnitude(const Expr& value) {
  if (const auto* negation = value.as<expr::Negate>()) return *negation->value;
  return value;
}

// The value students confuse with this one: 1/2 and √3/2 for sen and cos,
// √3/3 and √3 for tg.
std::optional<std::string_view> periodic_check_partner(std::string_view function, std::string_view magnitude) {
  // Values are matched by their exact text, so the spelling must be the one expr_text produces.
  // Values such as 0, 1 or √2/2 have no partner and lead to no finding.
  if (function == "sen" || function == "cos") {
    if (magnitude == "√3/2") return "1/2";
    if (magnitude == "1/2") return "√3/2";
  } else if (function == "tg") {
    if (magnitude == "√3") return "√3/3";
    if (magnitude == "√3/3") return "√3";
  }
  return std::nullopt;
}

// For sen x = 1/2 the partner is √3/2, so the wrong line is built from an angle belonging to √3/2,
// such as π/3 where π/6 is right. Everything else about the equation stays the same.
void push_angle_swapped(std::vector<LineSlipCandidate>& out, const PeriodicCheckLine& line,
                        const TrigEquationMatch& match, const ScalarItem& right_line) {
  const std::vector<SpecialValue> table = special_values_of(match.function);
  // The sign is kept while the magnitude is swapped, so −1/2 is confused with −√3/2 and not with
  // √3/2.
  const bool negative = match.value.is<expr::Negate>();
  const auto partner = periodic_check_partner(match.function, expr_text(periodic_check_magnitude(match.value)));
  if (!partner) return;
  const SpecialValue* other = nullptr;
  for (const SpecialValue& row : table) {
    if (row.value.is<expr::Negate>() == negative && expr_text(periodic_check_magnitude(row.value)) == *partner) {
      // The first fitting row is used. The pointer refers into table, which therefore has to live
      // as long as other is read.
      other = &row;
      break;
    }
  }
  if (other == nullptr) return;
  const auto base = base_families_of(match.function, other->angle);
  if (!base) return;
  // The same α and β as for the right line are applied, so the two lines differ through the
  // starting angle alone.
  auto wrong_families = map_families_to_unknown(*base, match.alpha, match.beta);
  if (!wrong_families) return;
  // Lines built from an equation are written in radians, hence the false here and in
  // check_periodic_equation.
  auto wrong_line = periodic_check_line_of(line, std::move(*wrong_families), false);
  const auto angle = angle_expr(match.angle, false);
  const auto wrong_angle = angle_expr(other->angle, false);
  if (!wrong_line || !angle || !wrong_angle) return;
  push_periodic_candidate(out, Slip::AngleSwapped, std::move(*wrong_line), right_line,
                          {{"function", match.function},
                           {"value", expr_text(match.value)},
                           {"angle", format_expr_text(*angle, 0)},
                           {"wrong", format_expr_text(*wrong_angle, 0)},
                           {"other", expr_text(other->value)},
                           {"place", line.place}});
}

// fn(αx + βπ) = v; false when the line is not such an equation.
bool check_periodic_equation(const ScalarItem& item, const PeriodicCheckLine& line, ComputationBudget& budget,
                             std::vector<LineSlipCandidate>& out) {
  const auto* relation = std::get_if<item::Relation>(&item);
  if (relation == nullptr || relation->op != "eq") return false;
  const auto match = match_trig_equation(relation->left, relation->right, line.unknown, budget);
  if (!match) return false;
  const auto base = base_families_of(match->function, match->angle);
  // Once the equation has matched, a failing step returns true: the line has been recognised, and
  // the caller must not try it again as a solution line.
  if (!base) return true;
  const auto correct = map_families_to_unknown(*base, match->alpha, match->beta);
  if (!correct) return true;
  const auto right_line = periodic_check_line_of(line, *correct, false);
  if (!right_line) return true;

  // Losing a family is a slip only if it held solutions of its own. For sen x = 1 the angles π/2
  // and π − π/2 coincide, and leaving one out would lose nothing.
  if (correct->size() == 2 && drop_equivalent_families(*correct).size() == 2) {
    // The first family is the one kept and the second the one lost. Each is written alone, without
    // the merging used for full lines.
    auto kept = write_solution_line(line.unknown, line.parameter, std::span(*correct).first(1), false);
    const auto lost = write_solution_line(line.unknown, line.parameter, std::span(*correct).subspan(1), false);
    if (kept && lost) {
      // The text is made before kept is moved into the candidate.
      std::string kept_text = format_scalar_item_text(*kept);
      push_periodic_candidate(out, Slip::SolutionLost, std::move(*kept), *right_line,
                              {{"function", match->function},
                               {"kept", std::move(kept_text)},
                               {"lost", format_scalar_item_text(*lost)},
                               {"place", line.place}});
    }
  }

  push_angle_swapped(out, line, *match, *right_line);

  // With α = 1 or −1 the period is the same divided or not, so there is nothing to forget.
  if (rational_abs(match->alpha) != rational_one()) {
    auto undivided = map_families_undivided(*base, match->alpha, match->beta);
    if (!undivided) return true;
    auto wrong_line = periodic_check_line_of(line, std::move(*undivided), false);
    if (!wrong_line) return true;
    // The period shown in the slots is that of the first base family.
    push_period_not_divided(out, line, std::move(*wrong_line), *right_line, match->alpha, base->front().period,
                            false);
  }
  return true;
}

// αx = angle + period term, or such relations joined by "or".
void check_periodic_solution_line(const ScalarItem& item, const PeriodicCheckLine& line,
                                  std::vector<LineSlipCandidate>& out) {
  std::vector<ScalarRelation> relations;
  // A single relation becomes a list of one, so the loop below handles both shapes. Relations
  // joined by anything but "or" leave the list empty.
  if (const auto* relation = std::get_if<item::Relation>(&item)) {
    relations.push_back(ScalarRelation{relation->op, relation->left, relation->right});
  } else if (const auto* joined = std::get_if<item::Joined>(&item); joined != nullptr && joined->joiner == "or") {
    relations = joined->relations;
  }
  if (relations.empty()) return;
  // The unit is decided for the whole line: one π anywhere makes it radians.
  bool in_degrees = true;
  for (const Expr* expression : scalar_item_expressions(item)) {
    if (expr_mentions_pi(*expression)) in_degrees = false;
  }
  const BoundedRational half_turn_degrees = rational_from_integer(180);
  std::optional<BoundedRational> common_coefficient;
  std::vector<SolutionFamily> correct;
  std::vector<SolutionFamily> undivided;
  // With 2x = 60 + 360k, left minus right has the constant −60 and the parameter coefficient −360.
  // The offset is 60/2/180 = 1/6 and the period −360/180 = −2. The right family is {1/6, 1}, that
  // is 30 + 180k, and the undivided one {1/6, 2}, that is 30 + 360k. One unusable relation ends
  // the check for the whole line.
  for (const ScalarRelation& relation : relations) {
    if (relation.op != "eq") return;
    const auto form = angle_form_of(expr_difference(relation.left, relation.right), line.unknown, line.parameter);
    // A zero coefficient would leave nothing to solve for and could not be divided by.
    if (!form || rational_is_zero(form->unknownCoefficient)) return;
    const BoundedRational coefficient = rational_abs(form->unknownCoefficient);
    // The finding names a single a, so every relation must share its size: 2x = … or −2x = …
    // passes, 2x = … or 3x = … does not.
    if (common_coefficient && *common_coefficient != coefficient) return;
    common_coefficient = coefficient;
    MathOutcome<BoundedRational> offset = rational_zero();
    MathOutcome<BoundedRational> period = rational_zero();
    if (in_degrees) {
      offset = rational_divide(rational_negate(form->constantTerm), form->unknownCoefficient);
      // The second division needs the first result, so it runs only when that one succeeded.
      if (offset) offset = rational_divide(*offset, half_turn_degrees);
      period = rational_divide(form->parameterCoefficient, half_turn_degrees);
    } else {
      // In radians a plain number or a plain multiple of the parameter is no multiple of π and
      // cannot be expressed in half turns.
      if (!rational_is_zero(form->constantTerm) || !rational_is_zero(form->parameterCoefficient)) return;
      offset = rational_divide(rational_negate(form->piCoefficient), form->unknownCoefficient);
      period = form->parameterPiCoefficient;
    }
    // A zero period means a single angle such as 2x = π/3, where no period could have been left
    // undivided.
    if (!offset || !period || rational_is_zero(*period)) return;
    const auto divided = rational_divide(*period, form->unknownCoefficient);
    if (!divided) return;
    // Both families share the divided offset and differ only in the period. The absolute value
    // removes the sign that came from subtracting the right side.
    correct.push_back(SolutionFamily{*offset, rational_abs(*divided)});
    undivided.push_back(SolutionFamily{*offset, rational_abs(*period)});
  }
  // Read before undivided is moved away; it stands for the line even if later relations have other
  // periods.
  const BoundedRational first_period = undivided.front().period;
  auto wrong_line = periodic_check_line_of(line, std::move(undivided), in_degrees);
  const auto right_line = periodic_check_line_of(line, std::move(correct), in_degrees);
  if (!wrong_line || !right_line) return;
  // For a coefficient of 1 both lines are equal, and push_periodic_candidate drops the finding.
  push_period_not_divided(out, line, std::move(*wrong_line), *right_line, *common_coefficient, first_period,
                          in_degrees);
}

}  // namespace

std::vector<LineSlipCandidate> check_periodic_line(const ScalarItem& item, std::string_view unknown,
                                                   ComputationBudget& budget) {
  // The letter already used as integer parameter is kept, so the corrected line reads like the
  // examined one; the default is used only when none is found.
  PeriodicCheckLine line{unknown, find_integer_parameter(item).value_or(default_parameter_id(unknown)),
                         format_scalar_item_text(item)};
  std::vector<LineSlipCandidate> candidates;
  // Only a false result, meaning no equation of this kind, lets the solution reading run.
  if (!check_periodic_equation(item, line, budget, candidates)) {
    check_periodic_solution_line(item, line, candidates);
  }
  return candidates;
}

namespace {

std::string_view trig_function_name(std::string_view function, const Notation& notation) {
  // Any name other than "sen" and "cos" is shown as the tangent.
  if (function == "sen") return notation.functions.sine;
  if (function == "cos") return notation.functions.cosine;
  return notation.functions.tangent;
}

}  // namespace

// For sen(2x) = 1/2 answered with x = π/6, the argument is 2·1/6 = 1/3 of a half turn, or 60°. The
// result reports that the function gives √3/2 there while 1/2 was wanted. An answer that satisfies
// the equation gives none.
std::optional<TrigValueAtAngle> trig_value_at_answer(const ScalarItem& equation, const ScalarItem& answer,
                                                     const Notation& notation, ComputationBudget& budget) {
  const auto* relation = std::get_if<item::Relation>(&equation);
  const auto* given = std::get_if<item::Relation>(&answer);
  if (relation == nullptr || given == nullptr || relation->op != "eq" || given->op != "eq") return std::nullopt;
  // The answer's left side names the unknown, and the equation is then matched in that same
  // letter.
  const auto* letter = given->left.as<expr::Symbol>();
  if (letter == nullptr) return std::nullopt;
  const auto match = match_trig_equation(relation->left, relation->right, letter->id, budget);
  if (!match) return std::nullopt;
  const auto described = describe_periodic_solutions(answer, letter->id, budget);
  // Only a single angle can be put back: two families, or one with a nonzero period such as π/6 +
  // 2kπ, are left alone.
  if (!described || described->families.size() != 1 || !rational_is_zero(described->families.front().period)) {
    return std::nullopt;
  }
  const bool in_degrees = described->inDegrees;
  const auto scaled = rational_multiply(match->alpha, described->families.front().base);
  if (!scaled) return std::nullopt;
  const auto argument = rational_add(*scaled, match->beta);
  if (!argument) return std::nullopt;
  // The lookup takes degrees whatever unit the answer used; in_degrees affects only how the angle
  // is written.
  const auto degrees = rational_multiply(*argument, rational_from_integer(180));
  if (!degrees) return std::nullopt;
  const TrigExactValue exact = trig_exact_value(match->function, *degrees);
  const auto* value = std::get_if<Expr>(&exact);
  // Without an exact expression there is no value to show.
  if (value == nullptr) return std::nullopt;
  std::string value_text = expr_text(*value);
  std::string wanted_text = expr_text(match->value);
  // Compared as text, so both values depend on being written in the same form.
  if (value_text == wanted_text) return std::nullopt;
  const auto angle = angle_expr(*argument, in_degrees);
  if (!angle) return std::nullopt;
  // In degrees the angle is a bare number, so the sign is appended here.
  const std::string angle_text = expr_text(*angle) + (in_degrees ? "°" : "");
  return TrigValueAtAngle{std::string(trig_function_name(match->function, notation)) + "(" + angle_text + ")",
                          std::move(value_text), std::move(wanted_text)};
}

}  // namespace kelvra::core
