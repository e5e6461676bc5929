/*
 * Decides claims about integers by recomputing the fact and comparing it with what the claim
 * states. check_integer_claim bounds the claim's size, reads its kind and passes it to
 * integers_decide_claim, which picks a decider by name. A decider reads the named inputs, runs the
 * matching operation, reads the claimed values and returns a verdict with evidence, or an error.
 * Back in check_integer_claim, some error codes become an "unavailable" answer and the rest fail
 * the request. The order of reads inside a decider therefore matters: the first problem met
 * decides which of the two the caller sees.
 */
#include "core/integers/claims.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/integers/congruence.h"
#include "core/integers/division.h"
#include "core/integers/euclid.h"
#include "core/integers/integer_arguments.h"
#include "core/integers/integer_text.h"
#include "core/integers/modular.h"
#include "core/integers/primality.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/value_json/math_error_json.h"

namespace kelvra::core {
namespace {

using nlohmann::json;

// This code is not among those in leaves_claim_unavailable, so a claim built wrongly fails the
// request instead of being answered as unavailable.
MathError invalid_claim_error(std::string_view message) { return math_error_with_code("invalid_claim", message); }

// The claim's `holds`, which must be a JSON boolean.
MathOutcome<bool> claimed_truth(const json& claim) {
  // A missing member and the text "true" are both refused: no value is converted to a boolean.
  const json* holds = json_member(claim, "holds");
  if (holds == nullptr || !holds->is_boolean()) {
    return std::unexpected(math_error_with_code("claim_required", "State true or false for this relation."));
  }
  return holds->get<bool>();
}

// A text member of an operation's record equal to the canonical text of the
// claimed value.
bool record_text_is(const std::optional<std::string>& text, const mpz_class& claimed) {
  // An absent text matches nothing. The claimed number is printed in decimal before comparing, so
  // the record's text must be in the same canonical form.
  return text && *text == claimed.get_str();
}

// One run of integers_euclid serves both kinds, and its whole record is the evidence whichever was
// asked. The comparison is signed: for 12 and 18 a claimed gcd of 6 holds and -6 is refuted.
MathOutcome<ClaimDecision> decide_gcd_or_lcm(bool lcm, const IntegerInputs& inputs, const json& claim,
                                             ComputationBudget& budget) {
  auto read = read_integer_input_arguments<2>(inputs, claim, {"a", "b"});
  if (!read) return std::unexpected(std::move(read.error()));
  const auto& [a, b] = *read;
  auto euclid = integers_euclid(a, b, budget);
  if (!euclid) return std::unexpected(std::move(euclid.error()));
  // An lcm past the bound is known to exceed every claimable value: once the
  // claimed value reads, the claim is refuted.
  const bool beyond_bound = lcm && euclid->lcm.status == "limitExceeded";
  // The zero is a placeholder for an lcm past the bound. It is never compared, since the verdict
  // below tests beyond_bound first.
  MathOutcome<mpz_class> computed = mpz_class(0);
  if (!beyond_bound) {
    computed = lcm ? read_integer_text(euclid->lcm.value ? &*euclid->lcm.value : nullptr, "value")
                   : read_integer_text(&euclid->gcd, "gcd");
  }
  if (!computed) return std::unexpected(std::move(computed.error()));
  // Read even when the lcm is past the bound, so that an unreadable value gives its own error and
  // not a refutation.
  auto value = read_integer_argument(claim, "value");
  if (!value) return std::unexpected(std::move(value.error()));
  return ClaimDecision{!beyond_bound && *value == *computed, write_json_value(*euclid)};
}

// Checks only the stated identity u·a + v·b = value, not that the value is the gcd, which is why
// the evidence carries the scope "identity". With a = 12, b = 18, u = -1 and v = 1 the sum is -12
// + 18 = 6.
MathOutcome<ClaimDecision> decide_bezout(const IntegerInputs& inputs, const json& claim) {
  auto read = read_integer_input_arguments<2>(inputs, claim, {"a", "b"});
  if (!read) return std::unexpected(std::move(read.error()));
  const auto& [a, b] = *read;
  auto coefficients = read_integer_arguments<2>(claim, {"u", "v"});
  if (!coefficients) return std::unexpected(std::move(coefficients.error()));
  const auto& [u, v] = *coefficients;
  // The bound is checked before the claimed value is read, so a sum that is too large is reported
  // ahead of an unreadable value.
  auto sum = check_integer_intermediate_bound(u * a + v * b);
  if (!sum) return std::unexpected(std::move(sum.error()));
  auto value = read_integer_argument(claim, "value");
  if (!value) return std::unexpected(std::move(value.error()));
  // A sum past 256 bits differs from every claimable value, so it refutes
  // rather than making the claim unavailable.
  return ClaimDecision{*value == *sum, json_object_of("reconstruction", sum->get_str(), "scope", "identity")};
}

MathOutcome<ClaimDecision> decide_inverse(const IntegerInputs& inputs, const json& claim, ComputationBudget& budget) {
  auto read = read_integer_input_arguments<2>(inputs, claim, {"a", "m"});
  if (!read) return std::unexpected(std::move(read.error()));
  const auto& [a, m] = *read;
  // The modulus is settled before the candidate is looked at: a zero modulus leaves the claim
  // unavailable even if the candidate is malformed.
  auto modulus = require_positive_modulus(m);
  if (!modulus) return std::unexpected(std::move(modulus.error()));
  auto inverse = integers_modular_inverse(a, *modulus, budget);
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  const json& candidate = json_member_or_null(claim, "candidate");
  const std::string* kind = json_text_member(candidate, "kind");
  // "none" claims that no inverse exists, which holds for 2 modulo 4 and is refuted for 3 modulo
  // 7.
  if (kind != nullptr && *kind == "none") return ClaimDecision{!inverse->exists, write_json_value(*inverse)};
  if (kind != nullptr && *kind == "value") {
    auto x = read_integer_argument(candidate, "value");
    if (!x) return std::unexpected(std::move(x.error()));
    // Only the representative in the record is accepted. The inverse of 3 modulo 7 is recorded as
    // 5, so a candidate of 12 is refuted although it is congruent to 5.
    const bool holds = inverse->exists && record_text_is(inverse->value, *x);
    return ClaimDecision{holds, write_json_value(*inverse)};
  }
  return std::unexpected(invalid_claim_error("Supply an inverse representative or choose none."));
}

MathOutcome<ClaimDecision> decide_division(const IntegerInputs& inputs, const json& claim) {
  auto read = read_integer_input_arguments<2>(inputs, claim, {"a", "b"});
  if (!read) return std::unexpected(std::move(read.error()));
  const auto& [a, b] = *read;
  // Dividing comes before reading q and r, so a zero divisor is reported first. The remainder is
  // not negative: -7 by 2 gives q = -4 and r = 1, and the pair -3 and -1 is refuted although it
  // also satisfies a = q·b + r.
  auto divided = integers_euclidean_divide(a, b);
  if (!divided) return std::unexpected(std::move(divided.error()));
  auto claimed = read_integer_arguments<2>(claim, {"q", "r"});
  if (!claimed) return std::unexpected(std::move(claimed.error()));
  const auto& [q, r] = *claimed;
  return ClaimDecision{q == divided->q && r == divided->r,
                       json_object_of("expectedQ", divided->q.get_str(), "expectedR", divided->r.get_str())};
}

MathOutcome<ClaimDecision> decide_congruence(const IntegerInputs& inputs, const json& claim) {
  auto read = read_integer_input_arguments<2>(inputs, claim, {"a", "b"});
  if (!read) return std::unexpected(std::move(read.error()));
  const auto& [a, b] = *read;
  // Read ahead of the modulus, so a claim without a boolean is refused even when its modulus is
  // zero.
  auto stated = claimed_truth(claim);
  if (!stated) return std::unexpected(std::move(stated.error()));
  const mpz_class difference = a - b;
  auto m = read_integer_input_argument(inputs, claim, "m");
  if (!m) return std::unexpected(std::move(m.error()));
  auto modulus = require_positive_modulus(std::move(*m));
  if (!modulus) return std::unexpected(std::move(modulus.error()));
  // The numbers are congruent when the modulus divides their difference. For 12 and 2 the
  // difference is 10, which leaves 0 modulo 5 but 2 modulo 4.
  const bool truth = sgn(integers_residue(difference, *modulus)) == 0;
  // The verdict is agreement with the statement, while the evidence gives the actual truth.
  // Claiming false for a relation that is false is therefore established, with "holds" false in
  // the evidence.
  return ClaimDecision{truth == *stated, json_object_of("holds", truth)};
}

MathOutcome<ClaimDecision> decide_divisibility(const IntegerInputs& inputs, const json& claim) {
  auto read = read_integer_input_arguments<2>(inputs, claim, {"a", "b"});
  if (!read) return std::unexpected(std::move(read.error()));
  const auto& [a, b] = *read;
  auto stated = claimed_truth(claim);
  if (!stated) return std::unexpected(std::move(stated.error()));
  // Asks whether a divides b, so b is the first argument of mpz_divisible_p and a the second. Zero
  // divides only zero, while any a divides b = 0.
  const bool truth = sgn(a) == 0 ? sgn(b) == 0 : mpz_divisible_p(b.get_mpz_t(), a.get_mpz_t()) != 0;
  return ClaimDecision{truth == *stated, json_object_of("holds", truth)};
}

// Handles both factor kinds in one pass over the list. The product is built and compared for both;
// "primeFactorisation" also tests each base for primality and collects the certificates. An empty
// list has product 1, so it can establish n = 1 or, with unit -1, n = -1.
MathOutcome<ClaimDecision> decide_factor_claim(std::string_view kind, const IntegerInputs& inputs, const json& claim,
                                               ComputationBudget& budget) {
  const bool prime_bases = kind == "primeFactorisation";
  auto n = read_integer_input_argument(inputs, claim, "n");
  if (!n) return std::unexpected(std::move(n.error()));
  const std::optional<std::int64_t> unit = json_as_signed(json_member_or_null(claim, "unit"));
  if (!unit || (*unit != 1 && *unit != -1)) return std::unexpected(invalid_claim_error("The sign unit is 1 or -1."));
  const json& factors = json_member_or_null(claim, "factors");
  // The count is checked before any factor is read or multiplied.
  if (!factors.is_array() || factors.size() > kIntegerClaimFactorLimit) {
    return std::unexpected(invalid_claim_error("Supply at most 256 factors."));
  }
  mpz_class product = 1;
  // Starting from 1 makes the strict comparison below reject a first base of 1, 0 or less, and
  // later any repeated or descending base. With bases of at least two, the product can only grow,
  // so once past the bound it cannot come back.
  mpz_class previous = 1;
  json certificates = json::array();
  bool unresolved = false;
  for (const json& factor : factors) {
    auto base = read_integer_argument(factor, "base");
    if (!base) return std::unexpected(std::move(base.error()));
    if (*base <= previous) {
      return std::unexpected(invalid_claim_error("Use distinct ascending factors of at least two."));
    }
    previous = *base;
    const std::optional<std::uint64_t> exponent = json_as_unsigned(json_member_or_null(factor, "exponent"));
    if (!exponent || *exponent < 1 || *exponent > kIntegerClaimExponentLimit) {
      return std::unexpected(invalid_claim_error("Use exponents from one to 256."));
    }
    // Multiplies one base at a time, charging and checking each step, so that a large power stops
    // at the bound instead of being formed in full.
    for (std::uint64_t i = 0; i < *exponent; ++i) {
      if (auto charged = count_integer_operations(budget, 1); !charged) {
        return std::unexpected(std::move(charged.error()));
      }
      product *= *base;
      if (!integer_within_intermediate_bound(product)) {
        // Called for its error alone, as the product is already known to be past the bound. Both
        // bound helpers must agree on the limit, because error() may be used only on a failed
        // outcome.
        return std::unexpected(check_integer_intermediate_bound(std::move(product)).error());
      }
    }
    if (!prime_bases) continue;
    auto primality = integers_primality(*base, budget);
    if (!primality) return std::unexpected(std::move(primality.error()));
    // One composite base refutes the claim at once, whatever the product: 4 to the power 1 claimed
    // for 8 reports the base 4, not the mismatch.
    if (primality->classification == "composite") {
      return ClaimDecision{false,
                           json_object_of("nonprimeFactor", base->get_str(), "witness", write_json_value(*primality))};
    }
    // Only noted here, because a later composite base or a wrong product can still refute the
    // claim without knowing whether this base is prime.
    if (primality->classification == "unresolved") unresolved = true;
    certificates.push_back(write_json_value(*primality));
  }
  // The sign goes in last: 2·2·3 = 12 with unit -1 gives -12. The product is never zero, so no
  // list can establish n = 0.
  product *= *unit;
  // A product past 256 bits (and within 512) differs from every input, so it
  // refutes rather than making the claim unavailable.
  if (product != *n) {
    return ClaimDecision{false, json_object_of("expected", n->get_str(), "product", product.get_str())};
  }
  // Reached only when the product matches, so the unresolved base is then the one thing between
  // the claim and an established answer.
  if (unresolved) {
    return std::unexpected(
        math_error_with_code(kCodeComputationLimit, "A candidate factor's primality remains unresolved."));
  }
  return ClaimDecision{true, json_object_of("primeCertificates", std::move(certificates), "product",
                                            product.get_str(), "scope", kind)};
}

MathOutcome<ClaimDecision> decide_solution_set(const IntegerInputs& inputs, const json& claim,
                                               ComputationBudget& budget) {
  auto read = read_integer_input_arguments<3>(inputs, claim, {"a", "b", "m"});
  if (!read) return std::unexpected(std::move(read.error()));
  const auto& [a, b, m] = *read;
  auto modulus = require_positive_modulus(m);
  if (!modulus) return std::unexpected(std::move(modulus.error()));
  // No rows: the claim compares only the description of the set.
  IntegerOperationArguments no_rows;
  no_rows.count = json(0);
  // Solves a·x ≡ b modulo m. For a = 2, b = 2 and m = 4 the solutions are 1 and 3, described as
  // base 1, period 2 and count 2.
  auto solved = integers_linear_congruence(a, b, *modulus, no_rows, budget);
  if (!solved) return std::unexpected(std::move(solved.error()));
  const CongruenceSolutions& solutions = solved->solutions;
  const json& candidate = json_member_or_null(claim, "candidate");
  const std::string* kind = json_text_member(candidate, "kind");
  if (kind != nullptr && *kind == "residueProgression") {
    auto progression = read_integer_arguments<3>(candidate, {"base", "period", "count"});
    if (!progression) return std::unexpected(std::move(progression.error()));
    const auto& [base, period, count] = *progression;
    // A progression has one accepted form, with its base in [0, period). Base 3 with period 2 is
    // refused as malformed, not refuted, although it names the same residues as base 1.
    if (sgn(base) < 0 || sgn(period) <= 0 || sgn(count) <= 0 || base >= period) {
      return std::unexpected(invalid_claim_error("Use a canonical nonempty residue progression."));
    }
    // Base, period and count must all match: base 1 and period 2 with count 1 is refuted where the
    // count is 2.
    const bool holds = solutions.kind == "residueProgression" && record_text_is(solutions.base, base) &&
                       record_text_is(solutions.period, period) && record_text_is(solutions.count, count);
    return ClaimDecision{holds, write_json_value(*solved)};
  }
  if (kind != nullptr && *kind == "empty") return ClaimDecision{solutions.kind == "empty", write_json_value(*solved)};
  return std::unexpected(invalid_claim_error("Describe all solutions as empty or a canonical progression."));
}

// Errors that leave the claim's truth open; every other error refuses the
// request.
bool leaves_claim_unavailable(std::string_view code) {
  return code == "missing_input" || code == "modulus_domain" || code == "integer_required" ||
         code == kCodeComputationLimit || code == "undefined_operation";
}

}  // namespace

// Kinds match exactly, including case, so "GCD" reaches the last return. Its code
// "claim_unavailable" is not one that leaves_claim_unavailable accepts, so an unknown kind fails
// the request and does not produce an "unavailable" outcome.
MathOutcome<ClaimDecision> integers_decide_claim(std::string_view kind, const IntegerInputs& inputs,
                                                 const json& claim, ComputationBudget& budget) {
  if (kind == "gcd") return decide_gcd_or_lcm(false, inputs, claim, budget);
  if (kind == "lcm") return decide_gcd_or_lcm(true, inputs, claim, budget);
  if (kind == "bezout") return decide_bezout(inputs, claim);
  if (kind == "inverse") return decide_inverse(inputs, claim, budget);
  if (kind == "division") return decide_division(inputs, claim);
  if (kind == "congruence") return decide_congruence(inputs, claim);
  if (kind == "divisibility") return decide_divisibility(inputs, claim);
  if (kind == "factorProduct" || kind == "primeFactorisation") return decide_factor_claim(kind, inputs, claim, budget);
  if (kind == "linearCongruenceSolutions") return decide_solution_set(inputs, claim, budget);
  return std::unexpected(
      math_error_with_code("claim_unavailable", "Choose a registered concrete integer claim."));
}

MathOutcome<json> check_integer_claim(const IntegerInputs& inputs, const IntegerOperationArguments& arguments,
                                      ComputationBudget& budget) {
  const json& claim = arguments.claim;
  // Measured on the printed form, so members that no decider reads count too. This comes before
  // the kind is read, so an oversized claim is refused whatever it asks.
  if (print_json_value(claim).size() > kIntegerClaimByteLimit) {
    return std::unexpected(math_error_with_code("input_limit", "Keep a claim within 32 KiB."));
  }
  const std::string* kind = json_text_member(claim, "kind");
  if (kind == nullptr) return std::unexpected(math_error_with_code("claim_required", "Choose a claim kind."));
  auto decision = integers_decide_claim(*kind, inputs, claim, budget);
  if (!decision) {
    // From here an error either fails the request or is written into the answer as its diagnostic,
    // beside the claim it concerns.
    if (!leaves_claim_unavailable(decision.error().code)) return std::unexpected(std::move(decision.error()));
    return json_object_of("claim", claim, "diagnostic", wire_write_math_error_value(decision.error()), "kind", "claim",
                          "outcome", "unavailable");
  }
  // The move takes only the evidence, so reading holds in the same argument list is sound in
  // whatever order the arguments are evaluated.
  return json_object_of("claim", claim, "kind", "claim", "outcome", decision->holds ? "established" : "refuted",
                        "certificate",
                        json_object_of("evidence", std::move(*decision->evidence), "rule", "integer-claim-v1",
                                       "version", 1));
}

}  // namespace kelvra::core
