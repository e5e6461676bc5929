#include "core/algebra/identity.h"

#include <nlohmann/json.hpp>

#include "core/algebra/rational_form_json.h"

namespace kelvra::core {

MathOutcome<nlohmann::json> check_polynomial_identity(const RationalForm& first, const RationalForm& second,
                                                      ComputationBudget& budget) {
  auto difference = rational_form_subtract(first, second, budget);
  if (!difference) return std::unexpected(difference.error());
  nlohmann::json out = nlohmann::json::object();
  out["claim"] = "equalOnCommonDefinedDomain";
  out["conditions"] = polynomials_to_json(difference->conditions);
  out["equal"] = difference->numerator.is_zero();
  out["kind"] = "identity";
  out["method"] = "polynomialIdentity";
  // The equation is shown also when it does not hold: it is the claim tested.
  out["notation"] = rational_form_to_latex(first) + " = " + rational_form_to_latex(second);
  return out;
}

}  // namespace kelvra::core
