#pragma once

// Test support for the investigation domain stores on a real store: a
// notebook with an algebra group "g1" of scope "s" (its member "m" reads
// a=3), items of any family whose second version records a context, and
// finished guides of a profile listing their cases.

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/store/record_readers.h"
#include "app/testing/connected_group_rows.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/view_test_records.h"
#include "core/json/format.h"

namespace kelvra::app::testing {

struct InvestigationStoreBook {
  InvestigationStoreBook();

  StoreConnection& db();

  // An item of `family` whose version `<name>-v2` records `context_id`.
  ItemRef item(const std::string& name, std::string_view family, std::optional<std::string> context_id);

  // A finished guide of `profile` whose result lists `cases`.
  std::string guide(std::string_view profile, const nlohmann::json& cases);

  MathDocumentState state() const;

  TestNotebook fixture;
  ConnectedGroupRows rows;
  ScopeRef group;
  int guides = 0;
};

nlohmann::json item_ref_value(const ItemRef& ref);

}  // namespace kelvra::app::testing
