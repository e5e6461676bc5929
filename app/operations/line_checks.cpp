/*
 * Judges a relation between an item and a conclusion text by exact arithmetic, without the
 * evaluation the other checks work from. The entry point at the end picks a routine by the
 * relation's name. "on", "through" and "implies" solve one side to a single point and test the
 * other side there through one shared deciding step, while "graph" looks for an x at which two
 * equations part. A returned true means an outcome, established or refuted, is in the record;
 * false means the check declined. An error is kept for an item that can't be read or arithmetic
 * that fails.
 */
#include "app/operations/line_checks.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/json/errors_json.h"
#include "app/operations/coordinates.h"
#include "app/operations/equation_comparison.h"
#include "app/operations/statement_agreement.h"
#include "app/scalar_items/item_meaning.h"
#include "core/algebra/equation_pair.h"
#include "core/algebra/item_evaluation.h"
#include "core/budget.h"
#include "core/drawing/curve_fits.h"
#include "core/json/member_lookups.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

// The whole numbers, in order, at which two graphs are told apart.
constexpr std::array<std::int64_t, 5> kLineCheckTestAbscissas{0, 1, -1, 2, -2};

// A point solved from two equations: symbol id to value, ordered by id.
using LineCheckPoint = std::map<std::string, core::BoundedRational>;

// What one relation says when the line holds and when it does not, and the
// flag its witness carries.
struct LineCheckTexts {
  // The views point at string literals, so the constants below can be shared freely. There is no
  // method text for a refutation because the refuting step always writes "counterexample".
  std::string_view established_claim;
  std::string_view established_method;
  std::string_view refuted_claim;
  std::string_view witness_flag;
};

constexpr LineCheckTexts kOnTexts{"The line holds at the point", "pointOnLine", "The point on the line", "point"};
constexpr LineCheckTexts kThroughTexts{"The line passes through the point", "throughPoint",
                                       "The line passes through the point", "through"};
constexpr LineCheckTexts kImpliesTexts{
    "The system implies the conclusion: it holds at the system's one solution", "systemSolution",
    "The proposed implication", "system"};
// Stands apart from the text sets above because "graph" never goes through the shared deciding
// step; this claim is used only when the graphs are refuted.
constexpr std::string_view kGraphClaim = "The line is the graph of the equation";

// The two items of one check: the item worked on and the conclusion text.
struct LineCheckPair {
  // Both members are borrowed, so the items must outlive the call that takes the pair. Callers
  // build it in the argument list from their own locals.
  const core::ScalarItem& premise;
  const core::ScalarItem& conclusion;
};

// Reads the conclusion in the item's own scope, so that both sides can name the same symbols. Text
// that can't be read is a decline and not an error: the reader's complaint becomes the record's
// diagnostic, and callers turn the empty result into false.
std::optional<core::ScalarItem> line_check_read_conclusion(const Item& item, const std::string& text,
                                                           OperationRecord& record) {
  auto reading = core::read_scalar_item(text, item.scope_id);
  if (!reading) {
    set_operation_error_diagnostic(record, math_error_to_app_error(reading.error()));
    return std::nullopt;
  }
  return std::move(reading->item);
}

// Gathers symbol ids over every expression of the item, so a joined item gives the union of its
// relations' letters, each once.
std::set<std::string> line_check_letters(const core::ScalarItem& item) {
  std::set<std::string> letters;
  for (const core::Expr* expression : core::scalar_item_expressions(item)) {
    core::collect_expr_symbols(*expression, letters);
  }
  return letters;
}

// A line is weighed at a point only when the point fixes every letter it has.
bool line_check_letters_fixed_by(const core::ScalarItem& line, const LineCheckPoint& point) {
  const std::set<std::string> letters = line_check_letters(line);
  // An item without letters would pass the loop below with nothing checked. Turning it away here
  // also means that a true answer proves the point has at least one entry, which the deciding step
  // relies on.
  if (letters.empty()) return false;
  for (const std::string& letter : letters) {
    if (!point.contains(letter)) return false;
  }
  return true;
}

