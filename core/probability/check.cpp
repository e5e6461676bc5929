/*
 * Decides whether a probability specification is well formed, answering with the first error
 * found. Sizes and names are checked first, then distinct identities, the outcome space, input
 * identities and the rows of the law, and last a recursive walk goes through the event and
 * variable definitions. That walk shares one node counter, one stack of open identities and one
 * set of tables already checked, so its cost stays bounded however definitions refer to each
 * other. Paths into a counting construction are resolved by one function, which hands out pointers
 * into the specification.
 */
#include "core/probability/check.h"

#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "core/counting/checks.h"
#include "core/counting/model.h"
#include "core/json/codec.h"
#include "core/probability/errors.h"
#include "core/probability/limits.h"
#include "core/probability/specification_json.h"
#include "core/probability/values.h"
#include "core/text/trim.h"

namespace kelvra::core {
namespace {

constexpr std::string_view kEnvelopeMessage =
    "Name this finite experiment and keep its definition within the model limits.";
constexpr std::string_view kIdentityMessage = "Use distinct bounded identities and labels.";
// The limits quoted in these sentences are fixed text, while the checks use named constants, so
// changing a limit means changing its sentence too.
constexpr std::string_view kRowsMessage = "Use one row per distinct outcome, at most 256.";
constexpr std::string_view kDefinitionSizeMessage = "Keep definitions within eight levels and 128 expression nodes.";
constexpr std::string_view kNoAlternativeMessage = "A numeric variable needs a total definition on every alternative.";

MathOutcome<void> probability_check_identity(const std::string& id, const std::string& label,
                                             std::set<std::string, std::less<>>& seen) {
  // The insertion stands last so that an identity refused for its length never enters `seen`. Only
  // the id must be distinct: two declarations may share a label, and an empty label passes.
  // Lengths are counted in bytes.
  if (id.empty() || id.size() > kProbabilityIdentityByteLimit || label.size() > kProbabilityLabelByteLimit ||
      !seen.insert(id).second) {
    return std::unexpected(invalid_probability_error(kIdentityMessage));
  }
  return {};
}

MathOutcome<void> probability_check_law_entries(const std::vector<LawEntry>& entries) {
  if (entries.size() > kProbabilityRowLimit) return std::unexpected(invalid_probability_error(kRowsMessage));
  std::set<std::string, std::less<>> keys;
  for (const LawEntry& entry : entries) {
    if (!keys.insert(probability_outcome_key(entry.outcome)).second) {
      return std::unexpected(invalid_probability_error(kRowsMessage));
    }
  }
  return {};
}

// An Alternative step leads into one branch of a tagged union, and outcomes in the other branches
// have nothing at that path. Numeric definitions that must give a value everywhere use this to
// refuse such paths.
bool probability_path_has_alternative(const std::vector<PathStep>& path) {
  for (const PathStep& step : path) {
    if (std::holds_alternative<path_step::Alternative>(step)) return true;
  }
  return false;
}

const CountingSpecification* probability_counting_space(const ProbabilitySpecification& specification) {
  const auto* counting = std::get_if<space::Counting>(&specification.space);
  return counting == nullptr ? nullptr : &counting->specification;
}

// The walk of the definitions: one node counter for the whole specification
// and the stack of the definitions being expanded, so a cycle is found
// however it closes.
class ProbabilityDefinitionWalk {
 public:
  explicit ProbabilityDefinitionWalk(const ProbabilitySpecification& specification) : spec_(specification) {}

  // Opens a named definition with its own id on the stack, so that an event E defined as Not(Ref
  // E) is refused at its first reference. The node counter and the set of checked tables carry
  // over from the previous definition.
  void start(const std::string& id) { stack_.assign(1, id); }

  // Nodes are counted on entry, before their children are visited, so the recursion stops at the
  // limits even when references multiply. The visit picks an overload of event_variant; a new kind
  // of event needs one there.
  MathOutcome<void> event(const EventExpr& node, std::size_t depth) {
    if (auto counted = count(depth); !counted) return counted;
    return std::visit([&](const auto& variant) { return event_variant(variant, depth); }, node);
  }

  MathOutcome<void> variable(const VariableExpr& node, std::size_t depth) {
    if (auto counted = count(depth); !counted) return counted;
    return std::visit([&](const auto& variant) { return variable_variant(variant, depth); }, node);
  }

