#pragma once

// Test support: connected-algebra groups written into a notebook's tables as
// the workspace writes them. Items are read from text in scope "s" (version
// id: the item id with "-v" appended, letter x: the symbol "s:x"); contexts
// know the letters a, x and y of their scope; the current document names every
// item, group and system written so far.

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/store/domain_record_inserts.h"
#include "app/store/domains/connected.h"
#include "app/testing/connected_groups.h"
#include "app/testing/operation_documents.h"
#include "app/testing/view_test_records.h"

namespace kelvra::app::testing {

// {"symbolId": "s:<letter>", "value": numerator/denominator, "sources": []}.
nlohmann::json given_value(std::string_view letter, std::int64_t numerator, std::int64_t denominator = 1);

class ConnectedGroupRows {
 public:
  ConnectedGroupRows(StoreConnection& connection, std::string notebook_id);

  // A member version read from `text` as the connected workspace reads it
  // (":=" marks a definition).
  ItemRef item(std::string item_id, std::string_view text, std::string scope_id = "s");

  std::string context(std::string id, std::vector<nlohmann::json> given_values, std::string scope_id = "s");
  // Without given values.
  std::string context(std::string id);

  // A group version of scope "s"; `bindings` pairs a symbol id with the item
  // id of the member that defines it.
  ScopeRef group(std::string version_id, std::string context_id, std::vector<ItemRef> members,
                 std::vector<ScopeBinding> bindings = {}, std::string scope_id = "s");

  SystemRef system(std::string system_id, std::string version_id, ScopeRef group, std::vector<ItemRef> equations,
                   std::vector<std::string> unknowns);

  // Makes a document of everything written so far the notebook's current one.
  void current_document(std::string id);

 private:
  static void must(const Result<void>& done);

  StoreConnection& connection_;
  std::string notebook_id_;
  std::vector<ItemRef> items_;
  std::vector<ScopeRef> groups_;
  std::vector<SystemRef> systems_;
};

// x + y = a and x - y = 1 with a = 3, saved as the system "sys" of x and y
// in the notebook's current document; answers the solve_system request on
// that system (without a request id).
nlohmann::json write_pair_system(StoreConnection& connection, const std::string& notebook_id);

}  // namespace kelvra::app::testing
