#include "app/operations/slip_finding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/operations/coordinates.h"
#include "app/operations/statement_agreement.h"
#include "app/scalar_items/item_meaning.h"
#include "core/comparison/line_comparison.h"
#include "core/drawing/answer_texts.h"
#include "core/drawing/curve_fits.h"
#include "core/expr.h"
#include "core/expression/plain_text.h"
#include "core/json/member_lookups.h"
#include "core/parser/item_reader.h"
#include "core/slips/candidate_checks.h"
#include "core/slips/catalogue.h"
#include "core/slips/equation_line_checker.h"
#include "core/slips/parabola_slips.h"
#include "core/slips/point_slips.h"
#include "core/wire/slip_json.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kSlipFindingClaim = "A named slip that gives the recorded line";
constexpr std::string_view kSlipFindingMethod = "slipRewrite";

// Point and line slips name a more particular mistake than the general
// rewrites that may give the same line, so they are tried first.
constexpr std::array<core::Slip, 5> kLineAndPointSlips = {core::Slip::CoordinatesSwapped, core::Slip::CoordinateSign,
                                                          core::Slip::InterceptOnX, core::Slip::SlopeUpsideDown,
                                                          core::Slip::SlopeSign};

// The slips of a line that applies the quadratic formula.
constexpr std::array<core::Slip, 2> kQuadraticFormulaSlips = {core::Slip::FormulaMinusB,
                                                              core::Slip::DiscriminantSign};

// The slips whose right line is the recorded line turned back, not a line
// worked from the item.
constexpr std::array<core::Slip, 2> kRelationDirectionSlips = {core::Slip::SignBecameEquals,
                                                               core::Slip::SignNotTurned};

template <std::size_t N>
bool slip_among(const std::array<core::Slip, N>& slips, core::Slip slip) {
  return std::find(slips.begin(), slips.end(), slip) != slips.end();
}

bool slip_finding_is_equation(const core::ScalarItem& item) {
  return core::line_kind(item) == core::LineKind::equation;
}

void set_slip_found(OperationRecord& record, nlohmann::json result) {
  set_established_answer(record, std::string(kSlipFindingClaim), std::string(kSlipFindingMethod), std::move(result));
}

// A drawn curve is judged against the item's own graph sampled at small x;
// true when the line was such a drawing.
Result<bool> find_curve_slip(const Item& item, std::string_view line, OperationRecord& record) {
  const std::optional<std::vector<core::LatticePoint>> points = core::read_curve_answer(line);
  if (!points) return false;
  auto meaning = read_scalar_item_meaning(item);
  if (!meaning) return std::unexpected(std::move(meaning.error()));
  nlohmann::json result = nullptr;
  if (const auto expected = core::sample_relation_at_small_values(*meaning)) {
    if (const auto drawn = core::classify_drawn_parabola(*expected, *points)) {
      result = core::wire_write_slip_value(drawn->code, drawn->slots, std::nullopt);
    }
  }
  set_slip_found(record, std::move(result));
  record.diagnostic.reset();
  return true;
}

// What both searches start from once a drawing has been ruled out.
struct SlipFindingStart {
  std::string conclusion;
  core::ScalarItem meaning;
  core::ScalarItem recorded;
};

// The recorded text, the item's meaning and the recorded line read in the
// item's scope; none when the record is the answer already: the text was a
// drawing, or it does not read (its error becomes the diagnostic when
// `report_unreadable`).
Result<std::optional<SlipFindingStart>> begin_slip_finding(const Item& item, const SlipArguments& arguments,
                                                           OperationRecord& record, bool report_unreadable) {
  if (!arguments.conclusion) return std::unexpected(invalid_request_error("Record the line to explain."));
  const std::string& conclusion = *arguments.conclusion;
  auto drawn = find_curve_slip(item, conclusion, record);
  if (!drawn) return std::unexpected(std::move(drawn.error()));
  if (*drawn) return std::optional<SlipFindingStart>{};
  auto meaning = read_scalar_item_meaning(item);
  if (!meaning) return std::unexpected(std::move(meaning.error()));
  auto reading = core::read_scalar_item(conclusion, item.scope_id);
  if (!reading) {
    if (report_unreadable) set_operation_error_diagnostic(record, math_error_to_app_error(reading.error()));
    return std::optional<SlipFindingStart>{};
  }
  return std::optional<SlipFindingStart>{SlipFindingStart{conclusion, std::move(*meaning), std::move(reading->item)}};
}

// Only a quadratic equation in the target letter is solved by the formula.
bool slip_finding_formula_mode(const SlipArguments& arguments, std::string_view conclusion,
                               const core::ScalarItem& meaning, const Context& context) {
  if (!arguments.formula && !core::has_plus_minus_and_division(conclusion)) return false;
  return core::is_quadratic_equation_in(meaning, context.target_symbol_id.value_or(std::string()));
}

