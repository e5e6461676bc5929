#include "core/sequences/term_result.h"

#include <nlohmann/json.hpp>

#include "core/wire/rational_json.h"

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

}  // namespace

nlohmann::json sequences_write_term_result(const MathOutcome<BoundedRational>& result) {
  nlohmann::json out = nlohmann::json::object();
  if (!result) {
    out["status"] = std::string(status_of(result.error().code));
    out["diagnostic"] = {{"code", result.error().code}, {"message", result.error().message}};
    return out;
  }
  out["status"] = "exact";
  out["latex"] = rational_to_latex(*result);
  out["approximation"] = rational_to_f64(*result);
  out["value"] = wire_write_rational_value(*result);
  return out;
}

}  // namespace kelvra::core
