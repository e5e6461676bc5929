/*
 * Wraps a system error or a given text in an AppError under kCopyErrorCode.
 */
#include "app/zip/archive_errors.h"

#include <cerrno>
#include <utility>

namespace kelvra::app {

AppError copy_io_error(const std::error_code& error) {
  return new_app_error_with_message(kCopyErrorCode, error.message());
}

// Must run before another call can change errno, such as a close during cleanup.
AppError copy_io_error_from_errno() { return copy_io_error(std::error_code(errno, std::system_category())); }

AppError copy_archive_error(std::string message) {
  return new_app_error_with_message(kCopyErrorCode, std::move(message));
}

}  // namespace kelvra::app
