#pragma once

#include <string_view>

#include "core/errors.h"

namespace kelvra::core::logic {

// symbol_needs_declaration: the formula reader met an identifier standing as
// a term that is no bound variable, no local object in scope and no symbol of
// the signature. The message names the identifier exactly as written.
MathError error_symbol_needs_declaration(std::string_view identifier);

}  // namespace kelvra::core::logic
