#include "app/diagnostics.h"

#include <cstdio>
#include <string>

namespace kelvra::app {

void write_diagnostic_line(std::string_view line) {
  std::string text = "kelvra: ";
  text.append(line);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void write_failure_diagnostic(std::string_view what, const AppError& error, const DiagnosticSink& log) {
  std::string line(what);
  line.append(": ").append(error.code).append(" (").append(error.message).append(")");
  log(line);
}

}  // namespace kelvra::app
