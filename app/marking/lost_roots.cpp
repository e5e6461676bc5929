#include "app/marking/lost_roots.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/json/marking_json.h"
#include "app/marking/condition_answers.h"
#include "app/marking/document_questions.h"
#include "app/marking/offered_answers.h"
#include "app/marking/substitution_stage.h"
#include "app/reading/written_lines.h"
#include "core/algebra/real_root_json.h"
#include "core/algebra/root_latex.h"
#include "core/comparison/compare_lines.h"
#include "core/comparison/periodic_comparison.h"
#include "core/comparison/solution_set_lines.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"
#include "core/latex.h"
#include "core/expression/plain_text.h"
#include "core/parser/item_reader.h"
#include "core/slips/catalogue.h"
#include "core/slips/periodic_line_check.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {
namespace {

// The cases of one factor: its roots as plain texts with the unknown's
// name, or none when the notebook gave no rational solution set.
struct FactorRoots {
  std::string symbol;
  std::vector<std::string> values;
};

Task<std::optional<FactorRoots>> factor_roots(MarkerContext& context, const ItemRef& factor) {
  std::optional<ItemSolutions> solved = co_await solve_item(context, factor);
  if (!solved) co_return std::nullopt;
  FactorRoots roots{std::move(solved->symbol), {}};
  for (const core::JsonBox& value : solved->values) {
    auto rational = core::wire_read_rational_struct_value(value);
    if (!rational) co_return std::nullopt;
    roots.values.push_back(core::rational_text(*rational));
  }
  co_return roots;
}

bool listed(const std::vector<std::string>& values, const std::string& value) {
  return std::ranges::find(values, value) != values.end();
}

LostRootSlip root_lost_slip(std::uint64_t line, const std::string& symbol, const std::vector<std::string>& every,
                            const std::string& kept, const std::string& lost, const std::string& place) {
  std::string right;
  for (const std::string& value : every) {
    if (!right.empty()) right += " \xE2\x88\xA8 ";  // ∨
    right += symbol + "=" + value;
  }
  return LostRootSlip{std::string(core::slip_code(core::Slip::RootLost)),
                      line,
                      std::move(right),
                      symbol,
                      {{"equation", place}, {"kept", kept}, {"lost", lost}, {"place", place}}};
}

// A working that ends on values checked by putting them into its first
// line: the first line's solutions those values leave out, where the
// notebook solves it.
Task<std::optional<core::JsonBox>> root_lost_by_substitution(JudgingState& state) {
  const std::vector<LineVerdict>& verdicts = state.verdicts;
  if (verdicts.size() < 2 || verdicts.back().verdict != "ok" || verdicts.back().substituted != true) {
    co_return std::nullopt;
  }
  std::vector<std::string> kept;
  std::string symbol;
  for (std::size_t k = 1; k < verdicts.size(); ++k) {
    if (verdicts[k].verdict == "wrong") co_return std::nullopt;
    if (verdicts[k].verdict != "ok" || verdicts[k].substituted != true) continue;
    const std::optional<GivenValues> given = values_given_by(
        read_written_line(state.lines[k].text, state.context.notation, state.answer_unknown).expression);
    if (!given || (!symbol.empty() && given->symbol != symbol)) co_return std::nullopt;
    symbol = given->symbol;
    for (const std::string& value : given->values) {
      if (!listed(kept, value)) kept.push_back(value);
    }
  }
  const auto first = std::ranges::find_if(state.threads, [](const WorkingThread& thread) { return thread.opening_line == 0; });
  if (kept.empty() || first == state.threads.end()) co_return std::nullopt;
  const std::optional<FactorRoots> roots = co_await factor_roots(state.context, first->opening_item);
  if (!roots || roots->symbol != symbol) co_return std::nullopt;
  // The conditions after the first line leave some roots out.
  std::vector<std::string> every;
  for (const std::string& value : roots->values) {
    if (conditions_keep_value(state.context.condition_in_force, value)) every.push_back(value);
  }
  std::vector<std::string> lost;
  for (const std::string& value : every) {
    if (!listed(kept, value)) lost.push_back(value);
  }
  if (lost.empty()) co_return std::nullopt;
  co_return core::write_json_box(root_lost_slip(0, symbol, every, kept.front(), lost.front(), state.lines[0].text));
}

// The solution of the line above that a refutation's witness names, as
// typed; none when the witness is no exact value.
std::optional<std::string> witness_value_text(const nlohmann::json& witness) {
  const nlohmann::json& exact = core::json_member_or_null(witness, "exact");
  if (!core::json_is_null(exact)) {
    auto root = core::read_json_value<core::RealRoot>(exact);
    if (!root) return std::nullopt;
    auto text = core::real_root_text(*root);
    if (!text) return std::nullopt;
    return std::move(*text);
  }
  auto rational = core::wire_read_rational_struct_value(core::json_member_or_null(witness, "value"));
  if (!rational) return std::nullopt;
  return core::rational_text(*rational);
}

}  // namespace

