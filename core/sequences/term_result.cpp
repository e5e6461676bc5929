#include "core/sequences/term_result.h"

#include <nlohmann/json.hpp>

#include <type_traits>
#include <variant>

#include "core/value_json/math_error_json.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {
namespace {

std::string_view status_of(std::string_view code) {
  if (code == "canceled") return "canceled";
  if (code == "missing_input") return "missingInput";
  if (code == "outside_domain") return "outsideDomain";
  if (code == "expression_limit" || code == "computation_limit") return "limitExceeded";
  if (code == "undefined_expression") return "undefined";
  return "unavailable";
}

// Children in the engine's walking order; every name goes into one set.
void collect_parameter_names(const SequenceExpr& node, std::set<std::string>& names) {
  std::visit(
      [&names](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, sequence_expr::Parameter>) {
          names.insert(v.id);
        } else if constexpr (std::is_same_v<V, sequence_expr::Negate>) {
          collect_parameter_names(*v.value, names);
        } else if constexpr (std::is_same_v<V, sequence_expr::IntegerPower>) {
          collect_parameter_names(*v.base, names);
          collect_parameter_names(*v.exponent, names);
        } else if constexpr (std::is_same_v<V, sequence_expr::Add> || std::is_same_v<V, sequence_expr::Multiply> ||
                             std::is_same_v<V, sequence_expr::Divide>) {
          collect_parameter_names(*v.left, names);
          collect_parameter_names(*v.right, names);
        }
      },
      node.variant());
}

}  // namespace

nlohmann::json sequences_write_term_result(const MathOutcome<BoundedRational>& result) {
  nlohmann::json out = nlohmann::json::object();
  if (!result) {
    out["status"] = std::string(status_of(result.error().code));
    out["diagnostic"] = wire_write_math_error_value(result.error());
    return out;
  }
  out["status"] = "exact";
  out["latex"] = rational_to_latex(*result);
  out["approximation"] = rational_to_f64(*result);
  out["value"] = wire_write_rational_value(*result);
  return out;
}

std::set<std::string> sequences_parameter_names(const SequenceExpr& expression) {
  std::set<std::string> names;
  collect_parameter_names(expression, names);
  return names;
}

}  // namespace kelvra::core
