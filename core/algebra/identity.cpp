/*
 * Subtracts one rational form from another, takes a zero numerator as equality and writes the
 * verdict into a JSON box by way of a typed record.
 */
#include "core/algebra/identity.h"

#include <string>
#include <utility>

#include "core/algebra/rational_form_json.h"
#include "core/json/codec.h"

namespace kelvra::core {
namespace {

// The answer of an identity check.
struct PolynomialIdentityAnswer {
  // The members with a default are the same in each answer, apart from equal;
  // check_polynomial_identity fills in the rest.
  std::string claim = "equalOnCommonDefinedDomain";
  JsonBox conditions;
  bool equal = false;
  std::string kind = "identity";
  std::string method = "polynomialIdentity";
  std::string notation;
};

// The field table is static, so it is built on the first call and shared by later ones.
const JsonRecord<PolynomialIdentityAnswer>& json_record(JsonType<PolynomialIdentityAnswer>) {
  using A = PolynomialIdentityAnswer;
  static const JsonRecord<A> record(
      "PolynomialIdentityAnswer", JsonUnknownKeys::Skip,
      {json_field<&A::claim>("claim"), json_field<&A::conditions>("conditions"), json_field<&A::equal>("equal"),
       json_field<&A::kind>("kind"), json_field<&A::method>("method"), json_field<&A::notation>("notation")});
  return record;
}

}  // namespace

MathOutcome<JsonBox> check_polynomial_identity(const RationalForm& first, const RationalForm& second,
                                               ComputationBudget& budget) {
  auto difference = rational_form_subtract(first, second, budget);
  if (!difference) return std::unexpected(difference.error());
  PolynomialIdentityAnswer out;
  out.conditions = polynomials_to_json(difference->conditions);
  // The conditions have no say in the verdict: x/x against 1 is equal and reports x ≠ 0 beside it.
  out.equal = difference->numerator.is_zero();
  // The equation is shown also when it does not hold: it is the claim tested.
  out.notation = rational_form_to_latex(first) + " = " + rational_form_to_latex(second);
  return write_json_box(out);
}

}  // namespace kelvra::core