 private:
  // Counts visits, not stored nodes: a referenced definition is counted again each time it is
  // expanded. With A = Whole and B = All(Ref A, Ref A), walking A adds 1 and walking B adds 5 (the
  // All, two Refs, two Wholes), 6 in all.
  MathOutcome<void> count(std::size_t depth) {
    ++nodes_;
    if (depth > kProbabilityDefinitionDepthLimit || nodes_ > kProbabilityDefinitionNodeLimit) {
      return std::unexpected(invalid_probability_error(kDefinitionSizeMessage));
    }
    return {};
  }

  // Refuses an identity that is already open. Events and variables share the stack, so mixed
  // cycles are found too: if event A compares variable V and V is the indicator of A, the stack
  // grows from A to A, V, and the second A is refused.
  MathOutcome<void> push(const std::string& id) {
    for (const std::string& open : stack_) {
      if (open == id)
        return std::unexpected(invalid_probability_error("Events and variables form a cyclic definition."));
    }
    stack_.push_back(id);
    return {};
  }

  const Event* find_event(const std::string& id) const {
    for (const Event& event : spec_.events) {
      if (event.id == id) return &event;
    }
    return nullptr;
  }

  // Expands the event `id` one level down, within its own entry of the stack.
  MathOutcome<void> expand_event(const std::string& id, std::size_t depth, std::string_view unknown) {
    if (auto pushed = push(id); !pushed) return pushed;
    const Event* found = find_event(id);
    if (found == nullptr) return std::unexpected(invalid_probability_error(unknown));
    auto checked = event(found->expression, depth + 1);
    // Closing the entry lets a sibling term name the same event again, so All(Ref A, Ref A) is no
    // cycle. The early returns leave the entry in place, which does not matter because a failed
    // walk is abandoned.
    stack_.pop_back();
    return checked;
  }

  MathOutcome<void> event_variant(const event_expr::Empty&, std::size_t) { return {}; }
  MathOutcome<void> event_variant(const event_expr::Whole&, std::size_t) { return {}; }
  MathOutcome<void> event_variant(const event_expr::Outcomes& node, std::size_t) {
    constexpr std::string_view kMessage = "Use distinct canonical outcomes, at most 256.";
    if (node.keys.size() > kProbabilityRowLimit) return std::unexpected(invalid_probability_error(kMessage));
    std::set<std::string, std::less<>> keys;
    for (const nlohmann::json& key : node.keys) {
      if (!keys.insert(probability_outcome_key(key)).second)
        return std::unexpected(invalid_probability_error(kMessage));
    }
    return {};
  }
  MathOutcome<void> event_variant(const event_expr::Primitive& node, std::size_t) {
    return primitive(node.path, node.predicate);
  }
  MathOutcome<void> event_variant(const event_expr::TagIs& node, std::size_t) {
    auto reached = probability_resolve_path(spec_, node.path);
    if (!reached) return std::unexpected(std::move(reached.error()));
    // A constrained choice at the end of the path is not looked through.
    if (const auto* tagged = std::get_if<choice::TaggedUnion>(*reached)) {
      for (const Part& alternative : tagged->alternatives) {
        if (alternative.id == node.alternative_id) return {};
      }
    }
    return std::unexpected(invalid_probability_error("Select an alternative of this tagged space."));
  }
  MathOutcome<void> event_variant(const event_expr::Ref& node, std::size_t depth) {
    return expand_event(node.event_id, depth, "Unknown event identity.");
  }
  MathOutcome<void> event_variant(const event_expr::Not& node, std::size_t depth) {
    return event(*node.term, depth + 1);
  }
  MathOutcome<void> event_variant(const event_expr::All& node, std::size_t depth) { return terms(node.terms, depth); }
  MathOutcome<void> event_variant(const event_expr::Any& node, std::size_t depth) { return terms(node.terms, depth); }
  // Checks the comparison, then the right-hand value, then the variable, and the first failure
  // decides the message. A literal is read only to prove that it can be read; its value is
  // dropped. The variable is opened on the same stack as events, because its definition may be an
  // indicator that leads back to one.
  MathOutcome<void> event_variant(const event_expr::ValueCompare& node, std::size_t depth) {
    constexpr std::string_view kComparisons[] = {"eq", "ne", "lt", "le", "gt", "ge"};
    bool known = false;
    for (const std::string_view comparison : kComparisons) known = known || node.comparison == comparison;
    if (!known) return std::unexpected(invalid_probability_error("Choose an exact comparison."));
    if (const auto* parameter = std::get_if<scalar_ref::Parameter>(&node.value)) {
      bool declared = false;
      for (const CountingParameter& p : spec_.parameters) declared = declared || p.id == parameter->parameter_id;
      if (!declared) return std::unexpected(invalid_probability_error("Unknown parameter identity."));
    } else if (auto read = probability_read_value_text(std::get<scalar_ref::Literal>(node.value).value); !read) {
      return std::unexpected(std::move(read.error()));
    }
    if (auto pushed = push(node.variable_id); !pushed) return pushed;
    const Variable* found = nullptr;
    for (const Variable& variable : spec_.variables) {
      if (variable.id == node.variable_id) {
        found = &variable;
        break;
      }
    }
    if (found == nullptr) return std::unexpected(invalid_probability_error("Unknown variable identity."));
    auto checked = variable(found->definition, depth + 1);
    stack_.pop_back();
    return checked;
  }

