#pragma once

// Test support: a notebook of a service on a real store in a temporary
// folder, with functions and constructions accepted through the service as
// the workspace accepts them, and the review input the store loads for a
// function or geometry computation.

#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json_fwd.hpp>

#include "app/json/geometry_items.h"
#include "app/service/notebook_service.h"
#include "app/store/domains/geometry.h"
#include "app/testing/must.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::testing {

nlohmann::json geometry_free_point(const std::string& id, const std::string& x, const std::string& y);

// A(0, 0), B(1, 1), the circle about A of radius 2, the line AB and their
// upper intersection P, (√2, √2).
nlohmann::json circle_and_line_proposal();

// f(x) = x^2 - 1 on [0, ∞) into R.
nlohmann::json x_squared_minus_one_proposal();

// A plane guide on the circle and line: B (item `b`) moved onto the x axis
// ("flat") and a case that changes nothing ("same"); the x of P (item `p`)
// on the current case and the moved one.
nlohmann::json plane_guide_plan(const std::string& b, const std::string& p);

// A function guide on f(x) = x^2 - 1: f(2) as captured and with the domain
// restricted to [0, 1] ("short").
nlohmann::json x_squared_minus_one_guide_plan();

class GeometryStoreNotebook {
 public:
  // Accepts a construction or a function proposal against the current
  // document, confirmed.
  void accept(const std::string& command, nlohmann::json proposal);
  void accept_circle_and_line();
  void accept_x_squared_minus_one();

  // The review input of a computation with these arguments, as the store
  // loads it.
  MathDocumentState load(nlohmann::json args);
  MathDocumentState load();

  // The first construction and the first function item of the current
  // document, as request members.
  nlohmann::json construction_ref();
  nlohmann::json function_item_ref();

  TestService test;
  std::string id = test.create_notebook();
};

}  // namespace kelvra::app::testing
