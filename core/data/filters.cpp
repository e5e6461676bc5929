#include "core/data/filters.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/data/cell_keys.h"
#include "core/data/data_json.h"
#include "core/data/specification.h"
#include "core/json/member.h"

namespace kelvra::core::data {

// A checked tree taken apart for the walk of a row that needs no charge:
// the tests of one cell grouped by their form, so each group is one loop
// whose steps read no object and branch little on a row's values, then the
// "not", "all" and "any" objects from the last to the root. Each step adds
// its outcome to the terms met by the object above it (a bit per outcome),
// and an object's own outcome follows from the bits of its terms. The
// objects of a tree come before their terms, so from the last to the root
// every object finds its terms done.
struct CompiledFilterPlan {
  // What a test asks of a cell first.
  enum class CellKind : std::uint8_t { Missing, Invalid, Number, Other };  // missing includes absent

  struct Column {
    bool compares_numbers = false;       // some test compares its numbers: read their order hints
    std::vector<std::string> level_ids;  // the ids its category tests name, sorted, each once
  };

  struct Test {
    std::uint8_t node = 0;         // the object the test is
    std::uint8_t parent = 0;       // the object above it; kFilterNodeLimit for the root
    std::uint8_t column_slot = 0;  // into `columns`
    // A comparison of numbers: bit (order + 1) set where the operator holds.
    // A test of presence: bit CellKind set where the test holds.
    std::uint8_t holds = 0;
    double hint = 0;          // a comparison of numbers: the order hint of its value
    std::uint32_t names = 0;  // a category test: where its flags for the column's level ids start
  };

  struct Combination {
    std::uint8_t node = 0;
    std::uint8_t parent = 0;
    FilterKind kind = FilterKind::Not;
  };

  std::vector<Column> columns;  // by slot
  std::vector<Test> number_tests;
  std::vector<Test> category_tests;
  std::vector<Test> presence_tests;
  std::vector<Test> other_tests;  // row ids, comparisons of other values: through the node
  std::vector<Combination> combinations;
  // For each category test, a flag per level id of its column (whether it
  // names it), then a 0 for a cell whose level id has no place.
  std::vector<std::uint8_t> category_names;
};

namespace {

MathError filter_error(std::string_view message) { return math_error_with_code("invalid_filter", message); }

MathError filter_limit_error() {
  return math_error_with_code("filter_limit", "Keep filters within eight levels and 64 nodes.");
}

std::optional<FilterKind> filter_kind_named(std::string_view kind) {
  static constexpr std::pair<std::string_view, FilterKind> kKinds[] = {
      {"not", FilterKind::Not},
      {"all", FilterKind::All},
      {"any", FilterKind::Any},
      {"rowIds", FilterKind::RowIds},
      {"compare", FilterKind::Compare},
      {"isMissing", FilterKind::IsMissing},
      {"isInvalid", FilterKind::IsInvalid},
      {"inCategories", FilterKind::InCategories},
  };
  for (const auto& [name, value] : kKinds) {
    if (name == kind) return value;
  }
  return std::nullopt;
}

bool filter_operator_orders(FilterOperator op) { return op != FilterOperator::Eq && op != FilterOperator::Ne; }

// `comparison` is never NotComparable here.
FilterOutcome apply_filter_operator(FilterOperator op, CellComparison comparison) {
  const int order = comparison == CellComparison::Less ? -1 : (comparison == CellComparison::Greater ? 1 : 0);
  return data_comparison_holds(op, order) ? FilterOutcome::Included : FilterOutcome::False;
}

constexpr FilterOutcome negate_filter_outcome(FilterOutcome outcome) {
  if (outcome == FilterOutcome::Included) return FilterOutcome::False;
  if (outcome == FilterOutcome::False) return FilterOutcome::Included;
  return outcome;
}

// Folds the outcomes of the terms of "all" or "any", given as the tally of
// each outcome met.
struct FilterTally {
  bool any_included = false;
  bool any_false = false;
  bool any_unknown = false;
  bool any_invalid = false;

  constexpr void add(FilterOutcome outcome) {
    any_included |= outcome == FilterOutcome::Included;
    any_false |= outcome == FilterOutcome::False;
    any_unknown |= outcome == FilterOutcome::Unknown;
    any_invalid |= outcome == FilterOutcome::Invalid;
  }

