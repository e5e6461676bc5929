#pragma once

// The failures of copy files and archives: the system's or the ZIP layer's
// own text under one code.

#include <string>
#include <string_view>
#include <system_error>

#include "app/errors.h"
#include "app/store/store_copy.h"

namespace kelvra::app {

AppError copy_io_error(const std::error_code& error);
// The failure of the system call that just set errno.
AppError copy_io_error_from_errno();
AppError copy_archive_error(std::string message);

}  // namespace kelvra::app
