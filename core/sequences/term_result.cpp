/*
 * Writes the outcome of one evaluated term as a JSON box and gathers the parameter names an
 * expression needs. A success and a failure fill the same record, and members that are absent are
 * left out, so the two shapes come from one field list. The name search is a separate recursive
 * walk that evaluates nothing.
 */
#include "core/sequences/term_result.h"

#include <optional>
#include <type_traits>
#include <variant>

#include "core/json/codec.h"
#include "core/value_json/math_error_json.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {
namespace {

// Several codes may share a status: both limit codes give limitExceeded, and a code not listed,
// such as check_unavailable, gives unavailable. The diagnostic still carries the original code.
std::string_view status_of(std::string_view code) {
  if (code == "canceled") return "canceled";
  if (code == "missing_input") return "missingInput";
  if (code == "outside_domain") return "outsideDomain";
  if (code == "expression_limit" || code == "computation_limit") return "limitExceeded";
  if (code == "undefined_expression") return "undefined";
  return "unavailable";
}

// One evaluated term as written: a value's members, or a failure's.
struct WrittenTermResult {
  // The one member that is written in both shapes; a failure adds only `diagnostic`, a value adds
  // the other three.
  std::string status;
  std::optional<MathError> diagnostic;
  std::optional<std::string> latex;
  std::optional<double> approximation;
  std::optional<BoundedRational> value;
};

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const JsonRecord<WrittenTermResult>& json_record(JsonType<WrittenTermResult>) {
  static const JsonRecord<WrittenTermResult> record(
      "WrittenTermResult", JsonUnknownKeys::Skip,
      {json_field<&WrittenTermResult::status>("status"),
       json_field<&WrittenTermResult::diagnostic>("diagnostic", kJsonLeftOutWhenAbsent),
       json_field<&WrittenTermResult::latex>("latex", kJsonLeftOutWhenAbsent),
       json_field<&WrittenTermResult::approximation>("approximation", kJsonLeftOutWhenAbsent),
       json_field<&WrittenTermResult::value>("value", kJsonLeftOutWhenAbsent)});
  return record;
}

// Children in the engine's walking order; every name goes into one set.
void collect_parameter_names(const SequenceExpr& node, std::set<std::string>& names) {
  // Rational, Index and Previous nodes match no branch and add nothing. A new node kind with
  // children needs a branch here, or the names below it would be missed without a compile error.
  std::visit(
      [&names](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // The choice is made at compile time because the branches name members, such as `left`,
        // that other node kinds do not have.
        if constexpr (std::is_same_v<V, sequence_expr::Parameter>) {
          names.insert(v.id);
        } else if constexpr (std::is_same_v<V, sequence_expr::Negate>) {
          collect_parameter_names(*v.value, names);
        } else if constexpr (std::is_same_v<V, sequence_expr::IntegerPower>) {
          collect_parameter_names(*v.base, names);
          collect_parameter_names(*v.exponent, names);
        } else if constexpr (std::is_same_v<V, sequence_expr::Add> || std::is_same_v<V, sequence_expr::Multiply> ||
                             std::is_same_v<V, sequence_expr::Divide>) {
          collect_parameter_names(*v.left, names);
          collect_parameter_names(*v.right, names);
        }
      },
      node.variant());
}

}  // namespace

// The failure returns first, since the value may be read only on success.
JsonBox sequences_write_term_result(const MathOutcome<BoundedRational>& result) {
  if (!result) {
    return write_json_box(WrittenTermResult{std::string(status_of(result.error().code)), result.error(), {}, {}, {}});
  }
  // `latex` and `value` are made from the exact rational; the double is an extra approximation and
  // cannot represent 1/3 exactly.
  return write_json_box(
      WrittenTermResult{"exact", std::nullopt, rational_to_latex(*result), rational_to_f64(*result), *result});
}

std::set<std::string> sequences_parameter_names(const SequenceExpr& expression) {
  std::set<std::string> names;
  collect_parameter_names(expression, names);
  return names;
}

}  // namespace kelvra::core
