#pragma once

// Test support: function and construction reviews on a document built in
// code. The document is a connected group "S" (ConnectedGroupBuilder) whose
// context knows the symbols the test declares; a review runs on it under a
// fresh budget, and `accept` lays the edit over the document as storing it
// would, so the next review sees the stored function or construction.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "app/foundation/geometry/construction_review.h"
#include "app/foundation/geometry/function_review.h"
#include "app/foundation/geometry/overlay.h"
#include "app/testing/connected_groups.h"
#include "app/testing/must.h"
#include "core/budget.h"

namespace kelvra::app::testing {

class GeometryReviews {
 public:
  GeometryReviews() = default;

  MathDocumentState& state();

  // What every request carries: the current document and the group S.
  nlohmann::json request(nlohmann::json keys);
  nlohmann::json request();

  Result<ReviewedConstruction> review_construction(const nlohmann::json& payload);

  Result<ReviewedFunctionSpecification> review_function(const nlohmann::json& payload);

  // The document as it is once the edit is stored.
  void accept(const MathDocumentChange& edit);

  // Reviews and stores a construction; answers the stored version.
  Construction accept_construction(const nlohmann::json& payload);

  // Reviews and stores a function; answers its item version.
  Item accept_function(const nlohmann::json& payload);

  ConnectedGroupBuilder group{"S"};
};

// An object of a construction request, labelled by its id.
nlohmann::json geometry_object(const std::string& id, nlohmann::json constructor);

nlohmann::json free_point_object(const std::string& id, nlohmann::json x, nlohmann::json y);

}  // namespace kelvra::app::testing
