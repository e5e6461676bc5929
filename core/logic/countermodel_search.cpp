#include "core/logic/countermodel_search.h"

#include <cstddef>
#include <set>
#include <string>
#include <utility>

#include "core/logic/formula_checks.h"
#include "core/logic/model_evaluation.h"

namespace kelvra::core::logic {

namespace {

// The cells one symbol contributes to the counter at one domain size.
struct SearchSymbolCells {
  const Symbol* symbol = nullptr;
  std::size_t first = 0;  // its first cell in the counter
  std::size_t count = 0;
  std::uint64_t radix = 0;
};

std::uint64_t search_power(std::uint64_t base, std::uint64_t exponent) {
  std::uint64_t value = 1;
  for (std::uint64_t i = 0; i < exponent; ++i) value *= base;
  return value;
}

// Symbols in signature order, each a run of consecutive cells: a predicate one
// cell of radix 2 per argument tuple, a function one of radix d per table
// entry, a constant or free variable one of radix d.
std::vector<SearchSymbolCells> lay_out_search_cells(const std::vector<Symbol>& signature, std::uint64_t objects) {
  std::vector<SearchSymbolCells> layout;
  std::size_t next = 0;
  for (const Symbol& symbol : signature) {
    SearchSymbolCells cells{&symbol, next, 1, objects};
    if (symbol.role == Role::Predicate || symbol.role == Role::Function) {
      cells.count = search_power(objects, symbol.arity);
      if (symbol.role == Role::Predicate) cells.radix = 2;
    }
    next += cells.count;
    layout.push_back(cells);
  }
  return layout;
}

// The tuple of arguments at a position in lexicographic order, the first
// argument most significant.
std::vector<ObjectIndex> search_tuple_at(std::uint64_t position, std::uint64_t arity, std::uint64_t objects) {
  std::vector<ObjectIndex> tuple(arity);
  for (std::uint64_t i = arity; i-- > 0;) {
    tuple[i] = position % objects;
    position /= objects;
  }
  return tuple;
}

Interpretation build_search_candidate(const std::vector<SearchSymbolCells>& layout,
                                      const std::vector<std::uint64_t>& counter, std::uint64_t objects) {
  Interpretation candidate;
  for (std::uint64_t i = 0; i < objects; ++i) candidate.domain.push_back("o" + std::to_string(i));
  for (const SearchSymbolCells& cells : layout) {
    const Symbol& symbol = *cells.symbol;
    switch (symbol.role) {
      case Role::Constant:
        candidate.constants[symbol.id] = counter[cells.first];
        break;
      case Role::FreeVariable:
        candidate.variables[symbol.id] = counter[cells.first];
        break;
      case Role::Function:
        candidate.functions[symbol.id].assign(counter.begin() + static_cast<std::ptrdiff_t>(cells.first),
                                              counter.begin() + static_cast<std::ptrdiff_t>(cells.first + cells.count));
        break;
      case Role::Predicate: {
        auto& extension = candidate.predicates[symbol.id];
        for (std::size_t cell = 0; cell < cells.count; ++cell) {
          if (counter[cells.first + cell] == 1) extension.push_back(search_tuple_at(cell, symbol.arity, objects));
        }
        break;
      }
    }
  }
  return candidate;
}

// Raises the counter like an odometer, the last cell fastest; false once the
// carry runs past the first cell.
bool advance_search_counter(std::vector<std::uint64_t>& counter, const std::vector<std::uint64_t>& radices) {
  for (std::size_t cell = counter.size(); cell-- > 0;) {
    if (++counter[cell] < radices[cell]) return true;
    counter[cell] = 0;
  }
  return false;
}

}  // namespace

MathOutcome<ModelSearch> logic_find_countermodel(const std::vector<Formula>& premises,
                                                 const std::optional<Formula>& goal,
                                                 const std::vector<Symbol>& signature, VisitBudget& budget) {
  if (auto checked = logic_check_signature(signature); !checked) return std::unexpected(std::move(checked.error()));
  if (auto checked = logic_check_argument_formulas(premises, goal, signature); !checked) {
    return std::unexpected(std::move(checked.error()));
  }

  ModelSearch search;
  const auto finish = [&]() -> ModelSearch {
    search.node_visits = budget.visits;
    return std::move(search);
  };
  for (std::uint64_t objects = 1; objects <= kLogicMaxSearchDomainSize; ++objects) {
    const auto layout = lay_out_search_cells(signature, objects);
    std::vector<std::uint64_t> radices;
    for (const SearchSymbolCells& cells : layout) radices.insert(radices.end(), cells.count, cells.radix);
    std::vector<std::uint64_t> counter(radices.size(), 0);
    do {
      if (search.attempted_interpretations >= kLogicMaxSearchInterpretations) {
        search.stop_reason = "interpretation_limit";
        search.incomplete_size = objects;
        return finish();
      }
      if (auto visit = check_visit_budget(budget); !visit) {
        search.stop_reason = visit.error().code == kCodeCanceled ? "canceled" : "limit_exceeded";
        search.incomplete_size = objects;
        return finish();
      }
      Interpretation candidate = build_search_candidate(layout, counter, objects);
      ++search.attempted_interpretations;
      auto evaluation = logic_evaluate_model(premises, goal, signature, candidate, budget);
      if (!evaluation) {
        // The search ends with what it reached; the sentence is not kept.
        search.stop_reason = evaluation.error().code;
        search.incomplete_size = objects;
        return finish();
      }
      if (evaluation->countermodel) {
        search.stop_reason = "countermodel";
        search.model = std::move(candidate);
        search.evaluation = std::move(*evaluation);
        return finish();
      }
    } while (advance_search_counter(counter, radices));
    search.completed_sizes.push_back(objects);
  }
  search.stop_reason = "no_countermodel_within_bounds";
  return finish();
}

}  // namespace kelvra::core::logic
