#include "app/errors.h"

#include <utility>

namespace kelvra::app {

AppError invalid_request_error(std::string_view message) { return new_app_error("invalid_request", message); }

AppError new_app_error(std::string_view code, std::string_view message) {
  return new_app_error_with_message(code, std::string(message));
}

AppError new_app_error_with_message(std::string_view code, std::string message) {
  AppError error;
  error.code = code;
  error.message = std::move(message);
  return error;
}

AppError invalid_data_error() {
  return new_app_error("invalid_data", "The notebook command or stored record is invalid.");
}

AppError family_unavailable_error() {
  return new_app_error("family_unavailable", "This mathematical family needs a compatible reader.");
}

std::string engine_error_display(const core::MathError& error) { return error.message; }

AppError math_error_to_app_error(const core::MathError& error) {
  return new_app_error_with_message(error.code, engine_error_display(error));
}

AppError app_error_with_statement(AppError error, std::uint64_t statement_index, std::string_view statement_text) {
  error.statement_index = statement_index;
  error.statement_text = std::string(statement_text);
  return error;
}

}  // namespace kelvra::app
