#pragma once

// A declared real function. The text of `kind` is the functions engine's
// own; the record carries it unchanged. The properties the analysis decides
// about it are in core/functions/function_properties.h.

#include <string>
#include <string_view>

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

}  // namespace kelvra::core