  MathOutcome<void> terms(const std::vector<EventExpr>& list, std::size_t depth) {
    if (list.size() < kProbabilityMinTerms || list.size() > kProbabilityMaxTerms) {
      return std::unexpected(invalid_probability_error("Combine two to eight events."));
    }
    for (const EventExpr& term : list) {
      if (auto checked = event(term, depth + 1); !checked) return checked;
    }
    return {};
  }

  // A table met again, through another event that compares its variable,
  // has already shown distinct rows.
  MathOutcome<void> variable_variant(const variable_expr::ValueTable& node, std::size_t) {
    if (distinct_tables_.contains(&node)) return {};
    if (auto checked = probability_check_law_entries(node.entries); !checked) return checked;
    // Recorded only after the check has passed, and by address, so equal tables in two variables
    // are each checked once.
    distinct_tables_.insert(&node);
    return {};
  }
  MathOutcome<void> variable_variant(const variable_expr::Indicator& node, std::size_t depth) {
    return expand_event(node.event_id, depth, "Unknown indicator event.");
  }
  MathOutcome<void> variable_variant(const variable_expr::Occurrences& node, std::size_t) {
    if (probability_path_has_alternative(node.path))
      return std::unexpected(invalid_probability_error(kNoAlternativeMessage));
    return member_belongs(node.path, node.member);
  }
  MathOutcome<void> variable_variant(const variable_expr::MemberSum& node, std::size_t) {
    if (probability_path_has_alternative(node.path))
      return std::unexpected(invalid_probability_error(kNoAlternativeMessage));
    constexpr std::string_view kMessage = "Give each distinct member exactly one value.";
    if (node.values.size() > kProbabilityRowLimit) return std::unexpected(invalid_probability_error(kMessage));
    // The whole list is tested for repeats before any member is looked up. For members z, a, a
    // with z foreign to the space, the repeat is therefore what gets reported.
    std::set<std::string, std::less<>> members;
    for (const MemberValue& value : node.values) {
      if (!members.insert(probability_outcome_key(value.member)).second) {
        return std::unexpected(invalid_probability_error(kMessage));
      }
    }
    for (const MemberValue& value : node.values) {
      if (auto checked = member_belongs(node.path, value.member); !checked) return checked;
    }
    return {};
  }

  // "At least zero occurrences" holds everywhere: checking it only proves
  // that the member belongs to the draw or arrangement the path reaches.
  MathOutcome<void> member_belongs(const std::vector<PathStep>& path, const nlohmann::json& member) {
    return primitive(path, predicate::Occurrences{member, "ge", size_ref::Literal{"0"}});
  }

  // Checks a condition on the draw or arrangement that a path reaches. The space is tested before
  // the path is resolved, so an atom space gets this message rather than the resolver's.
  MathOutcome<void> primitive(const std::vector<PathStep>& path, const Predicate& condition) {
    const CountingSpecification* counting = probability_counting_space(spec_);
    if (counting == nullptr) return std::unexpected(invalid_probability_error("Select a Counting space."));
    auto reached = probability_resolve_path(spec_, path);
    if (!reached) return std::unexpected(std::move(reached.error()));
    const Choice* node = *reached;
    // The resolver does not look through a constraint at the end of the path, so one layer is
    // removed here and the condition is checked against the base choice.
    if (const auto* constrained = std::get_if<choice::Constrained>(node)) node = &*constrained->base;
    if (!std::holds_alternative<choice::Draw>(*node) && !std::holds_alternative<choice::MultisetArrangement>(*node)) {
      return std::unexpected(invalid_probability_error("Select a primitive draw or arrangement."));
    }
    std::size_t condition_nodes = 0;
    return counting_check_predicate(*counting, *node, condition, 0, condition_nodes,
                                    counting_size_argument_check(*counting));
  }

