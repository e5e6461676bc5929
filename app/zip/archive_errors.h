#pragma once

// The failures of copy files and archives: the system's or the ZIP layer's
// own text under one code. They stand beneath the store, whose notebook
// archive is written with the same ZIP layer.

#include <string>
#include <string_view>
#include <system_error>

#include "app/errors.h"

namespace kelvra::app {

// The code of every failure of a copy, its files and its archives.
inline constexpr std::string_view kCopyErrorCode = "copy_error";

AppError copy_io_error(const std::error_code& error);
// The failure of the system call that just set errno.
AppError copy_io_error_from_errno();
AppError copy_archive_error(std::string message);

}  // namespace kelvra::app
