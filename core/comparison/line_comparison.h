#pragma once

// The outcome every comparison of two lines of working gives: the lines say
// the same, they differ at a point that shows it, or the comparison cannot
// decide and says why with an error code alone (the caller words it). Each
// comparison fills this record, so any of them can be built, tested and
// routed to without the others.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/algebra/item_evaluation.h"
#include "core/algebra/real_root.h"
#include "core/expr.h"

namespace kelvra::core {

// The counterexample of two lines that differ.
namespace line_witness {

// Values given to the symbols, in ascending name order, with both lines
// evaluated there.
struct Values {
  SymbolValues values;
  ItemEvaluation previous;
  ItemEvaluation next;
  friend bool operator==(const Values&, const Values&) = default;
};

// An exact root that one line has and the other lacks.
struct RootPoint {
  std::string unknown;
  std::string latex;
  RealRoot root;
  bool previous_holds = false;
  friend bool operator==(const RootPoint&, const RootPoint&) = default;
};

// A root known only approximately, written with three decimals.
struct ApproximateRoot {
  std::string unknown;
  std::string text;
  // True: a solution of the previous line that the next lacks; false: of
  // the next line that the previous lacks.
  bool previous_solves = false;
  friend bool operator==(const ApproximateRoot&, const ApproximateRoot&) = default;
};

// An angle in the solution families of one periodic (trigonometric) line
// and not of the other.
struct PeriodicDifference {
  std::string unknown;
  std::string angle_latex;
  // The interval of the comparison, when one was named and the angle lies
  // outside it.
  std::optional<std::string> interval_latex;
  // True: the angle belongs to the previous line only; false: to the next
  // line only.
  bool previous_solves = false;
  friend bool operator==(const PeriodicDifference&, const PeriodicDifference&) = default;
};

}  // namespace line_witness

struct LineWitness
    : std::variant<line_witness::Values, line_witness::RootPoint, line_witness::ApproximateRoot,
                   line_witness::PeriodicDifference> {
  using variant::variant;
};

// A witness case boxes directly.
template <typename U>
struct BoxAccepts<LineWitness, U>
    : std::bool_constant<std::is_same_v<U, line_witness::Values> || std::is_same_v<U, line_witness::RootPoint> ||
                         std::is_same_v<U, line_witness::ApproximateRoot> ||
                         std::is_same_v<U, line_witness::PeriodicDifference>> {};

// The codes only an unavailable comparison carries; the others are those of
// the exact pipeline (core/weigh.h: needs_context, root_unavailable, ...).
inline constexpr std::string_view kCodeCheckUnavailable = "check_unavailable";
inline constexpr std::string_view kCodeRelationUnavailable = "relation_unavailable";

namespace line_comparison {

struct Equivalent {
  friend bool operator==(const Equivalent&, const Equivalent&) = default;
};

struct Differs {
  Box<LineWitness> witness;
  friend bool operator==(const Differs&, const Differs&) = default;
};

// The code is one of check_unavailable, relation_unavailable, needs_context,
// degree_unavailable, root_unavailable, computation_limit,
// missing_definition, undefined_expression; no message goes with it.
struct Unavailable {
  std::string code;
  Unavailable() = default;
  explicit Unavailable(std::string_view code_text) : code(code_text) {}
  friend bool operator==(const Unavailable&, const Unavailable&) = default;
};

}  // namespace line_comparison

// Callers that keep the case as a number use its index: 0 equivalent,
// 1 differs, 2 unavailable.
struct LineComparison
    : std::variant<line_comparison::Equivalent, line_comparison::Differs, line_comparison::Unavailable> {
  using variant::variant;
};

// What a line is, for routing a pair of lines to the comparison that fits:
// an expression; an equation (a relation with the operator "eq"); an
// inequality (any other relation, or joined relations with a member that is
// not "eq"); anything else (joined equations, a function definition).
enum class LineKind { expression, equation, inequality, other };

inline LineKind line_kind(const ScalarItem& line) {
  if (std::holds_alternative<item::Expression>(line)) return LineKind::expression;
  if (const auto* relation = std::get_if<item::Relation>(&line)) {
    return relation->op == "eq" ? LineKind::equation : LineKind::inequality;
  }
  if (const auto* joined = std::get_if<item::Joined>(&line)) {
    for (const ScalarRelation& relation : joined->relations) {
      if (relation.op != "eq") return LineKind::inequality;
    }
  }
  return LineKind::other;
}

}  // namespace kelvra::core