  constexpr FilterOutcome result(bool every) const {
    if (every && any_false) return FilterOutcome::False;
    if (!every && any_included) return FilterOutcome::Included;
    if (any_invalid) return FilterOutcome::Invalid;
    if (any_unknown) return FilterOutcome::Unknown;
    return every ? FilterOutcome::Included : FilterOutcome::False;
  }
};

// The outcome of a cell a comparison or category test needs before its
// value is read: unknown for a missing (or absent) cell, invalid for an
// invalid one.
std::optional<FilterOutcome> undecided_cell_outcome(const CellValue* cell) {
  if (cell == nullptr || std::holds_alternative<cell_value::Missing>(*cell)) return FilterOutcome::Unknown;
  if (std::holds_alternative<cell_value::Invalid>(*cell)) return FilterOutcome::Invalid;
  return std::nullopt;
}

// The terms of "all" or "any" when they are an array of 2 to 8 entries.
const nlohmann::json* filter_terms(const nlohmann::json& filter) {
  const nlohmann::json* terms = json_member(filter, "terms");
  const bool fits = terms != nullptr && terms->is_array() && terms->size() >= kFilterTermsMinimum &&
                    terms->size() <= kFilterTermsMaximum;
  return fits ? terms : nullptr;
}

// "isMissing" and "isInvalid" decide on the cell alone and never answer
// unknown or invalid; none for the other kinds.
std::optional<FilterOutcome> filter_presence_outcome(FilterKind kind, const CellValue* cell) {
  const auto as_outcome = [](bool holds) { return holds ? FilterOutcome::Included : FilterOutcome::False; };
  if (kind == FilterKind::IsMissing) {
    return as_outcome(cell == nullptr || std::holds_alternative<cell_value::Missing>(*cell));
  }
  if (kind == FilterKind::IsInvalid) {
    return as_outcome(cell != nullptr && std::holds_alternative<cell_value::Invalid>(*cell));
  }
  return std::nullopt;
}

bool filter_cell_in_categories(const CellValue& cell, const std::vector<std::string>& sorted_ids) {
  const auto* category = std::get_if<cell_value::Categorical>(&cell);
  return category != nullptr && std::binary_search(sorted_ids.begin(), sorted_ids.end(), category->value);
}

bool typed_value_suits_column(const Column& column, const CellValue& value) {
  switch (column.kind) {
    case ColumnKind::Numeric:
      return std::holds_alternative<cell_value::Numeric>(value);
    case ColumnKind::Boolean:
      return std::holds_alternative<cell_value::Boolean>(value);
    case ColumnKind::Categorical: {
      const auto* category = std::get_if<cell_value::Categorical>(&value);
      return category != nullptr && column_has_level(column, category->value);
    }
    case ColumnKind::Text:
      return false;
  }
  return false;
}

MathOutcome<CellValue> read_typed_comparison_value(const nlohmann::json& filter) {
  auto value = wire_read_cell_value_value(json_member_or_null(filter, "typedValue"));
  if (!value) return std::unexpected(filter_error("Supply a typed comparison value."));
  return std::move(*value);
}

// --- The plan of a row's uncharged walk --------------------------------

using CellKind = CompiledFilterPlan::CellKind;

std::uint8_t outcome_bit(FilterOutcome outcome) {
  return static_cast<std::uint8_t>(1U << static_cast<unsigned>(outcome));
}

// The outcome of "not", "all" or "any" for each set of outcomes its terms
// met, a bit per outcome.
using FilterOutcomeBits = std::array<FilterOutcome, 16>;

constexpr FilterOutcomeBits combined_outcomes(FilterKind kind) {
  FilterOutcomeBits outcomes{};
  for (unsigned bits = 1; bits < outcomes.size(); ++bits) {
    if (kind == FilterKind::Not) {
      // "not" has one term, so one bit.
      outcomes[bits] = negate_filter_outcome(static_cast<FilterOutcome>(std::countr_zero(bits)));
      continue;
    }
    FilterTally tally;
    for (unsigned outcome = 0; outcome < 4; ++outcome) {
      if ((bits >> outcome) & 1U) tally.add(static_cast<FilterOutcome>(outcome));
    }
    outcomes[bits] = tally.result(kind == FilterKind::All);
  }
  return outcomes;
}

constexpr FilterOutcomeBits kNotOutcomes = combined_outcomes(FilterKind::Not);
constexpr FilterOutcomeBits kAllOutcomes = combined_outcomes(FilterKind::All);
constexpr FilterOutcomeBits kAnyOutcomes = combined_outcomes(FilterKind::Any);

std::shared_ptr<const CompiledFilterPlan> make_filter_plan(const CompiledFilter& filter) {
  auto plan = std::make_shared<CompiledFilterPlan>();
  plan->columns.resize(filter.columns.size());
  const std::size_t count = filter.nodes.size();
  std::vector<std::uint8_t> parents(count, static_cast<std::uint8_t>(kFilterNodeLimit));
  for (std::size_t index = 0; index < count; ++index) {
    for (const std::size_t term : filter.nodes[index].terms) parents[term] = static_cast<std::uint8_t>(index);
  }
  for (const CompiledFilterNode& node : filter.nodes) {
    if (node.kind == FilterKind::InCategories) {
      std::vector<std::string>& levels = plan->columns[node.column_slot].level_ids;
      levels.insert(levels.end(), node.texts.begin(), node.texts.end());
    }
  }
  for (CompiledFilterPlan::Column& column : plan->columns) {
    std::sort(column.level_ids.begin(), column.level_ids.end());
    column.level_ids.erase(std::unique(column.level_ids.begin(), column.level_ids.end()), column.level_ids.end());
  }
  for (std::size_t index = count; index-- > 0;) {
    const CompiledFilterNode& node = filter.nodes[index];
    CompiledFilterPlan::Test test;
    test.node = static_cast<std::uint8_t>(index);
    test.parent = parents[index];
    test.column_slot = static_cast<std::uint8_t>(node.column_slot);
    switch (node.kind) {
      case FilterKind::Not:
      case FilterKind::All:
      case FilterKind::Any:
        plan->combinations.push_back({test.node, test.parent, node.kind});
        break;
      case FilterKind::IsMissing:
      case FilterKind::IsInvalid:
        test.holds = static_cast<std::uint8_t>(
            1U << static_cast<unsigned>(node.kind == FilterKind::IsMissing ? CellKind::Missing : CellKind::Invalid));
        plan->presence_tests.push_back(test);
        break;
      case FilterKind::InCategories: {
        test.names = static_cast<std::uint32_t>(plan->category_names.size());
        for (const std::string& level : plan->columns[node.column_slot].level_ids) {
          plan->category_names.push_back(std::binary_search(node.texts.begin(), node.texts.end(), level) ? 1 : 0);
        }
        plan->category_names.push_back(0);
        plan->category_tests.push_back(test);
        break;
      }
      case FilterKind::Compare:
        if (const auto* number = std::get_if<cell_value::Numeric>(&node.typed_value)) {
          for (int order = -1; order <= 1; ++order) {
            if (data_comparison_holds(node.op, order)) test.holds |= static_cast<std::uint8_t>(1U << (order + 1));
          }
          test.hint = data_order_hint(number->value.value);
          plan->columns[node.column_slot].compares_numbers = true;
          plan->number_tests.push_back(test);
        } else {
          plan->other_tests.push_back(test);
        }
        break;
      case FilterKind::RowIds:
        plan->other_tests.push_back(test);
        break;
    }
  }
  return plan;
}

// --- The check that compiles -------------------------------------------

class FilterCompiler {
 public:
  explicit FilterCompiler(const DataSpecification& specification) : specification_(specification) {}