// Has three outcomes to keep apart: an error when solving fails, an empty optional when there is
// no single solution, and the point itself. "x = 1 ∧ y = 3" gives the point with x at 1 and y at
// 3.
Result<std::optional<LineCheckPoint>> line_check_one_point(const core::ScalarItem& item,
                                                           core::ComputationBudget& budget) {
  auto solved = core::solve_equation_pair(item, budget);
  if (!solved) return std::unexpected(math_error_to_app_error(solved.error()));
  auto* point = std::get_if<core::equation_pair::OnePoint>(&*solved);
  if (point == nullptr) return std::optional<LineCheckPoint>{};
  return std::optional<LineCheckPoint>{std::move(point->values)};
}

// Turns each exact value into the constant expression that the evaluator takes, under the same
// symbol id.
core::SymbolValues line_check_symbol_values(const LineCheckPoint& point) {
  core::SymbolValues values;
  for (const auto& [id, value] : point) values.emplace(id, core::make_rational(value));
  return values;
}

// Refutes the relation with the point: both items' values there, the
// letter named as the target first.
Result<bool> line_check_refute_at(LineCheckPair items, const LineCheckPoint& point, const std::string& target_id,
                                  std::string_view claim, std::string_view flag, OperationRecord& record,
                                  core::ComputationBudget& budget) {
  // Both items are evaluated before the answer is written, so a failure in either one leaves no
  // half-made refutation. For the line y = 2x + 1 and the point x = 1, y = 4, the line's sides are
  // 4 and 3, which gives the witness a premise residual of 1.
  const core::SymbolValues values = line_check_symbol_values(point);
  auto premise = core::evaluate_item_at(items.premise, values, budget);
  if (!premise) return std::unexpected(math_error_to_app_error(premise.error()));
  auto conclusion = core::evaluate_item_at(items.conclusion, values, budget);
  if (!conclusion) return std::unexpected(math_error_to_app_error(conclusion.error()));

  set_refuted_answer(record, std::string(claim), "counterexample",
                     write_point_witness(target_id, point, *premise, *conclusion, flag));
  // True says that the question was decided, not that the relation holds.
  return true;
}

// Settles a relation by testing `line` at the point. `line` must be one of the two items in the
// pair: the premise for "on", the conclusion for "through" and "implies". The whole pair is still
// needed because a witness shows the values of both.
Result<bool> line_check_decide_at(LineCheckPair items, const core::ScalarItem& line, const LineCheckPoint& point,
                                  const LineCheckTexts& texts, OperationRecord& record,
                                  core::ComputationBudget& budget) {
  auto holds = core::item_holds_at(line, line_check_symbol_values(point), budget);
  if (!holds) return std::unexpected(math_error_to_app_error(holds.error()));
  // The caller may have left a diagnostic in the record. It goes only once the test has given a
  // verdict, so a failed evaluation above leaves it in place.
  record.diagnostic.reset();
  if (*holds) {
    set_established_answer(record, std::string(texts.established_claim), std::string(texts.established_method),
                           nullptr);
    return true;
  }
  // Taking the first entry needs a point that isn't empty, which the letters check made by each
  // caller guarantees. The map is ordered by id, so with s:x and s:y the target is s:x.
  return line_check_refute_at(items, point, point.begin()->first, texts.refuted_claim, texts.witness_flag, record,
                              budget);
}

