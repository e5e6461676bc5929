/*
 * Checks the tree rewrites on small hand-built expressions. Where the resulting shape matters the
 * tests compare LaTeX, and the renames compare trees directly. Rewrites that report through an
 * extra argument, such as an error slot, a name set or a flag, are also checked on that argument.
 */
#include "core/rewrite.h"

#include <gtest/gtest.h>

#include "core/latex.h"

namespace kelvra::core::rewrite_test {
namespace {

// The prefix gives the id its colon; without one, sym("dx") would not count as a differential
// letter.
Expr sym(std::string_view name) { return make_symbol("s:" + std::string(name)); }
Expr num(std::int64_t value) { return make_integer(value); }
std::string latex(const Expr& e) { return expr_to_latex(e); }

TEST(Rewrite, SubstitutionsAndRenames) {
  // The sum keeps its shape: x turns into y, and y + y is not merged.
  EXPECT_EQ(latex(substitute_expr_symbols(expr::Add{{sym("x"), sym("y")}}, SymbolMap{{"s:x", sym("y")}})), "y + y");

  const Expr call = expr::Call{"s:f", sym("x")};
  const SymbolRenames renames{{"s:f", "s:g"}, {"s:x", "s:z"}};
  EXPECT_EQ(rename_expr_symbols(call, renames), Expr(expr::Call{"s:g", sym("z")}));
  const Expr renamed = rename_expr_symbols(expr::Derivative{sym("x"), "s:x", 1, std::nullopt}, renames);
  EXPECT_EQ(renamed, Expr(expr::Derivative{sym("z"), "s:x", 1, std::nullopt}));

  // A differential stays even when the map names it.
  const SymbolMap values{{"s:x", num(2)}, {"s:dx", num(9)}};
  EXPECT_EQ(latex(substitute_values_except_differentials(expr::Multiply{{sym("x"), sym("dx")}}, values)),
            "2 \\cdot dx");
}

TEST(Rewrite, DefinitionsExpandOneLevelWithTheArgumentAsWritten) {
  ExprDefinitions definitions;
  definitions.scalars.emplace("s:x", num(3));
  definitions.scalars.emplace("s:y", expr::Add{{sym("x"), num(1)}});
  definitions.functions.emplace("s:f", FunctionDefinitionBody{"s:t", expr::IntegerPower{sym("t"), 2}});
  EXPECT_EQ(latex(expand_expr_definitions(sym("x"), definitions, "s:x")), "x");
  // The value x + 1 is final, so the x inside it does not go on to become 3.
  EXPECT_EQ(latex(expand_expr_definitions(sym("y"), definitions, "")), "x + 1");
  EXPECT_EQ(latex(expand_expr_definitions(expr::Call{"s:f", expr::Add{{sym("x"), num(1)}}}, definitions, "s:x")),
            "\\left(x + 1\\right)^{2}");
}

TEST(Rewrite, ErrorSlotsKeepTheFirstFailureAndTheNode) {
  auto budget = start_computation_budget();
  const Expr bars = expr::Absolute{expr::Add{{sym("x"), expr::Negate{num(5)}}}};
  RewriteErrorSlot none;
  // At 2 the inside is 2 - 5 = -3, so the bars give way to a negation.
  EXPECT_EQ(latex(resolve_absolute_at_value(bars, "s:x", rational_from_integer(2), budget, none)),
            "-\\left(x - 5\\right)");
  // At 5 the inside is exactly 0, which takes the branch without negation.
  EXPECT_EQ(latex(resolve_absolute_at_value(bars, "s:x", rational_from_integer(5), budget, none)), "x - 5");
  EXPECT_FALSE(none);

  // A failing inside keeps its bars; the rest is still rewritten.
  const Expr mixed = expr::Add{{expr::Absolute{expr::Root{sym("x")}}, bars}};
  // At 2 the root has no rational value, so the first bars fail, while the second still settle
  // from -3.
  RewriteErrorSlot failed;
  EXPECT_EQ(latex(resolve_absolute_at_value(mixed, "s:x", rational_from_integer(2), budget, failed)),
            "\\left|\\sqrt{x}\\right| - \\left(x - 5\\right)");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->code, "absolute_unavailable");
}

TEST(Rewrite, NotesAndSmallRewrites) {
  const Expr angle = expr::Trig{"sen", expr::Add{{num(90), expr::Negate{sym("x")}}}};
  EXPECT_EQ(latex(replace_ninety_with_one_eighty(angle)), "\\operatorname{sen} \\left(180^\\circ - x\\right)");
  EXPECT_EQ(replace_ninety_with_one_eighty(num(45)), num(45));

  std::set<std::string> names;
  collect_trig_function_names(expr::Add{{angle, expr::Trig{"cos", num(30)}}}, names);
  EXPECT_EQ(names, (std::set<std::string>{"cos", "sen"}));

  bool seen = false;
  // The returned copy is dropped; the flag is what this checks.
  note_derivatives(expr::Negate{expr::Derivative{sym("y"), "s:x", 1, std::nullopt}}, seen);
  EXPECT_TRUE(seen);

  EXPECT_TRUE(has_absolute_of_unknown(expr::Add{{num(1), expr::Absolute{sym("x")}}}));
  EXPECT_FALSE(has_absolute_of_unknown(expr::Absolute{num(-3)}));
  // Here x occurs just as the variable of differentiation, and that counts as a use.
  EXPECT_TRUE(expr_uses_symbol(expr::Derivative{sym("y"), "s:x", 1, std::nullopt}, "s:x"));
  EXPECT_FALSE(expr_uses_symbol(sym("y"), "s:x"));
}

}  // namespace
}  // namespace kelvra::core::rewrite_test
