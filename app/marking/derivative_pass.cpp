#include "app/marking/derivative_pass.h"

#include <algorithm>
#include <set>
#include <utility>

#include "app/json/marking_json.h"
#include "app/reading/written_lines.h"
#include "core/budget.h"
#include "core/calculus/derivatives.h"
#include "core/comparison/derivative_lines.h"
#include "core/comparison/expression_checks.h"
#include "core/exact_values.h"
#include "core/expression/plain_text.h"
#include "core/json/codec.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/parser/notation_rewrites.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {
namespace {

// The texts of a judged claim, each at the top level.
struct DerivativeClaimTexts {
  std::string function;
  std::string right;
  std::string wrong;
};

core::JsonBox derivative_claim_slip(std::string_view kind, const DerivativeClaimTexts& texts) {
  return core::write_json_box(MarkerSlip{
      std::string(kind), texts.right, {{"function", texts.function}, {"right", texts.right}, {"wrong", texts.wrong}}});
}

// One derivative's value at the point of difference; no value there is
// shown as undefined.
WitnessSide derivative_witness_side(const core::ItemEvaluation& at) {
  WitnessSide side;
  if (at.value) {
    side.residual = core::write_json_box(*at.value);
  } else {
    side.undefined = !at.value_latex.has_value();
  }
  return side;
}

// The letter and value of the point where the derivatives differ, when the
// step found exactly one letter with a rational value; otherwise a witness
// that names no point.
WitnessReport derivative_claim_witness(const core::line_comparison::Differs& differs,
                                       const DerivativeClaimTexts& texts) {
  WitnessReport witness;
  witness.derived = texts.function;
  witness.derivative = texts.right;
  const auto* point = std::get_if<core::line_witness::Values>(&*differs.witness);
  if (point == nullptr || point->values.size() != 1) return witness;
  const auto& [id, value] = *point->values.begin();
  const std::optional<core::BoundedRational> rational = core::expr_rational_value(value);
  if (!rational) return witness;
  witness.symbol = std::string(core::symbol_display_name(id));
  witness.value = core::write_json_box(*rational);
  // The step compares the right derivative first and the written one second.
  witness.above = derivative_witness_side(point->previous);
  witness.here = derivative_witness_side(point->next);
  return witness;
}

DerivativeFinding derivative_claim_finding(const core::DerivativeCheck& check, const DerivativeClaimTexts& texts) {
  if (std::holds_alternative<core::line_comparison::Equivalent>(check.verdict)) {
    return derivative_finding::Right{};
  }
  if (const auto* differs = std::get_if<core::line_comparison::Differs>(&check.verdict)) {
    derivative_finding::Differs finding;
    if (check.slip) finding.slip = derivative_claim_slip(*check.slip, texts);
    finding.witness = derivative_claim_witness(*differs, texts);
    return finding;
  }
  return derivative_finding::Reason{std::get<core::line_comparison::Unavailable>(check.verdict).code};
}

// The left side a continuation line ("= 2x") is read with: the text before
// the claim's first "=", trimmed; none without one.
std::optional<std::string> claim_left_side(std::string_view expression) {
  const std::size_t sign = expression.find('=');
  if (sign == std::string_view::npos) return std::nullopt;
  return core::trimmed_utf8(expression.substr(0, sign));
}

// A line that begins with "=" continues the claim above it: "{left} = {rest}".
std::string continued_claim_text(std::string expression, const std::optional<std::string>& left) {
  if (!left) return expression;
  const std::u32string chars = core::utf8_to_scalars(expression);
  const std::u32string_view trimmed = core::trim_unicode_white_space(chars);
  if (trimmed.empty() || trimmed.front() != U'=') return expression;
  const std::size_t leading = static_cast<std::size_t>(trimmed.data() - chars.data());
  return *left + " = " + core::scalars_to_utf8(std::u32string_view(chars).substr(leading + 1));
}

// Whether the expression text of a line can read with a derivative or a
// differential in it: both are written with a prime, a "d" (d/dx, dy, d(u)),
// a LaTeX command or a character outside plain ASCII (′, ⅆ), and no rewrite
// of a text without them writes one.
bool may_write_derivative(std::string_view expression) {
  return std::ranges::any_of(expression, [](const char c) {
    return static_cast<unsigned char>(c) >= 0x80 || c == '\\' || c == 'd' || c == '\'';
  });
}

bool item_is_written_derivative(const core::ScalarItem& item) {
  const auto* relation = std::get_if<core::item::Relation>(&item);
  return relation != nullptr && relation->left.as<core::expr::Derivative>() != nullptr;
}

}  // namespace

