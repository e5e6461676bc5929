/*
 * Turns a checked specification and its parameter values into the resolved tree that the counting
 * operations walk. Sizes become bounded 64-bit numbers, and member references become indices into
 * the value list of the arrangement they speak of. Resolution recurses from a choice through its
 * parts, and a constrained choice resolves its base before its predicate, because the predicate's
 * indices come from that base. Failures caused by the input travel back as error values, and the
 * first one ends the whole resolution. The remaining functions read the finished tree: they turn
 * indices back into written members and find nodes by id.
 */
#include "core/counting/model.h"

#include <gmpxx.h>

#include <utility>

#include "core/counting/checks.h"
#include "core/counting/integers.h"
#include "core/counting/limits.h"
#include "core/json/member.h"

namespace kelvra::core {

namespace {

MathError model_invalid_counting(std::string_view message) {
  return math_error_with_code("invalid_counting", message);
}

MathError model_outside_pool_error() { return model_invalid_counting("A referenced member is outside this pool."); }

// A parameter record that carries no exact value, turned back into the error
// it was written from.
MathError model_unavailable_parameter_error(const nlohmann::json& record, const std::string* status) {
  // Only the status "missingInput" counts as missing. Any other status, and a record with no
  // status text at all, is reported as incompatible input.
  const bool missing = status != nullptr && *status == "missingInput";
  const nlohmann::json* diagnostic = json_member(record, "diagnostic");
  const std::string* message = diagnostic != nullptr ? json_text_member(*diagnostic, "message") : nullptr;
  return math_error_with_code(missing ? "missing_input" : "incompatible_input",
                              message != nullptr ? std::string_view(*message)
                                                 : "This parameter requires an exact nonnegative integer.");
}

// The pointer returned points into `specification.pools`, so it holds only while the specification
// lives unchanged. Should two pools share an id, the first one wins.
const Pool* model_find_pool(const CountingSpecification& specification, std::string_view id) {
  for (const Pool& pool : specification.pools) {
    // The spelled-out return type makes the visit hand back a reference. A deduced one would copy
    // the id for every pool looked at.
    const std::string& pool_id = std::visit([](const auto& variant) -> const std::string& { return variant.id; }, pool);
    if (pool_id == id) return &pool;
  }
  return nullptr;
}

MathOutcome<ResolvedChoice> model_resolve_draw(const CountingSpecification& specification,
                                               const choice::Draw& draw, const CountingParameterValues& values) {
  auto length = counting_resolve_size(draw.length, values, kCountingArrangementLengthLimit);
  if (!length) return std::unexpected(std::move(length.error()));
  // The labels can be compared only once the length is known, since the length may come from a
  // parameter: three labels with a length that resolves to 4 are refused. The labels are not
  // carried into the resolved arrangement.
  if (draw.slot_labels && draw.slot_labels->size() != *length) {
    return std::unexpected(model_invalid_counting("The role labels must match the draw length."));
  }
  const Pool* pool = model_find_pool(specification, draw.pool_id);
  // The specification check rules this out; a caller that skipped it gets
  // the check's own sentence rather than a draw from nothing.
  if (pool == nullptr) return std::unexpected(model_invalid_counting("Choose a pool, order and repetition rule."));

  ResolvedArrangement arrangement;
  arrangement.length = *length;
  arrangement.ordered = draw.order == "ordered";
  arrangement.repetition = draw.repetition == "allowed";
  // A named pool gets its members written out in pool order, and that order defines the value
  // indices: the third member is value 2. The pool id is part of each written form, so a member
  // with the same id in another pool does not compare equal.
  if (const auto* named = std::get_if<pool::Named>(pool)) {
    std::vector<nlohmann::json> members;
    members.reserve(named->members.size());
    for (const Member& member : named->members) {
      members.push_back(json_object_of("memberId", member.id, "poolId", named->id));
    }
    // The count has to be read before the next line moves the vector away.
    arrangement.value_count = members.size();
    arrangement.members = std::move(members);
  } else {
    // An indexed pool keeps just its size and id, so a pool of a million values costs no list. A
    // size of 0 resolves too; every member reference into such a pool is then refused, as no index
    // lies below 0.
    const auto& indexed = std::get<pool::Indexed>(*pool);
    auto size = counting_resolve_size(indexed.size, values, kCountingIndexedPoolSizeLimit);
    if (!size) return std::unexpected(std::move(size.error()));
    arrangement.value_count = *size;
    arrangement.indexed_pool_id = indexed.id;
  }
  return resolved_choice::Arrangement{draw.id, std::move(arrangement)};
}

// One pass over the types fills the members and the multiplicities together, so entry i of both
// lists speaks of value index i. Types with 2, 1 and 1 copies give a value count of 3 and a length
// of 4. A type with 0 copies keeps its place, so the indices after it do not shift.
MathOutcome<ResolvedChoice> model_resolve_multiset(const choice::MultisetArrangement& multiset,
                                                   const CountingParameterValues& values) {
  std::vector<std::uint64_t> multiplicities;
  std::vector<nlohmann::json> members;
  multiplicities.reserve(multiset.types.size());
  members.reserve(multiset.types.size());
  std::uint64_t total = 0;
  for (const Inventory& type : multiset.types) {
    auto multiplicity = counting_resolve_size(type.multiplicity, values, kCountingArrangementLengthLimit);
    if (!multiplicity) return std::unexpected(std::move(multiplicity.error()));
    // Each term is at most 128 and there are at most 128 types: no overflow.
    total += *multiplicity;
    multiplicities.push_back(*multiplicity);
    members.push_back(json_object_of("typeId", type.id));
  }
  // The limit on each multiplicity does not bound the sum: two types of 100 copies each pass on
  // their own, but their 200 positions are refused here.
  if (total > kCountingArrangementLengthLimit) {
    return std::unexpected(math_error_with_code("input_limit", "An arrangement supports at most 128 positions."));
  }
  ResolvedArrangement arrangement;
  arrangement.value_count = members.size();
  arrangement.length = total;
  arrangement.ordered = true;
  arrangement.repetition = true;
  arrangement.members = std::move(members);
  arrangement.multiplicities = std::move(multiplicities);
  return resolved_choice::Arrangement{multiset.id, std::move(arrangement)};
}

// Serves the parts of a product and the alternatives of a tagged union alike, keeping their order.
// It calls back into counting_resolve_choice, so the recursion goes as deep as the choices nest.
MathOutcome<std::vector<ResolvedPart>> model_resolve_parts(const CountingSpecification& specification,
                                                           const std::vector<Part>& parts,
                                                           const CountingParameterValues& values) {
  std::vector<ResolvedPart> resolved;
  resolved.reserve(parts.size());
  for (const Part& part : parts) {
    auto node = counting_resolve_choice(specification, part.choice, values);
    if (!node) return std::unexpected(std::move(node.error()));
    resolved.push_back(ResolvedPart{part.id, std::move(*node)});
  }
  return resolved;
}

// All terms are resolved against the same base, so the member indices at every depth of a nested
// condition refer to one value list.
MathOutcome<std::vector<ResolvedPredicate>> model_resolve_terms(const std::vector<Predicate>& terms,
                                                                const ResolvedArrangement& base,
                                                                const CountingParameterValues& values) {
  std::vector<ResolvedPredicate> resolved;
  resolved.reserve(terms.size());
  for (const Predicate& term : terms) {
    auto node = counting_resolve_predicate(term, base, values);
    if (!node) return std::unexpected(std::move(node.error()));
    resolved.push_back(std::move(*node));
  }
  return resolved;
}

// The caller must have made sure that `indexed_pool_id` is set, as it is dereferenced without a
// test.
MathOutcome<std::uint64_t> model_indexed_member_index(const ResolvedArrangement& arrangement,
                                                      const nlohmann::json& reference) {
  const std::string* pool_id = json_text_member(reference, "poolId");
  // With exactly two keys, one of them "poolId", the other has to be "index" for the lookup below
  // to succeed. A reference with an extra key is therefore refused instead of having that key
  // ignored.
  if (!reference.is_object() || reference.size() != 2 || pool_id == nullptr ||
      *pool_id != *arrangement.indexed_pool_id) {
    return std::unexpected(model_invalid_counting("A member belongs to another pool."));
  }
  const std::string* index = json_text_member(reference, "index");
  if (index == nullptr) return std::unexpected(model_invalid_counting("Use an exact member index."));
  // Each index has one accepted spelling: "0" passes because it is a single character, while "07"
  // is refused. This matches the text counting_member_value writes, so a written member reads back
  // as the same index.
  if (index->size() >= 2 && (*index)[0] == '0') {
    return std::unexpected(model_invalid_counting("Use the canonical member index without leading zeroes."));
  }
  auto value = counting_parse_nonnegative_integer(*index);
  if (!value) return std::unexpected(std::move(value.error()));
  // The fit test must come first, because get_ui returns only the low bits of a value too large
  // for an unsigned long, and a huge index could then pass as a small one.
  if (!value->fits_ulong_p() || value->get_ui() >= arrangement.value_count) {
    return std::unexpected(model_outside_pool_error());
  }
  return static_cast<std::uint64_t>(value->get_ui());
}

}  // namespace

const ResolvedArrangement& counting_constrained_base(const resolved_choice::Constrained& node) {
  const auto* base = std::get_if<resolved_choice::Arrangement>(&*node.base);
  if (base == nullptr) broken_invariant("counting model", "a constrained base that is not an arrangement");
  return base->arrangement;
}

// For a maximum of 128, the text "128" gives 128 and "129" gives an input_limit error naming the
// maximum. Zero is accepted.
MathOutcome<std::uint64_t> counting_resolve_size(const SizeRef& size, const CountingParameterValues& values,
                                                 std::uint64_t maximum) {
  MathOutcome<mpz_class> value;
  if (const auto* literal = std::get_if<size_ref::Literal>(&size)) {
    value = counting_parse_nonnegative_integer(literal->value);
  } else {
    const auto& parameter = std::get<size_ref::Parameter>(size);
    const nlohmann::json* record = json_member(values, parameter.parameter_id);
    if (record == nullptr) return std::unexpected(math_error_with_code("missing_input", "A parameter is unset."));
    const std::string* status = json_text_member(*record, "status");
    // A record that is not exact carries its own diagnostic, which becomes the error, so the user
    // sees why the parameter has no value.
    if (status == nullptr || *status != "exact") {
      return std::unexpected(model_unavailable_parameter_error(*record, status));
    }
    const std::string* text = json_text_member(*record, "value");
    if (text == nullptr) return std::unexpected(counting_inexact_parameter_error());
    value = counting_parse_nonnegative_integer(*text);
  }
  if (!value) return std::unexpected(std::move(value.error()));
  if (!value->fits_ulong_p() || value->get_ui() > maximum) {
    return std::unexpected(
        math_error_with_code("input_limit", "This field supports at most " + std::to_string(maximum) + "."));
  }
  return static_cast<std::uint64_t>(value->get_ui());
}

MathOutcome<ResolvedChoice> counting_resolve_choice(const CountingSpecification& specification,
                                                    const Choice& choice, const CountingParameterValues& values) {
  if (const auto* draw = std::get_if<choice::Draw>(&choice)) return model_resolve_draw(specification, *draw, values);
  if (const auto* multiset = std::get_if<choice::MultisetArrangement>(&choice)) {
    return model_resolve_multiset(*multiset, values);
  }
  if (const auto* product = std::get_if<choice::Product>(&choice)) {
    auto parts = model_resolve_parts(specification, product->parts, values);
    if (!parts) return std::unexpected(std::move(parts.error()));
    return resolved_choice::Product{product->id, std::move(*parts)};
  }
  if (const auto* tagged = std::get_if<choice::TaggedUnion>(&choice)) {
    auto alternatives = model_resolve_parts(specification, tagged->alternatives, values);
    if (!alternatives) return std::unexpected(std::move(alternatives.error()));
    return resolved_choice::TaggedUnion{tagged->id, std::move(*alternatives)};
  }
  const auto& constrained = std::get<choice::Constrained>(choice);
  // The base comes first: the members named in the predicate can be turned into indices only
  // against a resolved arrangement.
  auto base = counting_resolve_choice(specification, *constrained.base, values);
  if (!base) return std::unexpected(std::move(base.error()));
  const auto* arrangement = std::get_if<resolved_choice::Arrangement>(&*base);
  // Ruled out by the specification check, as above.
  if (arrangement == nullptr) {
    return std::unexpected(model_invalid_counting("Conditions apply to a draw or multiset arrangement."));
  }
  auto predicate = counting_resolve_predicate(constrained.predicate, arrangement->arrangement, values);
  if (!predicate) return std::unexpected(std::move(predicate.error()));
  // `arrangement` points into `*base`, so the base may be moved only now that the predicate has
  // been resolved.
  return resolved_choice::Constrained{constrained.id, std::move(*base), std::move(*predicate)};
}

MathOutcome<ResolvedChoice> counting_validate_and_resolve(const CountingSpecification& specification,
                                                          const CountingParameterValues& values) {
  if (auto valid = validate_counting_specification(specification); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  return counting_resolve_choice(specification, specification.root, values);
}

MathOutcome<ResolvedPredicate> counting_resolve_predicate(const Predicate& predicate,
                                                          const ResolvedArrangement& base,
                                                          const CountingParameterValues& values) {
  if (const auto* occurrences = std::get_if<predicate::Occurrences>(&predicate)) {
    auto member = counting_member_index(base, occurrences->member);
    if (!member) return std::unexpected(std::move(member.error()));
    // This bound may exceed any possible arrangement length. With at most 128 positions, "le" 500
    // resolves and holds for every outcome, while "eq" 500 holds for none.
    auto bound = counting_resolve_size(occurrences->bound, values, kCountingOccurrenceBoundLimit);
    if (!bound) return std::unexpected(std::move(bound.error()));
    return resolved_predicate::Occurrences{*member, occurrences->comparison, *bound};
  }
  if (const auto* position = std::get_if<predicate::PositionIs>(&predicate)) {
    auto member = counting_member_index(base, position->member);
    if (!member) return std::unexpected(std::move(member.error()));
    return resolved_predicate::PositionIs{position->position, *member};
  }
  if (const auto* all = std::get_if<predicate::All>(&predicate)) {
    auto terms = model_resolve_terms(all->terms, base, values);
    if (!terms) return std::unexpected(std::move(terms.error()));
    return resolved_predicate::All{std::move(*terms)};
  }
  if (const auto* any = std::get_if<predicate::Any>(&predicate)) {
    auto terms = model_resolve_terms(any->terms, base, values);
    if (!terms) return std::unexpected(std::move(terms.error()));
    return resolved_predicate::Any{std::move(*terms)};
  }
  const auto& negation = std::get<predicate::Not>(predicate);
  auto term = counting_resolve_predicate(*negation.term, base, values);
  if (!term) return std::unexpected(std::move(term.error()));
  return resolved_predicate::Not{std::move(*term)};
}

MathOutcome<std::uint64_t> counting_member_index(const ResolvedArrangement& arrangement,
                                                 const nlohmann::json& reference) {
  if (arrangement.members) {
    const std::vector<nlohmann::json>& members = *arrangement.members;
    for (std::size_t index = 0; index < members.size(); ++index) {
      if (json_strictly_equal(members[index], reference)) return index;
    }
    return std::unexpected(model_outside_pool_error());
  }
  if (arrangement.indexed_pool_id) return model_indexed_member_index(arrangement, reference);
  return std::unexpected(model_outside_pool_error());
}

// The inverse of counting_member_index. A bad index here is a mistake of the calling code rather
// than of the user, so it goes to broken_invariant and not into an error value.
nlohmann::json counting_member_value(const ResolvedArrangement& arrangement, std::uint64_t index) {
  if (arrangement.members) {
    if (index >= arrangement.members->size()) broken_invariant("counting model", "a value index past the members");
    return (*arrangement.members)[index];
  }
  if (!arrangement.indexed_pool_id || index >= arrangement.value_count) {
    broken_invariant("counting model", "a value index past the indexed pool");
  }
  return json_object_of("index", std::to_string(index), "poolId", *arrangement.indexed_pool_id);
}

// A node is tested before its descendants, so an outer node wins over an inner one with the same
// id. The result points into `root` and holds only as long as that tree does.
const ResolvedChoice* counting_find_node(const ResolvedChoice& root, std::string_view id) {
  if (counting_resolved_choice_id(root) == id) return &root;
  // The base has an id of its own; asking for it returns the bare arrangement, without the
  // condition placed on it.
  if (const auto* constrained = std::get_if<resolved_choice::Constrained>(&root)) {
    return counting_find_node(*constrained->base, id);
  }
  const std::vector<ResolvedPart>* children = nullptr;
  if (const auto* product = std::get_if<resolved_choice::Product>(&root)) children = &product->parts;
  if (const auto* tagged = std::get_if<resolved_choice::TaggedUnion>(&root)) children = &tagged->alternatives;
  if (children == nullptr) return nullptr;
  for (const ResolvedPart& child : *children) {
    if (const ResolvedChoice* found = counting_find_node(child.choice, id)) return found;
  }
  return nullptr;
}

// No parameter value is needed, so a declared but unset parameter passes. No maximum applies
// either: the literal "500" passes here, though counting_resolve_size would refuse it as a draw
// length.
MathOutcome<void> counting_check_size_argument(const CountingSpecification& specification, const SizeRef& size) {
  if (const auto* parameter = std::get_if<size_ref::Parameter>(&size)) {
    for (const CountingParameter& declared : specification.parameters) {
      if (declared.id == parameter->parameter_id) return {};
    }
    return std::unexpected(model_invalid_counting("Choose a declared parameter."));
  }
  auto value = counting_parse_nonnegative_integer(std::get<size_ref::Literal>(size).value);
  if (!value) return std::unexpected(std::move(value.error()));
  return {};
}

CountingSizeArgumentCheck counting_size_argument_check(const CountingSpecification& specification) {
  return [&specification](const SizeRef& size) { return counting_check_size_argument(specification, size); };
}

// The id is copied out of the view, so the result does not depend on the caller's text. The
// outcome is taken by value, which lets a caller move a large nested one in.
nlohmann::json counting_tagged_outcome_value(std::string_view alternative_id, nlohmann::json outcome) {
  return json_object_of("alternativeId", std::string(alternative_id), "outcome", std::move(outcome));
}

MathError counting_inexact_parameter_error() { return model_invalid_counting("Use an exact parameter value."); }

MathError counting_rank_unavailable_error() { return model_invalid_counting("This outcome rank is unavailable."); }

MathError counting_component_unavailable_error() {
  return model_invalid_counting("A component outcome is unavailable.");
}

}  // namespace kelvra::core
