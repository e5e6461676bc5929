/*
 * Turns expression trees and real domains into LaTeX by appending to an output string passed along
 * by reference. An expression is dispatched through std::visit to the visitor overload for its
 * node kind, which calls back into the expression writer for child nodes. Expressions and domains
 * recurse into each other, since pieces, applications and restrictions hold domains while interval
 * bounds and excluded points are expressions. Brackets are chosen by the parent node, through
 * separate helpers for factors, subtracted terms and power bases, because a child is written
 * without knowing where it stands.
 */
#include "core/functions/function_latex.h"

#include <string_view>
#include <variant>

#include "core/functions/function_builders.h"
#include "core/rational.h"

namespace kelvra::core {
namespace {

namespace fe = function_expr;

// Both are declared ahead because the helpers and the visitor call them, while the expression
// writer in turn needs the complete visitor.
void latex_write_expression(const FunctionExpr& expression, std::string& out);
void latex_write_domain(const RealDomain& domain, std::string& out);

// The text after the last colon; the whole id when it has none.
std::string_view latex_display_id(std::string_view id) {
  // Searching from the end makes "fn:book:g" give "g"; an id ending in a colon gives an empty
  // text. The result is a view into the id, so it is valid only while the caller's string lives.
  const std::size_t colon = id.rfind(':');
  return colon == std::string_view::npos ? id : id.substr(colon + 1);
}

// Brackets a factor that is a sum or a negation: x times (y + 1) would otherwise read as x · y +
// 1. Products, quotients and powers stay bare, since regrouping them is not needed to keep the
// value.
void latex_write_operand(const FunctionExpr& expression, std::string& out) {
  const bool wrapped =
      std::holds_alternative<fe::Negate>(expression.variant()) || std::holds_alternative<fe::Add>(expression.variant());
  if (wrapped) out += "\\left(";
  latex_write_expression(expression, out);
  if (wrapped) out += "\\right)";
}

// What a subtraction takes away: bracketed when it is a sum or begins with
// a sign, so x - (y + 1) and x - (-1) keep their meaning.
void latex_write_subtrahend(const FunctionExpr& expression, std::string& out) {
  // The term goes to a local string first because the test below looks at the finished text. That
  // catches a leading minus from other node kinds too, such as the product of -2 and pi, written
  // "-2 \cdot \pi".
  std::string text;
  latex_write_expression(expression, text);
  const bool wrapped = std::holds_alternative<fe::Add>(expression.variant()) || text.starts_with('-');
  if (wrapped) out += "\\left(";
  out += text;
  if (wrapped) out += "\\right)";
}

// A power's base is bare only when it is one symbol, constant, natural
// number or call: (π/6)² must not read as π²/6, nor (−2)² as −2².
void latex_write_power_base(const FunctionExpr& expression, std::string& out) {
  const auto* rational = std::get_if<fe::Rational>(&expression.variant());
  // The number 2 stays bare, as in 2^{10}, while 1/2 and -2 are bracketed. Powers are absent from
  // the list, so a power of a power gets brackets instead of a double superscript, which LaTeX
  // rejects.
  const bool bare = std::holds_alternative<fe::Symbol>(expression.variant()) ||
                    std::holds_alternative<fe::Pi>(expression.variant()) ||
                    std::holds_alternative<fe::E>(expression.variant()) ||
                    std::holds_alternative<fe::ElementaryCall>(expression.variant()) ||
                    std::holds_alternative<fe::FunctionCall>(expression.variant()) ||
                    (rational && rational_sign(rational->value) >= 0 && rational->value.denominator() == 1);
  if (!bare) out += "\\left(";
  latex_write_expression(expression, out);
  if (!bare) out += "\\right)";
}

// Writes one node to the caller's string. It holds only a reference, so it must not outlive that
// string.
struct LatexVisitor {
  std::string& out;

