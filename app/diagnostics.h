#pragma once

// What the program cannot return to the front end is written as one line to
// the standard error stream, after the product word and a colon. Code that
// writes such lines takes a sink, so that a test can read them.

#include <functional>
#include <string_view>

#include "app/errors.h"

namespace kelvra::app {

// Receives one diagnostic line, without the product word or the line feed.
using DiagnosticSink = std::function<void(std::string_view line)>;

// Writes "kelvra: ", the line and a line feed to the standard error stream
// in one write, so that lines of different threads do not mix.
void write_diagnostic_line(std::string_view line);

// The line for a failure nobody else is told of: "<what>: <code> (<message>)".
void write_failure_diagnostic(std::string_view what, const AppError& error,
                              const DiagnosticSink& log = write_diagnostic_line);

}  // namespace kelvra::app