std::optional<core::JsonBox> solution_lost_by_answer(std::string_view above, std::string_view above_expression,
                                                     std::string_view line, std::string_view expression) {
  const std::optional<core::ScalarItem> here = read_line_item(expression);
  const std::optional<core::ScalarItem> before = read_line_item(above_expression);
  if (!here || !before) return std::nullopt;
  core::ComputationBudget budget = core::start_computation_budget();
  const std::optional<core::PeriodicCut> cut = core::periodic_families_cut(*before, *here, budget);
  if (!cut) return std::nullopt;
  const std::string& whole = cut->text;
  // What the line lost, and nothing it kept: the families it gave no member
  // of, and those it gave only some members of ("among"), which "how" tells
  // apart.
  LostRootSlip slip{std::string(core::slip_code(core::Slip::SolutionLost)),
                    std::nullopt,
                    whole,
                    std::nullopt,
                    {{"kept", std::string(line)}, {"place", std::string(above)}}};
  if (cut->lost.empty() && cut->partly.empty()) {
    slip.values["lost"] = whole;
  } else {
    if (!cut->lost.empty()) slip.values["lost"] = cut->lost;
    if (!cut->partly.empty()) {
      slip.values["among"] = cut->partly;
      slip.values["how"] = cut->lost.empty() ? "others" : "both";
    }
  }
  if (!cut->function.empty()) slip.values["function"] = cut->function;
  return core::write_json_box(slip);
}

std::optional<AngleValue> angle_value_by_answer(std::string_view above_expression, std::string_view expression,
                                                const core::Notation& notation) {
  const std::optional<core::ScalarItem> here = read_line_item(expression);
  const std::optional<core::ScalarItem> before = read_line_item(above_expression);
  if (!here || !before) return std::nullopt;
  core::ComputationBudget budget = core::start_computation_budget();
  auto found = core::trig_value_at_answer(*before, *here, notation, budget);
  if (!found) return std::nullopt;
  return AngleValue{std::move(found->call), std::move(found->value), std::move(found->wanted)};
}