  // Held by reference, and the set below holds addresses inside it: the specification must outlive
  // the walk and stay unchanged during it.
  const ProbabilitySpecification& spec_;
  std::vector<std::string> stack_;
  std::size_t nodes_ = 0;
  std::set<const variable_expr::ValueTable*> distinct_tables_;
};

MathOutcome<void> probability_check_envelope(const ProbabilitySpecification& specification) {
  const bool fits = specification.kind == "probabilityInvestigation" && !trimmed_utf8(specification.name).empty() &&
                    specification.name.size() <= kProbabilityNameByteLimit &&
                    specification.experiment.size() <= kProbabilityExperimentByteLimit &&
                    specification.parameters.size() <= kProbabilityParameterLimit &&
                    specification.events.size() <= kProbabilityEventLimit &&
                    specification.variables.size() <= kProbabilityVariableLimit;
  if (!fits) return std::unexpected(invalid_probability_error(kEnvelopeMessage));
  // A tree nested deeper than the readers accept has no text and is as
  // unusable as one too long.
  const auto size = json_text_size(specification);
  if (!size || *size > kProbabilitySpecificationByteLimit) {
    return std::unexpected(invalid_probability_error(kEnvelopeMessage));
  }
  return {};
}

MathOutcome<void> probability_check_space(const ProbabilitySpecification& specification) {
  if (const CountingSpecification* counting = probability_counting_space(specification)) {
    if (auto valid = validate_counting_specification(*counting); !valid) return valid;
    for (const CountingParameter& parameter : counting->parameters) {
      bool shared = false;
      // Whole parameters are compared, so a counting parameter with a declared id but another name
      // is refused. The test runs one way: the specification may declare parameters that the
      // counting space does not use.
      for (const CountingParameter& declared : specification.parameters) shared = shared || declared == parameter;
      if (!shared) {
        return std::unexpected(
            invalid_probability_error("Counting parameters must share the declared Probability identities and names."));
      }
    }
    return {};
  }
  const auto& outcomes = std::get<space::Atoms>(specification.space).outcomes;
  if (outcomes.size() > kProbabilityAtomOutcomeLimit) {
    return std::unexpected(invalid_probability_error("An atom space supports at most 256 outcomes."));
  }
  // Outcome ids have a set of their own, so an outcome may bear the same id as an event or a
  // variable.
  std::set<std::string, std::less<>> seen;
  for (const Member& outcome : outcomes) {
    if (auto checked = probability_check_identity(outcome.id, outcome.label, seen); !checked) return checked;
  }
  return {};
}

}  // namespace

// Null means that the law is not given as a table of rows; an empty table still yields a pointer.
// The result points into `law` and must not outlive it.
const std::vector<LawEntry>* probability_law_rows(const Law& law) {
  if (const auto* table = std::get_if<law::Probabilities>(&law)) return &table->entries;
  if (const auto* table = std::get_if<law::RelativeWeights>(&law)) return &table->entries;
  return nullptr;
}

MathOutcome<void> validate_probability_specification(const ProbabilitySpecification& specification) {
  if (auto envelope = probability_check_envelope(specification); !envelope) return envelope;

  // One set serves parameters, events and variables, so an event and a variable cannot share an
  // id. The definition walk relies on this, both when it looks up a name and when it compares
  // names on its stack.
  std::set<std::string, std::less<>> identities;
  const auto check_all = [&](const auto& list) -> MathOutcome<void> {
    for (const auto& declared : list) {
      if (auto checked = probability_check_identity(declared.id, declared.name, identities); !checked) return checked;
    }
    return {};
  };
  if (auto checked = check_all(specification.parameters); !checked) return checked;
  if (auto checked = check_all(specification.events); !checked) return checked;
  if (auto checked = check_all(specification.variables); !checked) return checked;

  if (auto space = probability_check_space(specification); !space) return space;

  const auto declared = probability_declared_identities(specification);
  constexpr std::string_view kInputsMessage = "Use at most 4,096 bounded input identities.";
  // Input identities collected from several places are merged by the set, so one used by both the
  // law and a value table counts once toward the limit.
  if (declared.size() > kProbabilityDeclaredIdentityLimit) {
    return std::unexpected(invalid_probability_error(kInputsMessage));
  }
  for (const std::string& identity : declared) {
    if (identity.empty() || identity.size() > kProbabilityIdentityByteLimit) {
      return std::unexpected(invalid_probability_error(kInputsMessage));
    }
  }

  if (const auto* rows = probability_law_rows(specification.law)) {
    if (auto checked = probability_check_law_entries(*rows); !checked) return checked;
  }

  // A single walk covers the whole specification, which makes the node limit a total for all
  // events and variables together. Each declaration is walked as a root, so one that nothing
  // refers to is checked as well.
  ProbabilityDefinitionWalk walk(specification);
  for (const Event& event : specification.events) {
    walk.start(event.id);
    if (auto checked = walk.event(event.expression, 0); !checked) return checked;
  }
  for (const Variable& variable : specification.variables) {
    walk.start(variable.id);
    if (auto checked = walk.variable(variable.definition, 0); !checked) return checked;
  }
  return {};
}

MathOutcome<void> probability_check_event(const ProbabilitySpecification& specification, const EventExpr& event) {
  // The event has no id, so the stack starts empty; a cycle among the declared definitions it
  // reaches is still found, since each reference pushes its name. The node counter is fresh. The
  // rest of the specification is not checked here.
  ProbabilityDefinitionWalk walk(specification);
  return walk.event(event, 0);
}

std::set<std::string, std::less<>> probability_declared_identities(const ProbabilitySpecification& specification) {
  std::set<std::string, std::less<>> identities;
  for (const CountingParameter& parameter : specification.parameters) identities.insert(parameter.id);
  if (const auto* rows = probability_law_rows(specification.law)) {
    for (const LawEntry& entry : *rows) identities.insert(entry.input_id);
  }
  for (const Variable& variable : specification.variables) {
    if (const auto* table = std::get_if<variable_expr::ValueTable>(&variable.definition)) {
      for (const LawEntry& entry : table->entries) identities.insert(entry.input_id);
    } else if (const auto* sum = std::get_if<variable_expr::MemberSum>(&variable.definition)) {
      for (const MemberValue& value : sum->values) identities.insert(value.input_id);
    }
  }
  return identities;
}

// Follows the path down from the root, one part or alternative per step. An empty path gives the
// root itself. The returned pointer leads into the specification, which must outlive it.
MathOutcome<const Choice*> probability_resolve_path(const ProbabilitySpecification& specification,
                                                    const std::vector<PathStep>& path) {
  const CountingSpecification* counting = probability_counting_space(specification);
  if (counting == nullptr)
    return std::unexpected(invalid_probability_error("This selector requires a Counting space."));
  const Choice* node = &counting->root;
  for (const PathStep& step : path) {
    // A constraint is looked through only when another step follows. If the root is a product
    // whose part a is a constrained draw, the path [a] yields the Constrained node, and callers
    // that need the draw unwrap it themselves.
    if (const auto* constrained = std::get_if<choice::Constrained>(node)) node = &*constrained->base;
    const Part* next = nullptr;
    if (const auto* part = std::get_if<path_step::ProductPart>(&step)) {
      if (const auto* product = std::get_if<choice::Product>(node)) {
        for (const Part& candidate : product->parts) {
          if (candidate.id == part->part_id) {
            next = &candidate;
            break;
          }
        }
      }
    } else if (const auto* tagged = std::get_if<choice::TaggedUnion>(node)) {
      const std::string& wanted = std::get<path_step::Alternative>(step).alternative_id;
      for (const Part& candidate : tagged->alternatives) {
        if (candidate.id == wanted) {
          next = &candidate;
          break;
        }
      }
    }
    // A step of the wrong kind for its node, such as a product step at a tagged union, ends here
    // just as an unknown id does.
    if (next == nullptr) {
      return std::unexpected(
          invalid_probability_error("This outcome path does not belong to the captured construction."));
    }
    node = &next->choice;
  }
  return node;
}

}  // namespace kelvra::core