// The proposals for the item that suit the mode and the functions the
// recorded line calls, point and line slips first, each kept in the
// checker's order otherwise.
std::vector<const core::LineSlip*> slip_finding_candidates(const std::vector<core::LineSlip>& proposals,
                                                           bool formula_mode, const core::ScalarItem& recorded) {
  std::vector<const core::LineSlip*> candidates;
  for (const core::LineSlip& proposal : proposals) {
    if (slip_among(kQuadraticFormulaSlips, proposal.code) != formula_mode) continue;
    if (!core::slip_candidate_fits_item_functions(proposal, recorded)) continue;
    candidates.push_back(&proposal);
  }
  std::stable_partition(candidates.begin(), candidates.end(),
                        [](const core::LineSlip* slip) { return slip_among(kLineAndPointSlips, slip->code); });
  return candidates;
}

// The right line of the slip, as text, when it is a right step from the
// item by `is_right_step`.
template <typename RightStep>
Result<std::optional<std::string>> slip_finding_right_text(const core::ScalarItem& recorded,
                                                           const core::LineSlip& slip, RightStep&& is_right_step) {
  if (slip_among(kRelationDirectionSlips, slip.code)) {
    if (const auto turned = core::apply_relation_direction_candidate(recorded, slip)) {
      auto right = is_right_step(*turned);
      if (!right) return std::unexpected(std::move(right.error()));
      if (*right) return std::optional<std::string>{core::format_scalar_item_text(*turned)};
    }
  }
  auto right = is_right_step(slip.right_line);
  if (!right) return std::unexpected(std::move(right.error()));
  if (*right) return std::optional<std::string>{slip.right_text};
  return std::optional<std::string>{};
}

template <typename RightStep>
Result<nlohmann::json> slip_finding_result(const core::ScalarItem& recorded, const core::LineSlip& slip,
                                           RightStep&& is_right_step) {
  auto right = slip_finding_right_text(recorded, slip, is_right_step);
  if (!right) return std::unexpected(std::move(right.error()));
  return core::wire_write_slip_value(slip.code, slip.slots, std::move(*right));
}

// A recorded point x = a ∧ y = b that lies off the item although a swapped
// or sign-changed point lies on it; none when the line is no such point.
std::optional<nlohmann::json> slip_finding_point_result(const core::ScalarItem& meaning,
                                                        const core::ScalarItem& recorded) {
  const auto* joined = std::get_if<core::item::Joined>(&recorded);
  if (joined == nullptr || joined->joiner != "and" || joined->relations.size() != 2) return std::nullopt;
  const auto first = read_coordinate_equation(joined->relations, 0);
  const auto second = read_coordinate_equation(joined->relations, 1);
  if (!first || !second || first->first == second->first) return std::nullopt;
  const auto& [first_id, first_value] = *first;
  const auto& [second_id, second_value] = *second;
  if (point_satisfies_item(meaning, first_id, second_id, first_value, second_value)) return std::nullopt;

  // The x value is the one written first unless the x letter comes second.
  const bool x_written_first = core::symbol_display_name(second_id) != "x";
  const core::BoundedRational& x_value = x_written_first ? first_value : second_value;
  const core::BoundedRational& y_value = x_written_first ? second_value : first_value;
  const auto in_written_order = [&](core::BoundedRational x, core::BoundedRational y, std::string letter) {
    std::string kind(core::slip_code(core::Slip::CoordinateSign));
    return x_written_first ? PointCandidate{std::move(kind), std::move(x), std::move(y), std::move(letter)}
                           : PointCandidate{std::move(kind), std::move(y), std::move(x), std::move(letter)};
  };
  const std::array candidates{
      PointCandidate{
          std::string(core::slip_code(core::Slip::CoordinatesSwapped)), second_value, first_value, std::nullopt},
      in_written_order(core::rational_negate(x_value), y_value, "x"),
      in_written_order(x_value, core::rational_negate(y_value), "y"),
  };
  const auto found =
      first_point_candidate_on_line(meaning, first_id, second_id, first_value, second_value, candidates);
  if (!found || !std::holds_alternative<core::item::Relation>(meaning)) return std::nullopt;
  return write_point_slip_result(core::format_point_text(first_value, second_value), *found);
}

}  // namespace

nlohmann::json write_point_slip_result(std::string_view marked_text, const PointCandidate& candidate) {
  const std::string asked = core::format_point_text(candidate.first, candidate.second);
  nlohmann::json values{{"marked", marked_text}, {"asked", asked}};
  if (candidate.coordinate) values["coordinate"] = *candidate.coordinate;
  return {{"kind", candidate.kind}, {"values", std::move(values)}, {"right", asked}};
}