  MathOutcome<std::size_t> compile(const nlohmann::json& filter, std::size_t depth) {
    ++node_counter_;
    if (depth > kFilterDepthLimit || node_counter_ > kFilterNodeLimit) return std::unexpected(filter_limit_error());
    auto kind_text = data_read_required_text(filter, "kind");
    if (!kind_text) return std::unexpected(std::move(kind_text.error()));
    const std::optional<FilterKind> kind = filter_kind_named(*kind_text);
    if (!kind) return std::unexpected(filter_error("Unknown filter form."));

    const std::size_t index = compiled_.nodes.size();
    CompiledFilterNode compiled;
    compiled.kind = *kind;
    compiled_.nodes.push_back(std::move(compiled));
    if (auto filled = fill(index, *kind, filter, depth); !filled) return std::unexpected(std::move(filled.error()));
    return index;
  }

  CompiledFilter take() {
    compiled_.column_cells = DataRowCellGatherer(std::vector<std::string_view>(compiled_.columns.begin(),
                                                                              compiled_.columns.end()));
    compiled_.plan = make_filter_plan(compiled_);
    return std::move(compiled_);
  }

 private:
  CompiledFilterNode& node(std::size_t index) { return compiled_.nodes[index]; }

  std::size_t column_slot(const std::string& column_id) {
    auto& columns = compiled_.columns;
    const auto found = std::find(columns.begin(), columns.end(), column_id);
    if (found != columns.end()) return static_cast<std::size_t>(found - columns.begin());
    columns.push_back(column_id);
    return columns.size() - 1;
  }