// The item is the line and the text is the point. An item without a meaning is an error, while a
// text that can't be read, or that doesn't come down to one point, only declines.
Result<bool> line_check_on(const Item& item, const std::string& text, OperationRecord& record) {
  auto line = read_scalar_item_meaning(item);
  if (!line) return std::unexpected(std::move(line.error()));
  core::ComputationBudget budget = core::start_computation_budget();
  const std::optional<core::ScalarItem> conclusion = line_check_read_conclusion(item, text, record);
  if (!conclusion) return false;
  auto point = line_check_one_point(*conclusion, budget);
  if (!point) return std::unexpected(std::move(point.error()));
  if (!*point) {
    set_operation_diagnostic(record, "point_required", "Only a point is weighed on a line.");
    return false;
  }
  // Without this a line such as y = 2x + z would be tested at a point that says nothing about z,
  // and could be neither true nor false there.
  if (!line_check_letters_fixed_by(*line, **point)) {
    set_operation_diagnostic(record, "scope_required", "Only a line in the point's letters is weighed at the point.");
    return false;
  }
  return line_check_decide_at({*line, *conclusion}, *line, **point, kOnTexts, record, budget);
}

// Mirrors the check above with the roles swapped: the item gives the point and the text gives the
// line. The point is solved before the text is read, so an item that isn't a point is reported
// even if the text is unreadable as well.
Result<bool> line_check_through(const Item& item, const std::string& text, OperationRecord& record) {
  auto meaning = read_scalar_item_meaning(item);
  if (!meaning) return std::unexpected(std::move(meaning.error()));
  core::ComputationBudget budget = core::start_computation_budget();
  auto point = line_check_one_point(*meaning, budget);
  if (!point) return std::unexpected(std::move(point.error()));
  if (!*point) {
    set_operation_diagnostic(record, "point_required", "Only a point is weighed under a line.");
    return false;
  }
  const std::optional<core::ScalarItem> line = line_check_read_conclusion(item, text, record);
  if (!line) return false;
  if (!line_check_letters_fixed_by(*line, **point)) {
    set_operation_diagnostic(record, "scope_required", "Only a line in the point's letters passes through it.");
    return false;
  }
  return line_check_decide_at({*meaning, *line}, *line, **point, kThroughTexts, record, budget);
}

// The one solution of a system: of a pair of equations, or of three or more
// (a system written one equation a line and joined).
Result<std::optional<LineCheckPoint>> line_check_system_point(const core::ScalarItem& system,
                                                              core::ComputationBudget& budget) {
  const auto* joined = std::get_if<core::item::Joined>(&system);
  // Up to two relations, or an item that isn't joined at all, go to the pair solver; only three or
  // more need the general one. The equations a + b + c = 12, a - b = 1 and c = 5 take the second
  // way and give a = 4, b = 3, c = 5.
  if (joined == nullptr || joined->relations.size() <= 2) return line_check_one_point(system, budget);
  auto point = core::joined_equations_one_point(system, budget);
  if (!point) return std::unexpected(math_error_to_app_error(point.error()));
  return std::move(*point);
}

// Testing one point is enough to decide the implication because the system has exactly one
// solution: whatever holds there holds at every solution. For x + y = 3 and x - y = 1 that point
// is x = 2, y = 1, where y = 2x - 3 holds and x < 2 fails.
Result<bool> line_check_implies(const Item& item, const std::string& text, OperationRecord& record) {
  auto system = read_scalar_item_meaning(item);
  if (!system) return std::unexpected(std::move(system.error()));
  core::ComputationBudget budget = core::start_computation_budget();
  auto solution = line_check_system_point(*system, budget);
  if (!solution) return std::unexpected(std::move(solution.error()));
  // Parallel or coinciding equations leave the caller's own diagnostic.
  if (!*solution) return false;
  const std::optional<core::ScalarItem> conclusion = line_check_read_conclusion(item, text, record);
  if (!conclusion) return false;
  // A bare expression such as x + 1 may have all its letters fixed and still be neither true nor
  // false, so the letters check alone would let it through. Inequalities are welcome here, unlike
  // in the graph check.
  const bool is_relation = std::holds_alternative<core::item::Relation>(*conclusion) ||
                           std::holds_alternative<core::item::Joined>(*conclusion);
  if (!is_relation || !line_check_letters_fixed_by(*conclusion, **solution)) {
    set_operation_diagnostic(record, "scope_required",
                             "Only a relation in the system's letters is weighed at its solution.");
    return false;
  }
  return line_check_decide_at({*system, *conclusion}, *conclusion, **solution, kImpliesTexts, record, budget);
}

