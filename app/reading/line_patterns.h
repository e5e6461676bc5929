#pragma once

// The one check of the marker's regular expressions, for the sources that
// match written lines with RE2. Kept apart from the readers' header so that
// RE2 reaches only the files that use it.

#include <re2/re2.h>

#include "core/errors.h"

namespace kelvra::app {

// A pattern that does not compile is a defect of the build, not of a line:
// the program stops rather than misread every line after it.
inline const re2::RE2& compiled_line_pattern(const re2::RE2& pattern, const char* what) {
  if (!pattern.ok()) {
    core::broken_invariant(what, pattern.error());
  }
  return pattern;
}

}  // namespace kelvra::app
