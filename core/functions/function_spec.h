#pragma once

// A declared real function and the properties the functions analysis decides
// about it. The texts of `kind`, of a decision's `outcome` and `detail` and
// the shape of a `witness` are the functions engine's own; these records
// carry them unchanged.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/functions/function_expr.h"

namespace kelvra::core {

// What an inverse's name ends with: f_inverse is the inverse of f, and it is
// shown as f^{-1}.
inline constexpr std::string_view kFunctionInverseSuffix = "_inverse";

// name(argument) = body, from `domain` into `codomain`.
struct FunctionSpec {
  std::string kind;
  std::string name;
  std::string argument;
  FunctionExpr body;
  RealDomain domain;
  RealDomain codomain;
  friend bool operator==(const FunctionSpec&, const FunctionSpec&) = default;
};

// One decided property with its explanation; `witness` (null when there is
// none) supports the decision.
struct Decision {
  std::string outcome;
  std::string detail;
  nlohmann::json witness;
  friend bool operator==(const Decision&, const Decision&) = default;
};

struct FunctionProperties {
  // Where the body's expression is defined, when that was found.
  std::optional<RealDomain> expression_domain;
  Decision totality;
  std::optional<RealDomain> range;
  Decision range_status;
  Decision codomain_inclusion;
  Decision injectivity;
  friend bool operator==(const FunctionProperties&, const FunctionProperties&) = default;
};

}  // namespace kelvra::core
