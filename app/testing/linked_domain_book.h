#pragma once

// Test support on a real store: a notebook whose math document holds the
// circle and line construction, accepted as the geometry workspace accepts
// it, and items of the sequence, integer, counting and probability domains
// whose contexts link the construction's group. The collection holds two
// pages; the object item B and a given value of the group read as if they
// had been read from the second, so removing that page drops B and the
// value, the group and the construction follow without them, and every
// linked domain follows the group.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/foundation/geometry/commands.h"
#include "app/identity/counting.h"
#include "app/identity/integers.h"
#include "app/identity/probability.h"
#include "app/identity/sequences.h"
#include "app/json/counting_json.h"
#include "app/json/integers_json.h"
#include "app/json/probability_context_json.h"
#include "app/json/sequences_json.h"
#include "app/store/command_applier.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/domains/counting.h"
#include "app/store/domains/geometry.h"
#include "app/store/domains/integers.h"
#include "app/store/domains/probability.h"
#include "app/store/domains/sequences.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/store/view_common.h"
#include "app/testing/connected_groups.h"
#include "app/testing/geometry_store_notebook.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/operation_documents.h"
#include "app/testing/page_store_records.h"
#include "app/testing/view_test_records.h"
#include "core/json/member.h"

namespace kelvra::app::testing {

// The domains whose items link a group through their context, in the order
// their follow-ups run, with the table of their contexts.
struct LinkedDomain {
  std::string_view name;
  std::string_view family_id;
  std::string_view context_table;
};
inline constexpr std::array<LinkedDomain, 4> kLinkedDomains{{
    {"sequence", kSequenceFamilyId, "sequence_contexts"},
    {"integer", kIntegerFamilyId, "integer_contexts"},
    {"counting", kCountingFamilyId, "counting_contexts"},
    {"probability", kProbabilityFamilyId, "probability_contexts"},
}};

// A page passage reference of the page version.
nlohmann::json page_passage_source(const std::string& page_version_id);

// Writes a context of the domain (its scope "linked") linking `group`; a
// counting context binds its parameter "n" to a value read from `source`.
void write_linked_context(StoreConnection& connection, const std::string& notebook_id, const LinkedDomain& domain,
                          const std::string& context_id, const ScopeRef& group, const nlohmann::json& source);

// An item of the domain, version `<item_id>-v1`, recording `context_id`.
ItemRef write_linked_item(StoreConnection& connection, const std::string& notebook_id, const LinkedDomain& domain,
                          const std::string& item_id, const std::string& context_id, std::string authored_text = "x");

class LinkedDomainBook {
 public:
  // `linked_items` items of the four domains, given to them in turn, and
  // `plain_items` scalar items of no group.
  explicit LinkedDomainBook(std::size_t linked_items = kLinkedDomains.size(), std::size_t plain_items = 0);

  StoreConnection& db();

  // One more item of the domain linking the group, listed by a new current
  // document.
  ItemRef add_linked_item(const LinkedDomain& domain, const std::string& name, std::string authored_text);

  std::int64_t revision();

  Document current_document();

  // remove_page of the page B was read from, through the notebook command
  // applier.
  Result<nlohmann::json> remove_page();

  TestNotebook fixture;
  TestPage kept;
  TestPage removed;
  ScopeRef group;               // the construction's group, as first listed
  ItemRef from_page;            // B
  std::vector<ItemRef> linked;  // the domain items, in document order
  int commands = 0;

 private:
  void accept_circle_and_line();
};

}  // namespace kelvra::app::testing