std::optional<core::JsonBox> root_lost_by_answer(std::string_view above, std::string_view above_expression,
                                                 std::string_view expression, const nlohmann::json& witness) {
  const std::optional<core::ScalarItem> line = read_line_item(expression);
  const std::optional<core::ScalarItem> before = read_line_item(above_expression);
  if (!line || !before) return std::nullopt;
  core::ComputationBudget budget = core::start_computation_budget();
  auto kept = core::values_solving_line(*line, *before, budget);
  if (!kept || !*kept) return std::nullopt;
  const std::optional<std::string> lost = witness_value_text(witness);
  if (!lost) return std::nullopt;
  std::set<std::string> letters;
  for (const core::Expr* side : core::scalar_item_expressions(*line)) core::collect_expr_symbols(*side, letters);
  if (letters.size() != 1) return std::nullopt;
  const std::string symbol(core::symbol_display_name(*letters.begin()));

  std::vector<std::string> every;
  for (const core::RealRoot& value : **kept) {
    auto text = core::real_root_text(value);
    if (!text) return std::nullopt;
    every.push_back(std::move(*text));
  }
  // The witness solves the line above, and the line holds only at solutions
  // of it: the witness is one the line lost, never one it keeps.
  if (listed(every, *lost)) return std::nullopt;
  const std::string kept_text = every.front();
  every.push_back(*lost);
  LostRootSlip slip = root_lost_slip(0, symbol, every, kept_text, *lost, std::string(above));
  slip.line.reset();
  slip.symbol.reset();
  // The right line only when the values kept and the one lost are every
  // solution of the line above.
  const std::optional<core::ScalarItem> right =
      read_line_item(written_line_to_expression(*slip.right, core::lookup_source_notation()));
  auto whole = right ? core::compare_lines_in_source_notation(*before, *right, std::nullopt, false, budget)
                     : core::MathOutcome<core::LineComparison>(core::line_comparison::Unavailable{});
  if (!whole || !std::holds_alternative<core::line_comparison::Equivalent>(*whole)) slip.right.reset();
  return core::write_json_box(slip);
}

Task<Result<std::optional<core::JsonBox>>> find_lost_root(JudgingState& state) {
  // No structured bindings here: GCC 12 loses them across a suspension.
  for (auto entry = state.product_cases.begin(); entry != state.product_cases.end(); ++entry) {
    const std::uint64_t line = entry->first;
    const ProductCases& cases = entry->second;
    const FactorItems& product = cases.product;
    if (cases.taken.size() >= product.factors.size()) continue;
    // The product's own thread went on (the student carried on from the
    // product as a whole): its cases are not where the working ends.
    if (product.thread_index < state.threads.size() && state.threads[product.thread_index].latest_line != line) {
      continue;
    }
    std::string symbol;
    std::vector<std::string> kept;
    std::vector<std::string> lost;
    std::vector<std::string> every;
    bool listed_by_values = true;
    for (std::size_t k = 0; k < product.factors.size() && listed_by_values; ++k) {
      const bool taken = cases.taken.contains(k);
      const std::optional<FactorRoots> roots = co_await factor_roots(state.context, product.factors[k]);
      // A case whose roots are not rational values (x² = 2) cannot be named
      // by them: the product is left unjudged rather than half named.
      if (!roots) {
        listed_by_values = false;
        continue;
      }
      if (symbol.empty()) symbol = roots->symbol;
      for (const std::string& value : roots->values) {
        if (!listed(every, value)) every.push_back(value);
        if (taken && !listed(kept, value)) kept.push_back(value);
      }
      if (!taken) {
        for (const std::string& value : roots->values) lost.push_back(value);
      }
    }
    // A root the conditions after the first line leave out is lost by no one.
    const auto excluded = [&](const std::string& value) {
      return !conditions_keep_value(state.context.condition_in_force, value);
    };
    std::erase_if(every, excluded);
    std::erase_if(lost, [&](const std::string& value) { return listed(kept, value) || excluded(value); });
    if (!listed_by_values || lost.empty() || kept.empty() || symbol.empty()) continue;
    const std::string& place = state.lines[line].text;
    LostRootSlip slip = root_lost_slip(line, symbol, every, kept.front(), lost.front(), place);
    // The cases are the whole answer only when the product's values are the
    // problem's: every line on its road from the problem checked, or the
    // problem solved exactly by them and no other value. A step left
    // unchecked (squaring both sides of a root, say) may have brought in
    // roots that solve nothing, and below a line taken as a new start the
    // cases need not be the problem's.
    if (!offered_answer_is_problems(state.verdicts, state.lines, line,
                                    written_line_to_expression(*slip.right, core::lookup_source_notation()),
                                    state.context.notation)) {
      continue;
    }
    co_return std::optional<core::JsonBox>(core::write_json_box(slip));
  }
  std::optional<core::JsonBox> substituted = co_await root_lost_by_substitution(state);
  co_return substituted;
}

}  // namespace kelvra::app
