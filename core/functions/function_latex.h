#pragma once

// LaTeX for function expressions and real domains, typeset by KaTeX in the
// front end. Writing follows the tree node by node: it never fails and never
// simplifies. Ids show only their text after the last colon.

#include <string>

#include "core/functions/function_expr.h"

namespace kelvra::core {

// A Negate or Add used as a factor or a base is put in \left( \right), and a
// negation always brackets its operand; a sum whose right term is a negation
// or a negative number is written as a subtraction (x - 1).
std::string functions_format_latex(const FunctionExpr& expression);

// "\mathbb{R}" for the whole line, "\varnothing" without intervals, else the
// intervals joined by "\cup " followed by the excluded points and each
// periodic family as set differences, as in [0,1)\cup (2,\infty)\setminus\{3\}.
std::string domain_format_latex(const RealDomain& domain);

}  // namespace kelvra::core
