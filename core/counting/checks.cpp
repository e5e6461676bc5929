/*
 * Walks a counting specification from its header through parameters, pools and the choice tree,
 * and returns the first fault as an error. The walk passes four accumulators by reference: the set
 * of ids seen so far and the counts of choices, conditions and named objects. Depths go by value
 * instead, so siblings start from the same level. A constrained choice hands over from the choice
 * walk to the condition walk once its base has passed. Because the first fault wins, the order of
 * the checks decides which message a caller sees. The duplicate-label query is a separate
 * recursion that shares none of this state.
 */
#include "core/counting/checks.h"

#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/counting/integers.h"
#include "core/counting/limits.h"
#include "core/json/member_lookups.h"

namespace kelvra::core {
namespace {

// Refusals made in this file share one code and differ only in their message; errors of the
// integer reader bypass this and keep their own code.
MathOutcome<void> counting_check_refuse(std::string_view message) {
  return std::unexpected(math_error_with_code("invalid_counting", message));
}

// Counts bytes, not characters: 64 two-byte UTF-8 characters already fill the 128. An empty label
// passes.
MathOutcome<void> counting_check_label(std::string_view label) {
  if (label.size() > kCountingLabelByteLimit) return counting_check_refuse("Keep labels within 128 bytes.");
  return {};
}

// Every id of the model shares one set, so a part may not share its id with
// its own choice or with a pool.
MathOutcome<void> counting_check_identity(std::set<std::string>& identities, const std::string& id) {
  // The insert comes last, so an empty or overlong id is refused without entering the set; a
  // failed insert means the id was seen before.
  if (id.empty() || id.size() > kCountingIdByteLimit || !identities.insert(id).second) {
    return counting_check_refuse("Use distinct stable identities within a counting model.");
  }
  return {};
}

bool counting_check_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool counting_check_parameter_name_shape(std::string_view name) {
  // Emptiness must be tested first, because front() on an empty view is undefined.
  if (name.empty() || name.size() > kCountingParameterNameByteLimit) return false;
  if (!counting_check_ascii_letter(name.front()) || name.starts_with("PrevTerm")) return false;
  for (char c : name) {
    if (!counting_check_ascii_letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

// The pointer leads into specification.pools and lasts only while that vector is unchanged. Null
// means no pool has the id.
const Pool* counting_check_find_pool(const CountingSpecification& specification, std::string_view id) {
  for (const Pool& pool : specification.pools) {
    // The spelled-out return type keeps this a reference; a deduced one would copy each id.
    const std::string& pool_id = std::visit([](const auto& p) -> const std::string& { return p.id; }, pool);
    if (pool_id == id) return &pool;
  }
  return nullptr;
}

// `base` must be a draw or a multiset arrangement; with another kind the std::get below throws.
// The choice walk refuses other bases before it gets here.
MathOutcome<void> counting_check_member_reference(const CountingSpecification& specification, const Choice& base,
                                                  const nlohmann::json& member) {
  const MathOutcome<void> foreign = counting_check_refuse("Choose a member belonging to this construction.");
  if (const auto* multiset = std::get_if<choice::MultisetArrangement>(&base)) {
    const std::string* type_id = json_text_member(member, "typeId");
    // Exactly one key: a correct typeId beside anything else is refused too.
    if (type_id == nullptr || json_object_size(member) != 1) return foreign;
    for (const Inventory& type : multiset->types) {
      if (type.id == *type_id) return {};
    }
    return foreign;
  }
  const auto& draw = std::get<choice::Draw>(base);
  const Pool* pool = counting_check_find_pool(specification, draw.pool_id);
  const std::string* pool_id = json_text_member(member, "poolId");
  // The reference must repeat the pool of the draw itself; naming another existing pool is
  // refused. Two keys in total leave room for one more beside poolId, memberId or index depending
  // on the pool kind.
  if (pool == nullptr || json_object_size(member) != 2 || pool_id == nullptr || *pool_id != draw.pool_id) {
    return foreign;
  }
  if (const auto* named = std::get_if<pool::Named>(pool)) {
    const std::string* member_id = json_text_member(member, "memberId");
    if (member_id == nullptr) return foreign;
    for (const Member& candidate : named->members) {
      if (candidate.id == *member_id) return {};
    }
    return foreign;
  }
  // The index is compared with the pool size only at resolution, where the
  // size is known.
  const std::string* index = json_text_member(member, "index");
  if (index == nullptr) return foreign;
  // Parsed only to prove that it is a nonnegative integer; the value is dropped, so "07" passes
  // and "-7" returns the reader's own error.
  auto read = counting_parse_nonnegative_integer(*index);
  if (!read) return std::unexpected(std::move(read.error()));
  return {};
}

bool counting_check_has_positions(const Choice& base) {
  if (std::holds_alternative<choice::MultisetArrangement>(base)) return true;
  const auto* draw = std::get_if<choice::Draw>(&base);
  return draw != nullptr && draw->order == "ordered";
}

MathOutcome<void> counting_check_draw(const CountingSpecification& specification, const choice::Draw& draw) {
  // The words are matched exactly, so "Ordered" is refused. After this check, a draw that is not
  // "ordered" can be taken as unordered.
  if (counting_check_find_pool(specification, draw.pool_id) == nullptr ||
      (draw.order != "ordered" && draw.order != "unordered") ||
      (draw.repetition != "forbidden" && draw.repetition != "allowed")) {
    return counting_check_refuse("Choose a pool, order and repetition rule.");
  }
  if (auto length = counting_check_size_argument(specification, draw.length); !length) return length;
  if (draw.slot_labels) {
    // The number of labels is capped but not compared with the length, which may be a parameter
    // without a value yet: three labels for a length of 2 pass here.
    if (draw.order != "ordered" || draw.slot_labels->size() > kCountingSlotLabelLimit) {
      return counting_check_refuse("Role labels belong to ordered draws.");
    }
    for (const std::string& label : *draw.slot_labels) {
      if (auto checked = counting_check_label(label); !checked) return checked;
    }
  }
  return {};
}

}  // namespace

MathOutcome<void> counting_check_predicate(const CountingSpecification& specification, const Choice& base,
                                           const Predicate& predicate, std::size_t condition_depth,
                                           std::size_t& condition_count,
                                           const CountingSizeArgumentCheck& bound_check) {
  // Counted before the limits are tested and before any term is visited, so the 33rd node of the
  // specification is refused wherever it sits. An All of eight leaves adds nine.
  ++condition_count;
  if (condition_count > kCountingConditionNodeLimit || condition_depth > kCountingConditionDepthLimit) {
    return counting_check_refuse("Keep conditions within 32 nodes and four levels.");
  }
  const auto check_terms = [&](const std::vector<Predicate>& terms) -> MathOutcome<void> {
    if (terms.size() < kCountingConditionTermMin || terms.size() > kCountingConditionTermMax) {
      return counting_check_refuse("Use two to eight conditions in a conjunction or alternative.");
    }
    for (const Predicate& term : terms) {
      // The depth is passed as a new value while the count is the shared reference, so sibling
      // terms have equal depth but add to one total.
      auto checked = counting_check_predicate(specification, base, term, condition_depth + 1, condition_count,
                                              bound_check);
      if (!checked) return checked;
    }
    return {};
  };
  if (const auto* occurrences = std::get_if<predicate::Occurrences>(&predicate)) {
    const std::string& comparison = occurrences->comparison;
    if (comparison != "eq" && comparison != "ge" && comparison != "le") {
      return counting_check_refuse("Choose an occurrence comparison.");
    }
    // The member is checked before the bound, so a condition wrong in both reports the member.
    // What a bound may be is left to the caller's bound_check.
    if (auto member = counting_check_member_reference(specification, base, occurrences->member); !member) {
      return member;
    }
    return bound_check(occurrences->bound);
  }
  if (const auto* position = std::get_if<predicate::PositionIs>(&predicate)) {
    // Only the existence of positions is judged; the position number is not looked at, so one
    // beyond the length passes.
    if (!counting_check_has_positions(base)) return counting_check_refuse("Unordered outcomes have no positions.");
    return counting_check_member_reference(specification, base, position->member);
  }
  if (const auto* all = std::get_if<predicate::All>(&predicate)) return check_terms(all->terms);
  if (const auto* any = std::get_if<predicate::Any>(&predicate)) return check_terms(any->terms);
  // The remaining alternative. A negation costs a node and a level like any other condition: from
  // depth 1, three negations above a leaf reach depth 4 and pass, a fourth does not.
  return counting_check_predicate(specification, base, *std::get<predicate::Not>(predicate).term,
                                  condition_depth + 1, condition_count, bound_check);
}

MathOutcome<void> counting_check_choice_tree(const CountingSpecification& specification, const Choice& choice,
                                             std::size_t depth, std::set<std::string>& identities,
                                             std::size_t& choice_count, std::size_t& named_objects,
                                             std::size_t& condition_count) {
  // A constrained choice and its base are two nodes at two levels; parts are not counted, only the
  // choices they hold.
  ++choice_count;
  if (choice_count > kCountingChoiceLimit || depth > kCountingChoiceDepthLimit) {
    return counting_check_refuse("Use at most 32 construction nodes and four levels.");
  }
  if (auto id = counting_check_identity(identities, counting_choice_id(choice)); !id) return id;
  const auto check_parts = [&](const std::vector<Part>& parts) -> MathOutcome<void> {
    for (const Part& part : parts) {
      // The part's id enters the set before the walk reaches its choice, so when both carry the
      // same id the fault is reported on the choice.
      if (auto id = counting_check_identity(identities, part.id); !id) return id;
      if (auto label = counting_check_label(part.label); !label) return label;
      auto below = counting_check_choice_tree(specification, part.choice, depth + 1, identities, choice_count,
                                              named_objects, condition_count);
      if (!below) return below;
    }
    return {};
  };
  if (const auto* draw = std::get_if<choice::Draw>(&choice)) return counting_check_draw(specification, *draw);
  if (const auto* multiset = std::get_if<choice::MultisetArrangement>(&choice)) {
    for (const Inventory& type : multiset->types) {
      if (auto id = counting_check_identity(identities, type.id); !id) return id;
      if (auto label = counting_check_label(type.label); !label) return label;
      if (auto multiplicity = counting_check_size_argument(specification, type.multiplicity); !multiplicity) {
        return multiplicity;
      }
      // Adds to the total that already holds the pool members; the limit is tested only after the
      // whole walk.
      ++named_objects;
    }
    return {};
  }
  if (const auto* product = std::get_if<choice::Product>(&choice)) return check_parts(product->parts);
  if (const auto* tagged = std::get_if<choice::TaggedUnion>(&choice)) return check_parts(tagged->alternatives);
  const auto& constrained = std::get<choice::Constrained>(choice);
  const Choice& base = *constrained.base;
  // Also refuses a condition on a condition, and so secures what the member check requires of its
  // base.
  if (!std::holds_alternative<choice::Draw>(base) && !std::holds_alternative<choice::MultisetArrangement>(base)) {
    return counting_check_refuse("Conditions apply to a draw or multiset arrangement.");
  }
  // The base goes first so that its pool is known to exist before the predicate refers to members
  // of it.
  auto base_checked = counting_check_choice_tree(specification, base, depth + 1, identities, choice_count,
                                                 named_objects, condition_count);
  if (!base_checked) return base_checked;
  // Condition depth restarts at 1 however deep the choice lies, but condition_count carries on
  // from earlier conditions.
  return counting_check_predicate(specification, base, constrained.predicate, 1, condition_count,
                                  counting_size_argument_check(specification));
}

MathOutcome<void> validate_counting_specification(const CountingSpecification& specification) {
  if (specification.kind != "countingInvestigation" || specification.name.empty() ||
      specification.name.size() > kCountingSpecificationNameByteLimit ||
      specification.parameters.size() > kCountingParameterLimit || specification.pools.size() > kCountingPoolLimit) {
    return counting_check_refuse("Name the counting space and use at most sixteen pools and parameters.");
  }
  std::set<std::string> identities;
  // Names have their own set, so a parameter may use one text as both id and name. The views point
  // into `specification`, which must not change while the set lives.
  std::set<std::string_view> parameter_names;
  for (const CountingParameter& parameter : specification.parameters) {
    if (auto id = counting_check_identity(identities, parameter.id); !id) return id;
    if (!counting_check_parameter_name_shape(parameter.name) || !parameter_names.insert(parameter.name).second) {
      return counting_check_refuse("Use unique parameter names.");
    }
  }
  std::size_t named_objects = 0;
  for (const Pool& pool : specification.pools) {
    const auto checked = std::visit(
        [&](const auto& p) -> MathOutcome<void> {
          if (auto id = counting_check_identity(identities, p.id); !id) return id;
          if (auto name = counting_check_label(p.name); !name) return name;
          // Members exist only in named pools; an indexed pool brings a size to check instead and
          // adds nothing to the named objects.
          if constexpr (std::is_same_v<std::decay_t<decltype(p)>, pool::Named>) {
            for (const Member& member : p.members) {
              if (auto id = counting_check_identity(identities, member.id); !id) return id;
              if (auto label = counting_check_label(member.label); !label) return label;
              ++named_objects;
            }
            return {};
          } else {
            return counting_check_size_argument(specification, p.size);
          }
        },
        pool);
    if (!checked) return checked;
  }
  std::size_t choice_count = 0;
  std::size_t condition_count = 0;
  auto tree = counting_check_choice_tree(specification, specification.root, 1, identities, choice_count,
                                         named_objects, condition_count);
  if (!tree) return tree;
  // Tested last, so a fault found anywhere in the walk is reported in preference to this one.
  // Exactly 128 passes.
  if (named_objects > kCountingNamedObjectLimit) {
    return counting_check_refuse("Keep at most 128 named objects and types.");
  }
  return {};
}

bool counting_tree_has_duplicate_type_labels(const Choice& choice) {
  if (const auto* multiset = std::get_if<choice::MultisetArrangement>(&choice)) {
    // One set for each arrangement: two different arrangements may use the same label, only a
    // repeat within one counts.
    std::set<std::string_view> labels;
    for (const Inventory& type : multiset->types) {
      if (!labels.insert(type.label).second) return true;
    }
    return false;
  }
  const auto any_part = [](const std::vector<Part>& parts) {
    for (const Part& part : parts) {
      if (counting_tree_has_duplicate_type_labels(part.choice)) return true;
    }
    return false;
  };
  if (const auto* product = std::get_if<choice::Product>(&choice)) return any_part(product->parts);
  if (const auto* tagged = std::get_if<choice::TaggedUnion>(&choice)) return any_part(tagged->alternatives);
  if (const auto* constrained = std::get_if<choice::Constrained>(&choice)) {
    // The predicate cannot hold a type list, so only the base is searched.
    return counting_tree_has_duplicate_type_labels(*constrained->base);
  }
  return false;
}

}  // namespace kelvra::core
