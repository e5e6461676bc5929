#pragma once

// Exact evaluation of a read item once some of its symbols have values: what
// each side is worth, whether a relation holds, and whether the item could
// be judged at all.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/expr.h"
#include "core/rational_forms/rational_form.h"
#include "core/rewrite.h"

namespace kelvra::core {

// Values of the bound symbols, by symbol id.
using SymbolValues = SymbolMap;

struct RelationEvaluation {
  std::string op;
  std::optional<BoundedRational> left;
  std::optional<BoundedRational> right;
  bool holds = false;
  friend bool operator==(const RelationEvaluation&, const RelationEvaluation&) = default;
};

struct ItemEvaluation {
  std::vector<RelationEvaluation> relations;
  std::optional<std::string> joiner;
  // LaTeX of an exact value that is not rational (a surd form).
  std::optional<std::string> value_latex;
  std::optional<BoundedRational> left;
  std::optional<BoundedRational> right;
  // For a relation left − right; for an expression its value.
  std::optional<BoundedRational> value;
  bool decided = false;
  // Absent where the item states no verdict (an equation, an expression).
  std::optional<bool> holds;
  friend bool operator==(const ItemEvaluation&, const ItemEvaluation&) = default;
};

MathOutcome<ItemEvaluation> evaluate_item_at(const ScalarItem& item, const SymbolValues& values,
                                             ComputationBudget& budget);
MathOutcome<bool> item_holds_at(const ScalarItem& item, const SymbolValues& values, ComputationBudget& budget);
MathOutcome<RelationEvaluation> evaluate_relation_sides(std::string_view op, const Expr& left, const Expr& right,
                                                        const SymbolValues& values, ComputationBudget& budget);
// The constant value at the values; none when undefined there or a symbol
// remains.
MathOutcome<std::optional<BoundedRational>> evaluate_expr_at(const Expr& expression, const SymbolValues& values,
                                                            ComputationBudget& budget);
// The form at the values; none when undefined there.
MathOutcome<std::optional<RationalForm>> expr_form_at(const Expr& expression, const SymbolValues& values,
                                                     ComputationBudget& budget);
// Whether the operator holds when left − right has this sign (−1, 0, 1);
// an unknown operator is judged as "ge".
bool relation_holds_for_sign(int sign, std::string_view op);
inline constexpr std::string_view kCodeRelationRequired = "relation_required";

// The same question where only the six operators are meaningful (the sign
// chart of an inequality, both-sides operations): any other text fails with
// relation_required.
MathOutcome<bool> sign_satisfies_relation(int sign, std::string_view op);

}  // namespace kelvra::core