// The abscissa at which the two graphs part; none after writing why they
// cannot be told apart. Sets `same` when they turn out to be one graph.
std::optional<core::BoundedRational> line_check_graph_abscissa(const core::item::Relation& first,
                                                               const core::item::Relation& second,
                                                               const std::string& x_id, OperationRecord& record,
                                                               bool& same, core::ComputationBudget& budget,
                                                               std::optional<AppError>& error) {
  // Puts the two equations together as one system, so that their common solutions tell how the
  // graphs lie to each other.
  core::item::Joined joined{"and", {}};
  for (const auto* equation : {&first, &second}) {
    // Only the sides are carried over, which loses nothing because the caller has already made
    // sure that both relations are equations.
    auto rebuilt = std::get<core::item::Relation>(equation_of_sides(equation->left, equation->right));
    joined.relations.push_back(core::ScalarRelation{rebuilt.op, std::move(rebuilt.left), std::move(rebuilt.right)});
  }
  auto solved = core::solve_equation_pair(core::ScalarItem{std::move(joined)}, budget);
  if (!solved) {
    // The error travels through its own parameter because an empty return already stands for both
    // "same graph" and "declined".
    error = math_error_to_app_error(solved.error());
    return std::nullopt;
  }
  if (std::holds_alternative<core::equation_pair::InfinitelyMany>(*solved)) {
    same = true;
    return std::nullopt;
  }
  if (const auto* crossing = std::get_if<core::equation_pair::OnePoint>(&*solved)) {
    // The lines meet at the test abscissa 0: look one step further.
    const auto x = crossing->values.find(x_id);
    // Lines with a single crossing differ at every other x, so 0 serves unless they cross there. y
    // = x + 1 and y = 2x + 1 meet at x = 0, so 1 is returned, where their values are 2 and 3.
    const bool crosses_at_zero = x != crossing->values.end() && core::rational_is_zero(x->second);
    return core::rational_from_integer(crosses_at_zero ? 1 : 0);
  }
  // Graphs without a common point differ wherever both have a value, so 0 will do: y = 2x + 1 and
  // y = 2x + 3 give 1 and 3 there.
  if (std::holds_alternative<core::equation_pair::NoSolution>(*solved)) return core::rational_from_integer(0);

  // Whatever the pair solver could not settle is compared through fits sampled from each equation.
  // Both must have one; y = x^3 or y^2 = x ends in the diagnostic below.
  const auto first_fit = core::sample_relation_at_small_values(core::ScalarItem{first});
  const auto second_fit = core::sample_relation_at_small_values(core::ScalarItem{second});
  if (!first_fit || !second_fit) {
    set_operation_diagnostic(record, "line_required",
                             "Only functions of the second degree at most are weighed as graphs.");
    return std::nullopt;
  }
  if (*first_fit == *second_fit) {
    same = true;
    return std::nullopt;
  }
  // The test values are tried in their listed order. Two different polynomials of degree two at
  // most agree at no more than two values of x, so five are enough to part them.
  auto abscissa = first_x_where_graphs_differ(kLineCheckTestAbscissas, *first_fit, *second_fit);
  if (!abscissa) set_operation_diagnostic(record, "line_required", "The two graphs could not be told apart.");
  return abscissa;
}