std::optional<core::ScalarItem> read_line_item(const core::Notation& notation, bool differentials,
                                               std::string_view text) {
  std::string expression = written_line_to_expression(text, notation);
  if (differentials) expression = core::prepare_differential_text(expression);
  auto reading = core::read_scalar_item(expression, "s");
  if (!reading) return std::nullopt;
  return std::move(reading->item);
}

bool expressions_use_differential(const std::vector<const core::Expr*>& expressions) {
  return std::ranges::any_of(expressions, [](const core::Expr* expression) {
    std::set<std::string> ids;
    core::collect_expr_symbols(*expression, ids);
    return std::ranges::any_of(ids, [](const std::string& id) { return core::is_differential_letter(id); });
  });
}

DerivativeLines prepare_derivative_lines(const std::vector<WrittenLine>& lines,
                                         std::optional<std::string_view> answer, const core::Notation& notation) {
  DerivativeLines out;
  out.lines = lines;
  const std::size_t judged = std::min(lines.size(), kMarkerLineLimit);

  const bool differentials = std::any_of(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(judged),
                                         [](const WrittenLine& line) {
                                           return core::text_has_differential_call(line.text);
                                         });
  // The lines are read for their derivatives, and before the last line
  // that may have one for the functions they define; a working without a
  // derivative needs no reading here at all.
  std::vector<std::string> expressions;
  expressions.reserve(judged);
  std::optional<std::size_t> last_derivative;
  for (std::size_t index = 0; index < judged; ++index) {
    expressions.push_back(written_line_to_expression(lines[index].text, notation));
    if (may_write_derivative(expressions.back())) last_derivative = index;
  }
  if (!last_derivative) return out;

  core::ExprDefinitions definitions;
  if (answer) {
    // The exercise's answer is written in the source notation, whatever the
    // working's.
    if (auto item = read_line_item(core::lookup_source_notation(), differentials, *answer)) {
      core::record_line_definition(definitions, *item);
    }
  }

  std::optional<std::string> left;
  for (std::size_t index = 0; index < judged; ++index) {
    // A line after the last derivative continues no claim of one.
    if (index > *last_derivative && !left) break;
    const std::string expression = continued_claim_text(std::move(expressions[index]), left);
    left.reset();
    const std::optional<core::ScalarItem> item = read_line_item(notation, differentials, expression);
    if (!item) continue;

    auto budget = core::start_computation_budget();
    core::DerivativeLineOutcome outcome = core::derivative_of_item(*item, definitions, budget);
    if (std::holds_alternative<core::derivative_line::NoDerivative>(outcome)) {
      core::record_line_definition(definitions, *item);
    } else if (auto* rewritten = std::get_if<core::derivative_line::Rewritten>(&outcome)) {
      // With differentials in the working, a dx left over after the
      // derivatives are worked out cannot be judged without its meaning.
      if (differentials && core::item_uses_derivative_notation(*item) &&
          expressions_use_differential(core::scalar_item_expressions(*item))) {
        out.findings.insert_or_assign(index, derivative_finding::Reason{"needs_context"});
        continue;
      }
      if (item_is_written_derivative(*item)) out.restated.insert(index);
      out.lines[index].text = core::format_scalar_item_text(rewritten->item);
    } else if (const auto* failed = std::get_if<core::derivative_line::Failed>(&outcome)) {
      out.findings.insert_or_assign(index, derivative_finding::Reason{failed->error.code});
    } else {
      const core::DerivativeCheck& check = std::get<core::derivative_line::Compared>(outcome).check;
      const DerivativeClaimTexts texts{
          .function = core::format_expr_text(check.function, 0),
          .right = core::format_expr_text(check.derivative, 0),
          .wrong = core::format_expr_text(check.right, 0),
      };
      left = claim_left_side(expression);
      out.findings.insert_or_assign(index, derivative_claim_finding(check, texts));
    }
  }
  return out;
}

LineVerdict verdict_from_derivative_finding(const DerivativeFinding& finding) {
  LineVerdict verdict;
  verdict.derivative = true;
  if (std::holds_alternative<derivative_finding::Right>(finding)) {
    verdict.verdict = "ok";
  } else if (const auto* differs = std::get_if<derivative_finding::Differs>(&finding)) {
    verdict.verdict = "wrong";
    verdict.witness = differs->witness;
    if (differs->slip) verdict.slip = *differs->slip;
  } else {
    verdict.code = std::get<derivative_finding::Reason>(finding).code;
  }
  return verdict;
}

}  // namespace kelvra::app
