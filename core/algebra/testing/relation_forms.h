#pragma once

// A written relation as the solvers receive it: left − right as a rational
// form, with its operator, its letters named under the prefix "s".

#include <gtest/gtest.h>

#include <string_view>
#include <variant>

#include "core/algebra/relation_sets.h"
#include "core/parser/item_reader.h"
#include "core/rational_forms/expr_rational_form.h"

namespace kelvra::core::testing {

inline RelationSet relation_of(std::string_view text) {
  auto reading = read_scalar_item(text, "s");
  if (!reading) {
    ADD_FAILURE() << text << ": " << reading.error();
    return {};
  }
  const auto* relation = std::get_if<item::Relation>(&reading->item);
  if (relation == nullptr) {
    ADD_FAILURE() << text << ": not a relation";
    return {};
  }
  ComputationBudget budget = start_computation_budget();
  auto form = expr_to_rational_form(expr_difference(relation->left, relation->right), budget);
  if (!form) {
    ADD_FAILURE() << text << ": " << form.error();
    return {};
  }
  return RelationSet{std::move(*form), relation->op};
}

}  // namespace kelvra::core::testing
