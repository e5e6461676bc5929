/*
 * Finds the object references and the expressions inside a constructor, and rewrites them in
 * place. Two templates choose the fields for each kind and return pointers to them; the listing
 * functions read through these pointers and the rewrite writes through them. What the listing
 * functions return refers into the constructor, so it must be used before the constructor changes
 * or goes away.
 */
#include "core/geometry/constructor_lists.h"

#include <type_traits>
#include <variant>

namespace kelvra::core {
namespace {

namespace cs = construct;

// Pointers into a constructor, const exactly when the constructor is.
template <typename Kind, typename Field>
using FieldPointers = std::vector<std::conditional_t<std::is_const_v<Kind>, const Field*, Field*>>;

// Each kind's object references, in dependency order: one table read both
// for listing and for renaming.
template <typename Kind>
FieldPointers<Kind, std::string> constructor_references(Kind& kind) {
  using K = std::remove_const_t<Kind>;
  // Only the branch chosen for a kind is compiled, so each branch may name fields that other kinds
  // lack.
  if constexpr (std::is_same_v<K, cs::Circle>) {
    return {&kind.centre};
  } else if constexpr (std::is_same_v<K, cs::PointOnCircle>) {
    return {&kind.circle};
  } else if constexpr (std::is_same_v<K, cs::Parallel> || std::is_same_v<K, cs::Perpendicular> ||
                       std::is_same_v<K, cs::Projection>) {
    // The line comes first for all three kinds, although Projection declares its point first.
    // Reports list dependencies in this order.
    return {&kind.line, &kind.point};
  } else if constexpr (std::is_same_v<K, cs::Vector> || std::is_same_v<K, cs::Midpoint> ||
                       std::is_same_v<K, cs::Line> || std::is_same_v<K, cs::Segment> ||
                       std::is_same_v<K, cs::Intersection>) {
    return {&kind.first, &kind.second};
  } else if constexpr (std::is_same_v<K, cs::Translation>) {
    return {&kind.object, &kind.vector};
  } else if constexpr (std::is_same_v<K, cs::Rotation> || std::is_same_v<K, cs::Dilation>) {
    return {&kind.object, &kind.centre};
  } else if constexpr (std::is_same_v<K, cs::Reflection>) {
    return {&kind.object, &kind.line};
  } else {
    // Reached by a free point and by the two kinds that name a declared function, which is not an
    // object of the construction. A new kind that refers to objects needs a branch of its own, or
    // its dependencies would be missing without any error.
    return {};
  }
}

// Validation and substitution both find expressions through this list, so a field left out would
// escape the node limit and keep its old symbols.
template <typename Kind>
FieldPointers<Kind, FunctionExpr> constructor_expressions(Kind& kind) {
  using K = std::remove_const_t<Kind>;
  if constexpr (std::is_same_v<K, cs::FreePoint>) {
    return {&kind.x, &kind.y};
  } else if constexpr (std::is_same_v<K, cs::Circle>) {
    return {&kind.radius};
  } else if constexpr (std::is_same_v<K, cs::PointOnCircle> || std::is_same_v<K, cs::Rotation>) {
    return {&kind.angle};
  } else if constexpr (std::is_same_v<K, cs::PointOnFunction>) {
    return {&kind.input};
  } else if constexpr (std::is_same_v<K, cs::Dilation>) {
    return {&kind.factor};
  } else {
    return {};
  }
}

// Looks the id up once and does not follow chains: with A to B and B to C, a reference to A
// becomes B. An id without an entry stays as it is.
void rename_reference(std::string& reference, const GeometryRenames& renames) {
  if (const auto found = renames.find(reference); found != renames.end()) reference = found->second;
}

}  // namespace

std::vector<std::string_view> geometry_object_dependency_ids(const Constructor& constructor) {
  return std::visit(
      [](const auto& kind) {
        // Repeated references are kept, so a midpoint of A and A lists A twice.
        std::vector<std::string_view> ids;
        for (const std::string* reference : constructor_references(kind)) ids.emplace_back(*reference);
        return ids;
      },
      constructor);
}

std::vector<const FunctionExpr*> geometry_constructor_expressions(const Constructor& constructor) {
  return std::visit([](const auto& kind) { return constructor_expressions(kind); }, constructor);
}

void geometry_rewrite_constructor(Constructor& constructor, const GeometryRenames& renames,
                                  const FunctionBindings& substitutions) {
  std::visit(
      [&](auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        for (std::string* reference : constructor_references(kind)) rename_reference(*reference, renames);
        // Function ids are not among the references above, so they are renamed here, through the
        // same map.
        if constexpr (std::is_same_v<K, cs::PointOnFunction> || std::is_same_v<K, cs::FunctionCurve>) {
          rename_reference(kind.function, renames);
        }
        for (FunctionExpr* expression : constructor_expressions(kind)) {
          *expression = functions_substitute_symbols(*expression, substitutions);
        }
      },
      constructor);
}

}  // namespace kelvra::core