  MathOutcome<void> fill(std::size_t index, FilterKind kind, const nlohmann::json& filter, std::size_t depth) {
    switch (kind) {
      case FilterKind::Not:
        return add_term(index, json_member_or_null(filter, "term"), depth);
      case FilterKind::All:
      case FilterKind::Any: {
        const nlohmann::json* terms = filter_terms(filter);
        if (terms == nullptr) return std::unexpected(filter_error("Combine 2–8 terms."));
        for (const nlohmann::json& term : *terms) {
          if (auto added = add_term(index, term, depth); !added) return added;
        }
        return {};
      }
      case FilterKind::RowIds: {
        auto ids = read_text_list(filter, "ids");
        if (!ids) return std::unexpected(filter_error("Choose at most 256 row identities."));
        node(index).texts = std::move(*ids);
        return {};
      }
      case FilterKind::Compare:
        return fill_compare(index, filter);
      case FilterKind::IsMissing:
      case FilterKind::IsInvalid: {
        auto column = filter_column(filter);
        if (!column) return std::unexpected(std::move(column.error()));
        node(index).column_slot = column_slot((*column)->id);
        return {};
      }
      case FilterKind::InCategories:
        return fill_in_categories(index, filter);
    }
    return {};
  }

  MathOutcome<const Column*> filter_column(const nlohmann::json& filter) {
    auto id = data_read_required_text(filter, "columnId");
    if (!id) return std::unexpected(std::move(id.error()));
    return find_schema_column(specification_, *id);
  }

  MathOutcome<void> add_term(std::size_t index, const nlohmann::json& term, std::size_t depth) {
    auto child = compile(term, depth + 1);
    if (!child) return std::unexpected(std::move(child.error()));
    node(index).terms.push_back(*child);
    return {};
  }

