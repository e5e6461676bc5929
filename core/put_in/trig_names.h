#pragma once

// A put-in key written in the student's notation, as LaTeX.

#include <string>

#include "core/notation.h"
#include "core/put_in/put_in_values.h"

namespace kelvra::core {

// A letter as it is; a call as "\operatorname{word} letter", the word being
// the row's sine for "sen", cosine for "cos" and tangent for any other name.
std::string format_trig_name(const PutInKey& side, const Notation& notation);

}  // namespace kelvra::core