// Decides whether two equations in x and y draw one graph. The shape, the letters and the signs
// are checked before any solving, and each failure there declines with its own reason.
Result<bool> line_check_graph(const Item& item, const std::string& text, OperationRecord& record) {
  auto meaning = read_scalar_item_meaning(item);
  if (!meaning) return std::unexpected(std::move(meaning.error()));
  const std::optional<core::ScalarItem> conclusion = line_check_read_conclusion(item, text, record);
  if (!conclusion) return false;
  const auto* first = std::get_if<core::item::Relation>(&*meaning);
  const auto* second = std::get_if<core::item::Relation>(&*conclusion);
  if (first == nullptr || second == nullptr) {
    set_operation_diagnostic(record, "line_required", "Only a line is weighed as a graph.");
    return false;
  }
  const auto letters = find_xy_letters(*meaning, *conclusion);
  if (!letters) {
    set_operation_diagnostic(record, "scope_required", "Only lines in x and y are weighed as graphs.");
    return false;
  }
  // Comes after the letters check, so an inequality in other letters is declined for its letters.
  // The graph search drops the relation sign, so an inequality must not get past this line.
  if (first->op != "eq" || second->op != "eq") {
    set_operation_diagnostic(record, "line_required", "Only a line is weighed as a graph.");
    return false;
  }
  const auto& [x_id, y_id] = *letters;

  // One budget covers the search for an abscissa and both solutions for y.
  core::ComputationBudget budget = core::start_computation_budget();
  bool same = false;
  std::optional<AppError> error;
  const auto abscissa = line_check_graph_abscissa(*first, *second, x_id, record, same, budget, error);
  // The order of these three tests matters. The abscissa is empty in all three cases, so the error
  // and the `same` flag have to be looked at before emptiness can be taken as a decline.
  if (error) return std::unexpected(std::move(*error));
  if (same) {
    set_same_graph_established(record);
    return true;
  }
  if (!abscissa) return false;

  auto item_y = solve_relation_for_y_at(*meaning, x_id, *abscissa, y_id, budget);
  if (!item_y) return std::unexpected(std::move(item_y.error()));
  auto conclusion_y = solve_relation_for_y_at(*conclusion, x_id, *abscissa, y_id, budget);
  if (!conclusion_y) return std::unexpected(std::move(conclusion_y.error()));
  // The conclusion's own y is preferred, which makes the witness a point of the proposed graph
  // that the item's graph misses. For y = 2x + 1 against y = 2x + 3 it is x = 0, y = 3. The item's
  // y steps in when the conclusion has none at that x.
  std::optional<core::BoundedRational> ordinate = *conclusion_y ? std::move(*conclusion_y) : std::move(*item_y);
  if (!ordinate) {
    set_operation_diagnostic(record, "line_required", "Only lines with a point at that x are compared.");
    return false;
  }
  LineCheckPoint point;
  point.emplace(x_id, *abscissa);
  point.emplace(y_id, std::move(*ordinate));
  // Done only when a witness point is at hand, so the declines above keep their diagnostics.
  record.diagnostic.reset();
  return line_check_refute_at({*meaning, *conclusion}, point, x_id, kGraphClaim, "graph", record, budget);
}

}  // namespace

// The context and the notation are handed on for "equivalent" only; the other four relations are
// judged from the item and the conclusion text alone.
Result<bool> check_identity_without_evaluation(const Item& item, const Context& context,
                                               const IdentityArguments& arguments, OperationRecord& record,
                                               const core::Notation& notation) {
  const std::string relation = arguments.relation.value_or("equivalent");
  // Nothing has been written to the record yet, so this return and the one for a stated rule leave
  // it just as the caller passed it.
  if (!arguments.conclusion) return false;
  const std::string& conclusion = *arguments.conclusion;
  // A stated rule is judged by the rule check, never here.
  if (!arguments.rule->is_null()) return false;

  if (relation == "on") return line_check_on(item, conclusion, record);
  if (relation == "through") return line_check_through(item, conclusion, record);
  if (relation == "implies") return line_check_implies(item, conclusion, record);
  if (relation == "graph") return line_check_graph(item, conclusion, record);
  if (relation == "equivalent") return compare_equations_without_evaluation(item, context, arguments, record, notation);
  // Every other relation is judged by check_identity itself.
  return false;
}

}  // namespace kelvra::app