  // A list of at most 256 texts, sorted for binary search; none when the
  // member is no such list.
  static std::optional<std::vector<std::string>> read_text_list(const nlohmann::json& filter, std::string_view key) {
    const nlohmann::json* list = json_member(filter, key);
    if (list == nullptr || !list->is_array() || list->size() > kFilterListLimit) return std::nullopt;
    std::vector<std::string> texts;
    texts.reserve(list->size());
    for (const nlohmann::json& entry : *list) {
      if (!entry.is_string()) return std::nullopt;
      texts.push_back(entry.get_ref<const std::string&>());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  }

  MathOutcome<void> fill_compare(std::size_t index, const nlohmann::json& filter) {
    auto column = filter_column(filter);
    if (!column) return std::unexpected(std::move(column.error()));
    auto typed_value = read_typed_comparison_value(filter);
    if (!typed_value) return std::unexpected(std::move(typed_value.error()));
    auto op_text = data_read_required_text(filter, "op");
    if (!op_text) return std::unexpected(std::move(op_text.error()));
    const std::optional<FilterOperator> op = data_comparison_operator(*op_text);
    if (!typed_value_suits_column(**column, *typed_value) || !op ||
        (filter_operator_orders(*op) && (*column)->kind != ColumnKind::Numeric)) {
      return std::unexpected(filter_error("Use comparisons supported by this column's reviewed type."));
    }
    CompiledFilterNode& compiled = node(index);
    compiled.column_slot = column_slot((*column)->id);
    compiled.typed_value = std::move(*typed_value);
    compiled.op = *op;
    return {};
  }

  MathOutcome<void> fill_in_categories(std::size_t index, const nlohmann::json& filter) {
    auto column = filter_column(filter);
    if (!column) return std::unexpected(std::move(column.error()));
    auto ids = read_text_list(filter, "categoryIds");
    const bool declared = (*column)->kind == ColumnKind::Categorical && ids &&
                          std::all_of(ids->begin(), ids->end(),
                                      [&](const std::string& id) { return column_has_level(**column, id); });
    if (!declared) return std::unexpected(filter_error("Choose declared categories."));
    node(index).column_slot = column_slot((*column)->id);
    node(index).texts = std::move(*ids);
    return {};
  }

  const DataSpecification& specification_;
  CompiledFilter compiled_;
  std::size_t node_counter_ = 0;
};

// --- The walk of a checked tree ----------------------------------------

// The row's cells of the tree's columns, by slot.
using FilterRowCells = std::array<const CellValue*, kFilterNodeLimit>;

// The outcome of a compiled test of one cell ("isMissing", "isInvalid",
// "compare", "inCategories"); none for a comparison of values of different
// kinds.
std::optional<FilterOutcome> compiled_cell_test_outcome(const CompiledFilterNode& node, const CellValue* cell) {
  if (auto presence = filter_presence_outcome(node.kind, cell)) return *presence;
  if (auto undecided = undecided_cell_outcome(cell)) return *undecided;
  if (node.kind == FilterKind::InCategories) {
    return filter_cell_in_categories(*cell, node.texts) ? FilterOutcome::Included : FilterOutcome::False;
  }
  const CellComparison comparison = data_compare_cell_values(*cell, node.typed_value);
  if (comparison == CellComparison::NotComparable) return std::nullopt;
  return apply_filter_operator(node.op, comparison);
}

// The walk of a checked tree from the object at `index`, charging one
// operation per object visited; it fails where a charge or a comparison
// fails.
MathOutcome<FilterOutcome> evaluate_compiled_node(const CompiledFilter& filter, std::size_t index, const Row& row,
                                                  const FilterRowCells& cells, ComputationBudget& budget) {
  if (auto charged = count_data_operations_at_tick(budget, 1, budget.data_operations + 1); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  const CompiledFilterNode& node = filter.nodes[index];
  switch (node.kind) {
    case FilterKind::Not: {
      auto term = evaluate_compiled_node(filter, node.terms.front(), row, cells, budget);
      if (!term) return term;
      return negate_filter_outcome(*term);
    }
    case FilterKind::All:
    case FilterKind::Any: {
      FilterTally tally;
      for (const std::size_t term_index : node.terms) {
        auto term = evaluate_compiled_node(filter, term_index, row, cells, budget);
        if (!term) return term;
        tally.add(*term);
      }
      return tally.result(node.kind == FilterKind::All);
    }
    case FilterKind::RowIds:
      return std::binary_search(node.texts.begin(), node.texts.end(), row.id) ? FilterOutcome::Included
                                                                             : FilterOutcome::False;
    case FilterKind::IsMissing:
    case FilterKind::IsInvalid:
    case FilterKind::Compare:
    case FilterKind::InCategories:
      break;
  }
  // Only a row whose cell disagrees with its column gets none.
  const std::optional<FilterOutcome> outcome = compiled_cell_test_outcome(node, cells[node.column_slot]);
  if (!outcome) return std::unexpected(filter_error("Compare values of the same reviewed type."));
  return *outcome;
}

// A row's cell of one column of the tree as the plan's tests read it.
// (No member initialisers: a row fills the slots of its tree's columns, and
// clearing all 64 at every row would cost more than the walk.)
struct PlanCell {
  CellKind kind;
  double hint;        // a number's order hint, where the column compares numbers
  std::size_t level;  // a level id's place in the column's level_ids; their count for any other
};

void read_plan_cells(const CompiledFilterPlan& plan, const FilterRowCells& values, PlanCell* cells) {
  for (std::size_t slot = 0; slot < plan.columns.size(); ++slot) {
    const CompiledFilterPlan::Column& column = plan.columns[slot];
    const CellValue* value = values[slot];
    PlanCell& cell = cells[slot];
    cell.kind = CellKind::Other;
    cell.hint = 0;
    cell.level = column.level_ids.size();
    if (value == nullptr || std::holds_alternative<cell_value::Missing>(*value)) {
      cell.kind = CellKind::Missing;
    } else if (std::holds_alternative<cell_value::Invalid>(*value)) {
      cell.kind = CellKind::Invalid;
    } else if (const auto* number = std::get_if<cell_value::Numeric>(value)) {
      cell.kind = CellKind::Number;
      if (column.compares_numbers) cell.hint = data_order_hint(number->value.value);
    } else if (const auto* category = std::get_if<cell_value::Categorical>(value)) {
      const auto found = std::lower_bound(column.level_ids.begin(), column.level_ids.end(), category->value);
      if (found != column.level_ids.end() && *found == category->value) {
        cell.level = static_cast<std::size_t>(found - column.level_ids.begin());
      }
    }
  }
}

// The outcome of a cell a comparison or category test needs before its
// value is read, as undecided_cell_outcome gives it.
FilterOutcome undecided_plan_outcome(CellKind kind) {
  return kind == CellKind::Missing ? FilterOutcome::Unknown : FilterOutcome::Invalid;
}

FilterOutcome holding_outcome(unsigned holds) { return holds != 0 ? FilterOutcome::Included : FilterOutcome::False; }

// The walk of a row through the plan: the outcome the charged walk answers
// for the row, or none where it fails on a comparison.
std::optional<FilterOutcome> run_filter_plan(const CompiledFilter& filter, const Row& row,
                                             const FilterRowCells& values) {
  const CompiledFilterPlan& plan = *filter.plan;
  std::array<PlanCell, kFilterNodeLimit> cells;
  read_plan_cells(plan, values, cells.data());
  // The outcomes met by the terms of each object, a bit per outcome; the
  // last place holds the root's own.
  std::array<std::uint8_t, kFilterNodeLimit + 1> met{};
  for (const CompiledFilterPlan::Test& test : plan.number_tests) {
    const PlanCell& cell = cells[test.column_slot];
    FilterOutcome outcome;
    if (cell.kind == CellKind::Number) [[likely]] {
      int order = data_compare_order_hints(cell.hint, test.hint);
      if (order == 0) {
        const int exact = cmp(std::get<cell_value::Numeric>(*values[test.column_slot]).value.value,
                              std::get<cell_value::Numeric>(filter.nodes[test.node].typed_value).value.value);
        order = (exact > 0) - (exact < 0);
      }
      outcome = holding_outcome((test.holds >> (order + 1)) & 1U);
    } else if (cell.kind == CellKind::Other) {
      return std::nullopt;
    } else {
      outcome = undecided_plan_outcome(cell.kind);
    }
    met[test.parent] |= outcome_bit(outcome);
  }
  for (const CompiledFilterPlan::Test& test : plan.category_tests) {
    const PlanCell& cell = cells[test.column_slot];
    const bool decided = cell.kind != CellKind::Missing && cell.kind != CellKind::Invalid;
    met[test.parent] |= outcome_bit(decided ? holding_outcome(plan.category_names[test.names + cell.level])
                                            : undecided_plan_outcome(cell.kind));
  }
  for (const CompiledFilterPlan::Test& test : plan.presence_tests) {
    const CellKind kind = cells[test.column_slot].kind;
    met[test.parent] |= outcome_bit(holding_outcome((test.holds >> static_cast<unsigned>(kind)) & 1U));
  }
  for (const CompiledFilterPlan::Test& test : plan.other_tests) {
    const CompiledFilterNode& node = filter.nodes[test.node];
    std::optional<FilterOutcome> outcome;
    if (node.kind == FilterKind::RowIds) {
      outcome = holding_outcome(std::binary_search(node.texts.begin(), node.texts.end(), row.id));
    } else {
      outcome = compiled_cell_test_outcome(node, values[test.column_slot]);
    }
    if (!outcome) return std::nullopt;
    met[test.parent] |= outcome_bit(*outcome);
  }
  for (const CompiledFilterPlan::Combination& combination : plan.combinations) {
    const FilterOutcomeBits& outcomes = combination.kind == FilterKind::Not   ? kNotOutcomes
                                        : combination.kind == FilterKind::All ? kAllOutcomes
                                                                              : kAnyOutcomes;
    met[combination.parent] |= outcome_bit(outcomes[met[combination.node]]);
  }
  return static_cast<FilterOutcome>(std::countr_zero(static_cast<unsigned>(met[kFilterNodeLimit])));
}

// --- The walk of a raw value -------------------------------------------

MathOutcome<FilterOutcome> evaluate_raw_compare(const Column& column, const CellValue& cell,
                                                const nlohmann::json& filter) {
  auto typed_value = read_typed_comparison_value(filter);
  if (!typed_value) return std::unexpected(std::move(typed_value.error()));
  const CellComparison comparison = data_compare_cell_values(cell, *typed_value);
  if (comparison == CellComparison::NotComparable) {
    return std::unexpected(filter_error("Compare values of the same reviewed type."));
  }
  auto op_text = data_read_required_text(filter, "op");
  if (!op_text) return std::unexpected(std::move(op_text.error()));
  const bool numeric = column.kind == ColumnKind::Numeric;
  const bool applied = op_text->size() == 2 && (numeric || *op_text == "eq" || *op_text == "ne");
  if (!applied && !numeric) return std::unexpected(filter_error("Ordering is defined for numeric columns."));
  const std::optional<FilterOperator> op = applied ? data_comparison_operator(*op_text) : std::nullopt;
  if (!op) return std::unexpected(filter_error("Unknown comparison operator."));
  return apply_filter_operator(*op, comparison);
}

MathOutcome<FilterOutcome> evaluate_raw_in_categories(const Column& column, const CellValue& cell,
                                                      const nlohmann::json& filter) {
  if (column.kind != ColumnKind::Categorical) return std::unexpected(filter_error("Choose a categorical column."));
  const nlohmann::json* ids = json_member(filter, "categoryIds");
  if (ids == nullptr || !ids->is_array() || ids->size() > kFilterListLimit) {
    return std::unexpected(filter_error("Choose declared category identities."));
  }
  const auto* category = std::get_if<cell_value::Categorical>(&cell);
  bool listed = false;
  for (const nlohmann::json& id : *ids) {
    if (!id.is_string() || !column_has_level(column, id.get_ref<const std::string&>())) {
      return std::unexpected(filter_error("Unknown category in filter."));
    }
    listed |= category != nullptr && category->value == id.get_ref<const std::string&>();
  }
  return listed ? FilterOutcome::Included : FilterOutcome::False;
}

}  // namespace

std::optional<FilterOperator> data_comparison_operator(std::string_view name) {
  static constexpr std::pair<std::string_view, FilterOperator> kOperators[] = {
      {"eq", FilterOperator::Eq}, {"ne", FilterOperator::Ne}, {"lt", FilterOperator::Lt},
      {"le", FilterOperator::Le}, {"gt", FilterOperator::Gt}, {"ge", FilterOperator::Ge},
  };
  for (const auto& [operator_name, value] : kOperators) {
    if (operator_name == name) return value;
  }
  return std::nullopt;
}

bool data_comparison_holds(FilterOperator op, int order) {
  switch (op) {
    case FilterOperator::Eq: return order == 0;
    case FilterOperator::Ne: return order != 0;
    case FilterOperator::Lt: return order < 0;
    case FilterOperator::Le: return order <= 0;
    case FilterOperator::Gt: return order > 0;
    case FilterOperator::Ge: return order >= 0;
  }
  return false;
}

MathOutcome<CompiledFilter> data_validate_filter(const DataSpecification& specification,
                                                 const nlohmann::json& filter) {
  FilterCompiler compiler(specification);
  if (auto root = compiler.compile(filter, 0); !root) return std::unexpected(std::move(root.error()));
  return compiler.take();
}

MathOutcome<FilterOutcome> data_evaluate_compiled_filter(const CompiledFilter& filter, const Row& row,
                                                         ComputationBudget& budget) {
  FilterRowCells cells;
  filter.column_cells.gather(row, cells.data());
  // The walk visits every object once, so a row's charges are known before
  // it starts. When they fit the limit, no hook is asked and the flag is
  // clear, the clock is read once if one of its ticks falls in the row, and
  // the row is charged whole after an unmetered walk. Anything else (and a
  // walk that would fail) takes the metered walk, which meets every failure
  // at the object where it arises.
  const std::uint64_t visits = filter.nodes.size();
  const std::uint64_t before = budget.data_operations;
  if (!budget.outside_cancel_hook && before <= kBudgetDataOperationLimit - visits &&
      !budget.cancel_flag->load(std::memory_order_acquire)) {
    // Ticks t in [1, x] with t % kBudgetClockInterval == 1.
    const auto clock_ticks_to = [](std::uint64_t x) { return (x + kBudgetClockInterval - 1) / kBudgetClockInterval; };
    const bool reads_clock = clock_ticks_to(before + visits) != clock_ticks_to(before);
    if (!reads_clock || check_computation_budget(budget, 0)) {
      if (const auto outcome = run_filter_plan(filter, row, cells)) {
        budget.data_operations = before + visits;
        return *outcome;
      }
    }
  }
  return evaluate_compiled_node(filter, 0, row, cells, budget);
}

MathOutcome<std::vector<FilterOutcome>> data_evaluate_compiled_filter_rows(const CompiledFilter& filter,
                                                                           std::span<const Row* const> rows,
                                                                           ComputationBudget& budget) {
  std::vector<FilterOutcome> outcomes;
  outcomes.reserve(rows.size());
  for (std::size_t index = 0; index < rows.size(); ++index) {
    data_prefetch_row_cells_ahead(rows, index);
    auto outcome = data_evaluate_compiled_filter(filter, *rows[index], budget);
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    outcomes.push_back(*outcome);
  }
  return outcomes;
}

MathOutcome<FilterOutcome> data_evaluate_filter(const DataSpecification& specification, const Row& row,
                                                const nlohmann::json& filter, std::size_t depth,
                                                std::size_t& node_counter, ComputationBudget& budget) {
  ++node_counter;
  if (auto charged = count_data_operations(budget, 1); !charged) return std::unexpected(std::move(charged.error()));
  if (depth > kFilterDepthLimit || node_counter > kFilterNodeLimit) return std::unexpected(filter_limit_error());
  auto kind_text = data_read_required_text(filter, "kind");
  if (!kind_text) return std::unexpected(std::move(kind_text.error()));
  const std::optional<FilterKind> kind = filter_kind_named(*kind_text);
  if (!kind) return std::unexpected(filter_error("Unknown filter form."));

  switch (*kind) {
    case FilterKind::Not: {
      auto term = data_evaluate_filter(specification, row, json_member_or_null(filter, "term"), depth + 1,
                                       node_counter, budget);
      if (!term) return term;
      return negate_filter_outcome(*term);
    }
    case FilterKind::All:
    case FilterKind::Any: {
      const nlohmann::json* terms = filter_terms(filter);
      if (terms == nullptr) return std::unexpected(filter_error("Combine 2–8 terms."));
      FilterTally tally;
      for (const nlohmann::json& term_value : *terms) {
        auto term = data_evaluate_filter(specification, row, term_value, depth + 1, node_counter, budget);
        if (!term) return term;
        tally.add(*term);
      }
      return tally.result(*kind == FilterKind::All);
    }
    case FilterKind::RowIds: {
      const nlohmann::json* ids = json_member(filter, "ids");
      if (ids == nullptr || !ids->is_array() || ids->size() > kFilterListLimit) {
        return std::unexpected(filter_error("Choose up to 256 row identities."));
      }
      const bool listed = std::any_of(ids->begin(), ids->end(), [&](const nlohmann::json& id) {
        return id.is_string() && id.get_ref<const std::string&>() == row.id;
      });
      return listed ? FilterOutcome::Included : FilterOutcome::False;
    }
    case FilterKind::Compare:
    case FilterKind::IsMissing:
    case FilterKind::IsInvalid:
    case FilterKind::InCategories:
      break;
  }
  auto column_id = data_read_required_text(filter, "columnId");
  if (!column_id) return std::unexpected(std::move(column_id.error()));
  auto column = find_schema_column(specification, *column_id);
  if (!column) return std::unexpected(std::move(column.error()));
  const CellValue* cell = data_row_cell_value(row, (*column)->id);
  if (auto presence = filter_presence_outcome(*kind, cell)) return *presence;
  if (auto undecided = undecided_cell_outcome(cell)) return *undecided;
  if (*kind == FilterKind::Compare) return evaluate_raw_compare(**column, *cell, filter);
  return evaluate_raw_in_categories(**column, *cell, filter);
}

}  // namespace kelvra::core::data