  void operator()(const fe::Rational& node) const { out += rational_to_latex(node.value); }
  void operator()(const fe::Approximate& node) const {
    out += rational_to_latex(node.value);
    out += "\\; (\\mathrm{approx.},\\;\\pm ";
    out += rational_to_latex(node.precision);
    out += ")";
  }
  void operator()(const fe::Pi&) const { out += "\\pi"; }
  void operator()(const fe::E&) const { out += "e"; }
  void operator()(const fe::Symbol& node) const { out += latex_display_id(node.id); }
  void operator()(const fe::Negate& node) const {
    out += "-\\left(";
    latex_write_expression(*node.value, out);
    out += "\\right)";
  }
  // A right term that is a negation or a negative number is written as what
  // it takes away: x - 1, not x + -\left(1\right).
  void operator()(const fe::Add& node) const {
    latex_write_expression(*node.left, out);
    // The kind of the right child picks the sign. A right-hand sum takes the last branch without
    // brackets, since a + (b + c) equals a + b + c.
    const auto* negated = std::get_if<fe::Negate>(&node.right->variant());
    const auto* rational = std::get_if<fe::Rational>(&node.right->variant());
    if (negated != nullptr) {
      out += " - ";
      // The Negate node itself is dropped and only its operand is written, so y² plus the negation
      // of -1 becomes y^{2} - \left(-1\right).
      latex_write_subtrahend(*negated->value, out);
    } else if (rational != nullptr && rational_sign(rational->value) < 0) {
      out += " - ";
      // Negating a negative number leaves a positive one, so no brackets are needed: x plus -3/4
      // becomes x - \frac{3}{4}.
      out += rational_to_latex(rational_negate(rational->value));
    } else {
      out += " + ";
      latex_write_expression(*node.right, out);
    }
  }
  void operator()(const fe::Multiply& node) const {
    latex_write_operand(*node.left, out);
    out += " \\cdot ";
    latex_write_operand(*node.right, out);
  }
  void operator()(const fe::Divide& node) const {
    out += "\\frac{";
    latex_write_expression(*node.left, out);
    out += "}{";
    latex_write_expression(*node.right, out);
    out += "}";
  }
  void operator()(const fe::IntegerPower& node) const {
    latex_write_power_base(*node.base, out);
    // The braces keep an exponent of several characters together; without them only the first
    // character of 10 or -3 would be raised.
    out += "^{";
    out += std::to_string(node.exponent);
    out += "}";
  }
  void operator()(const fe::PositiveRealPower& node) const {
    latex_write_power_base(*node.base, out);
    out += "^{";
    latex_write_expression(*node.exponent, out);
    out += "}";
  }
  void operator()(const fe::ElementaryCall& node) const {
    if (node.function == "abs") {
      out += "\\left|";
      latex_write_expression(*node.argument, out);
      out += "\\right|";
    } else if (node.function == "sqrt") {
      out += "\\sqrt{";
      latex_write_expression(*node.argument, out);
      out += "}";
    } else {
      write_named_call(node.function, *node.argument);
    }
  }
  void operator()(const fe::FunctionCall& node) const { write_named_call(node.function, *node.argument); }
  void operator()(const fe::Piecewise& node) const {
    out += "\\begin{cases}";
    bool first = true;
    for (const Piece& piece : node.cases) {
      // The row break is written before each piece but the first, so no empty row follows the last
      // one.
      if (!first) out += "\\\\";
      first = false;
      latex_write_expression(*piece.value, out);
      out += " & ";
      out += latex_display_id(piece.argument);
      out += "\\in ";
      latex_write_domain(piece.domain, out);
    }
    out += "\\end{cases}";
  }
  void operator()(const fe::Applied& node) const {
    out += "\\left.\\left(";
    latex_write_expression(*node.body, out);
    out += "\\right)\\right|_{";
    out += latex_display_id(node.binding);
    out += "=";
    latex_write_expression(*node.input, out);
    out += "\\,\\in ";
    latex_write_domain(node.domain, out);
    out += "}";
  }
  void operator()(const fe::Restricted& node) const {
    out += "\\left.\\left(";
    latex_write_expression(*node.value, out);
    out += "\\right)\\right|_{";
    latex_write_expression(*node.input, out);
    out += "\\in ";
    latex_write_domain(node.domain, out);
    out += "}";
  }

  // Shared by declared functions and by elementary ones without their own notation; a plain name
  // such as "sin" has no colon and passes through unchanged.
  void write_named_call(std::string_view function, const FunctionExpr& argument) const {
    out += "\\operatorname{";
    out += latex_display_id(function);
    out += "}\\left(";
    latex_write_expression(argument, out);
    out += "\\right)";
  }
};

void latex_write_expression(const FunctionExpr& expression, std::string& out) {
  std::visit(LatexVisitor{out}, expression.variant());
}

void latex_write_domain(const RealDomain& domain, std::string& out) {
  // This comes first because the whole line would otherwise be written as an interval. With a
  // point excluded the domain no longer compares equal and becomes (-\infty,\infty)\setminus\{0\}.
  if (domain == domain_whole_line()) {
    out += "\\mathbb{R}";
    return;
  }
  // Exclusions are skipped here, as removing points from the empty set leaves it empty.
  if (domain.intervals.empty()) {
    out += "\\varnothing";
    return;
  }
  bool first = true;
  for (const Interval& interval : domain.intervals) {
    if (!first) out += "\\cup ";
    first = false;
    out += interval.lower_closed ? "[" : "(";
    // A missing bound means the interval is unbounded on that side. The double dereference goes
    // through the optional and then the box.
    if (interval.lower) {
      latex_write_expression(**interval.lower, out);
    } else {
      out += "-\\infty";
    }
    out += ",";
    if (interval.upper) {
      latex_write_expression(**interval.upper, out);
    } else {
      out += "\\infty";
    }
    out += interval.upper_closed ? "]" : ")";
  }
  if (!domain.excluded_points.empty()) {
    out += "\\setminus\\{";
    bool first_point = true;
    for (const FunctionExpr& point : domain.excluded_points) {
      if (!first_point) out += ",";
      first_point = false;
      latex_write_expression(point, out);
    }
    out += "\\}";
  }
  // Each family is its own set difference over all integers n. The period is bracketed so that n
  // multiplies the whole of it, as in 1+n(2).
  for (const PeriodicExclusion& exclusion : domain.periodic_exclusions) {
    out += "\\setminus\\{";
    latex_write_expression(*exclusion.offset, out);
    out += "+n(";
    latex_write_expression(*exclusion.positive_period, out);
    out += "):n\\in\\mathbb{Z}\\}";
  }
}

}  // namespace

std::string functions_format_latex(const FunctionExpr& expression) {
  std::string out;
  latex_write_expression(expression, out);
  return out;
}

std::string domain_format_latex(const RealDomain& domain) {
  std::string out;
  latex_write_domain(domain, out);
  return out;
}

}  // namespace kelvra::core
