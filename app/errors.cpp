#include "app/errors.h"

#include <utility>

namespace kelvra::app {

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

}  // namespace kelvra::app