Result<void> run_find_slip(const Item& item, const Context& context, const ScalarEvaluation& evaluation,
                           const SlipArguments& arguments, OperationRecord& record, const core::Notation& notation) {
  auto begun = begin_slip_finding(item, arguments, record, true);
  if (!begun) return std::unexpected(std::move(begun.error()));
  if (!*begun) return {};
  const std::string& conclusion = (*begun)->conclusion;
  const core::ScalarItem& meaning = (*begun)->meaning;
  const core::ScalarItem& recorded = (*begun)->recorded;
  record.claim = kSlipFindingClaim;
  record.method = kSlipFindingMethod;
  auto recorded_evaluation = evaluate_in_scalar_context(item, context, recorded);
  if (!recorded_evaluation) return find_slip_without_evaluation(item, context, arguments, record, notation);

  const bool formula_mode = slip_finding_formula_mode(arguments, conclusion, meaning, context);
  const std::optional<RelationSideView> side_view = relation_side_view(item, context, recorded);
  const std::vector<core::LineSlip> proposals =
      core::check_equation_line(meaning, context.target_symbol_id.value_or(std::string()), notation);
  std::vector<const core::LineSlip*> candidates = slip_finding_candidates(proposals, formula_mode, recorded);
  if (side_view) {
    // A slipped line written side by side like the recorded one explains it
    // better than one that is merely equivalent.
    std::vector<std::pair<bool, const core::LineSlip*>> keyed;
    keyed.reserve(candidates.size());
    for (const core::LineSlip* slip : candidates) {
      keyed.emplace_back(side_view_differs(item, context, side_view, slip->wrong_line), slip);
    }
    std::stable_partition(keyed.begin(), keyed.end(), [](const auto& entry) { return !entry.first; });
    for (std::size_t index = 0; index < keyed.size(); ++index) candidates[index] = keyed[index].second;
  }

  const bool item_is_equation = slip_finding_is_equation(meaning);
  const bool recorded_is_equation = slip_finding_is_equation(recorded);
  nlohmann::json result = nullptr;
  for (const core::LineSlip* slip : candidates) {
    auto slipped = evaluate_in_scalar_context(item, context, slip->wrong_line);
    if (!slipped) continue;
    std::uint64_t counter = 0;
    auto agree = statements_agree(**slipped, **recorded_evaluation, slip_finding_is_equation(slip->wrong_line),
                                  recorded_is_equation, counter);
    if (!agree) return std::unexpected(std::move(agree.error()));
    if (!*agree) continue;
    auto found = slip_finding_result(recorded, *slip, [&](const core::ScalarItem& line) {
      return right_step_with_evaluation(meaning, item, context, evaluation, item_is_equation, line);
    });
    if (!found) return std::unexpected(std::move(found.error()));
    result = std::move(*found);
    break;
  }
  record.outcome = "established";
  record.result = std::move(result);
  return {};
}

Result<void> find_slip_without_evaluation(const Item& item, const Context& context, const SlipArguments& arguments,
                                          OperationRecord& record, const core::Notation& notation) {
  // An unreadable line leaves the dispatcher's diagnostic, which says why
  // the item was not evaluated.
  auto begun = begin_slip_finding(item, arguments, record, false);
  if (!begun) return std::unexpected(std::move(begun.error()));
  if (!*begun) return {};
  const std::string& conclusion = (*begun)->conclusion;
  const core::ScalarItem& meaning = (*begun)->meaning;
  const core::ScalarItem& recorded = (*begun)->recorded;

  if (auto point = slip_finding_point_result(meaning, recorded)) {
    set_slip_found(record, std::move(*point));
    record.diagnostic.reset();
    return {};
  }

  const bool formula_mode = slip_finding_formula_mode(arguments, conclusion, meaning, context);
  const std::optional<std::string_view> target =
      context.target_symbol_id ? std::optional<std::string_view>(*context.target_symbol_id) : std::nullopt;
  // A system with one solution is judged by that point: a right line of it
  // passes through the point.
  const std::optional<core::SymbolValues> point = single_common_point(meaning);
  const LineAgreementMode mode =
      point ? LineAgreementMode{KnownPointMode{*point}}
            : LineAgreementMode{ReferenceLineMode{meaning, target, context.domain, notation}};
  const std::vector<core::LineSlip> proposals =
      core::check_equation_line(meaning, context.target_symbol_id.value_or(std::string()), notation);

  nlohmann::json result = nullptr;
  for (const core::LineSlip* slip : slip_finding_candidates(proposals, formula_mode, recorded)) {
    if (!same_line_without_evaluation(slip->wrong_line, recorded, target, context.domain, notation)) continue;
    auto found = slip_finding_result(recorded, *slip, [&](const core::ScalarItem& line) -> Result<bool> {
      return line_agrees_without_evaluation(mode, line);
    });
    if (!found) return std::unexpected(std::move(found.error()));
    result = std::move(*found);
    break;
  }
  set_slip_found(record, std::move(result));
  record.diagnostic.reset();
  return {};
}

}  // namespace kelvra::app
