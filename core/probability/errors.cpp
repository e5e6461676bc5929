#include "core/probability/errors.h"

#include <nlohmann/json.hpp>

namespace kelvra::core {

MathError invalid_probability_error(std::string_view message) {
  return math_error_with_code(kCodeInvalidProbability, message);
}

nlohmann::json probability_unavailable_status(const MathError& error) {
  nlohmann::json status = nlohmann::json::object();
  status["diagnostic"] = {{"code", error.code}, {"message", error.message}};
  status["status"] = "unavailable";
  return status;
}

}  // namespace kelvra::core
