#pragma once

// What the logic engine answers for the semantic checks of an argument: the
// evaluation of premises and goal in one interpretation, the truth table of a
// propositional argument, and the bounded search for a countermodel.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/logic/interpretation.h"

namespace kelvra::core::logic {

struct ModelEvaluation {
  std::string kind = "logicModel";
  std::vector<bool> premises;  // in premise order
  std::optional<bool> goal;    // none without a goal
  // Every premise true, and the goal present and false.
  bool countermodel = false;

  friend bool operator==(const ModelEvaluation&, const ModelEvaluation&) = default;
};

// One distinct column of a truth table. `bits` holds the column's values as
// lowercase hexadecimal digits, four assignments to a digit: digit k covers
// assignments 4k to 4k + 3, assignment 4k + j adding 2^j. In assignment w the
// atom at position i of n is true when bit n - 1 - i of w is set.
struct TruthColumn {
  std::string label;  // the column's formula in logical notation
  std::string bits;

  friend bool operator==(const TruthColumn&, const TruthColumn&) = default;
};

struct TruthTable {
  std::string kind = "logicTruthTable";
  std::vector<std::string> atoms;
  std::vector<TruthColumn> columns;
  std::vector<std::uint64_t> premise_columns;  // per premise, its column
  std::optional<std::uint64_t> goal_column;
  std::uint64_t assignment_count = 0;
  std::uint64_t satisfying_premises = 0;
  // The first assignment with every premise true and the goal false; none
  // when there is none or no goal.
  std::optional<std::map<std::string, bool>> countervaluation;
  std::string outcome;  // "refuted", "established", or "evaluated" without a goal

  friend bool operator==(const TruthTable&, const TruthTable&) = default;
};

struct ModelSearch {
  std::string kind = "logicSearch";
  std::vector<std::uint64_t> completed_sizes;  // domain sizes searched completely
  std::uint64_t attempted_interpretations = 0;
  std::uint64_t node_visits = 0;
  std::optional<std::uint64_t> incomplete_size;  // where the search stopped early
  // "countermodel", "no_countermodel_within_bounds", "interpretation_limit",
  // "canceled", "limit_exceeded", or the code of another failure met while
  // evaluating a candidate.
  std::string stop_reason = "no_countermodel_within_bounds";
  std::optional<Interpretation> model;
  std::optional<ModelEvaluation> evaluation;  // of the premises and goal in `model`

  friend bool operator==(const ModelSearch&, const ModelSearch&) = default;
};

}  // namespace kelvra::core::logic
